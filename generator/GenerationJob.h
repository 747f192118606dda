#pragma once

#include "generator/EntryOrder.h"
#include "generator/JobDefaults.h"
#include "generator/TemplateBlock.h"

#include <string>

namespace zeltorav {

// Where the script goes: to the output path, or out through the standard output as the program got it
// (appended when it was opened to append), the output path then only naming it in the log.
enum class ScriptDestination { OutputPath, StandardOutput };

// The inputs of one script build run, as the user gave them.
struct GenerationJob {
    std::string dirPath{jobDefaults::dirPath};
    std::string filesMask{jobDefaults::filesMask};
    std::string outputPath{jobDefaults::outputPath};
    ScriptDestination destination = ScriptDestination::OutputPath;
    EntryOrder order = EntryOrder::Name;
    TemplateBlock opening;
    TemplateBlock perFile;
    TemplateBlock closing;
};

}  // namespace zeltorav
