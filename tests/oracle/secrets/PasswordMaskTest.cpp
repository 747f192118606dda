#include "oracle/secrets/PasswordMask.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

namespace zeltorav::oracle {
namespace {

PasswordMask maskOf(const QStringList& passwords)
{
    PasswordMask mask;
    mask.setPasswords(passwords);
    return mask;
}

TEST(PasswordMaskTest, BlanksAPasswordOnlyWhereItStandsAsAWholeToken)
{
    const struct {
        QStringList passwords;
        const char* text;
        const char* masked;
    } cases[] = {
        {{"1"}, "1", "********"},
        {{"1"}, "password 1 here", "password ******** here"},
        {{"1"}, "VALUES (1, 'a 1')", "VALUES (********, 'a ********')"},
        {{"1"}, "10 11 v1 1v x_1 1.5 0.1", "10 11 v1 1v x_1 1.5 0.1"},
        {{"1"}, "it was 1.", "it was ********."},
        {{"tiger"}, "tigers TIGER Tiger-Secret tiger-x 'tiger'", "tigers TIGER Tiger-Secret ********-x '********'"},
        {{"p@ss"}, "xp@ss p@ss! @p@ss@", "xp@ss ********! @********@"},
        {{"@x"}, "a@x", "a********"},
        {{"tig", "tiger"}, "tiger tig", "******** ********"},
        {{"Grüße"}, "Grüßen «Grüße»", "Grüßen «********»"},
        {{"a;b}c", "{a;b}}c}"}, "PWD={a;b}}c} is a;b}c", "PWD=******** is ********"},
        {{"", "x"}, "an x", "an ********"},
    };
    for (const auto& c : cases) {
        const PasswordMask mask = maskOf(c.passwords);
        EXPECT_EQ(mask.apply(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
        EXPECT_EQ(mask.apply(std::string_view(c.text)), c.masked) << c.text;
    }
}

TEST(PasswordMaskTest, TellsWhetherAPasswordMayBeInTheText)
{
    EXPECT_TRUE(maskOf({"1"}).mayBeIn("10"));
    EXPECT_FALSE(maskOf({"1"}).mayBeIn("twenty"));
    EXPECT_FALSE(maskOf({}).mayBeIn("anything"));
    EXPECT_FALSE(maskOf({""}).mayBeIn("anything"));
}

}  // namespace
}  // namespace zeltorav::oracle
