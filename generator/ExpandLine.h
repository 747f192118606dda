#pragma once

#include "NameParts.h"

#include <string>
#include <string_view>
#include <vector>

namespace zeltorav {

// A template line parsed once into literal text and placeholders, each placeholder knowing
// the SQL context it stands in, so that many entries can be expanded without re-scanning.
class LineTemplate {
public:
    explicit LineTemplate(std::string_view line);

    // Appends the line expanded for one entry to out (no terminator).
    void expandInto(const NameParts& parts, std::string& out) const;

private:
    enum class Field { FullName, BaseName, Extension };
    enum class Quoting { None, SingleQuotes, DoubleQuotes };
    struct Segment {
        std::string literal;  // text written before the placeholder
        bool hasPlaceholder = false;
        Field field = Field::FullName;
        Quoting quoting = Quoting::None;
    };
    std::vector<Segment> segments_;
};

std::string expandLine(std::string_view line, const NameParts& parts);

}  // namespace zeltorav
