/*
 * Tables of cases for matchesMask, which tells whether a name fits a mask with * and ?, and for
 * splitPattern, which cuts a search pattern into directory and mask. The mask cases are a
 * parameterized suite, so each one passes or fails as a test of its own.
 */
#include "generator/MaskMatch.h"

#include <gtest/gtest.h>

using zeltorav::matchesMask;
using zeltorav::splitPattern;

namespace {

struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of MaskCase.
void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.name) << " against " << testing::PrintToString(c.mask);
}

class MaskMatch : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskMatch, FollowsTheOriginalFileSearch)
{
    const auto& c = GetParam();
    EXPECT_EQ(matchesMask(c.name, c.mask), c.matches) << c.name << " against " << c.mask;
}

INSTANTIATE_TEST_SUITE_P(
    Wildcards, MaskMatch,
    testing::Values(MaskCase{"a.txt", "*.*", true}, MaskCase{"README", "*.*", true}, MaskCase{"data", "data.*", true},
                    MaskCase{"data.csv", "data.*", true}, MaskCase{"database", "data.*", false},
                    MaskCase{"a.b.c", "*.c", true}, MaskCase{"a.txt", "*.TXT", true}, MaskCase{"A.TXT", "a.txt", true},
                    MaskCase{"a.txt", "?.txt", true}, MaskCase{"ab.txt", "?.txt", false},
                    MaskCase{".txt", "?.txt", false}, MaskCase{"\xc3\xa9.txt", "?.txt", true},
                    MaskCase{"\xc3\xa9.txt", "??.txt", false}, MaskCase{"\xc3\x89.txt", "\xc3\xa9.txt", false},
                    MaskCase{"x", "*", true}, MaskCase{"abcabcabd", "*abd", true},
                    MaskCase{"abcabcab", "*a*b*c*d", false}, MaskCase{"files.sql", "files*.*", true},
                    MaskCase{"anything", "", false}, MaskCase{"log", "*.log", false},
                    MaskCase{"a\xe6\x9e\x9d.txt", "*\xe6\x9e\x9d*", true}, MaskCase{"\xe6\x9e\x9d.txt", "\xe6*", false},
                    MaskCase{"\xe6\xe6\x9e\x9e", "*\xe6*\x9e", false}));

TEST(SplitPattern, ListsTheDirectoryBeforeTheLastSlash)
{
    // Without a slash the directory is a single dot.
    const struct {
        const char* pattern;
        const char* directory;
        const char* mask;
    } cases[] = {
        {"./files/*.*", "./files/", "*.*"}, {"./files*.*", "./", "files*.*"}, {"*.sql", ".", "*.sql"}, {"/*", "/", "*"},
        {"./fi*les/x?", "./fi*les/", "x?"}, {"./files/", "./files/", ""},
    };
    for (const auto& c : cases) {
        const auto pattern = splitPattern(c.pattern);
        EXPECT_EQ(pattern.directory, c.directory) << c.pattern;
        EXPECT_EQ(pattern.mask, c.mask) << c.pattern;
    }
}

}  // namespace
