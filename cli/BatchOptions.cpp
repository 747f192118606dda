#include "cli/BatchOptions.h"

#include "oracle/secrets/CommandLineSecrets.h"
#include "oracle/secrets/LogonString.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zeltorav::cli {

namespace {

constexpr std::string_view logonOption = "logon";

struct EntryOrderWord {
    std::string_view word;
    EntryOrder order;
};

constexpr std::array<EntryOrderWord, 2> entryOrderWords{{{"name", EntryOrder::Name}, {"version", EntryOrder::Version}}};

EntryOrder entryOrderNamed(const std::string& word)
{
    for (const auto& [name, order] : entryOrderWords) {
        if (name == word)
            return order;
    }
    throw UsageError("the option --order takes name or version, not " + word);
}

// The options that take a value, by their names without the dashes.
struct ValueOption {
    std::string_view name;
    std::string_view valueName;
    void (*take)(BatchOptions& options, std::string value);
};

constexpr std::array<ValueOption, 8> valueOptions{{
    {"dir", "PATH", [](BatchOptions& o, std::string v) { o.dirPath = std::move(v); }},
    {"mask", "MASK", [](BatchOptions& o, std::string v) { o.filesMask = std::move(v); }},
    {"out", "PATH", [](BatchOptions& o, std::string v) { o.outputPath = std::move(v); }},
    {"order", "ORDER", [](BatchOptions& o, std::string v) { o.order = entryOrderNamed(v); }},
    {"begin", "FILE", [](BatchOptions& o, std::string v) { o.beginFile = std::move(v); }},
    {"on-file", "FILE", [](BatchOptions& o, std::string v) { o.onFileFile = std::move(v); }},
    {"end", "FILE", [](BatchOptions& o, std::string v) { o.endFile = std::move(v); }},
    {logonOption, "STRING", [](BatchOptions& o, std::string v) { o.logon = std::move(v); }},
}};

// --help is also -h.
constexpr std::array<std::string_view, 6> flagOptions{"batch", "help", "version", "execute", "quiet", "no-pipeline"};

const ValueOption* findValueOption(std::string_view name)
{
    const auto found = std::find_if(valueOptions.begin(), valueOptions.end(),
                                    [&](const ValueOption& option) { return option.name == name; });
    return found == valueOptions.end() ? nullptr : &*found;
}

bool isFlagOption(std::string_view name)
{
    return std::find(flagOptions.begin(), flagOptions.end(), name) != flagOptions.end();
}

// The name of a "--name" or "--name=value" argument, or an empty view.
std::string_view longOptionName(std::string_view argument)
{
    if (!argument.starts_with("--"))
        return {};
    return argument.substr(2, argument.find('=') - 2);
}

// "user@db" counts, "-user@db" does not. UserId text is left out because the parser accepts that
// form, while a bare logon is recognised only to be masked and refused.
bool isBareLogon(std::string_view argument)
{
    return !argument.starts_with('-') && argument.find('@') != std::string_view::npos
           && !oracle::userIdLogonText(argument);
}

// An argument as a usage error may show it: any part that may be a password as "***".
std::string shownArgument(const std::string& argument)
{
    return oracle::logonWithPasswordsMasked(QString::fromStdString(argument)).toStdString();
}

// The arguments are bytes: paths and masks need not be UTF-8. Latin-1 takes every byte to one character and
// back, and the option names are ASCII.
QString bytesAsText(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

std::string textAsBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

QString optionName(std::string_view name)
{
    return bytesAsText(name);
}

void addOptions(QCommandLineParser& parser)
{
    for (const std::string_view flag : flagOptions) {
        const QStringList names = flag == "help" ? QStringList{QStringLiteral("h"), optionName(flag)}
                                                 : QStringList{optionName(flag)};
        parser.addOption(QCommandLineOption(names));
    }
    for (const auto& option : valueOptions)
        parser.addOption(QCommandLineOption(optionName(option.name), QString(), optionName(option.valueName)));
}

// Whether the text stands among the arguments other than as an option's value.
bool givenNotAsValue(const QCommandLineParser& parser, const std::vector<std::string>& arguments,
                     const std::string& text)
{
    const auto given = std::count(arguments.begin(), arguments.end(), text);
    qsizetype asValues = 0;
    for (const auto& option : valueOptions)
        asValues += parser.values(optionName(option.name)).count(bytesAsText(text));
    return given > asValues;
}

// QCommandLineParser names an unknown option without its dashes and its value, words a missing value its
// own way, and does not say where each problem stands; the message names the first wrong argument as it
// was given. An argument is found by its text, so one that is also an earlier option's value counts from
// there, which can only change which of several wrong arguments is named.
std::optional<std::string> firstProblem(const QCommandLineParser& parser, bool parsed,
                                        const std::vector<std::string>& arguments)
{
    auto first = arguments.end();
    const auto note = [&](auto isIt) { first = std::find_if(arguments.begin(), first, isIt); };
    for (const QString& name : parser.unknownOptionNames()) {
        const std::string unknown = textAsBytes(name);
        // A single dash runs short options together ("-hx"); two start a long one.
        note([&](const std::string& argument) {
            return argument.starts_with("--")
                       ? longOptionName(argument) == unknown
                       : argument.starts_with('-') && argument.find(unknown, 1) != std::string::npos;
        });
    }
    // The window's logon argument works here too; no other argument stands on its own.
    for (const QString& positional : parser.positionalArguments()) {
        const std::string text = textAsBytes(positional);
        if (!oracle::userIdLogonText(text))
            note([&](const std::string& argument) { return argument == text; });
    }
    // QCommandLineParser takes "--" as the end of the options and "--h" for -h; here both are unknown.
    for (const std::string refused : {"--", "--h"}) {
        if (givenNotAsValue(parser, arguments, refused))
            note([&](const std::string& argument) { return argument == refused; });
    }
    if (!parsed) {
        // Else the parser found a value after a flag ("--quiet=yes", "--h=x"), or none after the last option.
        note([](const std::string& argument) {
            const std::string_view name = longOptionName(argument);
            return argument.find('=') != std::string::npos && (isFlagOption(name) || name == "h");
        });
        if (first == arguments.end())
            return "the option " + arguments.back() + " needs a value";
    }
    if (first == arguments.end())
        return std::nullopt;
    return "unknown argument: " + shownArgument(*first);
}

}  // namespace

bool isBatchArgument(std::string_view argument)
{
    if (argument == "-h" || isBareLogon(argument))
        return true;
    const std::string_view name = longOptionName(argument);
    return findValueOption(name) || (name.size() + 2 == argument.size() && isFlagOption(name));
}

void blankLogonArguments(int argc, char** argv)
{
    oracle::blankUserIdPasswords(argc, argv);
    // In place, where the process list reads them: a parser's copy would not do.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::string_view name = longOptionName(argument);
        const bool withEquals = name.size() + 2 < argument.size();
        const bool valueFollows = !withEquals && i + 1 < argc && findValueOption(name);
        if (name == logonOption && valueFollows)
            oracle::blankLogonPasswords(argv[i + 1]);
        else if (name == logonOption && withEquals)
            oracle::blankLogonPasswords(argv[i] + name.size() + 3);
        else if (isBareLogon(argument))
            oracle::blankLogonPasswords(argv[i]);
        if (valueFollows)
            ++i;
    }
}

BatchOptions parseBatchOptions(const std::vector<std::string>& arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    QStringList texts{QStringLiteral("zeltorav")};
    for (const auto& argument : arguments)
        texts.append(bytesAsText(argument));
    const bool parsed = parser.parse(texts);
    if (const std::optional<std::string> problem = firstProblem(parser, parsed, arguments))
        throw UsageError(*problem);

    BatchOptions options;
    // Only UserId= arguments are left here; the first counts.
    std::optional<std::string> userId;
    for (const QString& positional : parser.positionalArguments()) {
        const std::string argument = textAsBytes(positional);
        if (const std::optional<std::string_view> value = oracle::userIdLogonText(argument); value && !userId)
            userId = std::string(*value);
    }
    // The last of --help and --version counts.
    for (const QString& name : parser.optionNames()) {
        if (name == QLatin1String("h") || name == QLatin1String("help"))
            options.request = BatchOptions::Request::Help;
        else if (name == QLatin1String("version"))
            options.request = BatchOptions::Request::Version;
    }
    options.execute = parser.isSet(QStringLiteral("execute"));
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    options.pipeline = !parser.isSet(QStringLiteral("no-pipeline"));
    for (const auto& option : valueOptions) {
        if (parser.isSet(optionName(option.name)))
            option.take(options, textAsBytes(parser.value(optionName(option.name))));
    }

    const bool batch = parser.isSet(QStringLiteral("batch"));
    if (!batch && options.request == BatchOptions::Request::Run)
        throw UsageError("batch options need --batch");
    if (!options.logon)
        options.logon = std::move(userId);
    if (options.request == BatchOptions::Request::Run && options.execute && !options.logon)
        throw UsageError("--execute needs a logon string: --logon STRING or UserId=STRING");
    if (options.request == BatchOptions::Request::Run && !options.execute && options.logon)
        throw UsageError("a logon string is only used with --execute");
    return options;
}

std::string usageText()
{
    return std::string("Usage: zeltorav [--batch [--dir PATH] [--mask MASK] [--out PATH]\n"
           "                        [--order name|version]\n"
           "                        [--begin FILE] [--on-file FILE] [--end FILE]\n"
           "                        [--execute [--logon STRING] [--quiet] [--no-pipeline]]]\n"
           "       zeltorav --help | --version\n"
           "\n"
           "Without --batch, the window opens.\n"
           "\n"
           "  --batch          write the script without opening the window\n"
           "  --dir PATH       directory to list, ending in '/' (default ")
           + std::string(jobDefaults::dirPath) + ")\n"
           + "  --mask MASK      files mask, with * and ? (default " + std::string(jobDefaults::filesMask) + ")\n"
           + "  --out PATH       script file to write (default " + std::string(jobDefaults::outputPath) + ")\n"
           "  --order ORDER    the entries' order: name (the default), or version: by the version\n"
           "                   in the names, number by number (V2 before V10, V13 before V13.1),\n"
           "                   then by name\n"
           "  --begin FILE     opening block (default Zeltorav.1.sql beside the program)\n"
           "  --on-file FILE   block written for every entry (default Zeltorav.2.sql)\n"
           "  --end FILE       closing block (default Zeltorav.3.sql)\n"
           "  --execute        run the script on the database after writing it\n"
           "  --logon STRING   [user[/password]]@database to run it on; UserId=STRING also works.\n"
           "                   Without /password the password is asked on the terminal (empty when\n"
           "                   standard input is not one). A password on the command line can be\n"
           "                   seen by other local users: prefer user@database.\n"
           "  --quiet          log only the errors, what the script shows (PROMPT, \\echo, notices)\n"
           "                   and the summary of the commands run\n"
           "  --no-pipeline    on PostgreSQL, wait for each command's answer before sending the next\n"
           "  --help           show this text\n"
           "  --version        show the version\n"
           "\n"
           "Exit status: 0 done, 1 the run failed, 2 bad command line,\n"
           "3 the script ran to its end but some of its commands failed,\n"
           "4 all else went well but some entries were left out of the script.\n";
}

}  // namespace zeltorav::cli
