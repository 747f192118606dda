#include "ui/Unit1.h"

#include "ui_Unit1.h"

#include "generator/BuildScript.h"
#include "generator/JobDefaults.h"
#include "oracle/AutoExecution.h"
#include "oracle/logon/Logon.h"
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "templates/TemplateFiles.h"
#include "ui/ActionInputGate.h"
#include "ui/LogView.h"
#include "ui/MemoLines.h"
#include "ui/RunProgressBox.h"
#include "ui/WaitCursor.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>

#include <exception>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Modal for the whole application, as the run waits on the user-interface thread until it is closed.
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
    : QWidget(parent), ui_(setUpForm(*this)), runLog_(*ui_->memInfo, repaint_),
      OracleSession1(new oracle::TOracleSession(this)), OracleLogon1(new oracle::TOracleLogon(OracleSession1, this)),
      OracleScript1(new oracle::TOracleScript(OracleSession1, this))
{
    OracleSession1->setObjectName(QStringLiteral("OracleSession1"));
    OracleLogon1->setObjectName(QStringLiteral("OracleLogon1"));
    OracleScript1->setObjectName(QStringLiteral("OracleScript1"));
    OracleScript1->setInput(&scriptQuestions_);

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

    // A long command on SQLite lets the window in meanwhile, so that Stop can interrupt it.
    repaint_.beforeEach([this] {
        if (progressBox_)
            progressBox_->refresh();
    });
    OracleSession1->whileWaiting([this] {
        if (progressBox_)
            progressBox_->showCommands(OracleScript1->commandsRun(), OracleScript1->failedCommands());
        repaint_.ifDue();
    });
    OracleScript1->setProgress([this](int commandsRun, int commandsFailed) {
        if (progressBox_)
            progressBox_->showCommands(commandsRun, commandsFailed);
        repaint_.ifDue();
        // A stop asked for before the run began finds the runner only now.
        if (stopRequested_)
            OracleScript1->requestStop();
    });
    connect(ui_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // Enter in an edit box runs the action, as a default button would in a dialog.
    for (QLineEdit* edit : {ui_->edtDirPath, ui_->edtFilesMask, ui_->edtScriptPath})
        connect(edit, &QLineEdit::returnPressed, this, &TForm1::Button1Click);

    FormCreate(templateFolder);
}

TForm1::~TForm1() = default;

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
        RunProgressBox progress(this);
        connect(&progress, &RunProgressBox::stopRequested, this, &TForm1::stopAction);
        progressBox_ = &progress;
        stopRequested_ = false;
        try {
            runAction();
        } catch (const GenerationStopped& stopped) {
            runLog_.append(stopped.what());
            runLog_.moveCaretToEnd();
        } catch (const std::exception& error) {
            progress.hide();
            showError(error.what());
        }
        progress.hide();
        progressBox_ = nullptr;
    }
    if (closeWhenDone_)
        close();
}

void TForm1::runAction()
{
    showOutputPage();
    const ProgressReport progress = [this](const RunProgress& report) {
        if (report.phase == RunProgress::Phase::Writing)
            progressBox_->showEntriesWritten(report.entries);
        repaint_.ifDue();
        if (stopRequested_)
            throw GenerationStopped();
    };
    buildScript(
        generationJob(), runLog_, [this](const std::string& text, const std::string& caption) { warn(text, caption); },
        progress);
    if (ui_->cbxAutoExecute->isChecked())
        autoExecuteScript(ui_->edtScriptPath->text().toStdString());
    runLog_.moveCaretToEnd();
}

void TForm1::stopAction()
{
    stopRequested_ = true;
    OracleScript1->requestStop();
    OracleSession1->cancel();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (progressBox_ == nullptr) {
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
    repaint_.now();
}

GenerationJob TForm1::generationJob() const
{
    GenerationJob job;
    job.dirPath = ui_->edtDirPath->text().toStdString();
    job.filesMask = ui_->edtFilesMask->text().toStdString();
    job.outputPath = ui_->edtScriptPath->text().toStdString();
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
