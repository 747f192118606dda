#include "oracle/secrets/CommandLineSecrets.h"
#include "oracle/secrets/LogonString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeltorav::oracle {
namespace {

std::string blanked(std::string text)
{
    blankLogonPasswords(text.data());
    return text;
}

TEST(CommandLineSecretsTest, EachPasswordByteOfALogonStringBecomesAStar)
{
    const struct {
        const char* logon;
        const char* blanked;
    } cases[] = {
        {"scott/tiger@orcl", "scott/*****@orcl"},
        {"scott/tiger", "scott/*****"},
        {"scott@orcl", "scott@orcl"},
        {"@sqlite:demo.db", "@sqlite:demo.db"},
        {"scott/@orcl", "scott/@orcl"},
        {"", ""},
        {"\"sc/ott\"/\"ti@g/er\"@orcl", "\"sc/ott\"/*********@orcl"},
        {" scott / tiger @ orcl ", " scott /*******@ orcl "},
        {"scott/p\xC3\xA4ss@orcl", "scott/*****@orcl"},      // ä is two bytes
        {"scott/\xF0\x9F\x94\x91@orcl", "scott/****@orcl"},  // beyond U+FFFF
        {"@postgresql://app:s3c@ret@db:5432/app", "@postgresql://app:*******@db:5432/app"},
        {"@postgresql://db/app?sslmode=disable&password=pw&x=1",
         "@postgresql://db/app?sslmode=disable&password=**&x=1"},
        {"@odbc:DSN=pg;UID=app;PWD={top;se}}cret}", "@odbc:DSN=pg;UID=app;PWD=**************"},
        {"app/one@odbc:DSN=pg;Password = two", "app/***@odbc:DSN=pg;Password = ***"},
        {"scott/ti\xFFger@orcl", "*****************"},  // not UTF-8: no telling where it lies
        {"scott/a/b?c#d@orcl", "scott/*******@orcl"},
        {"sc\"ott/tiger@orcl", "sc\"ott/**********"},  // an unpaired quote: all after the first '/'
        {"@postgresql://app:pa/ss@db:5432/app", "@postgresql://app:*****@db:5432/app"},
        {"@postgresql://app:p?s#s@db/app?sslmode=disable", "@postgresql://app:*****@db/app?sslmode=disable"},
        {"@postgresql://app:p@s/s@db/app?password=q@r", "@postgresql://app:*****@db/app?password=***"},
        {"@postgresql://db/app?password=a#b/c?d@e&x=1", "@postgresql://db/app?password=*********&x=1"},
        {"@postgresql:host=db password='a \\'b' port=1", "@postgresql:host=db password=******* port=1"},
        {"@postgresql: password = s3cret", "@postgresql: password = ******"},
        {"@postgres://db/app?pass%77ord=s3cret", "@postgres://db/app?pass%77ord=******"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blanked(c.logon), c.blanked) << c.logon;
}

TEST(CommandLineSecretsTest, BlankedLogonStillNamesTheSameUserAndDatabaseShape)
{
    for (const char* logon : {"scott/tiger@orcl", "\"a/b\"/\"c@d\"@sqlite:x.db", "u/p@postgresql://h/db"}) {
        const LogonString before = LogonString::parse(QString::fromUtf8(logon));
        const LogonString after = LogonString::parse(QString::fromStdString(blanked(logon)));
        EXPECT_EQ(after.username, before.username) << logon;
        EXPECT_EQ(after.database, before.database) << logon;
        EXPECT_EQ(after.password, QString(after.password.size(), u'*')) << logon;
    }
}

TEST(CommandLineSecretsTest, OnlyUserIdArgumentsAreBlanked)
{
    std::vector<std::string> arguments{"UserId=a/b@c", "userID=scott/tiger@orcl", "--logon",
                                       "x/secret@y",   "UserIdscott/tiger@orcl",  "USERID="};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());

    blankUserIdPasswords(static_cast<int>(argv.size()), argv.data());

    EXPECT_EQ(arguments, (std::vector<std::string>{"UserId=a/b@c", "userID=scott/*****@orcl", "--logon", "x/secret@y",
                                                   "UserIdscott/tiger@orcl", "USERID="}))
        << "the first argument is the program's name";
}

}  // namespace
}  // namespace zeltorav::oracle
