#include "ui/MemoLines.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace zeltorav::ui {

TemplateBlock memoLines(const QPlainTextEdit& memo)
{
    // The raw text keeps what the user typed (toPlainText would turn non-breaking spaces into
    // blanks); paragraph ends and the line separator Shift+Enter inserts both end a line.
    QString text = memo.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');

    TemplateBlock lines;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', start)) {
        lines.push_back(text.sliced(start, end - start).toStdString());
        start = end + 1;
    }
    if (start < text.size())
        lines.push_back(text.sliced(start).toStdString());
    return lines;
}

void setMemoLines(QPlainTextEdit& memo, const TemplateBlock& lines)
{
    QString text;
    for (const auto& line : lines) {
        text += QString::fromStdString(line);
        text += u'\n';
    }
    memo.setPlainText(text);
}

}  // namespace zeltorav::ui
