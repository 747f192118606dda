/*
 * Gives the window tests their scratch folder, the window itself and the steps to fill it in,
 * start a run and read its log. SetUp redirects the settings and makes the folders, openWindow
 * builds the window from the template folder, and the helpers after it reach the controls by
 * object name through widget(), which throws if no window is open. Failures in the helpers are
 * thrown as exceptions, which end the test at that point.
 */
#include "tests/ui/WindowFixture.h"

#include "ui/LogView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <fstream>
#include <iterator>

void WindowFixture::SetUp()
{
    // A fatal failure here makes GoogleTest skip the test body, which could not work without the
    // folder.
    ASSERT_TRUE(scratch_.isValid()) << scratch_.errorString().toStdString();
    // The window keeps its layout between runs: each test's window starts as on a first start.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(scratch().string()));
    std::filesystem::create_directory(templateFolder());
    std::filesystem::create_directory(scratch() / "files");
}

std::filesystem::path WindowFixture::scratch() const
{
    return std::filesystem::path(scratch_.path().toStdString());
}

void WindowFixture::writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    // Binary mode keeps line ends as given; the template tests depend on exact CR and LF bytes.
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

std::string WindowFixture::readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

zeltorav::ui::TForm1& WindowFixture::openWindow()
{
    // The new window is complete before the assignment destroys an earlier one. References that
    // widget() returned for the old window are invalid from then on.
    window_ = std::make_unique<zeltorav::ui::TForm1>(templateFolder());
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get()))
        throw std::runtime_error("the window did not come on screen");
    return *window_;
}

zeltorav::ui::TForm1& WindowFixture::window()
{
    if (!window_)
        throw std::logic_error("the test has not opened the window");
    return *window_;
}

void WindowFixture::keepUserFilesInScratch() const
{
    // Both settings hold for the whole process and outlast the test, so this belongs before
    // openWindow. QSettings objects that already exist keep their old path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(scratch().string()));
    qputenv("XDG_DATA_HOME", QString::fromStdString((scratch() / "data").string()).toUtf8());
}

void WindowFixture::setTemplates(const QString& opening, const QString& perEntry, const QString& closing)
{
    // Replaces what openWindow loaded from files, so the window must be open already.
    widget<QPlainTextEdit>("memBegin").setPlainText(opening);
    widget<QPlainTextEdit>("memOnFile").setPlainText(perEntry);
    widget<QPlainTextEdit>("memEnd").setPlainText(closing);
}

void WindowFixture::prepareRun(const std::filesystem::path& outputPath, Execution execution)
{
    widget<QLineEdit>("edtDirPath").setText(QString::fromStdString(filesDir()));
    widget<QLineEdit>("edtScriptPath").setText(QString::fromStdString(outputPath.string()));
    widget<QCheckBox>("cbxAutoExecute").setChecked(execution == Execution::Auto);
}

void WindowFixture::openWindowForAutoExecutedRun(const QString& opening)
{
    // The order matters: redirect the user files, then open the window, then fill in the controls
    // that exist from there on.
    keepUserFilesInScratch();
    writeFile(filesDir() + "a.txt", "");
    writeFile(filesDir() + "b.csv", "");
    openWindow();
    setTemplates(opening, "INSERT INTO files VALUES ('<nameExt>');", "COMMIT;");
    prepareRun(script(), Execution::Auto);
}

void WindowFixture::pressGo()
{
    // The click is delivered synchronously, so anything that answers modal boxes has to be in
    // place before this call.
    QTest::mouseClick(&widget<QPushButton>("Button1"), Qt::LeftButton);
}

std::vector<std::string> WindowFixture::logLines()
{
    const auto& log = widget<zeltorav::ui::LogView>("memInfo");
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < log.lineCount(); ++i)
        lines.push_back(log.line(i).toStdString());
    return lines;
}
