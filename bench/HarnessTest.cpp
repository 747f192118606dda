/*
 * Tests the parts the benchmark figures rest on: the two statistics, the generated file names, and
 * the runner that measures a shell command. The statistics are checked against small lists worked
 * out by hand, the names by generating 100,000 of them and comparing them with case ignored. The
 * runner is given real shell commands, so these tests need /bin/sh, head and sort.
 */
#include "EntryNames.h"
#include "MeasuredRun.h"
#include "Statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using zeltorav::bench::entryName;
using zeltorav::bench::median;
using zeltorav::bench::medianRatio;
using zeltorav::bench::runMeasured;

TEST(Median, IsTheMiddleOfTheSortedValues)
{
    // Covers one value, odd and even counts, a repeated value and an outlier. 4, 1, 3, 2 sorts to
    // 1, 2, 3, 4, so the result is (2 + 3) / 2 = 2.5.
    const struct {
        std::vector<double> values;
        double expected;
    } cases[] = {
        {{7}, 7}, {{3, 1, 2}, 2}, {{4, 1, 3, 2}, 2.5}, {{9, 5, 1, 5}, 5}, {{0.2, 10, 0.1, 0.3, 100}, 0.3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(median(c.values), c.expected) << ::testing::PrintToString(c.values);
    EXPECT_THROW(median({}), std::invalid_argument);
}

TEST(MedianRatio, TakesEachRatioWithinItsRound)
{
    // Ratio of the medians would be 4 / 1: the rounds' own ratios are 2, 4 and 3.
    EXPECT_DOUBLE_EQ(medianRatio({2, 4, 9}, {1, 1, 3}), 3);
    EXPECT_THROW(medianRatio({1, 2}, {1}), std::invalid_argument);
    EXPECT_THROW(medianRatio({1}, {0}), std::invalid_argument);
    EXPECT_THROW(medianRatio({}, {}), std::invalid_argument);
}

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char may hold.
std::string upper(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

TEST(EntryNames, AreDistinctWithCaseIgnoredAndLookLikeRealNames)
{
    std::unordered_set<std::string> seen;
    // Each trait has to turn up in at least one of the names, so the flags gather over the whole
    // loop and are checked once after it.
    bool withoutDot = false, severalDots = false, blank = false, lower = false, capital = false;
    for (std::uint64_t i = 0; i < 100'000; ++i) {
        const std::string name = entryName(i);
        ASSERT_FALSE(name.empty());
        ASSERT_NE(name.front(), '.') << name;
        ASSERT_TRUE(std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < ' ' || c == '/'; }))
            << name;
        // insert reports false when the upper-cased name is already in the set, so two names that
        // differ only in case fail here.
        ASSERT_TRUE(seen.insert(upper(name)).second) << "a second " << name;
        const auto dots = std::count(name.begin(), name.end(), '.');
        withoutDot |= dots == 0;
        severalDots |= dots >= 2;
        blank |= name.find(' ') != std::string::npos;
        lower |= std::any_of(name.begin(), name.end(), [](unsigned char c) { return std::islower(c); });
        capital |= std::any_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); });
    }
    EXPECT_TRUE(withoutDot && severalDots && blank && lower && capital);
}

TEST(MeasuredRun, PeakMemoryIsThatOfTheBiggestProcessTheShellWaitedFor)
{
    // The shell and head stay small; sort, a child of the shell, holds the one 64 MB line it is given.
    const auto usage = runMeasured("head -c 67108864 /dev/zero | sort");
    // 67108864 bytes are 65,536 KB; the lower bound leaves room for pages that are not resident at
    // the peak.
    EXPECT_GT(usage.peakRssKilobytes, 60'000);
    EXPECT_GT(usage.wallSeconds, 0);
}

TEST(MeasuredRun, ACommandThatFailsIsAnError)
{
    // Each reason is only a part of the message, which also quotes the command. $$ is the shell's
    // own process id, so the shell itself dies of the signal instead of exiting with a status.
    const struct {
        const char* command;
        const char* reason;
    } cases[] = {
        {"exit 3", "exited with 3"},
        {"kill -TERM $$", "ended by signal 15"},
        {"read line", "exited with 1"},  // standard input is empty, not the caller's
    };
    for (const auto& c : cases) {
        try {
            runMeasured(c.command);
            ADD_FAILURE() << c.command << " did not throw";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

}  // namespace
