#pragma once

#include "generator/GenerationJob.h"
#include "oracle/logon/LogonPrompt.h"
#include "ui/ActionProgress.h"
#include "ui/ActionThread.h"
#include "ui/LiveRepaint.h"
#include "ui/MemoRunLog.h"
#include "ui/ScriptQuestionBox.h"

#include <QWidget>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TForm1;
}

namespace zeltorav::oracle {
class TOracleLogon;
class TOracleScript;
class TOracleSession;
}  // namespace zeltorav::oracle

namespace zeltorav::ui {

class EntryOrderMenu;
class RunProgressBox;

// The program's one window: the inputs of a run, the three template editors and the run log.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Reads the templates from the program folder.
    explicit TForm1(QWidget* parent = nullptr);
    // Reads the templates from templateFolder instead.
    explicit TForm1(const std::filesystem::path& templateFolder, QWidget* parent = nullptr);
    ~TForm1() override;

public slots:
    // The "Go!" action.
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // During an action, asks whether to stop it, and closes once it has ended.
    void closeEvent(QCloseEvent* event) override;

private:
    TForm1(QWidget* parent, const std::optional<std::filesystem::path>& templateFolder);

    // What an action does, read from the window before it starts.
    struct Action {
        GenerationJob job;
        bool autoExecute;
        std::string scriptPath;
    };
    // The logon dialog for a run in the action's thread, the usual cursor meanwhile.
    class RunLogon : public oracle::LogonPrompt {
    public:
        explicit RunLogon(TForm1& window) : window_(window) {}
        bool Execute() override;

    private:
        TForm1& window_;
    };

    void FormCreate(const std::optional<std::filesystem::path>& templateFolder);
    void makeDatabaseComponents();
    void addShortcuts();
    void colourGoCaption();
    // The page shown as the window was closed last; its size, place and splitter on first show.
    void restoreLayout();
    void saveLayout() const;
    // In the action's thread.
    void runAction(const Action& action);
    void writeScript(const GenerationJob& job);
    void stopAction();
    void showOutputPage();
    GenerationJob generationJob() const;
    // Runs the saved script on the database when auto-execution is on.
    void autoExecuteScript(const std::string& scriptPath);
    void warn(const std::string& text, const std::string& caption);
    void showError(const std::string& message);
    void placeOnFirstShow();

    std::unique_ptr<Ui::TForm1> ui_;
    LiveRepaint repaint_;
    MemoRunLog runLog_;
    ActionThread actionThread_;
    // The session and the script live as long as the window, in the action's thread, which makes and
    // deletes them; the logon dialog in the window's, which owns it as its Qt parent.
    std::unique_ptr<oracle::TOracleSession> OracleSession1;
    oracle::TOracleLogon* OracleLogon1 = nullptr;
    std::unique_ptr<oracle::TOracleScript> OracleScript1;
    RunLogon runLogon_{*this};
    ScriptQuestionBox scriptQuestions_{*this};
    // The files mask's choice of order; its edit owns it.
    EntryOrderMenu* entryOrder_ = nullptr;
    bool shownBefore_ = false;
    ActionProgress progress_;
    // The progress box of the action under way, which it owns; nullptr between actions.
    RunProgressBox* progressBox_ = nullptr;
    std::atomic<bool> stopRequested_ = false;
    bool closeWhenDone_ = false;
};

}  // namespace zeltorav::ui
