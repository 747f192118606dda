#pragma once

#include "generator/TemplateBlock.h"

class QPlainTextEdit;

namespace zeltorav::ui {

// An editor's text as lines: split at line breaks, a final empty piece dropped ("a\n" is one line).
TemplateBlock memoLines(const QPlainTextEdit& memo);

// Replaces the editor's text with every line followed by a line break.
void setMemoLines(QPlainTextEdit& memo, const TemplateBlock& lines);

}  // namespace zeltorav::ui
