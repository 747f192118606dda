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

    void showEntriesWritten(std::int64_t entries);
    void showCommands(int commandsRun, int commandsFailed);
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
    void showProgress(const QString& text);

    QLabel* progress_;
    QLabel* elapsed_;
    QElapsedTimer clock_;
};

}  // namespace zeltorav::ui
