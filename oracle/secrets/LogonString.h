#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace zeltorav::oracle {

// A logon written as "[user[/password]]@database", e.g. "scott/tiger@orcl" or "@sqlite:demo.db".
// As in SQL*Plus, a user name or password in double quotes may hold '/', '@' and blanks.
struct LogonString {
    QString username;
    QString password;
    bool hasPassword = false;  // a "/" followed the user name, even if the password after it is empty
    QString database;

    // Text without '@' names a user (and password) only, with the database left empty.
    static LogonString parse(const QString& text);
};

// The logon text of a "UserId=..." program argument, the name in ASCII letters of any case; none for any
// other argument.
std::optional<std::string_view> userIdLogonText(std::string_view argument);

// The logon text with each character of its password, and of any password its database text carries, a
// '*'; it keeps its length, so that it can be written over the original.
QString logonWithPasswordsBlanked(const QString& text);

// The logon text for messages: its password, and any password its database text carries, shown as "***".
QString logonWithPasswordsMasked(const QString& text);

}  // namespace zeltorav::oracle
