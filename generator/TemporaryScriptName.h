#pragma once

#include <string>
#include <string_view>

namespace zeltorav {

// The names of the temporary files a script is written to beside its output path: a dot, the output's file
// name (shortened so that the longest name the file system allows still leaves room), a dot and six letters
// or digits, as mkstemp makes them.
class TemporaryScriptName {
public:
    explicit TemporaryScriptName(std::string_view outputPath);

    // The path for mkstemp, ending in XXXXXX.
    std::string mkstempPattern() const;
    // A path of the pattern with six letters or digits picked at random.
    std::string randomPath() const;
    // True when a file name in the output's directory is of the pattern, such as one a killed run left.
    bool matches(std::string_view fileName) const;

private:
    std::string directory_;
    std::string prefix_;  // the file name up to the six characters
};

}  // namespace zeltorav
