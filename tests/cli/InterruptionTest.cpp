#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool hasTemporaryScript(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".script.sql."))
            return true;
    }
    return false;
}

TEST(Interruption, CtrlCDuringARunLeavesNoTemporaryFileAndNoScript)
{
    TempDirectory work;
    std::filesystem::create_directory(work.path() / "files");
    // Enough entries that the run is still writing when the signal comes.
    for (int i = 0; i < 30'000; ++i)
        work.createEmptyFile("files/" + std::to_string(i));
    work.writeFile("script.sql", "earlier");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string folder = work.path().string();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string program = ZELTORAV_PROGRAM;
    std::string batch = "--batch";
    char* argv[] = {program.data(), batch.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    int status = 0;
    while (!hasTemporaryScript(work.path()) && waitpid(child, &status, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(child, SIGINT);
    waitpid(child, &status, 0);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_FALSE(hasTemporaryScript(work.path()));
    if (WEXITSTATUS(status) == 128 + SIGINT) {
        EXPECT_EQ(work.readFile("script.sql"), "earlier");
    } else {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the run finished before the signal";
    }
}

}  // namespace
