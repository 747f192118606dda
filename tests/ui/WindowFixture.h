#pragma once

#include "ui/Unit1.h"

#include <QApplication>
#include <QPalette>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The application in a dark theme while it lasts.
class DarkTheme {
public:
    DarkTheme()
    {
        QPalette dark = before_;
        for (const auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
            dark.setColor(role, QColor(0x20, 0x20, 0x20));
        for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            dark.setColor(role, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
    }
    ~DarkTheme() { QApplication::setPalette(before_); }
    DarkTheme(const DarkTheme&) = delete;
    DarkTheme& operator=(const DarkTheme&) = delete;

private:
    const QPalette before_ = QApplication::palette();
};

// A real main window on the offscreen platform, its templates read from a scratch folder.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Scratch folder of this test; gone with it.
    std::filesystem::path scratch() const;
    // The folder the window reads its templates from, empty unless a test writes into it.
    std::filesystem::path templateFolder() const { return scratch() / "program"; }
    // A directory for entries to list, with a trailing '/' as the directory field expects.
    std::string filesDir() const { return (scratch() / "files").string() + "/"; }

    static void writeFile(const std::filesystem::path& path, std::string_view bytes);
    static std::string readFile(const std::filesystem::path& path);

    // Creates the window (reading the templates), shows it and waits until it is on screen.
    zeltorav::ui::TForm1& openWindow();
    zeltorav::ui::TForm1& window();

    template <typename Widget>
    Widget& widget(const char* objectName)
    {
        auto* found = window().findChild<Widget*>(QString::fromLatin1(objectName));
        if (found == nullptr)
            throw std::logic_error(std::string("the window has no ") + Widget::staticMetaObject.className() + " named "
                                   + objectName);
        return *found;
    }

    // The logon history and the user data folder go to the scratch folder, not the user's.
    void keepUserFilesInScratch() const;
    // The output path the tests' runs write to.
    std::filesystem::path script() const { return scratch() / "script.sql"; }
    // The log line of a run that saved its script at path.
    static std::string savedScriptLine(const std::filesystem::path& path)
    {
        return "SQL script was saved in file " + path.string();
    }

    // The text of the opening, per-entry and closing template editors.
    void setTemplates(const QString& opening, const QString& perEntry, const QString& closing);
    enum class Execution { Off, Auto };
    // Points the window at filesDir() and the output path given, auto-execution as given.
    void prepareRun(const std::filesystem::path& outputPath, Execution execution = Execution::Off);
    // The run the auto-execution tests start: user files kept in the scratch folder, the entries a.txt and
    // b.csv, each an INSERT into the table files between the opening given and COMMIT, the script written
    // to script() and run at once.
    void openWindowForAutoExecutedRun(const QString& opening);
    // Clicks "Go!": the run is over when it returns.
    void pressGo();
    // The run log's lines.
    std::vector<std::string> logLines();

private:
    QTemporaryDir scratch_;
    std::unique_ptr<zeltorav::ui::TForm1> window_;
};
