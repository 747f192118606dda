#pragma once

#include "oracle/logon/LogonPrompt.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace zeltorav::oracle {

class TOracleSession;

// The value of the first "UserId=..." argument after the program name; the name in ASCII letters of any case.
std::optional<QString> userIdArgument(const QStringList& arguments);

// The logon dialog bound to a session. Its widgets carry object names (edtUsername, edtPassword,
// cbxDatabase, btnHistory, buttonBox) so that it can be driven without a person.
class TOracleLogon : public QObject, public LogonPrompt {
    Q_OBJECT

public:
    explicit TOracleLogon(TOracleSession* session, QObject* parent = nullptr);

    // The arguments searched for "UserId="; the application's own unless set.
    void setCommandLine(const QStringList& arguments);

    bool Execute() override;

private:
    bool tryLogOn();
    QWidget* dialogParent() const;

    TOracleSession* session_;
    QStringList commandLine_;
    bool firstLogon_ = true;
};

}  // namespace zeltorav::oracle
