#pragma once

#include <string>

namespace zeltorav {

// What a line of the run log is, for a log that shows some lines apart or keeps only some.
enum class LineKind {
    Report,       // the program's own account of the run: progress, the commands run, feedback, query rows
    Output,       // what the script had shown or the server said: PROMPT's text, notices
    Error,        // the first line of a failed command's report: where the command failed
    ErrorDetail,  // the report's further lines: the database's message
    Summary       // the count of the commands run and failed
};

// The ordered list of lines a run reports; only ever appended to.
class RunLog {
public:
    virtual ~RunLog() = default;
    virtual void append(const std::string& line) = 0;
    // A log that tells the kinds apart overrides this; to any other a line is a line.
    virtual void appendOfKind(const std::string& line, LineKind kind)
    {
        static_cast<void>(kind);
        append(line);
    }
};

}  // namespace zeltorav
