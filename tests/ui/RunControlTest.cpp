#include "oracle/language/StatementKind.h"
#include "oracle/session/Session.h"
#include "tests/support/LogonDialogDriver.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ScratchDatabases.h"
#include "tests/ui/MessageBoxAnswerer.h"
#include "tests/ui/WindowFixture.h"
#include "ui/RunProgressBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using zeltorav::oracle::testing::LogonAnswer;
using zeltorav::oracle::testing::LogonDialogDriver;
using zeltorav::testsupport::ScratchDatabase;
using zeltorav::ui::RunProgressBox;
using Lines = std::vector<std::string>;

// Acts each time the run lets events through while its progress box is up, as a user would meanwhile.
class WhileTheBoxIsUp : public QObject {
public:
    using Action = std::function<void(RunProgressBox&)>;
    explicit WhileTheBoxIsUp(Action action) : action_(std::move(action))
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<RunProgressBox*>(window);
                if (box != nullptr && box->isVisible()
                    && (QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == box)) {
                    seen_.push_back(box->progressText().toStdString());
                    action_(*box);
                }
            }
        });
        timer_.start(0);
    }
    // What the box showed each time.
    const Lines& seen() const { return seen_; }

private:
    Action action_;
    QTimer timer_;
    Lines seen_;
};

// Has the signature of an Action, so it can be handed to WhileTheBoxIsUp directly.
void pressStop(RunProgressBox& box)
{
    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("btnStop")), Qt::LeftButton);
}

// The commands the box says have run; 0 before the script runs.
int commandsRunIn(const RunProgressBox& box)
{
    // "Commands run: 3" followed by a line break gives 3; a text that starts otherwise, such as
    // "Entries written", does not match and gives 0.
    static const QRegularExpression count(QStringLiteral("^Commands run: (\\d+)\n"));
    const QRegularExpressionMatch match = count.match(box.progressText());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Compares whole lines: "COMMIT;" does not match a longer line that contains it.
long countOf(const Lines& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}

bool anyStartsWith(const Lines& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
}

// Takes long enough on every database that the window lets events through after it.
QString pauseOn(const ScratchDatabase& database)
{
    // The server can sleep for 0.2 seconds; the other branch keeps SQLite busy by counting 1.5
    // million generated rows.
    if (database.postgres())
        return QStringLiteral("SELECT pg_sleep(0.2);");
    return QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500000) "
        "SELECT COUNT(*) FROM n;");
}

// Logs on separately after the run, so it counts what the run committed and not what it merely
// inserted.
int rowsInFiles(const ScratchDatabase& database, const QString& text)
{
    zeltorav::oracle::TOracleSession session;
    session.setLogon(database.username(), database.password(), text);
    session.LogOn();
    const std::string count = "SELECT COUNT(*) FROM files";
    QSqlQuery query = session.execute(count, zeltorav::oracle::sqlKindOf(count, session.dialect()));
    // -1 keeps a query without a result row apart from an empty table, which gives 0.
    const int rows = query.next() ? query.value(0).toInt() : -1;
    session.finishCommand(query);
    return rows;
}

int cancelledOnServer(const std::string& databaseName)
{
    std::ifstream serverLog(zeltorav::testsupport::PostgresServer::shared().logPath());
    int cancelled = 0;
    for (std::string line; std::getline(serverLog, line);)
        cancelled += line.starts_with(databaseName + ":ERROR:  canceling statement due to user request");
    return cancelled;
}

class RunControl : public WindowFixture {
protected:
    // The base class creates the folders that the files are written to, so its SetUp goes first.
    // The three files give three per-entry commands in a run.
    void SetUp() override
    {
        WindowFixture::SetUp();
        keepUserFilesInScratch();
        for (const char* name : {"a.txt", "b.csv", "c.log"})
            writeFile(filesDir() + name, "");
        openWindow();
    }

    // The opening commits the table and leaves one row uncommitted by its third command, then pauses long
    // enough that the window lets events through. The closing commits.
    QString prepareAutoExecutedRun(const ScratchDatabase& database)
    {
        // In order the script has CREATE, COMMIT, the insert of 'first', the pause, one insert for
        // each of the three files, and the closing COMMIT. A full run thus leaves 1 + 3 = 4 rows.
        // A run stopped after the third or fourth command leaves the table, which the second
        // command committed, with 0 rows.
        setTemplates("CREATE TABLE files (name_ext VARCHAR(255));\nCOMMIT;\nINSERT INTO files VALUES ('first');\n"
                         + pauseOn(database),
                     "INSERT INTO files VALUES ('<nameExt>');", "COMMIT;");
        prepareRun(script(), Execution::Auto);
        return database.prepare();
    }
};

TEST_F(RunControl, StopDuringGenerationKeepsTheEarlierScript)
{
    writeFile(script(), "earlier");
    setTemplates("BEGIN", "INSERT INTO files VALUES ('<nameExt>');", "COMMIT;");
    prepareRun(script());
    // The script file already exists, so the window warns before replacing it; this presses OK so
    // that the run goes on to the generation.
    const MessageBoxAnswerer replaceWarning;
    const WhileTheBoxIsUp user(pressStop);
    pressGo();

    EXPECT_FALSE(user.seen().empty()) << "the progress box was up during the run";
    EXPECT_EQ(readFile(script()), "earlier");
    EXPECT_EQ(logLines(), (Lines{"Script generation stopped; the script was not saved."}));
}

// The simulated user presses Go again, types into the directory field and presses Return
// throughout the run. Any of this taking effect would show as a second run, a second logon dialog
// or a changed path.
TEST_F(RunControl, InputDuringARunIsDiscardedNeverReplayed)
{
    const ScratchDatabase database{ScratchDatabase::Kind::Sqlite, "window_input_during_run"};
    const QString text = prepareAutoExecutedRun(database);
    const LogonDialogDriver driver({LogonAnswer::confirm(QString(), QString(), text)});
    auto& directory = widget<QLineEdit>("edtDirPath");
    const QString typedBefore = directory.text();
    const WhileTheBoxIsUp user([&](RunProgressBox&) {
        QTest::mouseClick(&widget<QPushButton>("Button1"), Qt::LeftButton);
        QTest::keyClicks(&directory, QStringLiteral("typed"));
        QTest::keyClick(&directory, Qt::Key_Return);
    });
    pressGo();
    // Input that had merely been queued during the run would be delivered here, so the checks
    // below catch a late replay as well.
    QApplication::processEvents();

    const Lines lines = logLines();
    EXPECT_TRUE(anyStartsWith(user.seen(), "Entries written") || anyStartsWith(user.seen(), "Starting"));
    EXPECT_TRUE(anyStartsWith(user.seen(), "Commands run")) << "the user acted during execution too";
    EXPECT_EQ(countOf(lines, "Files processed: 3"), 1) << "one run only";
    EXPECT_EQ(countOf(lines, "Done."), 1);
    EXPECT_EQ(driver.dialogs().size(), 1u);
    EXPECT_EQ(directory.text(), typedBefore);
    // The row 'first' plus one for each of the three files; a second run could not leave this
    // count unnoticed.
    EXPECT_EQ(rowsInFiles(database, text), 4);
}

TEST_F(RunControl, ClosingTheWindowDuringARunAsksThenStopsAndCloses)
{
    const ScratchDatabase database{ScratchDatabase::Kind::Sqlite, "window_close_during_run"};
    const QString text = prepareAutoExecutedRun(database);
    const LogonDialogDriver driver({LogonAnswer::confirm(QString(), QString(), text)});
    QStringList questions;
    bool asked = false;
    const WhileTheBoxIsUp user([&](RunProgressBox& box) {
        // Waits until the third command has run, so there is an uncommitted row to lose. The flag
        // keeps later ticks from closing the window again.
        if (asked || commandsRunIn(box) < 3)
            return;
        asked = true;
        // Queued before close(), because the question opens inside that call and waits there. The
        // shot fires in the question's own event loop and presses Yes.
        QTimer::singleShot(0, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(question, nullptr);
            questions << question->text();
            question->button(QMessageBox::Yes)->click();
        });
        window().close();
    });
    pressGo();

    EXPECT_EQ(questions, QStringList{QStringLiteral("A run is under way. Stop it?")});
    EXPECT_FALSE(window().isVisible()) << "closed once the run was over";
    EXPECT_EQ(logLines().back(), "Done.");
    // The table is there because its CREATE was committed; the insert of 'first' was rolled back.
    EXPECT_EQ(rowsInFiles(database, text), 0);
}

// Supplies the part of the test name that tells the databases apart. The scratch database is made
// with an empty name merely to ask for its kind's label.
std::string nameOf(const ::testing::TestParamInfo<ScratchDatabase::Kind>& info)
{
    return ScratchDatabase{info.param, ""}.name();
}

class StopDuringExecution : public RunControl, public ::testing::WithParamInterface<ScratchDatabase::Kind> {};

TEST_P(StopDuringExecution, RollsBackWhatWasNotCommittedLogsOffAndEndsWithDone)
{
    const ScratchDatabase database{GetParam(), "window_stop_during_execution"};
    const QString text = prepareAutoExecutedRun(database);
    const LogonDialogDriver driver({LogonAnswer::confirm(database.username(), database.password(), text)});
    const WhileTheBoxIsUp user([](RunProgressBox& box) {
        // At least 3 and not exactly 3, since the box may first be seen again when the fourth
        // command is already counted.
        if (commandsRunIn(box) >= 3)
            pressStop(box);
    });
    pressGo();

    const Lines lines = logLines();
    // The checks below index back to the fourth line from the end, so a shorter log has to stop
    // the test here.
    ASSERT_GE(lines.size(), 4u);
    // The stop comes after the third command or during the fourth, which runs to its end.
    EXPECT_THAT(lines[lines.size() - 4],
                ::testing::MatchesRegex("Script stopped after [34] commands; what it had not committed was rolled "
                                        "back\\."));
    // A command broken off by Stop counts as failed, as in the SQLite test below, so one failure
    // is allowed.
    EXPECT_THAT(lines[lines.size() - 3], ::testing::MatchesRegex("Commands run: [34], failed: [01]\\."));
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"Oracle LoggedOff.", "Done."}));
    // The one match is the second command of the opening.
    EXPECT_EQ(countOf(lines, "COMMIT;"), 1) << "the closing COMMIT never ran";
    EXPECT_EQ(rowsInFiles(database, text), 0);
}

// A committed table, one uncommitted row, then a query that runs for hours on SQLite.
const char* const openingWithAnEndlessQuery =
    "CREATE TABLE files (name_ext VARCHAR(255));\nCOMMIT;\nINSERT INTO files VALUES ('first');\n"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000000000) "
    "SELECT COUNT(*) FROM n;";

// On SQLite Stop interrupts the command under way itself.
TEST_F(RunControl, StopInterruptsALongCommandOnSqlite)
{
    const ScratchDatabase database{ScratchDatabase::Kind::Sqlite, "window_stop_interrupts"};
    setTemplates(openingWithAnEndlessQuery, "INSERT INTO files VALUES ('<nameExt>');", "COMMIT;");
    prepareRun(script(), Execution::Auto);
    const QString text = database.prepare();
    const LogonDialogDriver driver({LogonAnswer::confirm(QString(), QString(), text)});
    const WhileTheBoxIsUp user([](RunProgressBox& box) {
        if (commandsRunIn(box) >= 3)
            pressStop(box);
    });
    pressGo();

    const Lines lines = logLines();
    EXPECT_EQ(countOf(lines, "interrupted"), 1) << "the endless query was interrupted";
    EXPECT_EQ(countOf(lines, "Script stopped after 4 commands; what it had not committed was rolled back."), 1);
    EXPECT_EQ(countOf(lines, "Commands run: 4, failed: 1."), 1);
    EXPECT_EQ(lines.back(), "Done.");
    EXPECT_EQ(rowsInFiles(database, text), 0);
}

// The box takes the keyboard as it comes up: Esc, wherever the focus is then, stops the run.
TEST_F(RunControl, EscInTheProgressBoxStopsTheRun)
{
    const ScratchDatabase database{ScratchDatabase::Kind::Sqlite, "window_escape"};
    setTemplates(openingWithAnEndlessQuery, "INSERT INTO files VALUES ('<nameExt>');", "COMMIT;");
    prepareRun(script(), Execution::Auto);
    const QString text = database.prepare();
    const LogonDialogDriver driver({LogonAnswer::confirm(QString(), QString(), text)});
    std::optional<bool> boxHadTheFocus;
    const WhileTheBoxIsUp user([&](RunProgressBox& box) {
        if (commandsRunIn(box) < 3 || boxHadTheFocus)
            return;
        QWidget* focused = QApplication::focusWidget();
        boxHadTheFocus = focused != nullptr && box.isAncestorOf(focused);
        if (*boxHadTheFocus)
            QTest::keyClick(focused, Qt::Key_Escape);
        else
            pressStop(box);
    });
    pressGo();

    EXPECT_EQ(boxHadTheFocus, true) << "after the logon dialog too";
    EXPECT_EQ(QApplication::activeWindow(), &window()) << "the window is active again";
    const Lines lines = logLines();
    EXPECT_EQ(countOf(lines, "Script stopped after 4 commands; what it had not committed was rolled back."), 1);
    EXPECT_EQ(lines.back(), "Done.");
    EXPECT_EQ(rowsInFiles(database, text), 0);
}

// On PostgreSQL Stop cancels on the server a command of work waiting in the session's pipeline, and the
// commands sent behind it never run.
TEST_F(RunControl, StopCancelsALongCommandOfWorkOnPostgres)
{
    const ScratchDatabase database{ScratchDatabase::Kind::Postgres, "window_stop_cancels"};
    setTemplates(
        "CREATE TABLE files (name_ext VARCHAR(255));\nCOMMIT;\nINSERT INTO files VALUES ('first');\n"
        "INSERT INTO files SELECT 'slow' FROM pg_sleep(60);",
        "INSERT INTO files VALUES ('<nameExt>');", "COMMIT;");
    prepareRun(script(), Execution::Auto);
    const QString text = database.prepare();
    const LogonDialogDriver driver({LogonAnswer::confirm(database.username(), database.password(), text)});
    const WhileTheBoxIsUp user([](RunProgressBox& box) {
        if (commandsRunIn(box) >= 2)
            pressStop(box);
    });
    pressGo();

    const Lines lines = logLines();
    EXPECT_THAT(lines, ::testing::Contains(::testing::MatchesRegex(
                           "Script stopped after [234] commands; what it had not committed was rolled back\\.")));
    EXPECT_EQ(countOf(lines, "INSERT INTO files VALUES ('a.txt');"), 0);
    EXPECT_EQ(lines.back(), "Done.");
    EXPECT_EQ(rowsInFiles(database, text), 0);
    EXPECT_EQ(cancelledOnServer("window_stop_cancels_direct"), 1) << "the sleeping command was cancelled on the server";
}

// Counts the times a widget is painted.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A query runs inside one call of Qt's driver, which never lets the window in: the run is in a thread of its
// own, so the window goes on painting during the query and Stop cancels it on the server at once.
class StopDuringALongQuery : public RunControl, public ::testing::WithParamInterface<ScratchDatabase::Kind> {};

TEST_P(StopDuringALongQuery, EndsTheRunAtOnceRolledBackWhileTheWindowPaints)
{
    const ScratchDatabase database{GetParam(), "window_stop_query"};
    setTemplates(
        "CREATE TABLE files (name_ext VARCHAR(255));\nCOMMIT;\nINSERT INTO files VALUES ('first');\n"
        "SELECT pg_sleep(20);",
        "INSERT INTO files VALUES ('<nameExt>');", "COMMIT;");
    prepareRun(script(), Execution::Auto);
    const QString text = database.prepare();
    const LogonDialogDriver driver({LogonAnswer::confirm(database.username(), database.password(), text)});
    PaintCounter painted;
    QElapsedTimer sleeping;
    QElapsedTimer sinceStop;
    const WhileTheBoxIsUp user([&](RunProgressBox& box) {
        if (commandsRunIn(box) < 3 || sinceStop.isValid())
            return;
        if (!sleeping.isValid()) {
            sleeping.start();
            box.findChild<QLabel*>(QStringLiteral("lblElapsed"))->installEventFilter(&painted);
        }
        if (sleeping.elapsed() >= 1000) {
            sinceStop.start();
            pressStop(box);
        }
    });
    pressGo();

    ASSERT_TRUE(sinceStop.isValid()) << "the box was up during the query";
    // Far less than the query would take: it was cancelled, not waited for. How soon is bench/run's to measure.
    EXPECT_LT(sinceStop.elapsed(), 5000);
    EXPECT_GE(painted.paints, 3) << "the box's clock went on during the query";
    const Lines lines = logLines();
    EXPECT_EQ(countOf(lines, "Script stopped after 4 commands; what it had not committed was rolled back."), 1);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"Oracle LoggedOff.", "Done."}));
    EXPECT_EQ(countOf(lines, "COMMIT;"), 1) << "the closing COMMIT never ran";
    EXPECT_EQ(rowsInFiles(database, text), 0);
    const char* const suffix = GetParam() == ScratchDatabase::Kind::Postgres ? "_direct" : "_odbc";
    EXPECT_EQ(cancelledOnServer(database.prefix + suffix), 1);
}

INSTANTIATE_TEST_SUITE_P(Databases, StopDuringALongQuery,
                         ::testing::Values(ScratchDatabase::Kind::Postgres, ScratchDatabase::Kind::OdbcPostgres),
                         nameOf);

// Runs the stop test once per database kind, with the kind's name as the suffix.
INSTANTIATE_TEST_SUITE_P(Databases, StopDuringExecution,
                         ::testing::Values(ScratchDatabase::Kind::Sqlite, ScratchDatabase::Kind::Postgres), nameOf);

}  // namespace
