#pragma once

#include "generator/JobDefaults.h"
#include "generator/TemplateBlock.h"

#include <string>

namespace zeltorav {

// The inputs of one script build run, as the user gave them.
struct GenerationJob {
    std::string dirPath{jobDefaults::dirPath};
    std::string filesMask{jobDefaults::filesMask};
    std::string outputPath{jobDefaults::outputPath};
    TemplateBlock opening;
    TemplateBlock perFile;
    TemplateBlock closing;
};

}  // namespace zeltorav
