#pragma once

#include "generator/TemplateBlock.h"
#include "templates/TemplateFiles.h"

class QPlainTextEdit;

namespace zeltorav::ui {

// An editor's text as lines: split at line breaks, a final empty piece dropped ("a\n" is one line).
TemplateBlock memoLines(const QPlainTextEdit& memo);

// Replaces the editor's text with every line followed by a line break.
void setMemoLines(QPlainTextEdit& memo, const TemplateBlock& lines);

// Lets the template loader fill an editor.
class MemoBlockHolder : public TemplateBlockHolder {
public:
    explicit MemoBlockHolder(QPlainTextEdit& memo) : memo_(memo) {}
    void setLines(const TemplateBlock& lines) override { setMemoLines(memo_, lines); }

private:
    QPlainTextEdit& memo_;
};

}  // namespace zeltorav::ui
