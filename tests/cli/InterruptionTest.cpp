#include "ProgramCommand.h"
#include "support/ChildProcess.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using zeltorav::testsupport::ChildProcess;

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

    ChildProcess program(zeltoravCommand({"--batch"}), {work.path()});
    while (!hasTemporaryScript(work.path()) && program.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    program.signal(SIGINT);
    const int status = program.wait().exitStatus;

    ASSERT_NE(status, -1) << "the program must end by exiting, not by the signal";
    EXPECT_FALSE(hasTemporaryScript(work.path()));
    if (status == 128 + SIGINT) {
        EXPECT_EQ(work.readFile("script.sql"), "earlier");
    } else {
        EXPECT_EQ(status, 0) << "the run finished before the signal";
    }
}

}  // namespace
