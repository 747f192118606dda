#include "tests/support/LogonDialogDriver.h"
#include "tests/ui/MessageBoxAnswerer.h"
#include "tests/ui/WindowFixture.h"
#include "ui/LogView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zeltorav::oracle::testing::LogonAnswer;
using zeltorav::oracle::testing::LogonDialogDriver;
using zeltorav::ui::LogLines;
using zeltorav::ui::LogView;
using Position = LogView::Position;

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 100;
}

// Whether any pixel of the image's rows from top to bottom passes the test.
template <typename Test>
bool anyPixelIn(const QImage& image, int top, int bottom, Test test)
{
    for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

// The window's log, on the Output page, with the lines given.
class LogViewTest : public WindowFixture {
protected:
    LogView& openLog(const std::vector<std::pair<std::string, LogLines::Kind>>& lines)
    {
        openWindow();
        widget<QTabWidget>("PageControl1").setCurrentIndex(1);
        auto& log = widget<LogView>("memInfo");
        for (const auto& [text, kind] : lines)
            log.appendLine(text, kind);
        log.showEnd();
        log.verticalScrollBar()->setValue(0);
        log.setFocus();
        QApplication::processEvents();
        return log;
    }

    LogView& openSmallLog()
    {
        return openLog({{"Executing script... ", LogLines::Kind::Plain},
                        {"alpha beta", LogLines::Kind::Plain},
                        {"ERROR at line 3:", LogLines::Kind::ErrorStart},
                        {"no such table: beta", LogLines::Kind::ErrorDetail},
                        {"gamma BETA", LogLines::Kind::Plain},
                        {"ERROR at line 5:", LogLines::Kind::ErrorStart},
                        {"Done.", LogLines::Kind::Plain}});
    }

    static void press(LogView& log, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(&log, key, modifiers);
    }
};

TEST_F(LogViewTest, TheMouseAndShiftWithTheArrowsSelectAndCtrlCCopies)
{
    LogView& log = openSmallLog();
    QWidget& port = *log.viewport();
    QTest::mousePress(&port, Qt::LeftButton, {}, log.pointOf({1, 6}) + QPoint(1, 0));
    QTest::mouseMove(&port, log.pointOf({4, 5}) + QPoint(1, 0));
    QTest::mouseRelease(&port, Qt::LeftButton, {}, log.pointOf({4, 5}) + QPoint(1, 0));
    EXPECT_EQ(log.selectedText(), "beta\nERROR at line 3:\nno such table: beta\ngamma");
    press(log, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "beta\nERROR at line 3:\nno such table: beta\ngamma");

    // A click without Shift starts again; Shift and the keys extend from there.
    QTest::mouseClick(&port, Qt::LeftButton, {}, log.pointOf({0, 0}) + QPoint(1, 0));
    EXPECT_FALSE(log.hasSelection());
    press(log, Qt::Key_Down, Qt::ShiftModifier);
    press(log, Qt::Key_End, Qt::ShiftModifier);
    press(log, Qt::Key_Left, Qt::ShiftModifier, 5);
    EXPECT_EQ(log.selectedText(), "Executing script... \nalpha");
    press(log, Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(log.caret().line, 6u) << "a page down goes no further than the last line";
    press(log, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(log.caret().line, 0u);
    press(log, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_FALSE(log.hasSelection());
    press(log, Qt::Key_Right, Qt::ShiftModifier, 3);
    EXPECT_EQ(log.selectedText(), "Exe");
    press(log, Qt::Key_Right);
    EXPECT_FALSE(log.hasSelection()) << "a key without Shift drops the selection";

    press(log, Qt::Key_A, Qt::ControlModifier);
    press(log, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), log.text().chopped(1));
    EXPECT_EQ(log.text(),
              "Executing script... \nalpha beta\nERROR at line 3:\nno such table: beta\ngamma BETA\n"
              "ERROR at line 5:\nDone.\n");

    // The log is read-only: typing changes nothing.
    QTest::keyClicks(&log, "typed");
    press(log, Qt::Key_Delete);
    press(log, Qt::Key_Backspace);
    EXPECT_EQ(log.lineCount(), 7u);
    EXPECT_EQ(log.line(1), "alpha beta");
}

TEST_F(LogViewTest, CtrlFFindsForwardAndBackwardRoundTheLogIgnoringCase)
{
    LogView& log = openSmallLog();
    press(log, Qt::Key_F, Qt::ControlModifier);
    auto& bar = widget<QWidget>("barFind");
    auto& edit = widget<QLineEdit>("edtFind");
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &edit);

    auto& status = widget<QLabel>("lblFindStatus");
    QTest::keyClicks(&edit, "beta");
    EXPECT_EQ(log.selectedText(), "beta");
    EXPECT_EQ(log.caret(), (Position{1, 10})) << "found as it is typed";
    EXPECT_EQ(status.text(), "1 of 3");
    const std::pair<Position, const char*> matches[] = {{{3, 19}, "2 of 3"}, {{4, 10}, "3 of 3"}, {{1, 10}, "1 of 3"}};
    for (const auto& [match, shown] : matches) {
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(log.caret(), match);
        EXPECT_EQ(log.selectedText().toLower(), "beta");
        EXPECT_EQ(status.text(), shown);
    }
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(log.caret(), (Position{4, 10})) << "backward, round the start";
    QTest::keyClick(&edit, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(log.caret(), (Position{3, 19}));

    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(status.text(), "Not found");
    EXPECT_FALSE(log.hasSelection()) << "no match stays selected when the text is nowhere";
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(log.caret(), (Position{3, 19})) << "found again from where the text was not";
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, "x");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(status.text(), "Not found");
    EXPECT_FALSE(log.hasSelection()) << "nor when the next one is sought";

    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &log);
    edit.setText("ERROR");
    press(log, Qt::Key_F3);
    EXPECT_EQ(log.caret(), (Position{5, 5})) << "F3 in the log finds the next match of the text last sought";

    // Case is folded beyond ASCII too: the Kelvin sign is a k.
    log.appendLine(
        "Gr\xC3\xB6\xC3\x9F"
        "e 5 \xE2\x84\xAA");
    EXPECT_TRUE(log.find("GR\u00D6\u00DF"));
    EXPECT_EQ(log.caret(), (Position{7, 4}));
    EXPECT_TRUE(log.find("5 k"));
    EXPECT_EQ(log.caret(), (Position{7, 9}));
}

TEST_F(LogViewTest, F8AndShiftF8SelectTheReportsOfFailedCommandsInTurn)
{
    LogView& log = openSmallLog();
    const struct {
        Qt::KeyboardModifiers modifiers;
        const char* selected;
    } steps[] = {
        {Qt::NoModifier, "ERROR at line 3:\nno such table: beta"},
        {Qt::NoModifier, "ERROR at line 5:"},
        {Qt::NoModifier, "ERROR at line 3:\nno such table: beta"},  // round the end
        {Qt::ShiftModifier, "ERROR at line 5:"},                    // round the start
        {Qt::ShiftModifier, "ERROR at line 3:\nno such table: beta"},
    };
    for (const auto& step : steps) {
        press(log, Qt::Key_F8, step.modifiers);
        EXPECT_EQ(log.selectedText(), step.selected);
    }

    LogView& clean = openLog({{"no errors here", LogLines::Kind::Plain}});
    press(clean, Qt::Key_F8);
    EXPECT_FALSE(clean.hasSelection());
}

TEST_F(LogViewTest, SavesTheLogWithCrLfAndNamesTheFileItCannotWrite)
{
    LogView& log = openSmallLog();
    const auto saved = scratch() / "saved.log";
    writeFile(saved, "the earlier file");
    log.saveTo(QString::fromStdString(saved.string()));
    EXPECT_EQ(readFile(saved),
              "Executing script... \r\nalpha beta\r\nERROR at line 3:\r\nno such table: beta\r\n"
              "gamma BETA\r\nERROR at line 5:\r\nDone.\r\n");

    const auto unreachable = scratch() / "no such folder" / "saved.log";
    try {
        log.saveTo(QString::fromStdString(unreachable.string()));
        FAIL() << "saved where no folder is";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr(unreachable.string()));
    }
}

TEST_F(LogViewTest, TheContextMenuOffersCopySelectAllFindErrorsSaveAsAndClear)
{
    LogView& log = openSmallLog();
    log.select({1, 0}, {1, 5});
    QStringList offered;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                offered << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        QAction* copy = menu->actions().front();
        menu->setActiveAction(copy);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, log.pointOf({1, 2}),
                            log.viewport()->mapToGlobal(log.pointOf({1, 2})));
    QApplication::sendEvent(log.viewport(), &event);
    EXPECT_EQ(offered, (QStringList{"&Copy", "Select &All", "&Find...", "&Next Error", "&Previous Error", "&Save As...",
                                    "C&lear"}));
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha");
}

TEST_F(LogViewTest, ClearForgetsEveryLineAndItsErrors)
{
    LogView& log = openSmallLog();
    log.selectAll();
    log.clear();
    EXPECT_EQ(log.lineCount(), 0u);
    EXPECT_FALSE(log.hasSelection());
    EXPECT_FALSE(log.nextError());
    log.appendLine("after");
    log.appendLine("ERROR at line 1:", LogLines::Kind::ErrorStart);
    EXPECT_EQ(log.text(), "after\nERROR at line 1:\n");
    EXPECT_TRUE(log.nextError());
    EXPECT_EQ(log.selectedText(), "ERROR at line 1:");
}

// Right after a run the focus is wherever it was before (Go!): the keys work from anywhere in the window.
TEST_F(LogViewTest, F8CtrlFAndCtrlReturnWorkFromAnywhereInTheWindowRightAfterARun)
{
    openWindowForAutoExecutedRun("CREATE TABLE files (name_ext VARCHAR(255));\nINSERT INTO missing VALUES (1);");
    const LogonAnswer logon =
        LogonAnswer::confirm(QString(), QString(), QString::fromStdString("sqlite:" + (scratch() / "run.db").string()));
    const LogonDialogDriver driver({logon, logon});
    pressGo();
    auto& log = widget<LogView>("memInfo");
    const std::string report = "ERROR at line 2 of " + script().string() + ":\nno such table: missing";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    EXPECT_EQ(log.selectedText().toStdString(), report);
    widget<QTabWidget>("PageControl1").setCurrentIndex(0);
    widget<QLineEdit>("edtFilesMask").setFocus();
    QTest::keyClick(&widget<QLineEdit>("edtFilesMask"), Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(log.selectedText().toStdString(), report);
    EXPECT_EQ(widget<QTabWidget>("PageControl1").currentWidget(), &widget<QWidget>("TabSheet2")) << "the log shown";

    QTest::keyClick(&widget<QPushButton>("Button1"), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), &widget<QLineEdit>("edtFind"));

    const auto runs = [&] {
        const std::vector<std::string> lines = logLines();
        return std::count(lines.begin(), lines.end(), std::string("Done."));
    };
    EXPECT_EQ(runs(), 1);
    const MessageBoxAnswerer replaceWarning;
    QTest::keyClick(&widget<QPlainTextEdit>("memOnFile"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(runs(), 2) << "Ctrl+Return ran Go! from a template editor";
}

TEST_F(LogViewTest, ErrorLinesOfARunAreRedWithMarksBesideTheScrollBarEvenInADarkTheme)
{
    const DarkTheme dark;
    openWindowForAutoExecutedRun("CREATE TABLE files (name_ext VARCHAR(255));\nINSERT INTO missing VALUES (1);");
    const LogonDialogDriver driver({LogonAnswer::confirm(
        QString(), QString(), QString::fromStdString("sqlite:" + (scratch() / "run.db").string()))});
    pressGo();

    auto& log = widget<LogView>("memInfo");
    std::vector<std::string> errorLines;
    for (const std::size_t line : log.lines().errorLines())
        errorLines.push_back(log.line(line).toStdString());
    EXPECT_EQ(errorLines,
              (std::vector<std::string>{"ERROR at line 2 of " + script().string() + ":", "no such table: missing"}));
    const std::size_t error = log.lines().errorStarts().at(0);

    log.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    const QImage shown = log.viewport()->grab().toImage().scaled(log.viewport()->size());
    const int lineHeight = log.fontMetrics().lineSpacing();
    for (std::size_t line = 0; line < std::min<std::size_t>(log.lineCount(), log.visibleLineCount()); ++line) {
        const int top = int(line) * lineHeight + 1;
        const int bottom = top + lineHeight - 3;
        const bool errorLine = log.lines().isError(line);
        EXPECT_EQ(anyPixelIn(shown, top, bottom, isRed), errorLine) << log.line(line).toStdString();
        if (!errorLine && !log.line(line).trimmed().isEmpty()) {
            EXPECT_TRUE(anyPixelIn(shown, top, bottom, isDark)) << "dark text: " << log.line(line).toStdString();
        }
    }
    EXPECT_EQ(shown.pixel(shown.width() - 2, 1), qRgb(255, 255, 255)) << "a white background";

    auto& marks = widget<QWidget>("errorMarks");
    const QImage strip = marks.grab().toImage().scaled(marks.size());
    const int markY = int(double(error) / double(log.lineCount()) * marks.height());
    EXPECT_TRUE(anyPixelIn(strip, markY - 2, markY + 2, isRed)) << "a mark at the error's height";
    const std::size_t afterErrors = log.lines().errorLines().back() + 1;
    const int clear = int(double(afterErrors) / double(log.lineCount()) * marks.height()) + 3;
    EXPECT_FALSE(anyPixelIn(strip, clear, strip.height(), isRed)) << "and nowhere else";
    EXPECT_GE(marks.geometry().left(), log.viewport()->geometry().right()) << "beside the text";
    EXPECT_LE(marks.geometry().right(), log.verticalScrollBar()->mapTo(&log, QPoint()).x()) << "beside the scroll bar";
}

TEST_F(LogViewTest, AMillionLinesCostEightBytesEachInMemoryAndStayAtHand)
{
    LogView& log = openLog({});
    std::size_t textBytes = 0;
    constexpr std::size_t lines = 1'000'000;
    for (std::size_t i = 0; i < lines; ++i) {
        const std::string line = i % 100'000 == 99'999 ? "ERROR at line " + std::to_string(i) + ":" : "1 row created.";
        log.appendLine(line, line.starts_with("ERROR") ? LogLines::Kind::ErrorStart : LogLines::Kind::Plain);
        textBytes += line.size();
    }
    log.showEnd();
    QApplication::processEvents();

    EXPECT_EQ(log.lineCount(), lines);
    // Eight bytes a line and the block being filled: the full blocks are in the log's file.
    ASSERT_GT(textBytes, std::size_t(10) << 20);
    EXPECT_LT(log.lines().memoryBytes(), 8 * lines + (std::size_t(2) << 20));
    // Lines from the file read back as they were written, also across the end of a block.
    for (std::size_t i = 0; i < lines; i += 9'973) {
        const std::string written = i % 100'000 == 99'999 ? "ERROR at line " + std::to_string(i) + ":"
                                                          : "1 row created.";
        EXPECT_EQ(log.line(i).toStdString(), written) << "line " << i;
    }
    EXPECT_EQ(log.line(lines - 2), "1 row created.");
    EXPECT_EQ(log.line(lines - 1), "ERROR at line 999999:");
    EXPECT_EQ(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());

    log.select({0, 0}, {0, 0});
    for (std::size_t i = 0; i < 10; ++i) {
        QTest::keyClick(&log, Qt::Key_F8);
        EXPECT_EQ(log.caret().line, i * 100'000 + 99'999);
    }
    EXPECT_EQ(log.selectedText().toStdString(), "ERROR at line 999999:");
    EXPECT_GE(log.firstVisibleLine() + log.visibleLineCount(), lines) << "the error is in view";

    // A click on the strip of marks goes to that place in the log.
    auto& marks = widget<QWidget>("errorMarks");
    const int y = marks.height() / 2;
    QTest::mouseClick(&marks, Qt::LeftButton, {}, QPoint(2, y));
    const auto there = std::size_t(double(y) / marks.height() * lines);
    EXPECT_LE(log.firstVisibleLine(), there);
    EXPECT_GT(log.firstVisibleLine() + log.visibleLineCount(), there);
}

}  // namespace
