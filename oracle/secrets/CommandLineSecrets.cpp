/*
 * Overwrites the passwords of logon strings in the caller's own argument bytes. The argument scan
 * locates each logon text, and the blanking decodes it, compares it with a masked copy of the same
 * length and writes '*' where the two differ.
 */
#include "oracle/secrets/CommandLineSecrets.h"

#include "oracle/secrets/LogonString.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <optional>
#include <string_view>

namespace zeltorav::oracle {

void blankLogonPasswords(char* logonText)
{
    const QByteArray bytes(logonText);
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes) {
        std::memset(logonText, '*', static_cast<std::size_t>(bytes.size()));
        return;
    }
    const QString blanked = logonWithPasswordsBlanked(text);
    char* at = logonText;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both halves of a surrogate pair are taken together, as they encode to one four-byte
        // character. The length is in bytes: an "é" in a password is one unit but gets two '*'.
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const auto length = static_cast<std::size_t>(QStringView(text).mid(i, units).toUtf8().size());
        if (blanked[i] != text[i])
            std::memset(at, '*', length);
        at += length;
        i += units - 1;
    }
}

void blankUserIdPasswords(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (const std::optional<std::string_view> logonText = userIdLogonText(argument))
            blankLogonPasswords(argv[i] + (argument.size() - logonText->size()));
    }
}

}  // namespace zeltorav::oracle
