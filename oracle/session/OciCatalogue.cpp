/*
 * Answers a session's questions about columns and compile errors from Oracle's data dictionary,
 * and switches and drains the DBMS_OUTPUT buffer. Each request runs on its own forward-only query,
 * and a statement that fails is thrown as a command error with the driver's message. Turning the
 * output on or off also sets a flag, and the draining call looks at that flag before it asks the
 * server for anything.
 */
#include "oracle/session/OciBackend.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace zeltorav::oracle {
namespace {

// The type as Oracle writes it in a column's definition.
QString oracleType(const QString& type, const QVariant& length, const QVariant& precision, const QVariant& scale)
{
    // Precision 10 with scale 2 gives NUMBER(10,2), and precision 5 with scale 0 gives NUMBER(5).
    // A NUMBER declared without precision has null here and falls through to the bare name.
    if (type == QStringLiteral("NUMBER") && !precision.isNull())
        return scale.toInt() == 0 ? QStringLiteral("NUMBER(%1)").arg(precision.toInt())
                                  : QStringLiteral("NUMBER(%1,%2)").arg(precision.toInt()).arg(scale.toInt());
    static const QStringList sized = {QStringLiteral("VARCHAR2"), QStringLiteral("NVARCHAR2"), QStringLiteral("CHAR"),
                                      QStringLiteral("NCHAR"), QStringLiteral("RAW")};
    if (sized.contains(type))
        return QStringLiteral("%1(%2)").arg(type).arg(length.toInt());
    return type;
}

}  // namespace

std::optional<std::vector<ColumnDescription>> OciBackend::describe(const QString& object)
{
    const ObjectName name = ObjectName::parse(object, NameCase::Upper);
    if (name.name.isEmpty())
        return std::nullopt;
    QSqlQuery query = forwardOnlyQuery();
    query.prepare(QStringLiteral(
        "SELECT column_name, nullable, data_type, char_length, data_precision, data_scale FROM all_tab_columns "
        "WHERE owner = NVL(:owner, SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA')) AND table_name = :name "
        "ORDER BY column_id"));
    // A null owner makes NVL fall back to the session's current schema, which ALTER SESSION can
    // set to another than the logon user's.
    query.bindValue(QStringLiteral(":owner"), name.schema.isEmpty() ? QVariant() : name.schema);
    query.bindValue(QStringLiteral(":name"), name.name);
    if (!query.exec())
        throw commandError(messageOf(query.lastError()));
    std::vector<ColumnDescription> columns;
    while (query.next())
        columns.push_back({query.value(0).toString(), query.value(1).toString() == QStringLiteral("N"),
                           oracleType(query.value(2).toString(), query.value(3), query.value(4), query.value(5))});
    // ALL_TAB_COLUMNS lists only what the user may access, so a missing table and a hidden one
    // both end here.
    if (columns.empty())
        return std::nullopt;
    return columns;
}

std::vector<CompileError> OciBackend::compileErrors(const QString& type, const QString& name)
{
    const ObjectName object = ObjectName::parse(name, NameCase::Upper);
    QSqlQuery query = forwardOnlyQuery();
    query.prepare(
        QStringLiteral("SELECT line, position, text FROM all_errors WHERE owner = NVL(:owner, "
                       "SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA')) AND type = :type AND name = :name "
                       "ORDER BY sequence"));
    query.bindValue(QStringLiteral(":owner"), object.schema.isEmpty() ? QVariant() : object.schema);
    // Compared exactly, so the caller passes the type as the dictionary spells it, in upper case,
    // such as PACKAGE BODY.
    query.bindValue(QStringLiteral(":type"), type);
    query.bindValue(QStringLiteral(":name"), object.name);
    if (!query.exec())
        throw commandError(messageOf(query.lastError()));
    std::vector<CompileError> errors;
    while (query.next())
        errors.push_back({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toString().trimmed()});
    return errors;
}

void OciBackend::setServerOutput(bool on, std::optional<int> size)
{
    QSqlQuery query = forwardOnlyQuery();
    if (on) {
        query.prepare(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(:size); END;"));
        // A null size asks DBMS_OUTPUT for a buffer without limit.
        query.bindValue(QStringLiteral(":size"), size ? QVariant(*size) : QVariant());
    } else {
        query.prepare(QStringLiteral("BEGIN DBMS_OUTPUT.DISABLE; END;"));
    }
    if (!query.exec())
        throw commandError(messageOf(query.lastError()));
    // Reached only when the server accepted the call; after a failure the flag keeps its former
    // value.
    serverOutput_ = on;
}

std::vector<QString> OciBackend::takeServerOutput()
{
    std::vector<QString> lines;
    if (!serverOutput_)
        return lines;
    QSqlQuery query = forwardOnlyQuery();
    query.prepare(QStringLiteral("BEGIN DBMS_OUTPUT.GET_LINE(:line, :status); END;"));
    // GET_LINE says 1 once the buffer is empty.
    for (;;) {
        // The blanks give the driver room for the longest line GET_LINE returns, 32767 bytes. Each
        // call overwrites the bound values, so both are bound afresh every time round.
        query.bindValue(QStringLiteral(":line"), QString(32767, u' '), QSql::Out);
        query.bindValue(QStringLiteral(":status"), 0, QSql::Out);
        if (!query.exec())
            throw commandError(messageOf(query.lastError()));
        // With two lines waiting the loop makes three calls: two with status 0, then one with 1
        // that carries no line.
        if (query.boundValue(QStringLiteral(":status")).toInt() != 0)
            return lines;
        lines.push_back(query.boundValue(QStringLiteral(":line")).toString());
    }
}

}  // namespace zeltorav::oracle
