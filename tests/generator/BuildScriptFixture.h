/*
 * Sets up the buildScript tests: jobFor describes a run that reads one folder and writes
 * script.sql in another, run hands it to buildScript while collecting log lines and warnings, and
 * script reads the result back.
 */
#pragma once

#include "generator/BuildScript.h"
#include "tests/support/RecordingRunLog.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zeltorav::buildScript;
using zeltorav::GenerationJob;

struct Warning {
    std::string text;
    std::string caption;
};

class BuildScriptTest : public testing::Test {
protected:
    GenerationJob jobFor(const std::string& dirPath, const std::string& mask = "*.*")
    {
        GenerationJob job;
        job.dirPath = dirPath;
        job.filesMask = mask;
        job.outputPath = (out.path() / "script.sql").string();
        return job;
    }

    /* Warnings and log lines add up over several runs in one test unless the test clears them. */
    void run(const GenerationJob& job)
    {
        buildScript(job, log, [this](const std::string& text, const std::string& caption) {
            warnings.push_back({text, caption});
        });
    }

    std::string script() const { return out.readFile("script.sql"); }

    TempDirectory files;
    TempDirectory out;
    RecordingRunLog log;
    std::vector<Warning> warnings;
};
