/*
 * Runs a script against an SQLite file over ODBC and checks the boxes in which the window asks for
 * values the script leaves open. The run goes on inside pressGo, so the logon driver and the
 * answerer both have to exist before the click. While a box is open, the answerer's timer finds
 * it, notes its question and answers from a queue. The log then shows which values were put in,
 * and the noted questions show what was asked and in which order.
 */
#include "tests/support/LogonDialogDriver.h"
#include "tests/support/OdbcDataSource.h"
#include "tests/ui/WindowFixture.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

#include <gmock/gmock.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using zeltorav::oracle::testing::LogonAnswer;
using zeltorav::oracle::testing::LogonDialogDriver;
using zeltorav::testsupport::OdbcDataSource;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Types into the script's question boxes as they open, as a person would, or cancels them when out of answers.
class QuestionAnswerer : public QObject {
public:
    explicit QuestionAnswerer(std::deque<QString> answers) : answers_(std::move(answers))
    {
        // A modal box runs its own event loop, so this timer keeps firing while pressGo is still
        // waiting for the run.
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            // Other modal widgets, such as the logon dialog, are left to their own driver.
            if (!box || !box->isVisible() || box->objectName() != QLatin1String("ScriptQuestionBox"))
                return;
            asked.push_back((box->textEchoMode() == QLineEdit::Password ? "hidden " : "")
                            + box->labelText().toStdString());
            // The question is already noted here, so a cancelled one is in asked too.
            if (answers_.empty()) {
                box->reject();
                return;
            }
            box->setTextValue(answers_.front());
            answers_.pop_front();
            box->accept();
        });
        timer_.start(10);
    }

    std::vector<std::string> asked;

private:
    std::deque<QString> answers_;
    QTimer timer_;
};

// On SQL*Plus's dialect (ODBC here) the window asks for what the script does not define, and ACCEPT asks too.
TEST_F(WindowFixture, TheScriptsQuestionsAreAskedInModalBoxes)
{
    const std::string source = "UiScriptQuestions";
    OdbcDataSource::shared().addSqlite(source, (scratch() / "run.db").string());
    openWindowForAutoExecutedRun(
        "CREATE TABLE files (name_ext VARCHAR(255));\n"
        "ACCEPT who PROMPT 'Who runs this? '\nACCEPT pw HIDE\nPROMPT &who with &pw\nPROMPT &asked then &&kept &kept\n"
        "PROMPT &cancelled");
    const LogonDialogDriver logon(
        {LogonAnswer::confirm(QString(), QString(), QString::fromStdString("odbc:" + source))});
    // Four answers meet five questions: &&kept keeps its value for the &kept after it, which gives
    // "once once", and &cancelled finds the queue empty, so its line stays as written.
    const QuestionAnswerer answerer({"alice", "s3cret", "given", "once"});
    pressGo();

    const std::vector<std::string> lines = logLines();
    EXPECT_THAT(lines, Contains("alice with ********"));
    EXPECT_THAT(lines, Contains("given then once once"));
    EXPECT_THAT(lines, Contains("&cancelled"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("s3cret"))));
    EXPECT_EQ(answerer.asked,
              (std::vector<std::string>{"Who runs this? ", "hidden Enter value for PW: ", "Enter value for ASKED:",
                                        "Enter value for KEPT:", "Enter value for CANCELLED:"}));
    EXPECT_THAT(lines, Contains("Done."));
}

}  // namespace
