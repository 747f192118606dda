#include "cli/BatchOptions.h"

#include "oracle/secrets/CommandLineSecrets.h"
#include "oracle/secrets/LogonString.h"

#include <QString>

#include <array>
#include <utility>

namespace zeltorav::cli {

namespace {

constexpr std::string_view logonOption = "--logon";

using ValueField = std::string BatchOptions::*;
using OptionalField = std::optional<std::string> BatchOptions::*;

struct ValueOption {
    std::string_view name;
    ValueField value = nullptr;
    OptionalField optionalValue = nullptr;
};

constexpr std::array<ValueOption, 7> valueOptions{{
    {"--dir", &BatchOptions::dirPath, nullptr},
    {"--mask", &BatchOptions::filesMask, nullptr},
    {"--out", &BatchOptions::outputPath, nullptr},
    {"--begin", nullptr, &BatchOptions::beginFile},
    {"--on-file", nullptr, &BatchOptions::onFileFile},
    {"--end", nullptr, &BatchOptions::endFile},
    {logonOption, nullptr, &BatchOptions::logon},
}};

const ValueOption* findValueOption(std::string_view name)
{
    for (const auto& option : valueOptions) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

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

}  // namespace

bool isBatchArgument(std::string_view argument)
{
    if (argument == "--batch" || argument == "--help" || argument == "-h" || argument == "--version"
        || argument == "--execute" || argument == "--quiet" || argument == "--no-pipeline" || isBareLogon(argument))
        return true;
    return argument.starts_with("--") && findValueOption(argument.substr(0, argument.find('=')));
}

void blankLogonArguments(int argc, char** argv)
{
    oracle::blankUserIdPasswords(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::string_view name = argument.substr(0, argument.find('='));
        const bool valueFollows = name == argument && i + 1 < argc && findValueOption(name);
        if (name == logonOption && valueFollows)
            oracle::blankLogonPasswords(argv[i + 1]);
        else if (name == logonOption && name != argument)
            oracle::blankLogonPasswords(argv[i] + name.size() + 1);
        else if (isBareLogon(argument))
            oracle::blankLogonPasswords(argv[i]);
        if (valueFollows)
            ++i;
    }
}

BatchOptions parseBatchOptions(const std::vector<std::string>& arguments)
{
    BatchOptions options;
    bool batch = false;
    std::optional<std::string> userId;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--batch") {
            batch = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.request = BatchOptions::Request::Help;
            continue;
        }
        if (argument == "--version") {
            options.request = BatchOptions::Request::Version;
            continue;
        }
        if (argument == "--execute") {
            options.execute = true;
            continue;
        }
        if (argument == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (argument == "--no-pipeline") {
            options.pipeline = false;
            continue;
        }
        // The window's logon argument works here too.
        if (const std::optional<std::string_view> value = oracle::userIdLogonText(argument)) {
            if (!userId)
                userId = std::string(*value);
            continue;
        }
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const ValueOption* option = argument.starts_with("--") ? findValueOption(name) : nullptr;
        if (!option)
            throw UsageError("unknown argument: " + shownArgument(argument));
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            throw UsageError("the option " + name + " needs a value");
        }
        if (option->value)
            options.*(option->value) = std::move(value);
        else
            options.*(option->optionalValue) = std::move(value);
    }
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
