#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramCommand.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

using zeltorav::testsupport::ChildProcess;
using zeltorav::testsupport::ProgramOptions;

bool hasTemporaryScript(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".script.sql."))
            return true;
    }
    return false;
}

// True while the program has the script open in the folder, named or not: an unnamed file shows in /proc
// as its folder, a name the kernel makes up and " (deleted)".
bool writesTheScript(const ChildProcess& program, const std::filesystem::path& folder)
{
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(program.pid()) + "/fd", error)) {
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        const std::string name = target.filename().string();
        if (target.parent_path() == folder && (name.starts_with(".script.sql.") || name.ends_with(" (deleted)")))
            return true;
    }
    return false;
}

// A batch run over enough entries that it is still writing its script when this returns, with an earlier
// script in place.
std::unique_ptr<ChildProcess> runWritingTheScript(TempDirectory& work)
{
    std::filesystem::create_directory(work.path() / "files");
    for (int i = 0; i < 30'000; ++i)
        work.createEmptyFile("files/" + std::to_string(i));
    work.writeFile("script.sql", "earlier");
    auto program = std::make_unique<ChildProcess>(zeltoravCommand({"--batch"}), ProgramOptions{work.path()});
    while (!writesTheScript(*program, work.path()) && program->running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return program;
}

TEST(Interruption, CtrlCDuringARunLeavesNoTemporaryFileAndNoScript)
{
    TempDirectory work;
    const auto program = runWritingTheScript(work);
    program->signal(SIGINT);
    const int status = program->wait().exitStatus;

    ASSERT_NE(status, -1) << "the program must end by exiting, not by the signal";
    EXPECT_FALSE(hasTemporaryScript(work.path()));
    if (status == 128 + SIGINT) {
        EXPECT_EQ(work.readFile("script.sql"), "earlier");
    } else {
        EXPECT_EQ(status, 0) << "the run finished before the signal";
    }
}

// A killed run has no clean-up of its own: its temporary file must have no name to leave behind.
TEST(Interruption, AKilledRunLeavesNoTemporaryFile)
{
    TempDirectory work;
    const auto program = runWritingTheScript(work);
    program->signal(SIGKILL);
    const int status = program->wait().exitStatus;

    EXPECT_FALSE(hasTemporaryScript(work.path()));
    if (status == -1) {
        EXPECT_EQ(work.readFile("script.sql"), "earlier");
    } else {
        EXPECT_EQ(status, 0) << "the run finished before the signal";
    }
}

// Where in the kernel the process sleeps, as /proc shows it; empty once it has ended.
std::string waitChannel(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/wchan");
    std::string channel;
    std::getline(file, channel);
    return channel;
}

// Opening a FIFO for writing waits until a reader comes: Ctrl-C must end that wait as it ends any other.
TEST(Interruption, CtrlCWhileAFifoOutputWaitsForItsReaderExitsAsInterrupted)
{
    TempDirectory work;
    std::filesystem::create_directory(work.path() / "files");
    ASSERT_EQ(mkfifo((work.path() / "out.fifo").c_str(), 0600), 0);

    ChildProcess program(zeltoravCommand({"--batch", "--out", "out.fifo"}), {work.path()});
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitChannel(program.pid()) != "wait_for_partner" && program.running()
           && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(waitChannel(program.pid()), "wait_for_partner") << "the program never waited for the FIFO's reader";
    program.signal(SIGINT);
    const auto& result = program.wait();

    EXPECT_EQ(result.exitStatus, 128 + SIGINT) << result.err;
    EXPECT_EQ(result.err, "zeltorav: The run was interrupted (Interrupt); the script was not saved\n");
}

}  // namespace
