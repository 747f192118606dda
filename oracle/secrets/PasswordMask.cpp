#include "oracle/secrets/PasswordMask.h"

namespace zeltorav::oracle {
namespace {

const QString mask = QStringLiteral("********");

}  // namespace

void PasswordMask::setPassword(const QString& password)
{
    password_ = password;
    passwordUtf8_ = password.toStdString();
}

QString PasswordMask::apply(QString text) const
{
    if (!password_.isEmpty())
        text.replace(password_, mask);
    return text;
}

std::string PasswordMask::apply(std::string_view utf8) const
{
    std::string text;
    while (!passwordUtf8_.empty()) {
        const std::size_t found = utf8.find(passwordUtf8_);
        if (found == std::string_view::npos)
            break;
        text.append(utf8.substr(0, found)).append(mask.toStdString());
        utf8.remove_prefix(found + passwordUtf8_.size());
    }
    return text.append(utf8);
}

bool PasswordMask::isIn(std::string_view utf8) const
{
    return !passwordUtf8_.empty() && utf8.find(passwordUtf8_) != std::string_view::npos;
}

}  // namespace zeltorav::oracle
