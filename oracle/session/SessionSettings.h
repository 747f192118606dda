#pragma once

namespace zeltorav::oracle {

// The session's settings, by the names of the component's properties. Those the session honours by what it
// never does: Connected False (nothing connects before the first LogOn); ConnectAs caNormal (no
// administrative role is ever asked for); Pooling spNone and ThreadSafe False (one connection, used from
// one thread, so neither a pool nor a lock); IsolationLevel, OptimizerGoal and SQLTrace unchanged (nothing
// is sent for them); RollbackOnDisconnect False (LogOff sends no rollback of its own: QSQLITE and QPSQL
// roll open work back, Oracle commits it; only an ODBC driver that refuses to disconnect in a transaction
// is rolled back first). ConvertCRLF True: CR LF inside a command's text is always sent as LF. Cursor
// crHourGlass: the window shows the wait cursor while an action runs, set once for it. The rest
// keep their values without any effect on top of Qt SQL: a NULL is shown as an empty column, text is UTF-8
// throughout.
struct SessionSettings {
    // Trailing blanks of string values are left out of the data output.
    bool TrimStringFields = true;
    // On PostgreSQL 14 and later, commands of work go out without waiting for the answers of those before
    // them, each still undoing only itself when it fails. False: one command at a time.
    bool Pipelining = true;
};

// Seconds a logon waits for a server that does not answer before it gives up with a message.
constexpr int logonTimeoutSeconds = 10;

}  // namespace zeltorav::oracle
