#pragma once

#include "generator/GenerationJob.h"
#include "ui/LiveRepaint.h"
#include "ui/MemoRunLog.h"
#include "ui/ScriptQuestionBox.h"

#include <QWidget>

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
    // During an action, asks whether to stop it, and closes once it has ended.
    void closeEvent(QCloseEvent* event) override;

private:
    TForm1(QWidget* parent, const std::optional<std::filesystem::path>& templateFolder);

    void FormCreate(const std::optional<std::filesystem::path>& templateFolder);
    void runAction();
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
    // The database components live as long as the window, which owns them as their Qt parent.
    oracle::TOracleSession* OracleSession1;
    oracle::TOracleLogon* OracleLogon1;
    oracle::TOracleScript* OracleScript1;
    ScriptQuestionBox scriptQuestions_{*this};
    // The files mask's choice of order; its edit owns it.
    EntryOrderMenu* entryOrder_ = nullptr;
    bool shownBefore_ = false;
    // The progress box of the action under way, which it owns; nullptr between actions.
    RunProgressBox* progressBox_ = nullptr;
    bool stopRequested_ = false;
    bool closeWhenDone_ = false;
};

}  // namespace zeltorav::ui
