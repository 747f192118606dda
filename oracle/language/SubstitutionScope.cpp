/*
 * Works out which prefix characters and variable names may be in force while a block of script
 * lines is read, given the lines before it. One ScopeReader per dialect follows the text on its
 * own thread: readLine substitutes the values known so far, the splitter turns the result into
 * commands, and take applies those that touch substitution. Where a value or an included script
 * cannot be known, the reader widens its answer instead of guessing. substitutionScopeOf then
 * merges the readers' scopes, so the result covers the three dialects together.
 */
#include "oracle/language/SubstitutionScope.h"

#include "oracle/language/ClientCommand.h"
#include "oracle/language/ClientCommands.h"
#include "oracle/language/CommandArguments.h"
#include "oracle/language/PlaceholderContext.h"
#include "oracle/language/ScriptSplitter.h"
#include "oracle/language/SqlPlusArguments.h"
#include "oracle/language/SqlText.h"
#include "oracle/language/Substitution.h"

#include <array>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace zeltorav::oracle {
namespace {

using Client = ScriptCommand::ClientKind;

// Every character that SET DEFINE takes for the prefix.
std::string everyPrefix()
{
    std::string prefixes;
    // Each byte is put to defineSettingOf itself, so this list cannot drift from what SET DEFINE
    // accepts.
    for (int byte = 1; byte < 256; ++byte) {
        const auto setting = defineSettingOf(std::string("DEFINE ") + static_cast<char>(byte));
        if (setting && setting->on)
            prefixes.push_back(setting->prefix);
    }
    return prefixes;
}

// Commands after which the prefix, or the variables defined, may be others.
bool changesSubstitution(Client kind)
{
    // UNDEFINE is left out because it can neither alter the prefix nor add a variable; take counts
    // it as a change separately.
    switch (kind) {
    case Client::Set:
    case Client::Define:
    case Client::Accept:
    case Client::Column:
    case Client::Start:
    case Client::StartRelative:
    case Client::Include:
    case Client::IncludeRelative: return true;
    default: return false;
    }
}

// The lines as the runner of one dialect reads them.
class ScopeReader {
public:
    explicit ScopeReader(Dialect dialect) : dialect_(dialect), splitter_(dialect) {}

    // Only lines closed by '\n' are read: of "a\nb" just a. Reading stops once the prefix is
    // unknown, as the scope is then at its widest.
    void read(std::string_view lines)
    {
        for (std::size_t begin = 0, end = lines.find('\n'); end != std::string_view::npos && !prefixUnknown_;
             begin = end + 1, end = lines.find('\n', begin))
            readLine(std::string(lines.substr(begin, end - begin)));
    }

    bool prefixUnknown() const { return prefixUnknown_; }
    // How many commands so far may have changed what substitution does.
    std::size_t changes() const { return changes_; }
    const SubstitutionScope& scope() const { return scope_; }

private:
    void readLine(const std::string& line)
    {
        // Once a value of unknown text stood in SQL, a later line may be a command where it seemed none.
        if (uncertain_) {
            // The raw line is tested by itself, because the splitter may still believe it is
            // inside a statement. Text that merely looks like such a command is enough to give up
            // on the prefix.
            std::optional<ScriptCommand> command = shellCommandOf(line, dialect_, false);
            if (!command)
                command = clientCommandOf(line, dialect_);
            if (command && changesSubstitution(command->client))
                return unknownPrefix();
        }
        bool unknownValue = false;
        const std::string read = setting_.on
                                     ? substituted(line, setting_.prefix,
                                                   [&](const std::string& name, bool) {
                                                       const auto found = values_.find(name);
                                                       if (found != values_.end())
                                                           return std::optional(found->second);
                                                       // Elsewhere than on SQL*Plus's dialect only a
                                                       // defined variable is replaced.
                                                       if (dialect_ == Dialect::SqlPlus || scope_.mayBeDefined(name))
                                                           unknownValue = true;
                                                       // Without a value the prefix and name stay in the
                                                       // text, so the splitter sees something other than
                                                       // what would be run; unknownValue records that
                                                       // doubt.
                                                       return std::optional<std::string>();
                                                   })
                                     : line;
        // The doubt is gathered across lines, since a statement may span several: an unknown value
        // on the first line of a three-line INSERT still reaches take when the last line completes
        // it.
        unknownValue_ = unknownValue_ || unknownValue;
        // A line that starts with a value of unknown text may be any command.
        if (unknownValue && sqltext::trimLeft(line).starts_with(setting_.prefix))
            return unknownPrefix();
        std::vector<ScriptCommand> commands;
        splitter_.addLine(read, commands);
        for (const ScriptCommand& command : commands)
            take(command, unknownValue_);
        if (!commands.empty())
            unknownValue_ = false;
    }

    void take(const ScriptCommand& command, bool unknownValue)
    {
        if (command.kind != ScriptCommand::Kind::Client) {
            // Counting this as a change makes substitutionScopeOf read the block a second time,
            // then with uncertain_ set from its first line.
            changes_ += unknownValue ? 1 : 0;
            uncertain_ = uncertain_ || unknownValue;
            return;
        }
        if (changesSubstitution(command.client) || command.client == Client::Undefine)
            ++changes_;
        // This has to come before the switch: in DEFINE &n = 1 with n unknown, the name parsed
        // below would not be the one really defined.
        if (unknownValue && changesSubstitution(command.client))
            return unknownPrefix();
        switch (command.client) {
        case Client::Set:
            if (const std::optional<DefineSetting> setting = defineSettingOf(command.sendText)) {
                setting_ = *setting;
                // Prefixes only accumulate: after SET DEFINE # and then SET DEFINE OFF, the #
                // stays in the scope.
                if (setting->on && scope_.prefixes.find(setting->prefix) == std::string::npos)
                    scope_.prefixes.push_back(setting->prefix);
            }
            return;
        case Client::Define:
            // A DEFINE that gives no value defines nothing here.
            if (const auto define = defineArgumentsOf(command.sendText); define && define->value) {
                const std::string name = sqltext::upperCase(define->name);
                scope_.defined.insert(name);
                values_[name] = *define->value;
            }
            return;
        case Client::Undefine:
            // Only the value is dropped. The name stays in scope_.defined, so a later use of it
            // counts as unknown text.
            for (const std::string& name : argumentWords(command.sendText, Quoting::SqlPlusValues))
                values_.erase(sqltext::upperCase(name));
            return;
        case Client::Accept: {
            std::string error;
            if (const auto accept = acceptArgumentsOf(command.sendText, error))
                definedWithoutValue(accept->name);
            return;
        }
        case Client::Column:
            if (const auto newValue = newValueOf(command.sendText))
                definedWithoutValue(newValue->variable);
            return;
        case Client::Start:
        case Client::StartRelative:
        case Client::Include:
        case Client::IncludeRelative:
            // An entry's own script can do whatever a script does: its name is no more at risk from it.
            if (command.sendText.find(placeholderMark) != std::string::npos)
                return;
            // psql's SET is the server's: there an include may define variables, not change the prefix.
            if (dialect_ == Dialect::Psql) {
                scope_.anyDefined = true;
                return;
            }
            return unknownPrefix();
        default: return;
        }
    }

    // For variables whose value comes from outside the script's text, by ACCEPT or a column's new
    // value. The old value must be erased, or later lines would be read with a stale one.
    void definedWithoutValue(const std::string& name)
    {
        const std::string upper = sqltext::upperCase(name);
        scope_.defined.insert(upper);
        values_.erase(upper);
    }

    // Gives up on knowing the prefix: read stops before its next line, and mayBeDefined answers
    // true for any name from here on.
    void unknownPrefix()
    {
        prefixUnknown_ = true;
        scope_.anyDefined = true;
    }

    Dialect dialect_;
    ScriptSplitter splitter_;
    SubstitutionScope scope_;
    DefineSetting setting_;
    std::map<std::string, std::string> values_;  // the values the lines have defined, by upper-case name
    bool unknownValue_ = false;                  // in the command not yet completed
    // Set once SQL has held a value of unknown text, and not cleared again, since the splitter's
    // idea of where statements end may be wrong from then on.
    bool uncertain_ = false;
    bool prefixUnknown_ = false;
    std::size_t changes_ = 0;
};

}  // namespace

bool SubstitutionScope::mayBeDefined(std::string_view upperName) const
{
    // The name is compared as given, so it must already be in upper case, as the stored names are.
    return anyDefined || defined.find(std::string(upperName)) != defined.end();
}

SubstitutionScope substitutionScopeOf(std::string_view linesBefore, std::string_view lines)
{
    SubstitutionScope scope;
    bool prefixUnknown = false;
    constexpr std::array<Dialect, 3> dialects{Dialect::SqlPlus, Dialect::Psql, Dialect::Sqlite};
    // The vector is filled before the threads start and not resized, so their references stay
    // valid. Each thread changes its own reader only and shares just the two texts, which are read
    // and not written.
    std::vector<ScopeReader> readers(dialects.begin(), dialects.end());
    {
        std::vector<std::thread> threads;
        for (ScopeReader& reader : readers) {
            threads.emplace_back([&] {
                reader.read(linesBefore);
                // What the block defines or sets holds for the next entry's block, when it does anything.
                const std::size_t before = reader.changes();
                reader.read(lines);
                // A SET DEFINE # on the block's last line reaches its first line only in this
                // second pass; the scope keeps what both passes found.
                if (reader.changes() != before)
                    reader.read(lines);
            });
        }
        // The readers' results may be merged only after their threads have finished.
        for (std::thread& thread : threads)
            thread.join();
    }
    for (const ScopeReader& reader : readers) {
        prefixUnknown = prefixUnknown || reader.prefixUnknown();
        for (const char prefix : reader.scope().prefixes) {
            if (scope.prefixes.find(prefix) == std::string::npos)
                scope.prefixes.push_back(prefix);
        }
        scope.defined.insert(reader.scope().defined.begin(), reader.scope().defined.end());
        scope.anyDefined = scope.anyDefined || reader.scope().anyDefined;
    }
    // One reader in doubt is enough to add every possible prefix, even if the other two know
    // theirs.
    if (prefixUnknown) {
        for (const char prefix : everyPrefix()) {
            if (scope.prefixes.find(prefix) == std::string::npos)
                scope.prefixes.push_back(prefix);
        }
    }
    return scope;
}

}  // namespace zeltorav::oracle
