#include "oracle/secrets/PasswordMask.h"

#include <algorithm>

namespace zeltorav::oracle {
namespace {

const QString mask = QStringLiteral("********");

// Letters and digits of any script; a surrogate is taken as one, being part of a character beyond U+FFFF.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.isSurrogate();
}

// Whether the password's edge character, next to the character beside it in the text, continues a word
// or a number; further is the character beyond that one, a null character where there is none.
bool continues(QChar edge, QChar beside, QChar further)
{
    if (isWordCharacter(edge) && isWordCharacter(beside))
        return true;
    return edge.isDigit() && beside == u'.' && further.isDigit();
}

bool standsAlone(const QString& text, qsizetype at, const QString& password)
{
    const auto characterAt = [&text](qsizetype i) { return i >= 0 && i < text.size() ? text[i] : QChar(); };
    const qsizetype end = at + password.size();
    if (at > 0 && continues(password.front(), text[at - 1], characterAt(at - 2)))
        return false;
    return end >= text.size() || !continues(password.back(), text[end], characterAt(end + 1));
}

}  // namespace

void PasswordMask::setPasswords(QStringList passwords)
{
    passwords.removeAll(QString());
    passwords.removeDuplicates();
    std::stable_sort(passwords.begin(), passwords.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    passwords_ = std::move(passwords);
    passwordsUtf8_.clear();
    for (const QString& password : passwords_)
        passwordsUtf8_.push_back(password.toStdString());
}

void PasswordMask::addPasswords(const QStringList& passwords)
{
    setPasswords(passwords_ + passwords);
}

QString PasswordMask::apply(QString text) const
{
    for (const QString& password : passwords_) {
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(password); at >= 0; at = text.indexOf(password, from)) {
            if (standsAlone(text, at, password)) {
                text.replace(at, password.size(), mask);
                from = at + mask.size();
            } else {
                from = at + 1;
            }
        }
    }
    return text;
}

std::string PasswordMask::apply(std::string_view utf8) const
{
    if (!mayBeIn(utf8))
        return std::string(utf8);
    return apply(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).toStdString();
}

bool PasswordMask::mayBeIn(std::string_view utf8) const
{
    return std::any_of(passwordsUtf8_.begin(), passwordsUtf8_.end(),
                       [utf8](const std::string& password) { return utf8.find(password) != std::string_view::npos; });
}

}  // namespace zeltorav::oracle
