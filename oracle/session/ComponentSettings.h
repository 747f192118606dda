#pragma once

#include <QString>
#include <Qt>

// How the session, the logon dialog and the script runner are configured, all in one place. The names are
// those of the components' properties; each says what it means on top of Qt SQL.

namespace zeltorav::oracle {

// Honoured by what the session never does:
// - Connected False: nothing connects before the first LogOn.
// - ConnectAs caNormal: an ordinary logon, no administrative role is ever asked for.
// - Pooling spNone, ThreadSafe False: one connection per session, used from the user-interface thread only,
//   so there is neither a pool nor a lock.
// - IsolationLevel ilUnchanged, OptimizerGoal ogUnchanged, SQLTrace stUnchanged: nothing is sent for
//   them; the server's own settings stand.
// Kept at their values without any effect here: DesignConnection False, NullValue nvUnAssigned (a NULL is
// shown as an empty column), MTSOptions [moImplicit, moUniqueServer], BytesPerCharacter bc1Byte (text is
// UTF-8 throughout), FloatPrecision 0, IntegerPrecision 0, SmallIntPrecision -1, UseOCI7 False,
// MaxStringFieldSize 0, ZeroDateIsNull True, NullLOBIsEmpty False.
struct SessionSettings {
    // LogOff sends no rollback of its own; the database decides what becomes of open work (QSQLITE and
    // QPSQL roll it back, Oracle commits). The one exception: an ODBC driver that refuses to disconnect
    // while a transaction is open is rolled back first, because the connection would leak otherwise.
    bool RollbackOnDisconnect = false;
    // Seconds a logon waits for a server that does not answer before it gives up with a message; 0 waits
    // as long as the driver does. QPSQL takes it as libpq's connect_timeout (2 at the least), QODBC as
    // SQL_ATTR_LOGIN_TIMEOUT. Qt's Oracle driver has no such option: there the Oracle client's own
    // SQLNET.OUTBOUND_CONNECT_TIMEOUT (sqlnet.ora) or the descriptor's CONNECT_TIMEOUT applies.
    int LogonTimeout = 10;
    // Shown while the session logs on or runs a command (crHourGlass), when there is a GUI application.
    Qt::CursorShape Cursor = Qt::WaitCursor;
    // CR LF inside a command's text is sent as LF; generated scripts end every line with CR LF.
    bool ConvertCRLF = true;
    // Trailing blanks of string values are left out of the data output.
    bool TrimStringFields = true;
};

// How the logon dialog behaves (Session is the dialog's session; HistoryWithPassword False: the history
// never holds a password). The dialog always asks for the database, offers a list of databases and
// a history button, and never offers a role.
struct LogonSettings {
    int retries = 2;              // further offers of the dialog after a failed logon
    int aliasDropDownCount = 8;   // rows visible in the database drop-down
    QString historyOrganization = QStringLiteral("Zeltorav");
    QString historySection = QStringLiteral("oraLogonHistory");
    int historySize = 6;
    bool autoLogon = true;        // a "UserId=" argument is tried without the dialog on the first logon
};

// The five kinds of output of the script runner.
struct OutputOptions {
    bool ooSQL = true;       // the text of each SQL command as written
    bool ooNonSQL = true;    // the text of each client command (REM, PROMPT, SET, @, START, EXIT)
    bool ooData = true;      // query rows under their column headings
    bool ooFeedback = true;  // "Table created.", "2 rows updated." ... after each successful command
    bool ooError = true;     // where a failed command starts, then the database's message
};

// Debug False and Cursor crDefault are honoured by their absence: the runner never prompts and never
// changes the mouse cursor itself (the session shows the wait cursor while a command runs).
struct ScriptSettings {
    // False: no commit after a command; the script's own COMMIT ends the transaction. True commits after
    // every successful command.
    bool AutoCommit = false;
    // False: a failed command is reported and the run goes on; True ends the run after it.
    bool ExitOnError = false;
    zeltorav::oracle::OutputOptions OutputOptions;
};

}  // namespace zeltorav::oracle
