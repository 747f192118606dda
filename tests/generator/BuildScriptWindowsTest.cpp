/*
 * Checks what the script build does under the path rules of Windows. Two tests call the path
 * helpers directly, on tables of paths that are cut into directory and name or told apart as
 * devices and files. The others run whole builds through the shared fixture, with backslashed
 * folders, hidden entries, devices as output and outputs that cannot be created, and look at the
 * script, the log and what is left in the output folder.
 */
#include "common/PathNames.h"
#include "common/PathText.h"
#include "generator/WindowsDeviceName.h"
#include "tests/generator/BuildScriptFixture.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <windows.h>

namespace {

std::string withBackslashes(std::string path)
{
    // The path is taken by value, so the caller's string keeps its forward slashes.
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

TEST(WindowsPaths, SeparatorsDriveLettersAndUncPrefixesEndTheDirectory)
{
    // The directory keeps its closing separator, so directory and name joined give the path back.
    // C:a.txt has no separator, being relative to the current folder of drive C, and there the
    // colon ends the directory.
    const struct {
        const char* path;
        const char* directory;
        const char* name;
    } cases[] = {
        {R"(C:\data\a.txt)", R"(C:\data\)", "a.txt"},
        {R"(C:\data/a.txt)", R"(C:\data/)", "a.txt"},
        {"C:a.txt", "C:", "a.txt"},
        {R"(\\server\share\a.txt)", R"(\\server\share\)", "a.txt"},
        {R"(\\?\C:\data\a.txt)", R"(\\?\C:\data\)", "a.txt"},
        {"a.txt", "", "a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(zeltorav::directoryPart(c.path), c.directory);
        EXPECT_EQ(zeltorav::fileNamePart(c.path), c.name);
    }
}

TEST(WindowsPaths, ReservedNamesAndDevicePathsAreDevices)
{
    // Neither letter case, an extension, a closing colon nor a folder in front makes a reserved
    // name an ordinary file.
    for (const char* device : {"NUL", "nul", "CON", "C:\\data\\NUL", "nul.sql", "NUL:", "COM1", "lpt9.txt", "CONOUT$",
                               R"(\\.\NUL)", R"(\\.\pipe\scripts)"})
        EXPECT_TRUE(zeltorav::isWindowsDevicePath(device)) << device;
    // Only the last part of the path counts, so a folder called NUL does no harm, and the port
    // numbers run from 1 to 9, which leaves out COM0 and COM10.
    for (const char* file : {"NULL", "nul-file.sql", "COM0", "COM10", "CONSOLE", R"(C:\NUL\a.sql)", R"(\\?\C:\a.sql)"})
        EXPECT_FALSE(zeltorav::isWindowsDevicePath(file)) << file;
}

// The directory field as Windows users write it: ending in '\' it is joined to the mask as one ending in
// '/' is, and a path that starts with \\?\ is taken as it is.
TEST_F(BuildScriptTest, DirectoryPathsWithBackslashesAreListed)
{
    files.writeFile("a.txt");
    files.writeFile("b.sql");
    const std::string backslashed = withBackslashes(files.dir());
    for (const std::string& dirPath : {backslashed, R"(\\?\)" + backslashed}) {
        SCOPED_TRACE(dirPath);
        // The narrow mask must leave out b.sql, which shows that the text after the last backslash
        // is still read as a mask.
        auto job = jobFor(dirPath, "*.txt");
        job.perFile = {"-- <nameExt>"};
        run(job);
        EXPECT_EQ(script(), "-- a.txt\r\n");
    }
}

TEST_F(BuildScriptTest, HiddenAndSystemEntriesAreListed)
{
    files.writeFile("hidden.txt");
    files.writeFile("system.txt");
    // Asserted, because without the attribute the listing below would prove nothing.
    ASSERT_TRUE(SetFileAttributesW((files.path() / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW((files.path() / "system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM));
    auto job = jobFor(files.dir());
    job.perFile = {"-- <nameExt>"};
    run(job);
    EXPECT_EQ(script(), "-- hidden.txt\r\n-- system.txt\r\n");
}

// A device takes the script as it comes: nothing to warn of, nothing left beside it.
TEST_F(BuildScriptTest, DeviceNamesAreWrittenInPlace)
{
    files.writeFile("a.txt");
    for (const std::string& device : {std::string("NUL"), out.dir() + "nul.sql", std::string(R"(\\.\NUL)")}) {
        SCOPED_TRACE(device);
        // The fixture keeps its state across the loop, and the log is read by index below.
        warnings.clear();
        log.lines.clear();
        auto job = jobFor(files.dir());
        job.outputPath = device;
        job.perFile = {"-- <nameExt>"};
        run(job);
        EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(log.lines.at(1), "SQL script was saved in file " + device);
        // An empty folder shows that neither a file called nul.sql nor a temporary one was made.
        EXPECT_TRUE(std::filesystem::is_empty(out.path()));
    }
}

TEST_F(BuildScriptTest, FailedWriteNamesThePathAndTheSystemsReason)
{
    out.writeFile("script.sql", "earlier");
    auto job = jobFor(files.dir());
    // One path lies in a folder that does not exist, the other is a folder itself.
    for (const std::string& path : {out.dir() + "no-such-folder\\script.sql", out.dir()}) {
        SCOPED_TRACE(path);
        job.outputPath = path;
        try {
            run(job);
            ADD_FAILURE() << "expected an error";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with("Cannot create the script file " + path + ": ")) << message;
            // The reason's wording is the system's own, so the test asks only that some text
            // follows the colon.
            EXPECT_GT(message.size(), ("Cannot create the script file " + path + ": ").size()) << message;
        }
    }
    // Checked after both failures: no summary, the earlier script untouched and nothing beside it.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(script(), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()), {}), 1);
}

}  // namespace
