#include "cli/BatchMode.h"

#include "cli/BatchOptions.h"
#include "cli/Interruption.h"
#include "cli/StandardOutput.h"
#include "cli/StreamRunLog.h"
#include "cli/TerminalInput.h"
#include "cli/TerminalProgress.h"
#include "generator/BuildScript.h"
#include "oracle/AutoExecution.h"
#include "oracle/logon/BatchLogon.h"
#include "oracle/runner/FeedbackText.h"
#include "oracle/runner/ScriptRunner.h"
#include "oracle/session/Session.h"
#include "templates/TemplateFiles.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zeltorav::cli {

namespace {

constexpr int entriesSkippedStatus = 4;

// The --begin, --on-file and --end files stand in for the program's templates, which are still read.
TemplateBlock blockFrom(const std::optional<std::string>& file, std::optional<TemplateBlock>& programTemplate)
{
    if (file)
        return readTemplateFile(*file);
    return std::move(programTemplate).value_or(TemplateBlock{});
}

GenerationJob jobFrom(const BatchOptions& options)
{
    GenerationJob job;
    job.dirPath = options.dirPath;
    job.filesMask = options.filesMask;
    job.outputPath = options.outputPath;
    job.order = options.order;
    if (namesStandardOutput(options.outputPath))
        job.destination = ScriptDestination::StandardOutput;
    TemplateBlocks templates;
    loadTemplates(templates, programFolder());
    job.opening = blockFrom(options.beginFile, templates.opening);
    job.perFile = blockFrom(options.onFileFile, templates.perFile);
    job.closing = blockFrom(options.endFile, templates.closing);
    return job;
}

void warnOnStandardError(const std::string& text, const std::string& caption)
{
    std::cerr << caption << ": " << text << std::endl;
}

// Runs the script just written on the database named by the logon string: the exit status the script asked
// for with EXIT or WHENEVER, else 3 when some commands failed.
int executeScript(const BatchOptions& options, StreamRunLog& log, int& argc, char** argv)
{
    // Qt's database drivers are plugins, found through the application object.
    const QCoreApplication application(argc, argv);
    oracle::TOracleSession session;
    session.Pipelining = options.pipeline;
    oracle::TOracleScript script(&session);
    TerminalInput input;
    script.setInput(&input);
    oracle::BatchLogon logon(session, QString::fromStdString(*options.logon));
    // Ctrl-C stops the run as the window's Stop does: the command under way is cancelled on the server, the
    // rest rolled back, and the session logged off.
    const InterruptionGuard interruption;
    struct Run {
        oracle::TOracleSession& session;
        oracle::TOracleScript& script;
    } run{session, script};
    const SignalReaction stop(
        [](void* context) noexcept {
            auto& stopped = *static_cast<Run*>(context);
            stopped.script.requestStop();
            stopped.session.cancel();
        },
        &run);
    TerminalProgress progress(!options.quiet);
    script.setProgress([&](int commandsRun, int commandsFailed) {
        progress.reportCommands(commandsRun, commandsFailed);
        // A signal that came before the run began finds the runner only now.
        if (InterruptionGuard::receivedSignal() != 0)
            script.requestStop();
    });
    oracle::runScriptOnOracle(options.outputPath, log, session, logon, script);
    if (script.commandsRun() > 0) {
        log.flush();
        std::cerr << oracle::summaryText(script.commandsRun(), script.failedCommands()) << std::endl;
    }
    if (const int signalNumber = InterruptionGuard::receivedSignal())
        return 128 + signalNumber;
    if (const std::optional<int> status = script.exitStatus())
        return *status;
    return script.failedCommands() > 0 ? 3 : 0;
}

}  // namespace

bool isBatchInvocation(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (isBatchArgument(argv[i]))
            return true;
    }
    return false;
}

int runBatch(int argc, char** argv)
{
    BatchOptions options;
    try {
        options = parseBatchOptions({argv + 1, argv + argc});
        // What went out on standard output cannot be read back to run it.
        if (options.execute && namesStandardOutput(options.outputPath))
            throw UsageError("--execute cannot run a script written to standard output: give --out a file");
    } catch (const UsageError& error) {
        std::cerr << "zeltorav: " << error.what() << "\n\n" << usageText();
        return 2;
    }
    switch (options.request) {
    case BatchOptions::Request::Help: std::cout << usageText(); return 0;
    case BatchOptions::Request::Version: std::cout << "zeltorav " << ZELTORAV_VERSION << "\n"; return 0;
    case BatchOptions::Request::Run: break;
    }
    try {
        const GenerationJob job = jobFrom(options);
        StreamRunLog log(job.destination == ScriptDestination::StandardOutput ? stderr : stdout, options.quiet);
        std::int64_t skipped = 0;
        {
            const InterruptionGuard interruption;
            TerminalProgress progress(!options.quiet);
            skipped = buildScript(job, log, warnOnStandardError, [&progress](const RunProgress& p) {
                progress.report(p);
                InterruptionGuard::throwIfInterrupted();
            });
        }
        // A signal that came after the script was saved still stops before the database run.
        if (const int signalNumber = InterruptionGuard::receivedSignal())
            return 128 + signalNumber;
        const int status = options.execute ? executeScript(options, log, argc, argv) : 0;
        log.flush();
        // A run that did all it was asked but left entries out says so, for a CI job to notice.
        return status == 0 && skipped > 0 ? entriesSkippedStatus : status;
    } catch (const Interrupted& interrupted) {
        std::cerr << "zeltorav: " << interrupted.what() << std::endl;
        return 128 + interrupted.signalNumber();
    } catch (const std::exception& error) {
        std::cerr << "zeltorav: " << error.what() << std::endl;
        return 1;
    }
}

}  // namespace zeltorav::cli
