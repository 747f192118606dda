#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// Directory entry names that break naive tools: quotes and SQL punctuation, wildcards, placeholders, odd
// blanks, long names, bytes that are not UTF-8, letters beyond ASCII and control characters.
struct HostileName {
    enum class Kind {
        Stored,       // valid UTF-8 without control characters: must reach the database byte for byte
        Undecodable,  // not UTF-8: written to the script as it is, its command refused
        Skipped,      // holds a control character: never written, reported in the log
        Unsafe,       // valid UTF-8 that the bundled templates cannot write the same way for every reading of
                      // SQL (a backslash): never written, reported in the log
    };
    std::string bytes;
    Kind kind = Kind::Stored;
    std::size_t firstBadByte = 0;  // for Undecodable: the offset of the first byte that does not decode
    bool directory = false;
};

const std::vector<HostileName>& hostileNames();

// The names of one kind, in the order of hostileNames().
std::vector<std::string> hostileNamesOf(HostileName::Kind kind);

// Creates every entry in folder (which must exist): empty files, and the directories among them.
void createHostileEntries(const std::filesystem::path& folder);

// The name before its last dot and the text after it, as the placeholders <name> and <ext> give them.
std::string baseNameOf(const std::string& name);
std::string extensionOf(const std::string& name);

// The text as it goes between single quotes in SQL.
std::string sqlQuoted(const std::string& text);
