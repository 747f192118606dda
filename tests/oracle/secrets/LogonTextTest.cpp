#include "oracle/secrets/ConnectionSecrets.h"
#include "oracle/secrets/LogonString.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

namespace zeltorav::oracle {
namespace {

struct LogonStringCase {
    const char* text;
    const char* username;
    const char* password;
    bool hasPassword;
    const char* database;
};

TEST(LogonStringTest, SplitsUserPasswordAndDatabase)
{
    const LogonStringCase cases[] = {
        {"scott/tiger@orcl", "scott", "tiger", true, "orcl"},
        {"scott@orcl", "scott", "", false, "orcl"},
        {"scott/@orcl", "scott", "", true, "orcl"},
        {"@sqlite:demo.db", "", "", false, "sqlite:demo.db"},
        {"scott/tiger", "scott", "tiger", true, ""},
        {"app/\"p@ss/word\"@postgresql://db:5432/app", "app", "p@ss/word", true, "postgresql://db:5432/app"},
        {"\"Mixed User\"/x@//host:1521/service", "Mixed User", "x", true, "//host:1521/service"},
        {" scott / tiger @ orcl ", "scott", "tiger", true, "orcl"},
        {"u/p@odbc:DSN=x;Database=a@b", "u", "p", true, "odbc:DSN=x;Database=a@b"},
    };
    for (const LogonStringCase& c : cases) {
        SCOPED_TRACE(c.text);
        const LogonString logon = LogonString::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(logon.username, QString::fromUtf8(c.username));
        EXPECT_EQ(logon.password, QString::fromUtf8(c.password));
        EXPECT_EQ(logon.hasPassword, c.hasPassword);
        EXPECT_EQ(logon.database, QString::fromUtf8(c.database));
    }
}

TEST(ConnectionSecretsTest, ConnectionStringPasswordsAreBlankedForDisplay)
{
    EXPECT_EQ(withoutConnectionSecrets(QStringLiteral("odbc:DRIVER={PG};UID=a;PWD=s3cret;Port=1")),
              QStringLiteral("odbc:DRIVER={PG};UID=a;PWD=***;Port=1"));
    EXPECT_EQ(withoutConnectionSecrets(QStringLiteral("odbc:DSN=x;password = {a;b}}c};X=1")),
              QStringLiteral("odbc:DSN=x;password = ***;X=1"));
    EXPECT_EQ(withoutConnectionSecrets(QStringLiteral("postgresql://app:s3c@ret@db.example:5433/app")),
              QStringLiteral("postgresql://app:***@db.example:5433/app"));
    EXPECT_EQ(withoutConnectionSecrets(QStringLiteral("postgresql://db.example/app?password=s3cret&sslmode=disable")),
              QStringLiteral("postgresql://db.example/app?password=***&sslmode=disable"));
    EXPECT_EQ(withoutConnectionSecrets(QStringLiteral("postgresql://app:a/b?c#d@db.example/app")),
              QStringLiteral("postgresql://app:***@db.example/app"));
    EXPECT_EQ(withoutConnectionSecrets(QStringLiteral("postgresql://db.example/app?password=a#b@c&sslmode=disable")),
              QStringLiteral("postgresql://db.example/app?password=***&sslmode=disable"));
    EXPECT_EQ(databaseWithoutPassword(QStringLiteral("postgresql://app:a/b@db.example/app?password=c#d")),
              QStringLiteral("postgresql://app@db.example/app"));
    EXPECT_EQ(withoutConnectionSecrets(QStringLiteral("postgresql://db.example:5433/app")),
              QStringLiteral("postgresql://db.example:5433/app"));
    EXPECT_EQ(withoutConnectionSecrets(QStringLiteral("postgresql:host=h password='a b\\'c' port=5")),
              QStringLiteral("postgresql:host=h password=*** port=5"));
    EXPECT_EQ(withoutConnectionSecrets(QStringLiteral("postgresql:password=a\\ b port=5")),
              QStringLiteral("postgresql:password=*** port=5"));
    EXPECT_EQ(databaseWithoutPassword(QStringLiteral("postgresql:host=h password = x dbname=d")),
              QStringLiteral("postgresql:host=h dbname=d"));
    EXPECT_EQ(withoutConnectionSecrets(QStringLiteral("postgresql://h/app?pass%77ord=s3cret")),
              QStringLiteral("postgresql://h/app?pass%77ord=***"));
    EXPECT_EQ(withoutConnectionSecrets(QStringLiteral("sqlite:/tmp/pwd.db")), QStringLiteral("sqlite:/tmp/pwd.db"));
}

TEST(ConnectionSecretsTest, ConnectionPasswordsAreFoundAsTypedAndAsTheDriverReadsThem)
{
    const struct {
        const char* database;
        QStringList passwords;
    } cases[] = {
        {"odbc:DSN=pg;UID=a;pwd=s3cret", {"s3cret"}},
        {"odbc:DSN=pg;Password = {a;b}}c}", {"{a;b}}c}", "a;b}c"}},
        {"odbc:DSN=pg;PWD=a;PASSWORD=b", {"a", "b"}},
        {"postgresql://app:p%40ss@db/app?password=q#r", {"q#r", "p%40ss", "p@ss"}},
        {"postgresql://db/app", {}},
        {"postgresql:host=h password='a b\\'c'", {"'a b\\'c'", "a b'c"}},
        {"postgresql:password=s%41", {"s%41", "sA"}},
        {"sqlite:pwd=x.db", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectionPasswords(QString::fromUtf8(c.database)), c.passwords) << c.database;
}

TEST(LogonStringTest, MessagesShowTheLogonWithEachPasswordAsThreeStars)
{
    const struct {
        const char* logon;
        const char* shown;
    } cases[] = {
        {"scott/tiger@orcl", "scott/***@orcl"},
        {"scott@orcl", "scott@orcl"},
        {"scott/@orcl", "scott/@orcl"},
        {"app/\"p@ss/w rd\"@sqlite:x.db", "app/***@sqlite:x.db"},
        {"scott/a?b#c/d", "scott/***"},
        {"@postgresql://app:a/b@db/app?password=c", "@postgresql://app:***@db/app?password=***"},
        {"--Logon=u/pw@odbc:DSN=x;PWD=y", "--Logon=u/***@odbc:DSN=x;PWD=***"},
        {"u\"x/pw@db", "u\"x/***"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logonWithPasswordsMasked(QString::fromUtf8(c.logon)), QString::fromUtf8(c.shown)) << c.logon;
}

}  // namespace
}  // namespace zeltorav::oracle
