#pragma once

#include <QSqlResult>

#include <memory>

struct pg_result;

namespace zeltorav::oracle {

// The rows of a statement libpq ran itself, read through QSqlQuery as Qt's driver's rows are, the values of
// each column of the type the driver would have given it.
class PostgresRows : public QSqlResult {
public:
    // Takes the result over.
    PostgresRows(const QSqlDriver* driver, pg_result* result);

protected:
    QVariant data(int column) override;
    bool isNull(int column) override;
    bool reset(const QString& query) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;

private:
    std::unique_ptr<pg_result, void (*)(pg_result*)> result_;
};

}  // namespace zeltorav::oracle
