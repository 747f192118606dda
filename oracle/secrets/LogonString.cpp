#include "oracle/secrets/LogonString.h"

#include "oracle/language/SqlText.h"
#include "oracle/secrets/ConnectionSecrets.h"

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

QString logonWithPasswordsBlanked(const QString& text)
{
    const qsizetype at = endOfPart(text, 0, u"@");
    const qsizetype slash = endOfPart(text.left(at), 0, u"/");
    QString blanked = text.left(slash);
    if (slash < at)
        blanked += u'/' + QString(at - slash - 1, u'*');
    if (at < text.size())
        blanked += u'@' + databaseWithPasswordsBlanked(text.mid(at + 1));
    return blanked;
}

}  // namespace zeltorav::oracle
