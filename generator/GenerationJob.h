#pragma once

#include "generator/TemplateBlock.h"

#include <string>

namespace zeltorav {

// The inputs of one script build run, as the user gave them.
struct GenerationJob {
    std::string dirPath = "./files/";
    std::string filesMask = "*.*";
    std::string outputPath = "./script.sql";
    TemplateBlock opening;
    TemplateBlock perFile;
    TemplateBlock closing;
};

}  // namespace zeltorav
