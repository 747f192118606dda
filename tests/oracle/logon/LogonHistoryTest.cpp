#include "oracle/logon/LogonHistory.h"
#include "oracle/secrets/ConnectionSecrets.h"
#include "tests/support/QtFiles.h"
#include "tests/support/QtPrinting.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zeltorav::oracle {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class LogonHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
    }

    QByteArray storedText() const
    {
        return testsupport::readFile(folder_.filePath(QStringLiteral("Zeltorav/oraLogonHistory.conf")));
    }

    QStringList texts() const
    {
        QStringList texts;
        for (const LogonHistoryEntry& entry : history_.entries())
            texts.append(entry.text());
        return texts;
    }

    QTemporaryDir folder_;
    LogonHistory history_{QStringLiteral("Zeltorav"), QStringLiteral("oraLogonHistory"), 6};
};

TEST_F(LogonHistoryTest, KeepsTheNewestSixAndMovesARepeatToTheFront)
{
    EXPECT_TRUE(history_.entries().isEmpty());
    for (int i = 1; i <= 8; ++i)
        history_.remember(QStringLiteral("user%1").arg(i), i % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
    EXPECT_THAT(texts(), ElementsAre("user8@even", "user7@odd", "user6@even", "user5@odd", "user4@even", "user3@odd"));
    EXPECT_THAT(history_.databases(), ElementsAre("even", "odd"));

    history_.remember(QStringLiteral("user5"), QStringLiteral("odd"));
    EXPECT_THAT(texts(), ElementsAre("user5@odd", "user8@even", "user7@odd", "user6@even", "user4@even", "user3@odd"));

    // Another program instance reads the same history.
    const LogonHistory other(QStringLiteral("Zeltorav"), QStringLiteral("oraLogonHistory"), 6);
    EXPECT_EQ(other.entries(), history_.entries());
}

TEST_F(LogonHistoryTest, PasswordsInTheDatabaseTextAreNeverStored)
{
    history_.remember(QStringLiteral("app"), QStringLiteral("odbc:DSN=pg;UID=app;PWD={top;secret}"));
    history_.remember(QStringLiteral("app"), QStringLiteral("postgresql://app:topsecret@localhost:5432/app"));

    EXPECT_THAT(storedText().toStdString(), Not(HasSubstr("secret")));
    EXPECT_THAT(texts(), ElementsAre("app@postgresql://app@localhost:5432/app", "app@odbc:DSN=pg;UID=app"));
}

struct DatabaseTextCase {
    const char* database;
    const char* withoutPassword;
};

void PrintTo(const DatabaseTextCase& text, std::ostream* out)
{
    *out << text.database;
}

class DatabaseWithoutPasswordTest : public ::testing::TestWithParam<DatabaseTextCase> {};

TEST_P(DatabaseWithoutPasswordTest, RemovesOnlyThePassword)
{
    EXPECT_EQ(databaseWithoutPassword(QString::fromUtf8(GetParam().database)).toStdString(),
              GetParam().withoutPassword);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DatabaseWithoutPasswordTest,
    ::testing::Values(DatabaseTextCase{"orcl", "orcl"},
                      DatabaseTextCase{"//db.example.com:1521/ORCLPDB1", "//db.example.com:1521/ORCLPDB1"},
                      DatabaseTextCase{"sqlite:/home/me/x.db", "sqlite:/home/me/x.db"},
                      DatabaseTextCase{"odbc:pgdemo", "odbc:pgdemo"},
                      DatabaseTextCase{"odbc:DSN=pg;UID=u;PWD=p", "odbc:DSN=pg;UID=u"},
                      DatabaseTextCase{"odbc:Driver={SQLite3};Database={/tmp/a;b.db};Password=x",
                                       "odbc:Driver={SQLite3};Database={/tmp/a;b.db}"},
                      DatabaseTextCase{"odbc:DSN=pg; pwd = {a;b}", "odbc:DSN=pg"},
                      DatabaseTextCase{"odbc:DSN=pg;PWD={se}};cret};UID=u", "odbc:DSN=pg;UID=u"},
                      DatabaseTextCase{"postgresql://localhost/app", "postgresql://localhost/app"},
                      DatabaseTextCase{"postgresql://u:p@localhost:5433/app", "postgresql://u@localhost:5433/app"},
                      DatabaseTextCase{"postgresql://localhost/app?password=p&sslmode=disable",
                                       "postgresql://localhost/app?sslmode=disable"},
                      DatabaseTextCase{"postgresql://u:p%40q@h1:5432,h2/app?pass%77ord=p&application_name=x",
                                       "postgresql://u@h1:5432,h2/app?application_name=x"},
                      DatabaseTextCase{"postgresql:host=h password='p q' dbname=app", "postgresql:host=h dbname=app"},
                      DatabaseTextCase{"postgresql:host=h dbname=app password=p", "postgresql:host=h dbname=app"}));

}  // namespace
}  // namespace zeltorav::oracle
