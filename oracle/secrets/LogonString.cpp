#include "oracle/secrets/LogonString.h"

#include "oracle/language/SqlText.h"
#include "oracle/secrets/ConnectionSecrets.h"

#include <functional>

namespace zeltorav::oracle {
namespace {

// The end of the part that starts at `from` and runs to the first of `stops` outside double quotes.
qsizetype endOfPart(const QString& text, qsizetype from, QStringView stops)
{
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (!quoted && stops.contains(text[i]))
            return i;
    }
    return text.size();
}

QString unquoted(QString part)
{
    if (part.size() >= 2 && part.startsWith(u'"') && part.endsWith(u'"'))
        return part.mid(1, part.size() - 2);
    return part;
}

}  // namespace

LogonString LogonString::parse(const QString& text)
{
    LogonString logon;
    const qsizetype at = endOfPart(text, 0, u"@");
    const QString credentials = text.left(at);
    if (at < text.size())
        logon.database = text.mid(at + 1).trimmed();

    const qsizetype slash = endOfPart(credentials, 0, u"/");
    logon.username = unquoted(credentials.left(slash).trimmed());
    if (slash < credentials.size()) {
        logon.hasPassword = true;
        logon.password = unquoted(credentials.mid(slash + 1).trimmed());
    }
    return logon;
}

std::optional<std::string_view> userIdLogonText(std::string_view argument)
{
    constexpr std::string_view name = "USERID=";
    if (!sqltext::equalsWord(argument.substr(0, name.size()), name))
        return std::nullopt;
    return argument.substr(name.size());
}

namespace {

// The logon text with its password, if any, and the passwords of its database text as hide gives them.
QString logonWithPasswordsHidden(const QString& text, const std::function<QString(qsizetype length)>& hide,
                                 const std::function<QString(const QString&)>& hideInDatabase)
{
    // With a quote left open, where the password ends cannot be told: all after the first '/' is hidden.
    if (text.count(u'"') % 2 != 0) {
        const qsizetype slash = text.indexOf(u'/');
        return slash < 0 ? text : text.left(slash + 1) + hide(text.size() - slash - 1);
    }
    const qsizetype at = endOfPart(text, 0, u"@");
    const qsizetype slash = endOfPart(text.left(at), 0, u"/");
    QString hidden = text.left(slash);
    if (slash < at)
        hidden += u'/' + hide(at - slash - 1);
    if (at < text.size())
        hidden += u'@' + hideInDatabase(text.mid(at + 1));
    return hidden;
}

}  // namespace

QString logonWithPasswordsBlanked(const QString& text)
{
    return logonWithPasswordsHidden(
        text, [](qsizetype length) { return QString(length, u'*'); }, databaseWithPasswordsBlanked);
}

QString logonWithPasswordsMasked(const QString& text)
{
    return logonWithPasswordsHidden(
        text, [](qsizetype length) { return length > 0 ? QStringLiteral("***") : QString(); },
        withoutConnectionSecrets);
}

}  // namespace zeltorav::oracle
