#pragma once

#include "generator/NameParts.h"
#include "generator/TemplateBlock.h"
#include "oracle/language/NameEscaping.h"
#include "oracle/language/SubstitutionScope.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeltorav {

// A template block parsed once into literal text and placeholders, each placeholder knowing how a name must
// be written where it stands, in every reading of SQL the script may meet, so that many entries are
// expanded without scanning the lines again.
class BlockTemplate {
public:
    // The part of an entry's name that a placeholder stands for; None after a block's last literal.
    enum class Field : unsigned char { None, FullName, BaseName, Extension };

    BlockTemplate() = default;
    // Every line is followed by the terminator. Placeholder contexts run over the whole block, starting where
    // linesBefore (what the script holds before the block: the opening block) leave the script, and over
    // the block again as for the next entry; the substitution variables are those both may make.
    explicit BlockTemplate(const TemplateBlock& lines, std::string_view terminator = "\r\n",
                           const TemplateBlock& linesBefore = {});

    // Appends the block expanded for one entry to out, and returns true; returns false, with nothing
    // appended, when a part of the name cannot be written safely where a placeholder stands. Whenever out
    // has reached spillAt bytes, spill is called and must hand the text on, so that a huge block never
    // piles up in out.
    bool expandInto(const NameParts& parts, std::string& out, std::size_t spillAt = SIZE_MAX,
                    const std::function<void()>& spill = {}) const;

private:
    // Small, since a block of a million lines has millions of them.
    struct Piece {
        std::uint32_t literalLength;  // the next bytes of literals_, written before the field
        Field field;
        std::uint16_t use;  // which of uses_ is written here
    };
    // One name part written one way; blocks have few, however many placeholders they hold.
    struct Use {
        Field field;
        std::vector<oracle::PlaceholderContext> contexts;  // in every reading
        oracle::NameEscaping escaping;
    };

    void appendLiteral(std::string_view text);
    void appendPiece(Field field, std::uint16_t use);
    std::uint16_t useOf(Field field, const std::vector<oracle::PlaceholderContext>& contexts);
    static std::string_view valueOf(Field field, const NameParts& parts);

    std::string literals_;
    std::size_t literalsInPieces_ = 0;
    std::vector<Piece> pieces_;
    std::vector<Use> uses_;
    oracle::SubstitutionScope substitution_;
};

}  // namespace zeltorav
