#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeltorav::oracle {

// psql's \if, \elif, \else and \endif of one script file: which branch runs, nested.
class PsqlConditionals {
public:
    // Whether the lines read now run: no \if is open, or every open one is in the branch taken.
    bool active() const;
    // Whether the word is one of the four.
    static bool isConditional(std::string_view word);
    // Takes one of the four with its expression (the arguments joined). Returns why psql refuses it, or
    // nothing; an expression that is no boolean is refused and taken as false, as psql takes it.
    std::string take(std::string_view word, const std::string& expression);
    // What psql says of the \if blocks left open at the end of a file; empty when none is.
    std::string endOfFile() const;

private:
    enum class State { Taken, NotYet, Done, Ignored };  // Ignored: inside a branch not taken
    struct Block {
        State state;
        bool seenElse = false;
    };
    std::vector<Block> blocks_;
};

}  // namespace zeltorav::oracle
