#pragma once

#include "generator/NameParts.h"
#include "generator/TemplateBlock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav {

// A template block parsed once into literal text and placeholders, each placeholder knowing the
// SQL context it stands in, so that many entries are expanded without scanning the lines again.
class BlockTemplate {
public:
    BlockTemplate() = default;
    // Every line is followed by CR LF.
    explicit BlockTemplate(const TemplateBlock& lines);

    void appendLine(std::string_view line, std::string_view terminator);

    // Appends the block expanded for one entry to out. Whenever out has reached spillAt bytes,
    // spill is called and must hand the text on, so that a huge block never piles up in out.
    void expandInto(const NameParts& parts, std::string& out, std::size_t spillAt = SIZE_MAX,
                    const std::function<void()>& spill = {}) const;

private:
    enum class Field : unsigned char { None, FullName, BaseName, Extension };
    enum class Quoting : unsigned char { None, SingleQuotes, DoubleQuotes };
    // Small, since a block of a million lines has millions of them.
    struct Piece {
        std::uint32_t literalLength;  // the next bytes of literals_, written before the field
        Field field;
        Quoting quoting;
    };
    void appendLiteral(std::string_view text);
    void appendPlaceholder(Field field, Quoting quoting);

    std::string literals_;
    std::size_t literalsInPieces_ = 0;
    std::vector<Piece> pieces_;
};

}  // namespace zeltorav
