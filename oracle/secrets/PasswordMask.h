#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace zeltorav::oracle {

// The session's password, blanked out of anything shown to the user: messages, echoed commands, rows.
class PasswordMask {
public:
    void setPassword(const QString& password);

    QString apply(QString text) const;
    std::string apply(std::string_view utf8) const;
    bool isIn(std::string_view utf8) const;

private:
    QString password_;
    std::string passwordUtf8_;
};

}  // namespace zeltorav::oracle
