#include "generator/BlockTemplate.h"

#include "common/AsciiCase.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <thread>

namespace zeltorav {

namespace {

// A literal piece is cut at this length, so that expanding one never outgrows a spill limit by much.
constexpr std::size_t longestLiteralPiece = 1 << 16;

using Field = BlockTemplate::Field;

// The placeholders a template may hold, in any letter case; each name part's value is valueOf's.
struct Placeholder {
    std::string_view text;  // upper case
    Field field;
};
constexpr std::array placeholders{
    Placeholder{"<NAMEEXT>", Field::FullName},
    Placeholder{"<NAME>", Field::BaseName},
    Placeholder{"<EXT>", Field::Extension},
};

bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view upperWord)
{
    if (text.size() - at < upperWord.size())
        return false;
    for (std::size_t i = 0; i < upperWord.size(); ++i) {
        if (upperCaseAscii(text[at + i]) != upperWord[i])
            return false;
    }
    return true;
}

const Placeholder* placeholderAt(std::string_view line, std::size_t at)
{
    if (line[at] != '<')
        return nullptr;
    for (const auto& placeholder : placeholders) {
        if (startsWithIgnoringCase(line, at, placeholder.text))
            return &placeholder;
    }
    return nullptr;
}

}  // namespace

BlockTemplate::BlockTemplate(const TemplateBlock& lines, std::string_view terminator, const TemplateBlock& linesBefore)
{
    // A mark written in the template itself is no placeholder.
    const auto unmarked = [](char c) { return c == oracle::placeholderMark ? '\x02' : c; };
    // The block's lines with each placeholder as one mark, after the lines before it, for the readings to
    // find what stands around it.
    std::string block;
    std::vector<Field> fields;
    for (const std::string& line : lines) {
        for (std::size_t i = 0; i < line.size();) {
            if (const Placeholder* placeholder = placeholderAt(line, i)) {
                fields.push_back(placeholder->field);
                block.push_back(oracle::placeholderMark);
                i += placeholder->text.size();
            } else {
                block.push_back(unmarked(line[i++]));
            }
        }
        block.push_back('\n');
    }
    // Each reading's contexts as small numbers, the readings side by side: a block of a million lines has
    // millions of placeholders in few contexts.
    constexpr std::size_t readings = oracle::everySqlReading.size();
    std::array<std::vector<oracle::PlaceholderContext>, readings> distinct;
    std::vector<std::uint16_t> contextIds(fields.size() * readings);
    // A block with no placeholder writes no name, so the lines before it need no reading: a large dump
    // given as the opening block costs no more than its writing.
    if (!fields.empty()) {
        std::string script;
        for (const std::string& line : linesBefore) {
            std::transform(line.begin(), line.end(), std::back_inserter(script), unmarked);
            script.push_back('\n');
        }
        const std::size_t blockBegin = script.size();
        script += block;
        const std::string_view text = script;
        substitution_ = oracle::substitutionScopeOf(text.substr(0, blockBegin), text.substr(blockBegin));
        std::vector<std::thread> threads;
        for (std::size_t r = 0; r < readings; ++r) {
            threads.emplace_back([&, r] {
                const auto inReading =
                    oracle::placeholderContexts(script, blockBegin, oracle::everySqlReading[r], substitution_.prefixes);
                for (std::size_t k = 0; k < fields.size(); ++k) {
                    auto found = std::find(distinct[r].begin(), distinct[r].end(), inReading[k]);
                    if (found == distinct[r].end())
                        found = distinct[r].insert(found, inReading[k]);
                    contextIds[k * readings + r] = static_cast<std::uint16_t>(found - distinct[r].begin());
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    const auto contextsOf = [&](std::size_t k) {
        std::vector<oracle::PlaceholderContext> contexts;
        for (std::size_t r = 0; r < readings; ++r)
            contexts.push_back(distinct[r][contextIds[k * readings + r]]);
        return contexts;
    };

    std::size_t placeholder = 0;
    for (const std::string& line : lines) {
        for (std::size_t i = 0; i < line.size();) {
            if (const Placeholder* found = placeholderAt(line, i)) {
                const Field field = fields[placeholder];
                appendPiece(field, useOf(field, contextsOf(placeholder)));
                ++placeholder;
                i += found->text.size();
            } else {
                // Literal text up to the next '<', where a placeholder may start.
                const std::size_t next = std::min(line.find('<', i + 1), line.size());
                appendLiteral(std::string_view(line).substr(i, next - i));
                i = next;
            }
        }
        appendLiteral(terminator);
    }
}

void BlockTemplate::appendLiteral(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t room = longestLiteralPiece - (literals_.size() - literalsInPieces_);
        const std::size_t taken = std::min(room, text.size());
        literals_.append(text.substr(0, taken));
        text.remove_prefix(taken);
        if (literals_.size() - literalsInPieces_ >= longestLiteralPiece)
            appendPiece(Field::None, 0);
    }
}

void BlockTemplate::appendPiece(Field field, std::uint16_t use)
{
    pieces_.push_back({static_cast<std::uint32_t>(literals_.size() - literalsInPieces_), field, use});
    literalsInPieces_ = literals_.size();
}

// Placeholders in the same contexts share their rule, worked out once.
std::uint16_t BlockTemplate::useOf(Field field, const std::vector<oracle::PlaceholderContext>& contexts)
{
    for (std::size_t k = 0; k < uses_.size(); ++k) {
        if (uses_[k].field == field && uses_[k].contexts == contexts)
            return static_cast<std::uint16_t>(k);
    }
    uses_.push_back({field, contexts, oracle::NameEscaping(contexts, substitution_)});
    return static_cast<std::uint16_t>(uses_.size() - 1);
}

std::string_view BlockTemplate::valueOf(Field field, const NameParts& parts)
{
    switch (field) {
    case Field::FullName: return parts.fullName;
    case Field::BaseName: return parts.baseName;
    case Field::Extension: return parts.extension;
    case Field::None: break;
    }
    return {};
}

bool BlockTemplate::expandInto(const NameParts& parts, std::string& out, std::size_t spillAt,
                               const std::function<void()>& spill) const
{
    // Every use is written before any of the block, so that a refused name leaves nothing behind. The list
    // is kept for the thread's life, its strings keeping their capacity; but MinGW-w64 runs the destructors
    // of thread_local objects after the exiting thread's heap is gone, so on Windows it is made per call.
#ifdef _WIN32
    std::vector<std::string> written;
#else
    thread_local std::vector<std::string> written;
#endif
    written.resize(uses_.size());
    for (std::size_t k = 0; k < uses_.size(); ++k) {
        written[k].clear();
        if (!uses_[k].escaping.appendEscaped(valueOf(uses_[k].field, parts), written[k]))
            return false;
    }
    std::size_t literalStart = 0;
    for (const auto& piece : pieces_) {
        out.append(literals_, literalStart, piece.literalLength);
        literalStart += piece.literalLength;
        if (piece.field != Field::None)
            out.append(written[piece.use]);
        if (out.size() >= spillAt)
            spill();
    }
    out.append(literals_, literalStart);
    if (out.size() >= spillAt)
        spill();
    return true;
}

}  // namespace zeltorav
