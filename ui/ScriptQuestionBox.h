#pragma once

#include "oracle/runner/ScriptInput.h"

class QWidget;

namespace zeltorav::ui {

// Asks the window's user in a modal box, on the window's thread whichever thread the run asks from: for a
// substitution variable the script has not defined, and for ACCEPT's answer, typed unseen when hidden.
// Cancel answers nothing.
class ScriptQuestionBox : public oracle::ScriptInput {
public:
    explicit ScriptQuestionBox(QWidget& parent) : parent_(parent) {}

    std::optional<std::string> askVariable(const std::string& name) override;
    std::optional<std::string> accept(const std::string& prompt, bool hidden) override;

private:
    std::optional<std::string> ask(const std::string& label, bool hidden);

    QWidget& parent_;
};

}  // namespace zeltorav::ui
