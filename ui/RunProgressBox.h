#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zeltorav::ui {

struct ActionProgress;

// Shows how far an action has got, and offers to stop it; Esc and closing the box stop it too. Modal: the
// one window that takes input while the action runs, besides the boxes the action itself opens.
class RunProgressBox : public QDialog {
    Q_OBJECT

public:
    RunProgressBox(QWidget* owner, const ActionProgress& progress);

    // Shows the progress told last, the share of the work done, the time taken and the time left.
    void refresh();
    // The stop asked for is under way: the run rolls back and logs off.
    void showStopping();
    // The text the box shows now, for whoever reads it out.
    QString progressText() const;

signals:
    void stopRequested();

public slots:
    void reject() override;

protected:
    // Takes the keyboard as it comes up and whenever a box the run opened over it closes, so that Esc
    // reaches it.
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void takeKeyboard();
    // The share done of the step under way, from 0 to 1; none while it cannot be told.
    std::optional<double> shareDone() const;
    void showTimeLeft(std::optional<double> share);

    const ActionProgress& progress_;
    QLabel* label_;
    QProgressBar* bar_;
    QLabel* elapsed_;
    QLabel* left_;
    QPushButton* stop_;
    QElapsedTimer clock_;
    // When the step under way began, on clock_, for the time left.
    int shownStep_ = -1;
    qint64 stepStartMs_ = 0;
};

}  // namespace zeltorav::ui
