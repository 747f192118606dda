#include "oracle/language/LexicalForms.h"
#include "oracle/language/PlaceholderContext.h"
#include "oracle/language/ScriptSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeltorav::oracle {
namespace {

using Kind = PlaceholderContext::Kind;

const char* nameOf(SqlReading reading)
{
    switch (reading) {
    case SqlReading::Oracle: return "Oracle";
    case SqlReading::Postgres: return "Postgres";
    case SqlReading::PostgresBackslashStrings: return "PostgresBackslashStrings";
    case SqlReading::Sqlite: return "Sqlite";
    }
    return "?";
}

std::vector<ScriptCommand> split(SqlReading reading, std::string_view script)
{
    ScriptSplitter splitter(dialectOf(reading));
    splitter.setBackslashStrings(backslashStringsOf(reading));
    std::vector<ScriptCommand> commands;
    for (std::size_t begin = 0; begin < script.size();) {
        const std::size_t end = std::min(script.find('\n', begin), script.size());
        splitter.addLine(script.substr(begin, end - begin), commands);
        begin = end + 1;
    }
    splitter.finish(commands);
    return commands;
}

// A literal or comment of the form, its body ";" then what may not end it by its escape or nesting rule, then
// between, then its end.
std::string sample(const LexicalForm& form, std::string_view between)
{
    std::string text(form.prefix);
    text += form.opener;
    std::string closing;
    switch (form.closer) {
    case Closer::Text: closing = form.closing; break;
    case Closer::LineEnd: closing = "\n"; break;
    case Closer::QDelimiter:
        text += '[';
        closing = "]'";
        break;
    case Closer::Tag:
        text += "t$";
        closing = "$t$";
        break;
    }
    text += " a;";
    if (form.escape != Escape::None)
        text += closing + closing + ";";
    if (form.escape == Escape::BackslashOrDoubling)
        text += "\\" + closing + ";";
    if (form.nests)
        text += std::string(form.opener) + ";" + closing + ";";
    text += between;
    return text + closing;
}

// The splitter and the placeholder reader take every form of every reading alike: where it opens, what its
// escape and nesting rules keep open, and where it ends.
TEST(LexicalForms, TheLexerAndThePlaceholderReaderReadEveryFormAlike)
{
    for (const SqlReading reading : everySqlReading) {
        for (const LexicalForm& form : lexiconOf(reading).forms) {
            SCOPED_TRACE(std::string(nameOf(reading)) + " " + std::string(form.prefix) + std::string(form.opener));
            const std::string statement = "SELECT 1, " + sample(form, "b") + " x";
            const std::vector<ScriptCommand> commands = split(reading, statement + ";\nSELECT 2;\n");
            ASSERT_EQ(commands.size(), 2U);
            EXPECT_EQ(commands[0].sendText, statement);

            const std::string block = "SELECT 1, " + sample(form, std::string(" ") + placeholderMark + " ") + " x;\n";
            const std::vector<PlaceholderContext> contexts = placeholderContexts(block, 0, reading);
            ASSERT_EQ(contexts.size(), 1U);
            EXPECT_EQ(contexts[0].kind, form.closer == Closer::Tag ? Kind::Code : form.context);
            EXPECT_EQ(contexts[0].inDollarQuote, form.closer == Closer::Tag);
        }
    }
}

// psql reads U&'...' as a standard string whatever standard_conforming_strings says; E'...' and, with it off,
// '...' take backslash escapes.
TEST(LexicalForms, UnicodeStringsTakeNoBackslashEscapes)
{
    for (const SqlReading reading : {SqlReading::Postgres, SqlReading::PostgresBackslashStrings}) {
        SCOPED_TRACE(nameOf(reading));
        const std::vector<ScriptCommand> commands = split(reading, "select U&'a\\'; select E'b\\';c';\n");
        ASSERT_EQ(commands.size(), 2U);
        EXPECT_EQ(commands[0].sendText, "select U&'a\\'");
        const std::vector<PlaceholderContext> contexts =
            placeholderContexts(std::string("select U&'a\\' || '") + placeholderMark + "';\n", 0, reading);
        ASSERT_EQ(contexts.size(), 1U);
        EXPECT_EQ(contexts[0].kind, backslashStringsOf(reading) ? Kind::BackslashQuotes : Kind::SingleQuotes);
    }
}

}  // namespace
}  // namespace zeltorav::oracle
