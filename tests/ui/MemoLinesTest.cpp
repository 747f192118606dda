/*
 * Checks the conversion between an editor's text and a list of lines in both directions. A line
 * break ends a line here, so "a" and "a\n" both give one line, while "a\n\n" gives two.
 */
#include "ui/MemoLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using zeltorav::TemplateBlock;
using zeltorav::ui::memoLines;
using zeltorav::ui::setMemoLines;

TEST(MemoLines, EditorTextSplitsLikeMemoLines)
{
    // The bytes C2 A0 are a no-break space, which QPlainTextEdit::toPlainText would turn into a
    // plain space; memoLines has to keep it.
    const struct {
        QString text;
        TemplateBlock lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"a\n\nb", {"a", "", "b"}},
        {QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                           "e\xC2\xA0x\t "),
         {"Gr\xC3\xB6\xC3\x9F"
          "e\xC2\xA0x\t "}},
        {QString("a") + QChar::LineSeparator + "b", {"a", "b"}},
    };
    for (const auto& c : cases) {
        QPlainTextEdit memo;
        memo.setPlainText(c.text);
        EXPECT_EQ(memoLines(memo), c.lines) << c.text.toStdString();
    }
}

TEST(MemoLines, LinesComeBackAsTheyWereSet)
{
    const TemplateBlock blocks[] = {
        {}, {""}, {"", ""}, {"BEGIN", "", "  indented", "trailing  "}, {"\xE2\x82\xAC \xC2\xA0", "<nameExt>"},
    };
    for (const auto& lines : blocks) {
        QPlainTextEdit memo;
        // No lines leave one empty paragraph and a single empty line leaves two, which keeps {}
        // and {""} apart.
        setMemoLines(memo, lines);
        EXPECT_EQ(memoLines(memo), lines);
        // Every line is followed by a line break: one paragraph per line and an empty one after them.
        EXPECT_EQ(memo.document()->blockCount(), static_cast<int>(lines.size()) + 1);
        EXPECT_TRUE(memo.document()->lastBlock().text().isEmpty());
    }
}

}  // namespace
