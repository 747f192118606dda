#include "oracle/secrets/DatabaseText.h"
#include "oracle/session/BackendType.h"
#include "oracle/session/Session.h"
#include "tests/support/LogOnError.h"
#include "tests/support/OdbcDataSource.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/QtPrinting.h"
#include "tests/support/ScratchDatabases.h"

#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace zeltorav::oracle {
namespace {

using testsupport::logOnAsPostgresSuperuser;
using testsupport::logOnError;
using testsupport::OdbcDataSource;
using testsupport::PostgresServer;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

QVariant singleValue(TOracleSession& session, const std::string& sql)
{
    QSqlQuery query = session.execute(sql, sqlKindOf(sql, session.dialect()));
    return query.next() ? query.value(0) : QVariant();
}

TEST(SessionBackendTest, PrefixPicksDriverAddressAndDialect)
{
    struct Case {
        const char* database;
        const char* driver;
        Dialect dialect;
        const char* address;
    };
    const Case cases[] = {
        {"orcl", "QOCI", Dialect::SqlPlus, "orcl"},
        {"//db.example.com:1521/XEPDB1", "QOCI", Dialect::SqlPlus, "//db.example.com:1521/XEPDB1"},
        {"odbc:Sales", "QODBC", Dialect::SqlPlus, "Sales"},
        {"ODBC:DRIVER={x};SERVER=y", "QODBC", Dialect::SqlPlus, "DRIVER={x};SERVER=y"},
        {"postgresql://localhost:5433/app", "QPSQL", Dialect::Psql, "postgresql://localhost:5433/app"},
        {"postgres://localhost:5433/app", "QPSQL", Dialect::Psql, "postgres://localhost:5433/app"},
        {"PostgreSQL: host=h dbname=app", "QPSQL", Dialect::Psql, "host=h dbname=app"},
        {"tcps://db.example.com:2484/XEPDB1", "QOCI", Dialect::SqlPlus, "tcps://db.example.com:2484/XEPDB1"},
        {"sqlite:/tmp/demo.db", "QSQLITE", Dialect::Sqlite, "/tmp/demo.db"},
        {"SQLite:relative.db", "QSQLITE", Dialect::Sqlite, "relative.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        const QString database = QString::fromUtf8(c.database);
        const DatabaseForm& form = databaseFormOf(database);
        EXPECT_EQ(form.driverName, QString::fromUtf8(c.driver));
        EXPECT_EQ(backendTypeOf(form.kind).dialect, c.dialect);
        EXPECT_EQ(databaseAddressOf(database), QString::fromUtf8(c.address));
        TOracleSession session;
        session.setLogon(QString(), QString(), database);
        EXPECT_EQ(session.dialect(), c.dialect);
    }
}

TEST(SessionLogOnTest, OracleWithoutItsQtDriverSaysHowToReachOracle)
{
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")))
        GTEST_SKIP() << "Qt's Oracle driver is installed here";
    TOracleSession session;
    session.setLogon(QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("orcl"));
    const std::string message = logOnError(session);
    EXPECT_THAT(message, AllOf(HasSubstr("orcl"), HasSubstr("QOCI"), HasSubstr("Oracle plugin"), HasSubstr("odbc:"),
                               Not(HasSubstr("tiger"))));
    EXPECT_FALSE(session.Connected());
}

TEST(SessionLogOnTest, MalformedDatabaseTextsAreRefusedWithTheExpectedForm)
{
    struct Case {
        const char* database;
        const char* expected;
    };
    const Case cases[] = {
        {"postgresql://h/app?nosuch=1",
         "postgresql://[user[:password]@][host][:port][,...][/dbname][?param=value&...]"},
        {"postgresql://u:s3cret@h/app?sslmod=disable", "postgresql://[user[:password]@]"},
        {"postgresql://h/app?password=s3cret&x", "postgresql://[user[:password]@]"},
        {"postgresql:host=h password=s3cret sslmod=disable", "postgresql:keyword=value ..."},
        {"sqlite:", "sqlite:<file path>"},
        {"odbc:", "odbc:<data source name or connection string>"},
        {"postgres://u:s3cret@h/app?x=1",
         "postgres://[user[:password]@][host][:port][,...][/dbname][?param=value&...]"},
        {"   ", "no database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        TOracleSession session;
        session.setLogon(QStringLiteral("u"), QStringLiteral("pw"), QString::fromUtf8(c.database));
        EXPECT_THAT(logOnError(session), AllOf(HasSubstr(c.expected), Not(HasSubstr("s3cret"))));
        EXPECT_FALSE(session.Connected());
    }
}

TEST(SessionLogOnTest, AnUnknownSchemeIsRefusedWithTheAcceptedForms)
{
    for (const char* database : {"mysql://u:s3cret@db.example.com/app", " MariaDB://h/app"}) {
        SCOPED_TRACE(database);
        TOracleSession session;
        session.setLogon(QStringLiteral("u"), QStringLiteral("pw"), QString::fromUtf8(database));
        EXPECT_THAT(logOnError(session),
                    AllOf(HasSubstr("Zeltorav does not know this kind of database"),
                          HasSubstr("odbc:<data source name"), HasSubstr("postgresql://[user[:password]@]"),
                          HasSubstr("postgres://[user[:password]@]"), HasSubstr("postgresql:keyword=value ..."),
                          HasSubstr("sqlite:<file path>"), HasSubstr("<Oracle connect identifier>"),
                          Not(HasSubstr("QOCI")), Not(HasSubstr("s3cret"))));
    }
}

// Each statement on the session and on a plain sqlite3 connection: the same error, or none on both.
void expectTheSameOutcomes(TOracleSession& session, sqlite3* reference, const std::vector<std::string>& script)
{
    for (const std::string& sql : script) {
        SCOPED_TRACE(sql);
        std::string message;
        try {
            QSqlQuery query = session.execute(sql, sqlKindOf(sql, Dialect::Sqlite));
            session.finishCommand(query);
        } catch (const CommandError& error) {
            message = error.what();
        }
        const bool referenceDone = sqlite3_exec(reference, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        EXPECT_EQ(message, referenceDone ? std::string() : std::string(sqlite3_errmsg(reference)));
    }
}

class SqliteSessionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString database(const char* file = "session.db") const
    {
        return QStringLiteral("sqlite:") + folder_.filePath(file);
    }

    QTemporaryDir folder_;
};

TEST_F(SqliteSessionTest, LogOnLogOffAndConnected)
{
    TOracleSession session;
    EXPECT_FALSE(session.Connected());
    session.LogOff();  // not connected: nothing happens
    session.setLogon(QString(), QString(), database());
    session.LogOn();
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(session.dialect(), Dialect::Sqlite);
    EXPECT_EQ(singleValue(session, "SELECT 41 + 1").toInt(), 42);

    // Logging on again while connected logs off first and connects anew.
    session.setLogon(QString(), QString(), database("other.db"));
    session.LogOn();
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(session.connection().databaseName(), folder_.filePath("other.db"));

    session.LogOff();
    EXPECT_FALSE(session.Connected());
    session.LogOff();
    EXPECT_FALSE(session.Connected());
}

TEST_F(SqliteSessionTest, EachSessionHasItsOwnConnection)
{
    TOracleSession first;
    TOracleSession second;
    first.setLogon(QString(), QString(), database("first.db"));
    second.setLogon(QString(), QString(), database("second.db"));
    first.LogOn();
    second.LogOn();
    EXPECT_NE(first.connection().connectionName(), second.connection().connectionName());
    EXPECT_EQ(first.connection().databaseName(), folder_.filePath("first.db"));
    first.LogOff();
    EXPECT_TRUE(second.Connected());
}

// The window shows the wait cursor between the two signals: they must pair up whichever way a logon ends.
TEST_F(SqliteSessionTest, FailedLogOnLeavesNoConnectionAndTheSessionNotBusy)
{
    TOracleSession session;
    QSignalSpy busy(&session, &TOracleSession::busyChanged);
    session.setLogon(QString(), QString(), QStringLiteral("sqlite:") + folder_.filePath("missing/folder/x.db"));
    EXPECT_THAT(logOnError(session), HasSubstr("missing/folder/x.db"));
    EXPECT_FALSE(session.Connected());
    ASSERT_EQ(busy.count(), 2);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_FALSE(busy.at(1).at(0).toBool());

    session.setLogon(QString(), QString(), database());
    session.LogOn();
    EXPECT_TRUE(session.Connected());
    ASSERT_EQ(busy.count(), 4);
    EXPECT_FALSE(busy.at(3).at(0).toBool());
}

TEST_F(SqliteSessionTest, DestroyingTheSessionLogsOffAndKeepsNoUncommittedWork)
{
    {
        TOracleSession session;
        session.setLogon(QString(), QString(), database());
        session.LogOn();
        session.execute("CREATE TABLE t (x INTEGER)", sqlKindOf("CREATE TABLE t (x INTEGER)", Dialect::Sqlite));
        session.commit();
        session.execute("INSERT INTO t VALUES (1)", sqlKindOf("INSERT INTO t VALUES (1)", Dialect::Sqlite));
    }
    TOracleSession check;
    check.setLogon(QString(), QString(), database());
    check.LogOn();
    EXPECT_EQ(singleValue(check, "SELECT count(*) FROM t").toInt(), 0);
}

// What the session reads of an SQLite statement it runs itself, and how Qt's driver reads the same.
std::string typeName(QMetaType type)
{
    return type.isValid() ? type.name() : "none";
}

std::string described(QSqlQuery& query)
{
    std::string text;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        text += record.fieldName(i).toStdString() + ":" + typeName(record.field(i).metaType()) + " ";
    while (query.next()) {
        text += "\n";
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = query.value(i);
            text += (value.isNull() ? "null " : "") + typeName(value.metaType()) + "=" + value.toString().toStdString()
                    + " ";
        }
    }
    return text;
}

TEST_F(SqliteSessionTest, RowsReadAsQtsSqliteDriverReadsThem)
{
    TOracleSession session;
    session.setLogon(QString(), QString(), database());
    session.LogOn();
    for (const std::string sql :
         {"CREATE TABLE v (i INTEGER, n INT, r REAL, d NUMERIC(10,2), b BOOLEAN, s VARCHAR(5), x BLOB, u)",
          "INSERT INTO v VALUES (1, 2, 2.5, 3.25, 1, 'text', x'00ff', 'any')",
          "INSERT INTO v VALUES (NULL, 'two', 1, NULL, 0, 7, 'blob?', 4.5)"}) {
        QSqlQuery query = session.execute(sql, sqlKindOf(sql, Dialect::Sqlite));
        session.finishCommand(query);
    }
    session.commit();

    QSqlDatabase qt = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reference"));
    qt.setDatabaseName(folder_.filePath("session.db"));
    ASSERT_TRUE(qt.open());
    for (const std::string sql : {"SELECT * FROM v", "SELECT i + 1, 'a' || s, NULL, x'41', 1.5, 1 AS \"a\"\"b\" FROM v",
                                  "SELECT * FROM v WHERE 0", "SELECT count(*) FROM v"}) {
        SCOPED_TRACE(sql);
        QSqlQuery mine = session.execute(sql, sqlKindOf(sql, Dialect::Sqlite));
        QSqlQuery theirs(qt);
        ASSERT_TRUE(theirs.exec(fromStd(sql)));
        EXPECT_EQ(mine.isSelect(), theirs.isSelect());
        EXPECT_EQ(described(mine), described(theirs));
        session.finishCommand(mine);
    }
    qt = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reference"));
}

// Inserts of literal values go to SQLite prepared once per form with the values bound; what ends up in
// the table and what SQLite says about a failed insert must be what the insert as written gives.
TEST_F(SqliteSessionTest, InsertsKeptPreparedGiveWhatTheWrittenInsertsGive)
{
    const std::vector<std::string> script = {
        "CREATE TABLE t (a, b TEXT, c INTEGER UNIQUE)",
        "INSERT INTO t VALUES ('it''s', 'x', 1)",
        "INSERT INTO t VALUES ('''', '', 2)",
        "INSERT INTO t (a, b, c) VALUES (123456789012345678, '007', 007)",
        "INSERT INTO t (a, b, c) VALUES (1234567890123456789, NULL, 3)",
        "INSERT INTO t VALUES (0x1F, 'a', -5)",
        "INSERT INTO t VALUES ('x', 'y', 1)",
        "insert or replace into t values ('', ' ', 4), ('z', 'y', 5)",
        "REPLACE INTO t VALUES ('r', 'r', 5)",
        "INSERT INTO t VALUES ('a', 'b')",
        "INSERT INTO t VALUES ('\xC3\xA9', X'41', '12') -- a comment",
        "INSERT INTO nowhere VALUES (1)",
        "DROP TABLE t",
        "CREATE TABLE t (a, b)",
        "INSERT INTO t VALUES ('it''s', 'x', 1)",
        "INSERT INTO t VALUES ('it''s', 'x')",
    };
    // The same SQLite, given the written text only.
    sqlite3* reference = nullptr;
    ASSERT_EQ(sqlite3_open(folder_.filePath("reference.db").toUtf8().constData(), &reference), SQLITE_OK);
    TOracleSession session;
    session.setLogon(QString(), QString(), database());
    session.LogOn();
    expectTheSameOutcomes(session, reference, script);
    const std::string dump = "SELECT group_concat(quote(a) || typeof(a) || quote(b) || typeof(b), ';') FROM t";
    sqlite3_stmt* rows = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reference, dump.c_str(), -1, &rows, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(rows), SQLITE_ROW);
    EXPECT_EQ(singleValue(session, dump).toString().toStdString(),
              reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
    sqlite3_finalize(rows);
    sqlite3_close(reference);
}

// Every row of a table, each value with its storage class and its exact bytes: reals as their bits, which
// quote() and .dump round.
std::string exactRows(sqlite3* connection, const std::string& table)
{
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(connection, ("SELECT * FROM " + table + " ORDER BY rowid").c_str(), -1, &rows, nullptr)
        != SQLITE_OK)
        return sqlite3_errmsg(connection);
    std::string text;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(rows); ++i) {
            switch (sqlite3_column_type(rows, i)) {
            case SQLITE_INTEGER: text += "int " + std::to_string(sqlite3_column_int64(rows, i)); break;
            case SQLITE_FLOAT:
                text += "real " + std::to_string(std::bit_cast<std::uint64_t>(sqlite3_column_double(rows, i)));
                break;
            case SQLITE_NULL: text += "null"; break;
            default:
                text += sqlite3_column_type(rows, i) == SQLITE_BLOB ? "blob " : "text ";
                text +=
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(rows, i)), sqlite3_column_bytes(rows, i))
                        .toHex()
                        .toStdString();
            }
            text += ", ";
        }
        text += "\n";
    }
    sqlite3_finalize(rows);
    return text;
}

// The values of a dump (blobs, reals, negative numbers, NULLs, quoted names), written or in error, must
// give what SQLite gives for the insert as written, to the last bit of every real.
TEST_F(SqliteSessionTest, DumpedValuesKeptPreparedAreStoredExactly)
{
    const std::vector<std::string> script = {
        "CREATE TABLE \"my table\" (id INTEGER PRIMARY KEY, r REAL, i INTEGER, t TEXT, b BLOB, n NUMERIC, a)",
        "INSERT INTO \"my table\" VALUES(1,3.25,-5,'O''Brien',X'00ff10',1.0,-0.0)",
        "INSERT INTO \"my table\" VALUES(2,-1.5000000000000000071e+300,-9223372036854775808,NULL,X'',NULL,1e999)",
        "INSERT INTO \"my table\" VALUES(3,0.10000000000000000555,9223372036854775807,'a',x'AbCd',-7,1E-320)",
        "INSERT INTO \"my table\" VALUES(NULL,1E5,-0,'',NULL,'12',-1e-5)",
        "INSERT INTO \"my table\" VALUES(5,007.50,1.5,X'41',1,2.5,-9223372036854775809)",
        "INSERT INTO [my table] VALUES(6,1.,9223372036854775808,'x',X'00',-1.0,1e+0)",
        "INSERT INTO `my table` (\"id\", r, a) VALUES(7,-2.5,'-2.5'),(8,NULL,- 5)",
        "INSERT INTO \"my table\" VALUES(9,1.5,2,'x',X'0',3,4)",
        "INSERT INTO \"my table\" VALUES(9,1.5,2,'x',X'0g',3,4)",
        "INSERT INTO \"my table\" VALUES(9,2.5e,1,'x',X'00',3,4)",
        "INSERT INTO \"my table\" VALUES(9,12abc,1,'x',X'00',3,4)",
        "INSERT INTO \"my table\" VALUES(9,1.5.3,1,'x',X'00',3,4)",
        "INSERT INTO \"my table\" VALUES(9,1.5,1,'x',X '00',3,4)",
        "INSERT INTO \"my table\" VALUES('nine',1.5,1,'x',X'00',3,4)",
        "INSERT INTO \"my table\" VALUES(10,-1.5,-2,'y',X'01',3,4),(1,0.5,1,'x',X'00',3,4)",
        "INSERT INTO \"my table\" VALUES(11,-1.5,-2,'y',X'01',3,4)",
        "INSERT INTO \"my table\" VALUES_(17,1.5,1,'x',X'00',3,4)",
        "INSERT INTO \"my table\" (id, r, n, a) VALUES(18, NULL, 2.5, NULL)",
        "INSERT INTO \"my table\" (id, r, n, a) VALUES(19, 1.25, NULL, -3.5)",
        "INSERT INTO \"my table\" (id, r, n, a) VALUES(20, NULL, NULL, NULL)",
        "INSERT INTO \"my table\" (id, r, n, a) VALUES(21, 7, 'x', X'01')",
        "INSERT INTO \"my table\" (id, r, n, a) VALUES(22, NULL, 2.5, 'y')",
        "CREATE TABLE \"odd?\" (\"a?\" REAL, b)",
        "INSERT INTO \"odd?\" (\"a?\", b) VALUES(1.5, NULL)",
        "INSERT INTO \"odd?\" (\"a?\", b) VALUES(NULL, 2.5)",
        "INSERT INTO \"odd?\" (\"a?\", b) VALUES('?', -1e3)",
        "INSERT INTO \"my table\" (id, a) VALUES(12, /* a ' */ 'c')\t-- after",
        "INSERT INTO \"my table\" (id, a) VALUES(13, 'd') /* left open",
        "INSERT INTO \"my table\" (id, t) VALUES(14, 'it''s ''quoted'''), (15, ''''), (16, NULLx)",
        "INSERT INTO \"my table\" (id, t) VALUES(14, 'it''s ''quoted'''), (15, '''')",
    };
    sqlite3* reference = nullptr;
    ASSERT_EQ(sqlite3_open(folder_.filePath("reference.db").toUtf8().constData(), &reference), SQLITE_OK);
    TOracleSession session;
    session.setLogon(QString(), QString(), database());
    session.LogOn();
    expectTheSameOutcomes(session, reference, script);
    const QVariant handle = session.connection().driver()->handle();
    const std::string rows = exactRows(*static_cast<sqlite3* const*>(handle.constData()), "\"my table\"");
    EXPECT_EQ(rows, exactRows(reference, "\"my table\""));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 18) << rows;
    EXPECT_EQ(exactRows(*static_cast<sqlite3* const*>(handle.constData()), "\"odd?\""),
              exactRows(reference, "\"odd?\""));
    sqlite3_close(reference);
}

// Each attempt SQLite makes to lock a busy file would wait a whole busy timeout: a command on a locked
// database must make one, whichever way the session runs it.
TEST_F(SqliteSessionTest, ALockedDatabaseIsTriedOncePerCommand)
{
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(folder_.filePath("session.db").toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "CREATE TABLE t (a)", nullptr, nullptr, nullptr), SQLITE_OK);
    TOracleSession session;
    session.setLogon(QString(), QString(), database());
    session.LogOn();
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const QVariant handle = session.connection().driver()->handle();
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    int attempts = 0;
    // Gives up at once instead of waiting, and counts how often SQLite found the file busy.
    sqlite3_busy_handler(
        connection,
        [](void* count, int) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &attempts);
    for (const std::string sql : {"INSERT INTO t VALUES ('a form kept prepared')", "INSERT INTO t VALUES ('again')",
                                  "INSERT INTO t SELECT 1", "UPDATE t SET a = 1", "SELECT * FROM t"}) {
        SCOPED_TRACE(sql);
        attempts = 0;
        EXPECT_THROW(
            try { session.execute(sql, sqlKindOf(sql, Dialect::Sqlite)); } catch (const CommandError& error) {
                EXPECT_THAT(error.what(), HasSubstr("database is locked"));
                throw;
            },
            CommandError);
        EXPECT_EQ(attempts, 1);
    }
    sqlite3_close(holder);
}

class PostgresSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PostgresServer::shared().recreateDatabase("session_test"); }

    PostgresServer& server_ = PostgresServer::shared();
    QString url_ = fromStd(server_.databaseUrl("session_test"));
};

TEST_F(PostgresSessionTest, LogsOnWithThePasswordAndReportsTheServersRefusal)
{
    TOracleSession session;
    session.setLogon(fromStd(PostgresServer::superuser()), QStringLiteral("wrong-password"), url_);
    const std::string message = logOnError(session);
    EXPECT_THAT(message, AllOf(HasSubstr("password authentication failed"), HasSubstr("session_test"),
                               Not(HasSubstr("wrong-password"))));
    EXPECT_FALSE(session.Connected());

    logOnAsPostgresSuperuser(session, url_);
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(session.dialect(), Dialect::Psql);
}

TEST_F(PostgresSessionTest, APasswordInTheServersMessageIsBlankedOut)
{
    // The server names the user in its refusal; here the user name is the password.
    server_.query("postgres", "DROP ROLE IF EXISTS tigress; CREATE ROLE tigress LOGIN PASSWORD 'other'");
    TOracleSession session;
    session.setLogon(QStringLiteral("tigress"), QStringLiteral("tigress"), url_);
    const std::string message = logOnError(session);
    EXPECT_THAT(message, AllOf(HasSubstr("password authentication failed"), Not(HasSubstr("tigress"))));
}

TEST_F(PostgresSessionTest, ALostConnectionCountsAsNotConnected)
{
    OdbcDataSource::shared().addPostgres("LostPg", server_.port(), "session_test");
    for (const QString& database : {url_, QStringLiteral("odbc:LostPg")}) {
        SCOPED_TRACE(database.toStdString());
        TOracleSession session;
        logOnAsPostgresSuperuser(session, database);
        const int backend = singleValue(session, "SELECT pg_backend_pid()").toInt();
        ASSERT_GT(backend, 0);
        server_.query("postgres", "SELECT pg_terminate_backend(" + std::to_string(backend) + ", 5000)");

        EXPECT_FALSE(session.Connected());
        session.LogOff();  // a dead connection is let go without complaint
        session.LogOn();
        EXPECT_TRUE(session.Connected());
        EXPECT_EQ(singleValue(session, "SELECT 1").toInt(), 1);
    }
}

TEST_F(PostgresSessionTest, OdbcPasswordWithSemicolonAndBracesLogsOn)
{
    server_.query("postgres", "DROP ROLE IF EXISTS odbc_user; CREATE ROLE odbc_user LOGIN PASSWORD 'a;b}c{=d'");
    OdbcDataSource& sources = OdbcDataSource::shared();
    sources.addPostgres("SessionPg", server_.port(), "session_test");
    TOracleSession session;
    session.setLogon(QStringLiteral("odbc_user"), QStringLiteral("a;b}c{=d"), QStringLiteral("odbc:SessionPg"));
    session.LogOn();
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(singleValue(session, "SELECT current_user").toString(), QStringLiteral("odbc_user"));

    session.setLogon(QStringLiteral("odbc_user"), QStringLiteral("a;b}c{=d;UID=postgres"),
                     QStringLiteral("odbc:DSN=SessionPg"));
    EXPECT_THAT(logOnError(session), Not(HasSubstr("a;b}c{=d")));
    EXPECT_FALSE(session.Connected());
}

TEST(OdbcSessionTest, LogOffWithOpenWorkDisconnectsAndKeepsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string file = folder.filePath("odbc.db").toStdString();
    OdbcDataSource& sources = OdbcDataSource::shared();
    sources.addSqlite("SessionLite", file);

    TOracleSession session;
    session.setLogon(QString(), QString(), QStringLiteral("odbc:SessionLite"));
    session.LogOn();
    session.execute("CREATE TABLE t (x INTEGER)", sqlKindOf("CREATE TABLE t (x INTEGER)"));
    session.commit();
    session.execute("INSERT INTO t VALUES (1)", sqlKindOf("INSERT INTO t VALUES (1)"));
    session.LogOff();
    EXPECT_FALSE(session.Connected());

    // The file is free again (no leaked connection holds its lock) and the insert was not kept.
    TOracleSession check;
    check.setLogon(QString(), QString(), QStringLiteral("sqlite:") + fromStd(file));
    check.LogOn();
    EXPECT_EQ(singleValue(check, "SELECT count(*) FROM t").toInt(), 0);
    check.execute("INSERT INTO t VALUES (2)", sqlKindOf("INSERT INTO t VALUES (2)", Dialect::Sqlite));
    check.commit();
    EXPECT_EQ(singleValue(check, "SELECT count(*) FROM t").toInt(), 1);
}

// Qt's drivers warn through qWarning while the session calls them; what Qt says between those calls is the
// window's own (an offscreen platform's note on a message box, say) and stays out of the run log.
TEST(OdbcSessionTest, WhatQtSaysDuringTheSessionsCallsGoesToServerMessagesAndNothingElse)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    OdbcDataSource::shared().addSqlite("SessionWarnings", folder.filePath("warnings.db").toStdString());
    TOracleSession session;
    QSignalSpy messages(&session, &TOracleSession::serverMessage);
    // Said from within the session's calls, as a driver would.
    QObject::connect(&session, &TOracleSession::busyChanged, [](bool busy) {
        if (busy)
            qWarning("QODBCResult::reset: a warning of the driver");
    });
    session.setLogon(QString(), QString(), QStringLiteral("odbc:SessionWarnings"));
    session.LogOn();
    qWarning("between the calls");
    session.execute("SELECT 1", sqlKindOf("SELECT 1", session.dialect()));
    session.LogOff();
    qWarning("after the logoff");

    ASSERT_EQ(messages.size(), 2);
    for (const QList<QVariant>& message : messages)
        EXPECT_EQ(message.first().toString(), QStringLiteral("QODBCResult::reset: a warning of the driver"));
}

}  // namespace
}  // namespace zeltorav::oracle
