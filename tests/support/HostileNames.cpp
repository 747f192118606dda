/*
 * Holds one table of awkward entry names, each tagged with how it is expected to be treated, and
 * creates them on disk. makeNames() builds the table through small helpers that fix the kind, and
 * hostileNames() shares it, so that the entries created and the names filtered by kind come from
 * the same list. The string functions at the end work on any name and do not use the table.
 */
#include "tests/support/HostileNames.h"

#include <fstream>
#include <stdexcept>

namespace {

using Kind = HostileName::Kind;

HostileName stored(std::string bytes)
{
    return {std::move(bytes), Kind::Stored, 0, false};
}

// firstBadByte counts bytes from 0 and points at the start of the bad sequence, not at where
// decoding gives up: "cut\xE2\x82" has 3, the offset of the \xE2 whose third byte is absent.
HostileName undecodable(std::string bytes, std::size_t firstBadByte)
{
    return {std::move(bytes), Kind::Undecodable, firstBadByte, false};
}

HostileName skipped(std::string bytes)
{
    return {std::move(bytes), Kind::Skipped, 0, false};
}

HostileName unsafe(std::string bytes)
{
    return {std::move(bytes), Kind::Unsafe, 0, false};
}

HostileName directory(std::string bytes)
{
    return {std::move(bytes), Kind::Stored, 0, true};
}

// Some literals are split in two because a hex escape swallows every hex digit that follows:
// unsplit, the b of "bom" would become part of \xBF.
std::vector<HostileName> makeNames()
{
    // 255 bytes is the usual limit for a name on Linux file systems. This reaches it with 85
    // characters, and the 251 letters with ".txt" reach it with 255.
    std::string longMultibyte;
    for (int i = 0; i < 85; ++i)
        longMultibyte += "\xE5\x90\x8D";  // 名, three bytes: 255 in all
    // '/' cannot be part of a name, so "/*" and "*/" cannot either; the stars and dashes around them can.
    return {
        stored("'"),
        stored("\""),
        stored("`"),
        stored(";"),
        stored("--"),
        stored("*-"),
        stored("-*"),
        stored("&"),
        stored("&1"),
        stored("R&D.txt"),
        stored("&&D"),
        stored("x&"),
        stored("&D."),
        stored("a & b"),
        stored("&'x"),
        stored("R^D.txt"),
        stored("%"),
        stored("%s%n"),
        stored("_"),
        unsafe("\\"),
        unsafe("\\'"),
        unsafe("\\',0,0);CREATE TABLE pwned(i int);--"),
        stored("x');CREATE TABLE pwned(i int);--"),
        stored("x$$;CREATE TABLE pwned(i int);COMMIT;--"),
        stored("*"),
        stored("?"),
        stored("<"),
        stored(">"),
        stored("|"),
        stored("<ext>"),
        stored("<NAME>"),
        stored("<nameExt>.<Ext>"),
        stored("$$"),
        stored("$tag$ x $tag$"),
        stored("q'[x"),
        stored(":1"),
        stored("@x"),
        stored("#"),
        stored(" "),
        stored("  "),
        stored(" lead"),
        stored("trail "),
        stored("dou  bled"),
        stored("-dash"),
        stored("--help"),
        stored(std::string(251, 'n') + ".txt"),
        stored(longMultibyte),
        stored("\xC3\xA9 \xC3\xBC \xE5\x90\x8D.txt"),  // é ü 名
        stored("e\xCC\x81"),                           // e and a combining acute accent
        stored("\xF0\x9F\x98\x80.png"),                // 😀, beyond the 16-bit range
        stored("\xEF\xBF\xBF"),                        // U+FFFF, a noncharacter
        stored("\xEF\xBB\xBF"
               "bom"),  // starts with a byte-order mark
        stored("\xE2\x80\xA8"
               "sep"),  // U+2028 LINE SEPARATOR
        stored("\xC2\x85"
               "nel"),  // U+0085 NEXT LINE
        stored("\xE2\x80\xAE"
               "txt.exe"),  // right-to-left override
        stored("noext"),
        stored("a.b.c"),
        stored("archive."),
        stored(".hidden"),
        stored("..."),
        stored("..x"),
        stored("x'); DROP TABLE files; --.txt"),
        directory("sub"),
        directory(".hidden dir"),
        undecodable("caf\xE9.txt", 3),  // Latin-1
        undecodable("bad\xFF\xFE", 3),
        undecodable("\xC0\xAF"
                    "overlong",
                    0),
        undecodable("sur\xED\xA0\x80"
                    "rogate",
                    3),
        undecodable("cut\xE2\x82", 3),
        skipped("nl\nx"),
        skipped("tab\tx"),
        skipped("cr\rx"),
        skipped("del\x7F"),
    };
}

}  // namespace

const std::vector<HostileName>& hostileNames()
{
    // Built on the first call and kept until the program ends, so references to it and its order
    // stay valid.
    static const std::vector<HostileName> names = makeNames();
    return names;
}

std::vector<std::string> hostileNamesOf(HostileName::Kind kind)
{
    std::vector<std::string> names;
    // The names of directories are included, as they are of kind Stored.
    for (const HostileName& name : hostileNames()) {
        if (name.kind == kind)
            names.push_back(name.bytes);
    }
    return names;
}

void createHostileEntries(const std::filesystem::path& folder)
{
    for (const HostileName& name : hostileNames()) {
        // No name starts with '/', which would make the operator drop folder.
        const std::filesystem::path path = folder / name.bytes;
        // A directory or file that already exists is no error; the file is emptied.
        if (name.directory) {
            std::filesystem::create_directory(path);
            continue;
        }
        if (!std::ofstream(path, std::ios::binary))
            throw std::runtime_error("cannot create the entry " + path.string());
    }
}

std::string baseNameOf(const std::string& name)
{
    // Only the last dot counts: "a.b.c" gives "a.b" here and "c" as extension. ".hidden" has an
    // empty base name and the extension "hidden", "archive." an empty extension, and "noext" is
    // all base name.
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string extensionOf(const std::string& name)
{
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Doubles each single quote and adds the outer pair: it's becomes 'it''s', and an empty text ''.
// Backslashes stay as they are, so the result suits only SQL that reads them as plain characters.
std::string sqlQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}
