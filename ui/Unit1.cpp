#include "ui/Unit1.h"

#include "ui_Unit1.h"

#include "generator/BuildScript.h"
#include "generator/JobDefaults.h"
#include "oracle/AutoExecution.h"
#include "oracle/logon/Logon.h"
#include "oracle/logon/OwnerThread.h"
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "templates/TemplateFiles.h"
#include "ui/ActionInputGate.h"
#include "ui/EntryOrderMenu.h"
#include "ui/LogView.h"
#include "ui/MemoLines.h"
#include "ui/ReadableColour.h"
#include "ui/RunProgressBox.h"
#include "ui/WaitCursor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTabBar>

#include <exception>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Outside any namespace, as Qt's macro asks: the icon lives in a static library.
static void loadIconResource()
{
    Q_INIT_RESOURCE(zeltorav);
}

namespace zeltorav::ui {

namespace {

std::unique_ptr<Ui::TForm1> setUpForm(QWidget& form)
{
    form.setObjectName(QStringLiteral("Form1"));
    auto ui = std::make_unique<Ui::TForm1>();
    ui->setupUi(&form);
    return ui;
}

// Where the window keeps its size, place, splitter and page between runs of the program.
const QString settingsOrganization = QStringLiteral("Zeltorav");
const QString settingsApplication = QStringLiteral("Zeltorav");
const QString layoutGroup = QStringLiteral("Window");

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString boxText(const std::string& text)
{
    return QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Ends a generation that the user stopped; unwinding leaves the earlier script file as it was.
class GenerationStopped : public std::runtime_error {
public:
    GenerationStopped() : std::runtime_error("Script generation stopped; the script was not saved.") {}
};

// A message's lines, as the log keeps them.
std::vector<std::string> logLinesOf(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

// Modal for the whole application: the run waits for the answer.
void showMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const std::string& text)
{
    const WaitCursor::Lifted answering;
    QMessageBox box(icon, caption, boxText(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm1(parent, std::nullopt) {}

TForm1::TForm1(const std::filesystem::path& templateFolder, QWidget* parent) : TForm1(parent, templateFolder) {}

TForm1::TForm1(QWidget* parent, const std::optional<std::filesystem::path>& templateFolder)
    : QWidget(parent), ui_(setUpForm(*this)), runLog_(*ui_->memInfo, repaint_)
{
    makeDatabaseComponents();

    loadIconResource();
    setWindowIcon(QIcon(QStringLiteral(":/zeltorav/zeltorav.svg")));

    // Where "MS Sans Serif" is not installed, the system's sans-serif stands in for it.
    QFont face = font();
    face.setStyleHint(QFont::SansSerif);
    setFont(face);
    QPalette facePalette = palette();
    facePalette.setColor(QPalette::Window, facePalette.color(QPalette::Button));
    setPalette(facePalette);

    // The log's background is white by its layout, so its text must be dark whatever the theme; columns of
    // query rows line up only in a fixed-pitch font.
    QPalette logPalette = ui_->memInfo->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        logPalette.setColor(group, QPalette::Base, Qt::white);
        logPalette.setColor(group, QPalette::Text, Qt::black);
    }
    ui_->memInfo->setPalette(logPalette);
    ui_->memInfo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    ui_->edtDirPath->setText(fromUtf8(jobDefaults::dirPath));
    ui_->edtFilesMask->setText(fromUtf8(jobDefaults::filesMask));
    ui_->edtScriptPath->setText(fromUtf8(jobDefaults::outputPath));
    entryOrder_ = new EntryOrderMenu(*ui_->edtFilesMask);

    // The opening and closing editors start small; the per-file editor takes what is left.
    ui_->Splitter1->setStretchFactor(0, 0);
    ui_->Splitter1->setStretchFactor(1, 1);
    ui_->Splitter1->setStretchFactor(2, 0);
    ui_->Splitter1->setSizes({35, 1, ui_->lblEnd->sizeHint().height() + 38});

    // Set here, not in the form: the chain must name the page control's tab bar, which takes its
    // focus, right after the page control, or Qt's focus chain falls apart into two rings.
    QWidget* const order[] = {ui_->Button1,       ui_->cbxAutoExecute, ui_->PageControl1, ui_->PageControl1->tabBar(),
                              ui_->memBegin,      ui_->memOnFile,      ui_->edtDirPath,   ui_->edtFilesMask,
                              ui_->edtScriptPath, ui_->memEnd,         ui_->memInfo};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Qt gives no widget the focus by itself when the window first becomes active.
    order[0]->setFocus(Qt::OtherFocusReason);

    repaint_.beforeEach([this] {
        if (progressBox_ == nullptr)
            return;
        // Read here, not after each command: a long command shows how far the script had got before it.
        progress_.scriptBytesRead = OracleScript1->scriptBytesRead();
        progress_.scriptBytes = OracleScript1->scriptBytes();
        progressBox_->refresh();
    });
    colourGoCaption();
    restoreLayout();
    addShortcuts();
    connect(ui_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // Enter in an edit box runs the action, as a default button would in a dialog.
    for (QLineEdit* edit : {ui_->edtDirPath, ui_->edtFilesMask, ui_->edtScriptPath})
        connect(edit, &QLineEdit::returnPressed, this, &TForm1::Button1Click);

    FormCreate(templateFolder);
}

TForm1::~TForm1()
{
    actionThread_.call([this] {
        OracleScript1.reset();
        OracleSession1.reset();
    });
}

void TForm1::makeDatabaseComponents()
{
    actionThread_.call([this] {
        OracleSession1 = std::make_unique<oracle::TOracleSession>();
        OracleScript1 = std::make_unique<oracle::TOracleScript>(OracleSession1.get());
        OracleSession1->setObjectName(QStringLiteral("OracleSession1"));
        OracleScript1->setObjectName(QStringLiteral("OracleScript1"));
        OracleScript1->setInput(&scriptQuestions_);
        OracleScript1->setProgress([this](int commandsRun, int commandsFailed) {
            progress_.commandsRun = commandsRun;
            progress_.commandsFailed = commandsFailed;
            // A stop asked for before the run began finds the runner only now.
            if (stopRequested_)
                OracleScript1->requestStop();
        });
    });
    OracleLogon1 = new oracle::TOracleLogon(OracleSession1.get(), this);
    OracleLogon1->setObjectName(QStringLiteral("OracleLogon1"));
}

bool TForm1::RunLogon::Execute()
{
    std::optional<WaitCursor::Lifted> answering;
    oracle::onThreadOf(window_, [&] { answering.emplace(); });
    const bool confirmed = window_.OracleLogon1->Execute();
    oracle::onThreadOf(window_, [&] { answering.reset(); });
    return confirmed;
}

void TForm1::addShortcuts()
{
    // The window's own, wherever its focus is once an action has ended; during one, the gate keeps them out.
    const auto add = [this](const QKeySequence& keys, const std::function<void()>& action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    const auto inLog = [this](const std::function<void(LogView&)>& action) {
        return [this, action] {
            ui_->PageControl1->setCurrentWidget(ui_->TabSheet2);
            ui_->memInfo->setFocus(Qt::ShortcutFocusReason);
            action(*ui_->memInfo);
        };
    };
    add(QKeySequence(Qt::Key_F8), inLog([](LogView& log) { log.nextError(false); }));
    add(QKeySequence(Qt::SHIFT | Qt::Key_F8), inLog([](LogView& log) { log.nextError(true); }));
    add(QKeySequence::Find, inLog([](LogView& log) { log.openFindBar(); }));
    for (const int enter : {Qt::Key_Return, Qt::Key_Enter})
        add(QKeySequence(Qt::CTRL | enter), [this] { Button1Click(); });
}

void TForm1::colourGoCaption()
{
    // Maroon as the form gives it where it reads; a dark theme's buttons need it lighter.
    static const QColor maroon(0x80, 0x00, 0x00);
    QPalette palette = ui_->Button1->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, readableOn(maroon, palette.color(group, QPalette::Button)));
    ui_->Button1->setPalette(palette);
}

void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        colourGoCaption();
}

void TForm1::restoreLayout()
{
    QSettings settings(settingsOrganization, settingsApplication);
    settings.beginGroup(layoutGroup);
    const int page = settings.value(QStringLiteral("page"), 0).toInt();
    if (page >= 0 && page < ui_->PageControl1->count())
        ui_->PageControl1->setCurrentIndex(page);
}

void TForm1::saveLayout() const
{
    QSettings settings(settingsOrganization, settingsApplication);
    settings.beginGroup(layoutGroup);
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("splitter"), ui_->Splitter1->saveState());
    settings.setValue(QStringLiteral("page"), ui_->PageControl1->currentIndex());
}

void TForm1::FormCreate(const std::optional<std::filesystem::path>& templateFolder)
{
    TemplateBlocks templates;
    std::optional<std::string> failure;
    try {
        loadTemplates(templates, templateFolder ? *templateFolder : programFolder());
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // What was read before a failure still goes into its editor; a missing file leaves its editor as it was.
    const auto fill = [](QPlainTextEdit& memo, const std::optional<TemplateBlock>& block) {
        if (block)
            setMemoLines(memo, *block);
    };
    fill(*ui_->memBegin, templates.opening);
    fill(*ui_->memOnFile, templates.perFile);
    fill(*ui_->memEnd, templates.closing);
    if (failure)
        showError(*failure);
}

void TForm1::Button1Click()
{
    {
        const ActionInputGate gate(*this);
        const WaitCursor waiting;
        progress_.step = ActionProgress::Step::Starting;
        RunProgressBox progress(this, progress_);
        connect(&progress, &RunProgressBox::stopRequested, this, &TForm1::stopAction);
        progressBox_ = &progress;
        stopRequested_ = false;
        showOutputPage();
        const Action action{generationJob(), ui_->cbxAutoExecute->isChecked(),
                            ui_->edtScriptPath->text().toStdString()};
        try {
            actionThread_.run([&] { runAction(action); });
            runLog_.moveCaretToEnd();
        } catch (const GenerationStopped& stopped) {
            runLog_.append(stopped.what());
            runLog_.moveCaretToEnd();
        } catch (const std::exception& error) {
            repaint_.stop();
            progress.hide();
            showError(error.what());
        }
        repaint_.stop();
        progress.hide();
        progressBox_ = nullptr;
        // The keys go to the window again, not wherever the platform puts them once the box has gone.
        activateWindow();
    }
    if (closeWhenDone_)
        close();
}

void TForm1::runAction(const Action& action)
{
    writeScript(action.job);
    if (action.autoExecute) {
        progress_.commandsRun = 0;
        progress_.commandsFailed = 0;
        progress_.step = ActionProgress::Step::Running;
        autoExecuteScript(action.scriptPath);
    }
}

void TForm1::writeScript(const GenerationJob& job)
{
    const ProgressReport progress = [this](const RunProgress& report) {
        if (report.phase == RunProgress::Phase::Listing) {
            progress_.entriesListed = report.entries;
            progress_.step = ActionProgress::Step::Listing;
        } else {
            progress_.entriesWritten = report.entries;
            progress_.step = ActionProgress::Step::Writing;
        }
        if (stopRequested_)
            throw GenerationStopped();
    };
    const auto warning = [this](const std::string& text, const std::string& caption) {
        oracle::onThreadOf(*this, [&] { warn(text, caption); });
    };
    try {
        buildScript(job, runLog_, warning, progress);
    } catch (const GenerationStopped&) {
        throw;
    } catch (const std::exception& error) {
        // The log keeps the run's whole story, the box only says it once.
        for (const std::string& line : logLinesOf(error.what()))
            runLog_.appendOfKind(line, LineKind::Error);
        throw;
    }
}

void TForm1::stopAction()
{
    stopRequested_ = true;
    OracleScript1->requestStop();
    OracleSession1->cancel();
    if (progressBox_)
        progressBox_->showStopping();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (progressBox_ == nullptr) {
        saveLayout();
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    QMessageBox question(QMessageBox::Question, windowTitle(), QStringLiteral("A run is under way. Stop it?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setWindowModality(Qt::ApplicationModal);
    if (question.exec() == QMessageBox::Yes && progressBox_ != nullptr) {
        closeWhenDone_ = true;
        stopAction();
    }
}

void TForm1::showOutputPage()
{
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet2);
    progressBox_->show();
    repaint_.start();
    // Painted before the work starts, whose first question may come at once.
    QCoreApplication::processEvents();
}

GenerationJob TForm1::generationJob() const
{
    GenerationJob job;
    job.dirPath = ui_->edtDirPath->text().toStdString();
    job.filesMask = ui_->edtFilesMask->text().toStdString();
    job.outputPath = ui_->edtScriptPath->text().toStdString();
    job.order = entryOrder_->order();
    job.opening = memoLines(*ui_->memBegin);
    job.perFile = memoLines(*ui_->memOnFile);
    job.closing = memoLines(*ui_->memEnd);
    return job;
}

void TForm1::autoExecuteScript(const std::string& scriptPath)
{
    oracle::runScriptOnOracle(scriptPath, runLog_, *OracleSession1, *OracleLogon1, *OracleScript1);
}

void TForm1::warn(const std::string& text, const std::string& caption)
{
    showMessageBox(this, QMessageBox::Warning, boxText(caption), text);
}

void TForm1::showError(const std::string& message)
{
    showMessageBox(this, QMessageBox::Critical, windowTitle(), message);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shownBefore_) {
        shownBefore_ = true;
        placeOnFirstShow();
    }
}

void TForm1::placeOnFirstShow()
{
    QSettings settings(settingsOrganization, settingsApplication);
    settings.beginGroup(layoutGroup);
    if (restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray())) {
        // Once the window has its size: the sizes are those of the window as it was closed.
        if (const QByteArray sizes = settings.value(QStringLiteral("splitter")).toByteArray(); !sizes.isEmpty())
            ui_->Splitter1->restoreState(sizes);
        return;
    }
    // The size is that of the whole window, frame included, where the frame is known yet.
    const QSize outer(500, 334);
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(outer - frame);
    if (const QScreen* desktop = screen()) {
        QRect placed(QPoint(), outer);
        placed.moveCenter(desktop->availableGeometry().center());
        move(placed.topLeft());
    }
}

}  // namespace zeltorav::ui
