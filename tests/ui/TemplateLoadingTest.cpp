/*
 * Checks how the window fills its three template editors from Zeltorav.1.sql to Zeltorav.3.sql,
 * and that the texts come out in the script with the placeholders replaced. The fixture's tests
 * write the files into the scratch template folder before opening the window, because loading
 * happens while it is created. The last test does without the fixture and lets the window find its
 * folder by itself.
 */
#include "tests/ui/MessageBoxAnswerer.h"
#include "tests/ui/WindowFixture.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QPlainTextEdit>

#include <array>
#include <optional>
#include <string>

namespace {

using TemplateLoading = WindowFixture;

// One set of template files and the editor texts expected from it. nullopt means that the file
// does not exist, which is not the same as an empty file.
struct LoadCase {
    const char* what;
    std::array<std::optional<std::string>, 3> files;  // contents of Zeltorav.1.sql .. Zeltorav.3.sql
    std::array<const char*, 3> editors;               // then the text of memBegin, memOnFile, memEnd
};

TEST_F(TemplateLoading, FillsTheEditorsFromTheFilesThatExist)
{
    // The last case mixes line ends: "one\rtwo" becomes "one\ntwo\n", as a lone CR ends a line and
    // the last line gains an end, while "a\n\n" keeps its empty line and gains nothing.
    const LoadCase cases[] = {
        {"no template files", {}, {"", "", ""}},
        {"only the per-file template", {std::nullopt, "x <nameExt>\r\n", std::nullopt}, {"", "x <nameExt>\n", ""}},
        {"all three, any line ends", {"a\r\nb\r\n", "a\n\n", "one\rtwo"}, {"a\nb\n", "a\n\n", "one\ntwo\n"}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 3; ++k) {
            const auto path = templateFolder() / ("Zeltorav." + std::to_string(k + 1) + ".sql");
            // The cases share one scratch folder, so a file of the case before has to go; remove
            // accepts a missing one.
            std::filesystem::remove(path);
            if (c.files[k])
                writeFile(path, *c.files[k]);
        }
        // Created before the window, as a message box during loading would hold up openWindow.
        const MessageBoxAnswerer boxes;
        openWindow();
        EXPECT_TRUE(boxes.seen().empty());
        EXPECT_EQ(widget<QPlainTextEdit>("memBegin").toPlainText(), c.editors[0]);
        EXPECT_EQ(widget<QPlainTextEdit>("memOnFile").toPlainText(), c.editors[1]);
        EXPECT_EQ(widget<QPlainTextEdit>("memEnd").toPlainText(), c.editors[2]);
    }
}

// With load.sql as the one entry, <name> becomes "load" and <nameExt> "load.sql". The script has
// CRLF throughout, and "END;" gets the line end its file lacks.
TEST_F(TemplateLoading, LoadedTemplatesReachTheScriptUnchanged)
{
    writeFile(templateFolder() / "Zeltorav.1.sql", "PROMPT begin\n\n");
    writeFile(templateFolder() / "Zeltorav.2.sql", "-- <name>\r\n@<nameExt>\r\n");
    writeFile(templateFolder() / "Zeltorav.3.sql", "END;");
    writeFile(filesDir() + "load.sql", "");
    openWindow();
    prepareRun(script());
    pressGo();

    EXPECT_EQ(readFile(script()), "PROMPT begin\r\n\r\n-- load\r\n@load.sql\r\nEND;\r\n");
}

TEST_F(TemplateLoading, UnreadableTemplateIsReportedAndTheWindowStillOpens)
{
    writeFile(templateFolder() / "Zeltorav.1.sql", "BEGIN\n");
    // A directory under the template's name exists but cannot be read as a file, even by a user
    // whom file permissions do not stop.
    std::filesystem::create_directory(templateFolder() / "Zeltorav.2.sql");
    writeFile(templateFolder() / "Zeltorav.3.sql", "END;\n");

    const MessageBoxAnswerer boxes;
    openWindow();

    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen().front().icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.seen().front().text.contains("Zeltorav.2.sql")) << boxes.seen().front().text.toStdString();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(widget<QPlainTextEdit>("memBegin").toPlainText(), "BEGIN\n") << "loaded before the failure";
    EXPECT_EQ(widget<QPlainTextEdit>("memEnd").toPlainText(), "") << "the loading stops at the failure";
}

// The test program's own folder holds templates put there by the build.
TEST(TemplatesOfTheProgram, ComeFromTheProgramFolderWhateverTheWorkingDirectory)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    // Built without a folder argument, while the working directory is elsewhere. The old directory
    // is set again before the checks and before the temporary one is deleted.
    zeltorav::ui::TForm1 window;
    QDir::setCurrent(before);

    EXPECT_EQ(window.findChild<QPlainTextEdit*>("memBegin")->toPlainText(), "-- opening from the program folder\n");
    EXPECT_EQ(window.findChild<QPlainTextEdit*>("memOnFile")->toPlainText(), "-- <nameExt>\n");
    EXPECT_EQ(window.findChild<QPlainTextEdit*>("memEnd")->toPlainText(), "-- closing from the program folder\n");
}

}  // namespace
