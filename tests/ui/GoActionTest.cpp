/*
 * Checks a plain "Go!" run without a database: the bytes of the saved script, the log lines, the
 * page in view and the message boxes. The fixture prepares one file, one folder and three
 * templates, whose expected output is workedExample. Where a box is expected, a MessageBoxAnswerer
 * must exist before pressGo(), since the box comes up during the call and waits for an answer.
 */
#include "tests/ui/MessageBoxAnswerer.h"
#include "tests/ui/WindowFixture.h"
#include "ui/LogView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using zeltorav::ui::LogView;

// Notes whether a widget was painted before the first message box came up.
class PaintedBeforeBox : public QObject {
public:
    // A filter on the application object sees the events of all widgets in this thread, so one
    // filter catches both the paint and the box.
    explicit PaintedBeforeBox(const QWidget& watched) : watched_(watched) { qApp->installEventFilter(this); }
    ~PaintedBeforeBox() override { qApp->removeEventFilter(this); }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(target))
            boxShown_ = true;
        // Paints after the box has come up do not count, because the box's own event loop would
        // paint the widget anyway.
        if (event->type() == QEvent::Paint && target == &watched_ && !boxShown_)
            painted_ = true;
        // False lets the event go on to its target, so watching changes nothing in the window.
        return false;
    }

private:
    const QWidget& watched_;
    bool boxShown_ = false;
    bool painted_ = false;
};

class GoAction : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        writeFile(filesDir() + "a.txt", "");
        // A folder is an entry like a file. Its name has no dot, so its extension in workedExample
        // is empty.
        std::filesystem::create_directory(filesDir() + "old");
        openWindow();
        setTemplates("BEGIN", "INSERT INTO files VALUES ('<nameExt>', '<name>', '<ext>');", "COMMIT;");
        prepareRun(script());
    }

    QWidget* currentPage() { return widget<QTabWidget>("PageControl1").currentWidget(); }

    static constexpr const char* workedExample =
        "BEGIN\r\n"
        "INSERT INTO files VALUES ('a.txt', 'a', 'txt');\r\n"
        "INSERT INTO files VALUES ('old', 'old', '');\r\n"
        "COMMIT;\r\n";
};

TEST_F(GoAction, WritesTheScriptAndLogsExactlyTheSummary)
{
    const MessageBoxAnswerer boxes;
    pressGo();

    EXPECT_TRUE(boxes.seen().empty()) << "a new output file needs no warning";
    EXPECT_EQ(readFile(script()), workedExample);
    EXPECT_EQ(logLines(), (Lines{"Files processed: 2", savedScriptLine(script())}));
    EXPECT_EQ(currentPage(), &widget<QWidget>("TabSheet2"));

    const auto& log = widget<LogView>("memInfo");
    EXPECT_EQ(log.caret(), (LogView::Position{1, log.line(1).size()})) << "the caret ends the last line";
    EXPECT_FALSE(log.hasSelection());
}

TEST_F(GoAction, SecondRunAddsItsLinesAfterTheFirst)
{
    const MessageBoxAnswerer boxes;
    pressGo();
    // A new path keeps the first script for comparison and avoids the warning about an existing
    // file.
    const auto second = scratch() / "second.sql";
    widget<QLineEdit>("edtScriptPath").setText(QString::fromStdString(second.string()));
    // The mask leaves out the folder "old", so the count falls from 2 to 1.
    widget<QLineEdit>("edtFilesMask").setText("*.txt");
    pressGo();

    EXPECT_EQ(logLines(),
              (Lines{"Files processed: 2", savedScriptLine(script()), "Files processed: 1", savedScriptLine(second)}));
    EXPECT_EQ(readFile(second), "BEGIN\r\nINSERT INTO files VALUES ('a.txt', 'a', 'txt');\r\nCOMMIT;\r\n");
}

TEST_F(GoAction, EnterInAnEditBoxRunsTheAction)
{
    for (const char* edit : {"edtDirPath", "edtFilesMask", "edtScriptPath"}) {
        SCOPED_TRACE(edit);
        // This test has no answerer for boxes, so the script of the round before must go, or the
        // warning would come up.
        std::filesystem::remove(script());
        const auto linesBefore = logLines().size();
        QTest::keyClick(&widget<QLineEdit>(edit), Qt::Key_Return);
        EXPECT_EQ(logLines().size(), linesBefore + 2);
        EXPECT_EQ(readFile(script()), workedExample);
        // A run leaves the log page in front, so the first page is brought back for the next key
        // press.
        widget<QTabWidget>("PageControl1").setCurrentIndex(0);
    }
}

TEST_F(GoAction, EnterInAnEditorStartsANewLine)
{
    for (const char* editor : {"memBegin", "memOnFile", "memEnd"}) {
        SCOPED_TRACE(editor);
        auto& memo = widget<QPlainTextEdit>(editor);
        // The text is set afresh and the cursor moved to its end, so that Enter breaks after
        // "first" and not before it.
        memo.setPlainText("first");
        memo.moveCursor(QTextCursor::End);
        QTest::keyClick(&memo, Qt::Key_Return);
        QTest::keyClicks(&memo, "second");

        EXPECT_EQ(memo.toPlainText(), "first\nsecond");
        EXPECT_TRUE(logLines().empty());
        EXPECT_EQ(currentPage(), &widget<QWidget>("TabSheet1"));
        EXPECT_FALSE(std::filesystem::exists(script()));
    }
}

TEST_F(GoAction, ExistingScriptIsWarnedAboutBeforeAnythingIsWritten)
{
    writeFile(script(), "the user's earlier script");
    // A scroll area paints its contents on the viewport, so that is the widget to watch, not the
    // view itself.
    const PaintedBeforeBox logPainted(*widget<LogView>("memInfo").viewport());
    // Called while the box is open, so these checks see the state before the run goes on: the old
    // script untouched, the log empty but already in view.
    const MessageBoxAnswerer boxes([&](const QMessageBox&) {
        EXPECT_EQ(readFile(script()), "the user's earlier script");
        EXPECT_TRUE(logLines().empty());
        EXPECT_EQ(currentPage(), &widget<QWidget>("TabSheet2")) << "the log is in view before the work starts";
        EXPECT_TRUE(widget<QWidget>("memInfo").isVisible());
    });
    pressGo();

    EXPECT_TRUE(logPainted.painted()) << "the log is painted before the work starts";
    ASSERT_EQ(boxes.seen().size(), 1u);
    const SeenMessageBox& warning = boxes.seen().front();
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    EXPECT_EQ(warning.caption, " Warning");
    EXPECT_EQ(warning.text.toStdString(), "Deleting file " + script().string() + "...\nSave this file and click [Ok].");
    EXPECT_EQ(warning.textFormat, Qt::PlainText) << "a path is shown as it is, never as markup";
    EXPECT_EQ(warning.buttons, QMessageBox::Ok);
    EXPECT_EQ(warning.modality, Qt::ApplicationModal);
    EXPECT_TRUE(warning.hasParent);

    EXPECT_EQ(readFile(script()), workedExample);
    EXPECT_EQ(logLines(), (Lines{"Files processed: 2", savedScriptLine(script())}));
}

TEST_F(GoAction, FailedRunShowsTheErrorAndTheWindowGoesOn)
{
    {
        // Confined to a block so that this answerer is gone before the one for the failing run is
        // made.
        const MessageBoxAnswerer none;
        pressGo();
    }
    // The parent folder does not exist, so the script cannot be created.
    const auto unreachable = scratch() / "no such folder" / "script.sql";
    widget<QLineEdit>("edtScriptPath").setText(QString::fromStdString(unreachable.string()));
    const MessageBoxAnswerer boxes;
    pressGo();

    ASSERT_EQ(boxes.seen().size(), 1u);
    const SeenMessageBox& error = boxes.seen().front();
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.textFormat, Qt::PlainText);
    EXPECT_EQ(error.buttons, QMessageBox::Ok);
    EXPECT_TRUE(error.text.contains(QString::fromStdString(unreachable.string()))) << error.text.toStdString();
    EXPECT_EQ(logLines(), (Lines{"Files processed: 2", savedScriptLine(script()), error.text.toStdString()}))
        << "the log keeps earlier lines, and the failure too";
    // Index 2 is the third line, the error text after the two lines of the good run.
    EXPECT_TRUE(widget<zeltorav::ui::LogView>("memInfo").lines().isError(2));
    EXPECT_TRUE(window().isVisible());

    widget<QLineEdit>("edtScriptPath").setText(QString::fromStdString((scratch() / "again.sql").string()));
    pressGo();
    // Three lines from before plus the two of this run.
    EXPECT_EQ(logLines().size(), 5u);
    EXPECT_EQ(readFile(scratch() / "again.sql"), workedExample);
}

TEST_F(GoAction, TextCrossesToTheScriptByteForByte)
{
    const std::string accented = "\xC3\xBC.txt";  // ü.txt
    writeFile(filesDir() + accented, "");
    widget<QLineEdit>("edtFilesMask").setText("*.txt");
    // The literal is split because a hex escape takes in all hex digits that follow: without the
    // gap, the "e" would become part of \x9F.
    const std::string opening =
        "-- Gr\xC3\xB6\xC3\x9F"
        "e\xC2\xA0und\ttab  ";  // Größe, no-break space
    // The text ends in two line breaks but gives one empty line in the script, as the last break
    // just closes that line. The blanks at the end of the first line must survive.
    widget<QPlainTextEdit>("memBegin").setPlainText(QString::fromUtf8(opening + "\n\n"));
    widget<QPlainTextEdit>("memOnFile").setPlainText("'<nameExt>'");
    widget<QPlainTextEdit>("memEnd").clear();
    const auto output = scratch() / "skript-\xC3\xA4.sql";
    widget<QLineEdit>("edtScriptPath").setText(QString::fromUtf8(output.string()));
    pressGo();

    // "a.txt" comes first because 'a' is byte 0x61 and the accented name begins with 0xC3.
    EXPECT_EQ(readFile(output), opening + "\r\n\r\n'a.txt'\r\n'" + accented + "'\r\n");
    EXPECT_EQ(logLines(), (Lines{"Files processed: 2", savedScriptLine(output)}));
}

}  // namespace
