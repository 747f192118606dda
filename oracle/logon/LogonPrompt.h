#pragma once

namespace zeltorav::oracle {

// Whatever gets the session the user name, password and database to log on with.
class LogonPrompt {
public:
    virtual ~LogonPrompt() = default;
    // True when a logon was confirmed (even if it then failed), false when it was cancelled.
    virtual bool Execute() = 0;
};

}  // namespace zeltorav::oracle
