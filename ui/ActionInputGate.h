#pragma once

#include <QObject>

class QWidget;

namespace zeltorav::ui {

// While an action runs on the user-interface thread, the window's input is thrown away as it comes in
// rather than kept for later: a click or a key meant for the window while it was busy must not act once
// it is free again. Other windows, the progress box and any dialog, take their input as ever. Input that
// came in during the action and is still waiting is thrown away when the gate goes.
class ActionInputGate : public QObject {
public:
    explicit ActionInputGate(QWidget& window);
    ~ActionInputGate() override;
    ActionInputGate(const ActionInputGate&) = delete;
    ActionInputGate& operator=(const ActionInputGate&) = delete;

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    QWidget& window_;
};

}  // namespace zeltorav::ui
