#pragma once

#include "oracle/session/Session.h"

#include <stdexcept>
#include <string>

namespace zeltorav::testsupport {

// The message of the std::runtime_error that LogOn throws; empty when it logs on.
inline std::string logOnError(oracle::TOracleSession& session)
{
    try {
        session.LogOn();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

}  // namespace zeltorav::testsupport
