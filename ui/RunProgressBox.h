#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>

class QLabel;

namespace zeltorav::ui {

// Shows how far an action has got and offers to stop it; Esc and closing the box stop it too. It is the
// one window that takes input while the action runs.
class RunProgressBox : public QDialog {
    Q_OBJECT

public:
    explicit RunProgressBox(QWidget* owner);

    // Note the progress, shown at the next refresh: a label set after every command would cost a long run
    // more than its commands.
    void showEntriesWritten(std::int64_t entries);
    void showCommands(int commandsRun, int commandsFailed);
    // Shows the progress noted last and the time taken.
    void refresh();
    // The text the box shows now, for whoever reads it out.
    QString progressText() const;

signals:
    void stopRequested();

public slots:
    void reject() override;

protected:
    // Takes the keyboard, so that Esc reaches it.
    void showEvent(QShowEvent* event) override;

private:
    enum class Shown { Nothing, Entries, Commands };

    Shown shown_ = Shown::Nothing;
    std::int64_t entries_ = 0;
    int commandsRun_ = 0;
    int commandsFailed_ = 0;
    QLabel* progress_;
    QLabel* elapsed_;
    QElapsedTimer clock_;
};

}  // namespace zeltorav::ui
