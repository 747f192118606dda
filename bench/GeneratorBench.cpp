/*
 * Measures script generation at three sizes of work: a whole buildScript run over a directory of
 * 10,000 to 1,000,000 files, the expansion of one template block for one name, and a single mask
 * match. The directory is prepared before the timed loop starts and is reused by later runs, so
 * the cost of making files stays out of the figures.
 */
#include "generator/BlockTemplate.h"
#include "generator/BuildScript.h"
#include "generator/MaskMatch.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Directories of empty files are slow to make: keep one per size under the temp folder between runs.
std::string directoryWithFiles(std::int64_t count)
{
    const auto dir = std::filesystem::temp_directory_path() / ("zeltorav-bench-" + std::to_string(count));
    // Written after the last file, so a directory whose filling was cut short has no marker and is
    // filled again.
    const auto done = dir / ".complete";
    if (!std::filesystem::exists(done)) {
        std::filesystem::create_directories(dir);
        for (std::int64_t i = 0; i < count; ++i) {
            // Every third name gets the other extension: file_0.csv, file_1.txt, file_2.txt,
            // file_3.csv.
            const auto name = dir / ("file_" + std::to_string(i) + (i % 3 == 0 ? ".csv" : ".txt"));
            close(open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        }
        std::ofstream{done};
    }
    return dir.string() + "/";
}

// Drops each log line, so the figures hold no cost of showing or storing the log.
class NullLog : public zeltorav::RunLog {
public:
    void append(const std::string&) override {}
};

void BM_BuildScript(benchmark::State& state)
{
    zeltorav::GenerationJob job;
    job.dirPath = directoryWithFiles(state.range(0));
    job.filesMask = "*.*";
    job.outputPath = (std::filesystem::temp_directory_path() / "zeltorav-bench-script.sql").string();
    job.opening = {"CREATE TABLE files (name_ext VARCHAR(255), name VARCHAR(255), ext VARCHAR(255));"};
    job.perFile = {"INSERT INTO files (name_ext, name, ext) VALUES ('<nameExt>', '<name>', '<ext>');"};
    job.closing = {"COMMIT;"};
    NullLog log;
    for (auto _ : state)
        zeltorav::buildScript(job, log, [](const std::string&, const std::string&) {});
    // Counts files, not runs: 3 iterations over 10,000 files are 30,000 items, which makes the
    // rates of the three sizes comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(job.outputPath);
}
BENCHMARK(BM_BuildScript)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ExpandBlock(benchmark::State& state)
{
    const zeltorav::BlockTemplate block({"INSERT INTO files VALUES ('<nameExt>', '<name>', '<ext>'); -- <nameExt>"});
    const auto parts = zeltorav::splitName("quarterly report O'Brien.final.csv");
    std::string out;
    for (auto _ : state) {
        out.clear();
        block.expandInto(parts, out);
        // Makes the compiler treat the result as used, so the expansion cannot be optimized away.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpandBlock);

void BM_MatchesMask(benchmark::State& state)
{
    const std::string name = "a_rather_long_file_name_with.many.dots.and.an.extension.txt";
    for (auto _ : state)
        benchmark::DoNotOptimize(zeltorav::matchesMask(name, "*a*n*e*x*.TXT"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchesMask);

}  // namespace

BENCHMARK_MAIN();
