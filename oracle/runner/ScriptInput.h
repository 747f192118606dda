#pragma once

#include <optional>
#include <string>

namespace zeltorav::oracle {

// Whoever answers a script's questions while it runs: the window asks in a modal box, batch mode on its
// terminal. Texts are UTF-8.
class ScriptInput {
public:
    virtual ~ScriptInput() = default;

    // The value of a substitution variable that the script uses without defining it; nothing leaves the
    // variable as written.
    virtual std::optional<std::string> askVariable(const std::string& name) = 0;
    // The answer to ACCEPT's prompt, typed unseen when hidden; nothing when no one can answer, or the
    // question was cancelled.
    virtual std::optional<std::string> accept(const std::string& prompt, bool hidden) = 0;
};

}  // namespace zeltorav::oracle
