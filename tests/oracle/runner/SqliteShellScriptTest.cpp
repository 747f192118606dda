#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtFiles.h"
#include "tests/support/RecordingRunLog.h"
#include "tests/support/ScriptRunFixture.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zeltorav::oracle {
namespace {

using testsupport::runProgramOrThrow;
using testsupport::writeFile;
using ::testing::Contains;
using ::testing::IsSupersetOf;

class SqliteShellScriptTest : public ::testing::Test, protected testsupport::ScriptRunFixture {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    std::string path(const char* name) const { return folder_.filePath(name).toStdString(); }

    void logOn(const char* file) { logOnToSqlite(folder_.filePath(file)); }

    void run(std::vector<std::string> lines)
    {
        logOn("run.db");
        ScriptRunFixture::run(std::move(lines));
        session.LogOff();
    }

    std::string shell(const char* file, const std::string& command) const
    {
        return runProgramOrThrow({"sqlite3", path(file), command});
    }

    // The script file run on the database file, committed at its end, as the shell's autocommit leaves it.
    void runScriptOn(const char* database, const char* file)
    {
        logOn(database);
        ScriptRunFixture::runFile(path(file));
        session.commit();
        session.LogOff();
        EXPECT_EQ(script.failedCommands(), 0) << logText();
    }

    QTemporaryDir folder_;
};

TEST_F(SqliteShellScriptTest, ForeignKeysPragmaTakesEffect)
{
    run({"PRAGMA foreign_keys = ON;", "CREATE TABLE p (id INTEGER PRIMARY KEY);",
         "CREATE TABLE c (p INTEGER REFERENCES p (id));", "INSERT INTO c VALUES (5);", "COMMIT;"});
    EXPECT_EQ(script.failedCommands(), 1) << logText();
    EXPECT_THAT(log.lines, Contains("FOREIGN KEY constraint failed"));
}

// With no work open these run outside a transaction; with work open SQLite says what it thinks of them.
TEST_F(SqliteShellScriptTest, VacuumAttachAndJournalModeRunWhenNoWorkIsOpen)
{
    run({"PRAGMA journal_mode = WAL;", "ATTACH '" + path("other.db") + "' AS other;", "CREATE TABLE other.t (a);",
         "INSERT INTO other.t VALUES (1);", "VACUUM;", "COMMIT;", "VACUUM;", "DETACH other;", "CREATE TABLE t (a);"});
    EXPECT_EQ(script.failedCommands(), 1) << logText();
    EXPECT_THAT(log.lines, IsSupersetOf({"wal", "cannot VACUUM from within a transaction"}));
    EXPECT_EQ(shell("run.db", "PRAGMA journal_mode;"), "wal\n");
    EXPECT_EQ(shell("other.db", "SELECT count(*) FROM t;"), "1\n");
}

// The shell's own commands are carried out or fail alone; none takes the lines after it along.
TEST_F(SqliteShellScriptTest, DotCommandsRunOrFailAlone)
{
    writeFile(folder_.filePath(QStringLiteral("part.sql")), "INSERT INTO t VALUES ('read');\n");
    run({"CREATE TABLE t (a);", ".read '" + path("part.sql") + "'", ".mode csv", "INSERT INTO t VALUES ('after mode');",
         ".headers on", "# the shell skips this", "SELECT count(*) AS n FROM t;", "COMMIT;"});
    EXPECT_EQ(script.failedCommands(), 2) << logText();
    EXPECT_THAT(log.lines, IsSupersetOf({".mode is not supported", ".headers is not supported", "n", "2"}));
}

// What the sqlite3 shell dumps, a run restores to a file that dumps the same.
TEST_F(SqliteShellScriptTest, AShellDumpRestoresExactly)
{
    shell("source.db",
          "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT NOT NULL, data BLOB, price REAL);"
          "CREATE TABLE tag (item INTEGER REFERENCES item (id), label TEXT);"
          "INSERT INTO item VALUES (1, 'it''s; here', x'00ff', 1.5), (2, 'line\nbreak', NULL, NULL);"
          "INSERT INTO tag VALUES (1, 'a'), (2, NULL);"
          // The dump writes line breaks as replace() calls, with another marker where the text holds "\n".
          "INSERT INTO tag VALUES (1, 'back\\n slash' || char(10) || 'z'), (2, 'cr' || char(13) || char(10) ||"
          " 'lf''q'), (1, char(13)), (2, char(10) || char(10));"
          "CREATE INDEX tag_label ON tag (label);"
          "CREATE VIEW priced AS SELECT * FROM item WHERE price IS NOT NULL;"
          "CREATE TRIGGER item_gone AFTER DELETE ON item BEGIN DELETE FROM tag WHERE item = old.id; END;");
    const std::string dump = shell("source.db", ".dump");
    writeFile(folder_.filePath(QStringLiteral("dump.sql")), QByteArray::fromStdString(dump));
    logOn("copy.db");
    script.loadLinesFromFile(path("dump.sql"));
    script.Execute();
    session.LogOff();
    EXPECT_EQ(script.failedCommands(), 0) << logText();
    EXPECT_EQ(shell("copy.db", ".dump"), dump);
}

// SQLite keeps a schema's text as it was sent: the run sends what the sqlite3 shell sends, the line breaks,
// blanks and comments before each ';' among it, so that both leave a database that dumps the same.
TEST_F(SqliteShellScriptTest, SchemaTextIsStoredAsTheShellStoresIt)
{
    const std::string script =
        "CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)\n;\n"
        "CREATE INDEX t_b ON t(b)\n;\n"
        "CREATE UNIQUE INDEX t_ab ON t (a, b) -- both\n  ;\n"
        "CREATE TABLE w (k TEXT PRIMARY KEY, v) WITHOUT ROWID /* keyed */ ;"
        "  CREATE INDEX w_v ON w(v)   ;\n"
        "CREATE VIEW tv AS SELECT a FROM t\n\n;\n"
        "CREATE TRIGGER t_gone AFTER DELETE ON t\nBEGIN\n  DELETE FROM w;\nEND\n;\n"
        "CREATE TABLE u (x)\n/\n"
        "CREATE INDEX u_x ON u(x)\t";
    writeFile(folder_.filePath(QStringLiteral("schema.sql")), QByteArray::fromStdString(script));
    shell("shell.db", ".read " + path("schema.sql"));
    runScriptOn("run.db", "schema.sql");
    const std::string schema = "SELECT name, sql FROM sqlite_schema ORDER BY name;";
    EXPECT_EQ(shell("run.db", schema), shell("shell.db", schema));

    // The dump restored by a run dumps as the one the shell restores; but for the index whose text ends in
    // a line comment, after which the dump puts a line break, as its source.
    const std::string dump = shell("shell.db", ".dump");
    writeFile(folder_.filePath(QStringLiteral("dump.sql")), QByteArray::fromStdString(dump));
    shell("shell copy.db", ".read " + path("dump.sql"));
    runScriptOn("copy.db", "dump.sql");
    EXPECT_EQ(shell("copy.db", ".dump"), shell("shell copy.db", ".dump"));
    for (const char* database : {"copy.db", "shell.db"})
        shell(database, "DROP INDEX t_ab;");
    EXPECT_EQ(shell("copy.db", ".dump"), shell("shell.db", ".dump"));
}

// A dump of many rows of each form, with a failing insert among them: the run leaves the rows the sqlite3
// shell leaves from the same script, the failed insert undoing only itself.
TEST_F(SqliteShellScriptTest, ADumpWithAFailingInsertLeavesWhatTheShellLeaves)
{
    shell("source.db",
          "CREATE TABLE \"my table\" (id INTEGER PRIMARY KEY, name TEXT, score REAL, data BLOB, delta INTEGER);"
          "CREATE TABLE plain (a, b);"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
          " INSERT INTO \"my table\" SELECT i, CASE WHEN i % 4 THEN 'row ''' || i || '''' END,"
          " CASE WHEN i % 3 THEN i / 7.0 - 20 END, CASE WHEN i % 5 THEN randomblob(i % 6) END, -i * 1000003 FROM n;"
          "INSERT INTO plain SELECT id, score FROM \"my table\" WHERE id % 2;");
    std::string dump = shell("source.db", ".dump");
    const std::string failing = "INSERT INTO \"my table\" VALUES(1,'again',1.5,X'00',-1);\n";
    dump.insert(dump.find("INSERT INTO \"my table\" VALUES(150,"), failing);
    writeFile(folder_.filePath(QStringLiteral("dump.sql")), QByteArray::fromStdString(dump));
    // The shell says which line failed, and goes on.
    EXPECT_EQ(testsupport::runProgram({"sqlite3", path("shell.db"), ".read " + path("dump.sql")}).exitStatus, 1);

    logOn("copy.db");
    script.loadLinesFromFile(path("dump.sql"));
    script.Execute();
    session.LogOff();
    EXPECT_EQ(script.failedCommands(), 1) << logText();
    EXPECT_THAT(log.lines, Contains("UNIQUE constraint failed: my table.id"));
    const std::string sums =
        "SELECT count(*), sum(length(data)), sum(delta), sum(score), group_concat(hex(data))"
        " FROM \"my table\"; SELECT count(*), sum(b) FROM plain;";
    EXPECT_EQ(shell("copy.db", sums), shell("shell.db", sums));
    EXPECT_EQ(shell("copy.db", ".dump"), shell("shell.db", ".dump"));
    EXPECT_EQ(shell("copy.db", ".dump"), shell("source.db", ".dump"));
}

}  // namespace
}  // namespace zeltorav::oracle
