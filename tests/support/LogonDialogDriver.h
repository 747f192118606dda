#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <vector>

namespace zeltorav::oracle::testing {

struct LogonAnswer {
    enum class Kind { Confirm, Cancel, PickHistory };
    Kind kind = Kind::Cancel;
    QString username;
    QString password;
    QString database;
    int historyIndex = 0;  // for PickHistory: the menu entry picked before the password is typed and confirmed

    static LogonAnswer confirm(QString username, QString password, QString database);
    static LogonAnswer cancel();
    static LogonAnswer pickHistory(int index, QString password);
};

// What a logon dialog showed when it opened.
struct ShownLogonDialog {
    QString username;
    QString password;
    QString database;
    bool passwordHidden = false;
    int maxVisibleItems = 0;
    QStringList databaseChoices;
    QStringList historyEntries;
    bool historyEnabled = false;
};

// Answers the modal windows that open while it lives, the way a person would: each logon dialog with
// the next answer, each message box with OK. A logon dialog beyond the answers given is cancelled and
// counted, so that a test fails rather than waits.
class LogonDialogDriver : public QObject {
public:
    explicit LogonDialogDriver(std::vector<LogonAnswer> answers = {});

    const std::vector<ShownLogonDialog>& dialogs() const { return dialogs_; }
    const QStringList& messages() const { return messages_; }
    int unansweredDialogs() const { return unanswered_; }

private:
    void answerOpenWindow();

    std::deque<LogonAnswer> answers_;
    std::vector<ShownLogonDialog> dialogs_;
    QStringList messages_;
    int unanswered_ = 0;
    QTimer timer_;
};

}  // namespace zeltorav::oracle::testing
