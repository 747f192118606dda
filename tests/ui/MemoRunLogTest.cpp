#include "ui/LiveRepaint.h"
#include "ui/MemoLines.h"
#include "ui/MemoRunLog.h"

#include <QEventLoop>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zeltorav::ui::LiveRepaint;
using zeltorav::ui::MemoRunLog;

class MemoRunLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        memo_.resize(300, 120);
        memo_.setReadOnly(true);
        memo_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo_));
    }

    QPlainTextEdit memo_;
    LiveRepaint repaint_;
    MemoRunLog log_{memo_, repaint_};
};

TEST_F(MemoRunLogTest, KeepsEveryLineInOrderWhereverTheCaretIs)
{
    std::vector<std::string> lines = {"first", "",
                                      "Gr\xC3\xB6\xC3\x9F"
                                      "e",
                                      "  indented  "};
    log_.append(lines[0]);
    // The user may click into the log or select part of it; the next lines still go to its end.
    QTextCursor selection(memo_.document());
    selection.setPosition(1);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    memo_.setTextCursor(selection);
    for (std::size_t i = 1; i < lines.size(); ++i)
        log_.append(lines[i]);
    for (int i = 0; i < 2000; ++i) {
        lines.push_back("line " + std::to_string(i));
        log_.append(lines.back());
    }
    log_.moveCaretToEnd();
    EXPECT_EQ(zeltorav::ui::memoLines(memo_), lines);
    EXPECT_EQ(memo_.textCursor().block().text().toStdString(), lines.back());
}

TEST_F(MemoRunLogTest, LinesBetweenRepaintsAreInTheEditorWhenTheProgramWaitsForTheUser)
{
    repaint_.now();
    log_.append("Executing script... ");
    log_.append("second");
    // As a dialog's or message box's own loop does while it waits for the user.
    QEventLoop waiting;
    QTimer::singleShot(20, &waiting, &QEventLoop::quit);
    waiting.exec();
    EXPECT_EQ(zeltorav::ui::memoLines(memo_), (std::vector<std::string>{"Executing script... ", "second"}));
}

TEST_F(MemoRunLogTest, ShowsTheNewestLinesAtEachRepaintWhileTheRunGoesOn)
{
    repaint_.now();
    for (int i = 0; i < 500; ++i)
        log_.append("line " + std::to_string(i));
    QScrollBar& bar = *memo_.verticalScrollBar();
    // Past the repaint interval the next line brings the view along.
    QTest::qWait(120);
    log_.append("newest");
    EXPECT_GT(bar.maximum(), 400);
    EXPECT_EQ(bar.value(), bar.maximum());
}

}  // namespace
