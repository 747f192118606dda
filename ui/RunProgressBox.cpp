/*
 * Shows how far a running action has come and passes on the wish to stop it. refresh reads the
 * counters in progress_, has shareDone turn them into a share of the current step, and sets the
 * label, bar and times from that. It runs once on construction; after that the box changes only
 * when refresh is called again. Stop leads to reject, which emits a signal and leaves the box
 * open.
 */
#include "ui/RunProgressBox.h"

#include "ui/ActionProgress.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zeltorav::ui {

namespace {

// The bar counts in thousandths: a share of 0.2567 is shown as 257.
constexpr int barSteps = 1000;

double shareOf(std::int64_t done, std::int64_t whole)
{
    // A whole of zero counts as nothing done instead of dividing by it; 12 of 10 is held at 1.0.
    return whole > 0 ? std::clamp(double(done) / double(whole), 0.0, 1.0) : 0.0;
}

}  // namespace

RunProgressBox::RunProgressBox(QWidget* owner, const ActionProgress& progress)
    : QDialog(owner), progress_(progress), label_(new QLabel(this)), bar_(new QProgressBar(this)),
      elapsed_(new QLabel(this)), left_(new QLabel(this))
{
    setObjectName(QStringLiteral("ProgressBox"));
    setWindowTitle(QStringLiteral("Zeltorav"));
    setWindowModality(Qt::ApplicationModal);
    label_->setObjectName(QStringLiteral("lblProgress"));
    bar_->setObjectName(QStringLiteral("barProgress"));
    elapsed_->setObjectName(QStringLiteral("lblElapsed"));
    left_->setObjectName(QStringLiteral("lblTimeLeft"));
    bar_->setRange(0, barSteps);
    auto* buttons = new QDialogButtonBox(this);
    stop_ = buttons->addButton(QStringLiteral("Stop"), QDialogButtonBox::RejectRole);
    stop_->setObjectName(QStringLiteral("btnStop"));
    connect(buttons, &QDialogButtonBox::rejected, this, &RunProgressBox::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(elapsed_);
    layout->addWidget(left_);
    layout->addWidget(buttons);
    setMinimumWidth(300);
    // Must come before refresh, which reads the clock.
    clock_.start();
    refresh();
}

void RunProgressBox::refresh()
{
    switch (progress_.step.load()) {
    case ActionProgress::Step::Starting:
    case ActionProgress::Step::Listing: label_->setText(QStringLiteral("Starting...")); break;
    case ActionProgress::Step::Writing:
        label_->setText(QStringLiteral("Entries written: %1").arg(progress_.entriesWritten.load()));
        break;
    case ActionProgress::Step::Running:
        label_->setText(QStringLiteral("Commands run: %1\nCommands failed: %2")
                            .arg(progress_.commandsRun.load())
                            .arg(progress_.commandsFailed.load()));
        break;
    }
    const std::optional<double> share = shareDone();
    if (share) {
        bar_->setRange(0, barSteps);
        bar_->setValue(int(std::lround(*share * barSteps)));
    } else {
        // An empty range makes QProgressBar show a busy indicator; the branch above restores the
        // range once a share is known.
        bar_->setRange(0, 0);
    }
    elapsed_->setText(QStringLiteral("Time taken: %1 s").arg(double(clock_.elapsed()) / 1000.0, 0, 'f', 1));
    showTimeLeft(share);
}

std::optional<double> RunProgressBox::shareDone() const
{
    switch (progress_.step.load()) {
    case ActionProgress::Step::Starting: return 0.0;
    // No total to measure against yet, so the bar turns busy and no time left is given.
    case ActionProgress::Step::Listing: return std::nullopt;
    case ActionProgress::Step::Writing: return shareOf(progress_.entriesWritten.load(), progress_.entriesListed.load());
    case ActionProgress::Step::Running: return shareOf(progress_.scriptBytesRead.load(), progress_.scriptBytes.load());
    }
    return std::nullopt;
}

void RunProgressBox::showTimeLeft(std::optional<double> share)
{
    const int step = int(progress_.step.load());
    // The share starts afresh with each step, so the time it is weighed against must too.
    if (step != shownStep_) {
        shownStep_ = step;
        stepStartMs_ = clock_.elapsed();
    }
    const double taken = double(clock_.elapsed() - stepStartMs_) / 1000.0;
    // Too early a guess would swing wildly.
    if (!share || *share < 0.01 || taken < 0.5) {
        left_->setText(QStringLiteral("Time left: ..."));
        return;
    }
    // Assumes the rest of the step goes at the pace so far: a quarter done in 10 s gives 10 * 0.75
    // / 0.25 = 30 s. Later steps aren't counted, and the check above keeps the divisor from zero.
    left_->setText(QStringLiteral("Time left: %1 s").arg(taken * (1.0 - *share) / *share, 0, 'f', 0));
}

void RunProgressBox::showStopping()
{
    stop_->setText(QStringLiteral("Stopping\u2026"));
    stop_->setEnabled(false);
}

QString RunProgressBox::progressText() const
{
    return label_->text();
}

void RunProgressBox::reject()
{
    // The box stays up until the action is over: it ends with the action, not with the request.
    emit stopRequested();
}

void RunProgressBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    takeKeyboard();
}

bool RunProgressBox::event(QEvent* event)
{
    // The base class handles the event first, so focus is taken only after its own work is done.
    const bool handled = QDialog::event(event);
    // A box the run asked a question in has closed over this one.
    if (event->type() == QEvent::WindowUnblocked && isVisible())
        takeKeyboard();
    return handled;
}

void RunProgressBox::takeKeyboard()
{
    // Keys reach a widget only in the active window, so the window is activated as well as the
    // button focused.
    activateWindow();
    stop_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace zeltorav::ui
