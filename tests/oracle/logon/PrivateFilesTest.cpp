/*
 * Checks the permission bits left on disk by saving the logon history and by listing the database
 * choices. Each test points the settings path or the data folder into a temporary folder, calls
 * the code, then compares modes: 0700 for folders it made, 0600 for the history file, and no
 * change for folders that were there before. The fixture clears the process's umask for the length
 * of a test and then puts it back.
 */
#include "oracle/logon/DatabaseList.h"
#include "oracle/logon/LogonHistory.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace zeltorav::oracle {
namespace {

namespace fs = std::filesystem;

// Keeps the permission bits and drops the file type. A path that cannot be read gives 0, which
// equals none of the expected modes, so a missing file fails the test.
mode_t modeOf(const fs::path& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// With no umask at all, so that only the program's own modes keep others out.
class PrivateFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // umask returns the mask it replaces, which TearDown restores. Under a mask of 077 a file
        // created with 0666 would come out as 0600 and pass by luck.
        savedUmask_ = umask(0);
    }
    void TearDown() override { umask(savedUmask_); }

    fs::path folder() const { return fs::path(folder_.path().toStdString()); }

    QTemporaryDir folder_;
    mode_t savedUmask_ = 0;
};

TEST_F(PrivateFilesTest, LogonHistoryFileIsTheOwnersAloneAndSoAreTheFoldersItMakes)
{
    // Neither folder exists yet, so remember has to make both.
    const fs::path settings = folder() / "config";
    const fs::path file = settings / "Zeltorav" / "oraLogonHistory.conf";
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.string()));
    LogonHistory history(QStringLiteral("Zeltorav"), QStringLiteral("oraLogonHistory"), 6);

    history.remember(QStringLiteral("scott"), QStringLiteral("orcl"));
    EXPECT_EQ(modeOf(settings), 0700u);
    EXPECT_EQ(modeOf(settings / "Zeltorav"), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);

    // An older file open to others is closed to them; the next write keeps it so.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    history.remember(QStringLiteral("app"), QStringLiteral("sqlite:app.db"));
    EXPECT_EQ(modeOf(file), 0600u);
    // The same logon as the first, so the file is written again but still holds two entries.
    history.remember(QStringLiteral("scott"), QStringLiteral("orcl"));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(history.entries().size(), 2) << "the history is still read and written";
}

TEST_F(PrivateFilesTest, FoldersThatExistKeepTheirMode)
{
    const fs::path settings = folder() / "config";
    // The two folders get different modes, 0755 and 0750, so resetting either to a fixed mode
    // would show. The file made inside them is still 0600.
    fs::create_directories(settings / "Zeltorav");
    ASSERT_EQ(chmod(settings.c_str(), 0755), 0);
    ASSERT_EQ(chmod((settings / "Zeltorav").c_str(), 0750), 0);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settings.string()));

    LogonHistory(QStringLiteral("Zeltorav"), QStringLiteral("oraLogonHistory"), 6)
        .remember(QStringLiteral("scott"), QStringLiteral("orcl"));
    EXPECT_EQ(modeOf(settings), 0755u);
    EXPECT_EQ(modeOf(settings / "Zeltorav"), 0750u);
    EXPECT_EQ(modeOf(settings / "Zeltorav" / "oraLogonHistory.conf"), 0600u);
}

TEST_F(PrivateFilesTest, DataFolderOfTheEmbeddedDatabaseIsTheOwnersAlone)
{
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QString::fromStdString((folder() / "data").string()).toUtf8());
    // Asked for while the variable is changed, because the location follows XDG_DATA_HOME at the
    // time of the call.
    const fs::path dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();

    // Called for its side effect of making the data folder; the list itself is not used.
    databaseChoices({});
    // Restored before the assertions, so that a failing one cannot leave the variable changed for
    // later tests.
    qputenv("XDG_DATA_HOME", savedDataHome);

    // The loop below ends only when it reaches folder(), so the path has to lie beneath it. The
    // walk takes in "data" itself and leaves out the temporary folder.
    ASSERT_TRUE(dataFolder.string().starts_with((folder() / "data").string())) << dataFolder;
    for (fs::path made = dataFolder; made != folder(); made = made.parent_path())
        EXPECT_EQ(modeOf(made), 0700u) << made;
}

}  // namespace
}  // namespace zeltorav::oracle
