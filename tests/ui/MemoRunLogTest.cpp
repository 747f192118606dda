#include "ui/LiveRepaint.h"
#include "ui/LogView.h"
#include "ui/MemoRunLog.h"

#include <QEventLoop>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zeltorav::LineKind;
using zeltorav::ui::LiveRepaint;
using zeltorav::ui::LogView;
using zeltorav::ui::MemoRunLog;

class MemoRunLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        view_.resize(300, 120);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> found;
        for (std::size_t i = 0; i < view_.lineCount(); ++i)
            found.push_back(view_.line(i).toStdString());
        return found;
    }

    LogView view_;
    LiveRepaint repaint_;
    MemoRunLog log_{view_, repaint_};
};

TEST_F(MemoRunLogTest, KeepsEveryLineInOrderWhereverTheSelectionIs)
{
    std::vector<std::string> lines = {"first", "",
                                      "Gr\xC3\xB6\xC3\x9F"
                                      "e",
                                      "  indented  "};
    log_.append(lines[0]);
    // The user may click into the log or select part of it; the next lines still go to its end.
    view_.select({0, 1}, {0, 3});
    for (std::size_t i = 1; i < lines.size(); ++i)
        log_.append(lines[i]);
    for (int i = 0; i < 2000; ++i) {
        lines.push_back("line " + std::to_string(i));
        log_.append(lines.back());
    }
    log_.moveCaretToEnd();
    EXPECT_EQ(this->lines(), lines);
    EXPECT_EQ(view_.caret(), (LogView::Position{lines.size() - 1, qsizetype(lines.back().size())}));
    EXPECT_FALSE(view_.hasSelection());
    EXPECT_EQ(view_.verticalScrollBar()->value(), view_.verticalScrollBar()->maximum());
}

TEST_F(MemoRunLogTest, OnlyTheLinesOfAFailedCommandsReportAreErrorLines)
{
    const std::pair<const char*, LineKind> appended[] = {
        {"Executing script... ", LineKind::Report}, {"PROMPT text", LineKind::Output},
        {"ERROR at line 3:", LineKind::Error},      {"no such table: x", LineKind::ErrorDetail},
        {"ERROR at line 4:", LineKind::Error},      {"Commands run: 2, failed: 2.", LineKind::Summary},
    };
    for (const auto& [line, kind] : appended)
        log_.appendOfKind(line, kind);
    std::vector<bool> errors;
    for (std::size_t i = 0; i < view_.lineCount(); ++i)
        errors.push_back(view_.lines().isError(i));
    EXPECT_EQ(errors, (std::vector<bool>{false, false, true, true, true, false}));
    EXPECT_EQ(view_.lines().errorStarts(), (std::deque<std::size_t>{2, 4}));
}

TEST_F(MemoRunLogTest, LinesBetweenRepaintsAreShownWhenTheProgramWaitsForTheUser)
{
    repaint_.now();
    for (int i = 0; i < 500; ++i)
        log_.append("line " + std::to_string(i));
    // As a dialog's or message box's own loop does while it waits for the user.
    QEventLoop waiting;
    QTimer::singleShot(20, &waiting, &QEventLoop::quit);
    waiting.exec();
    QScrollBar& bar = *view_.verticalScrollBar();
    EXPECT_GT(bar.maximum(), 400);
    EXPECT_EQ(bar.value(), bar.maximum());
}

TEST_F(MemoRunLogTest, ShowsTheNewestLinesAtEachRepaintWhileTheRunGoesOn)
{
    repaint_.start();
    for (int i = 0; i < 500; ++i)
        log_.append("line " + std::to_string(i));
    QScrollBar& bar = *view_.verticalScrollBar();
    // Past the repaint interval the view has come along.
    QTest::qWait(120);
    log_.append("newest");
    EXPECT_GT(bar.maximum(), 400);
    EXPECT_EQ(bar.value(), bar.maximum());
}

}  // namespace
