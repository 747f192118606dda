#include "cli/TerminalInput.h"
#include "tests/support/Descriptor.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace zeltorav {
namespace {

using testsupport::Descriptor;
using testsupport::PseudoTerminal;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string contents(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text.push_back(static_cast<char>(c));
    return text;
}

TEST(TerminalInput, AcceptAsksOnTheTerminalAndHidesWhatIsTypedWhenHidden)
{
    PseudoTerminal pty;
    const std::unique_ptr<std::FILE, FileCloser> prompt(std::tmpfile());
    TerminalInput input(pty.terminal(), prompt.get());

    pty.type("alice\n");
    EXPECT_EQ(input.accept("Who? ", false), "alice");
    EXPECT_NE(pty.shown().find("alice"), std::string::npos) << "typed in the open";
    // Typed only once the prompt has turned the echo off, as a user answers it: what was typed before is
    // dropped, as a password prompt should.
    std::thread typist([&pty] {
        termios mode{};
        while (tcgetattr(pty.terminal(), &mode) == 0 && (mode.c_lflag & ECHO) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pty.type("s3cret\r\n");
    });
    EXPECT_EQ(input.accept("Password: ", true), "s3cret");
    typist.join();
    EXPECT_EQ(pty.shown().find("s3cret"), std::string::npos) << "typed unseen";
    EXPECT_EQ(contents(prompt.get()), "Who? Password: ");
    EXPECT_EQ(input.askVariable("X"), std::nullopt) << "variables are never asked for";
}

TEST(TerminalInput, WithoutATerminalNobodyAnswers)
{
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe(ends.data()), 0);
    const Descriptor readEnd(ends[0]);
    const Descriptor writeEnd(ends[1]);
    ASSERT_EQ(write(writeEnd.get(), "line\n", 5), 5);
    const std::unique_ptr<std::FILE, FileCloser> prompt(std::tmpfile());
    TerminalInput input(readEnd.get(), prompt.get());

    EXPECT_EQ(input.accept("Who? ", false), std::nullopt);
    EXPECT_EQ(contents(prompt.get()), "");
    std::array<char, 8> left{};
    EXPECT_EQ(read(readEnd.get(), left.data(), left.size()), 5) << "the input was not read";
}

}  // namespace
}  // namespace zeltorav
