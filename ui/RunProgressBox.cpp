#include "ui/RunProgressBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeltorav::ui {

RunProgressBox::RunProgressBox(QWidget* owner) : QDialog(owner), progress_(new QLabel(this)), elapsed_(new QLabel(this))
{
    setObjectName(QStringLiteral("ProgressBox"));
    setWindowTitle(QStringLiteral("Zeltorav"));
    progress_->setObjectName(QStringLiteral("lblProgress"));
    elapsed_->setObjectName(QStringLiteral("lblElapsed"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* stop = buttons->addButton(QStringLiteral("Stop"), QDialogButtonBox::RejectRole);
    stop->setObjectName(QStringLiteral("btnStop"));
    connect(buttons, &QDialogButtonBox::rejected, this, &RunProgressBox::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progress_);
    layout->addWidget(elapsed_);
    layout->addWidget(buttons);
    setMinimumWidth(260);
    clock_.start();
    refresh();
}

void RunProgressBox::showEntriesWritten(std::int64_t entries)
{
    shown_ = Shown::Entries;
    entries_ = entries;
}

void RunProgressBox::showCommands(int commandsRun, int commandsFailed)
{
    shown_ = Shown::Commands;
    commandsRun_ = commandsRun;
    commandsFailed_ = commandsFailed;
}

void RunProgressBox::refresh()
{
    switch (shown_) {
    case Shown::Nothing: progress_->setText(QStringLiteral("Starting...")); break;
    case Shown::Entries: progress_->setText(QStringLiteral("Entries written: %1").arg(entries_)); break;
    case Shown::Commands:
        progress_->setText(
            QStringLiteral("Commands run: %1\nCommands failed: %2").arg(commandsRun_).arg(commandsFailed_));
        break;
    }
    elapsed_->setText(QStringLiteral("Time taken: %1 s").arg(double(clock_.elapsed()) / 1000.0, 0, 'f', 1));
}

QString RunProgressBox::progressText() const
{
    return progress_->text();
}

void RunProgressBox::reject()
{
    // The box stays up until the action is over: it ends with the action, not with the request.
    emit stopRequested();
}

void RunProgressBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activateWindow();
}

}  // namespace zeltorav::ui
