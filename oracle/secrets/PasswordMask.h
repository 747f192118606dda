#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

// The session's passwords (the logon's and those its database text carries), blanked out of what the
// database or the script gives to be shown: echoed commands, rows, messages.
//
// A password is blanked only where it stands as a whole token, so that the password 1 leaves "10" and
// "1.5" as they are: where the password begins with a letter, digit or '_', the character before it is
// none of them, and likewise after its end; a digit at its edge does not meet a '.' that joins it to
// further digits. Where its edge is another character (a blank, a quote, '@', ...), that edge is a
// boundary of its own.
class PasswordMask {
public:
    // Empty passwords are left out; a longer password goes before one it holds.
    void setPasswords(QStringList passwords);
    // Keeps the passwords blanked so far and blanks these too.
    void addPasswords(const QStringList& passwords);

    QString apply(QString text) const;
    std::string apply(std::string_view utf8) const;
    // Whether the text holds a password anywhere, token or not: apply can leave other text as it is.
    bool mayBeIn(std::string_view utf8) const;

private:
    QStringList passwords_;
    std::vector<std::string> passwordsUtf8_;
};

}  // namespace zeltorav::oracle
