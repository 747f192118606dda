// Times commands side by side: after the warm-up rounds, every round runs each command once, the
// starting command moving on by one each round, so that a slow spell of a shared machine hits all alike.
//
//   bench_measure [--runs N] [--warmup N] (--case NAME PREPARE COMMAND)... (--ratio NAME NAME)...
//
// PREPARE (untimed, may be empty) and COMMAND are run by /bin/sh. Standard output gets tab-separated
// lines: "run NAME ROUND WALL CPU RSS" for every timed run, then "median NAME WALL CPU RSS" for each case
// and "ratio NAME NAME VALUE", the median of the wall-time ratios of the rounds. Times in seconds, peak
// resident size in kilobytes.

#include "MeasuredRun.h"
#include "Statistics.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using zeltorav::bench::Usage;

struct Case {
    std::string name;
    std::string prepare;
    std::string command;
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> rss;
};

struct Plan {
    int runs = 5;
    int warmup = 1;
    std::vector<Case> cases;
    std::vector<std::pair<std::string, std::string>> ratios;
};

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

int count(const std::string& option, const char* text)
{
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == std::string(text).size() && value >= 0)
            return value;
    } catch (const std::logic_error&) {
    }
    throw UsageError(option + " needs a whole number, not " + text);
}

const Case& named(const Plan& plan, const std::string& name)
{
    for (const Case& candidate : plan.cases) {
        if (candidate.name == name)
            return candidate;
    }
    throw UsageError("--ratio names " + name + ", which is no --case");
}

Plan parse(int argc, char** argv)
{
    Plan plan;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const auto need = [&](int values) {
            if (argc - i - 1 < values)
                throw UsageError(option + " needs " + std::to_string(values) + " values");
        };
        if (option == "--runs" || option == "--warmup") {
            need(1);
            (option == "--runs" ? plan.runs : plan.warmup) = count(option, argv[++i]);
        } else if (option == "--case") {
            need(3);
            plan.cases.push_back({argv[i + 1], argv[i + 2], argv[i + 3], {}, {}, {}});
            i += 3;
        } else if (option == "--ratio") {
            need(2);
            plan.ratios.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else {
            throw UsageError("unknown option " + option);
        }
    }
    if (plan.cases.empty() || plan.runs == 0)
        throw UsageError("nothing to measure: give at least one --case and --runs above 0");
    for (const auto& [top, bottom] : plan.ratios) {
        named(plan, top);
        named(plan, bottom);
    }
    return plan;
}

Usage runCase(const Case& measured)
{
    if (!measured.prepare.empty())
        zeltorav::bench::runMeasured(measured.prepare);
    return zeltorav::bench::runMeasured(measured.command);
}

void measure(Plan& plan)
{
    const std::size_t cases = plan.cases.size();
    for (int round = -plan.warmup; round < plan.runs; ++round) {
        std::cerr << "  " << (round < 0 ? "warm-up" : "round " + std::to_string(round + 1)) << ":";
        for (std::size_t k = 0; k < cases; ++k) {
            Case& current = plan.cases[(static_cast<std::size_t>(round + plan.warmup) + k) % cases];
            const Usage usage = runCase(current);
            std::fprintf(stderr, " %s %.3f s", current.name.c_str(), usage.wallSeconds);
            if (round < 0)
                continue;
            current.wall.push_back(usage.wallSeconds);
            current.cpu.push_back(usage.cpuSeconds);
            current.rss.push_back(static_cast<double>(usage.peakRssKilobytes));
            std::printf("run\t%s\t%d\t%.6f\t%.6f\t%ld\n", current.name.c_str(), round + 1, usage.wallSeconds,
                        usage.cpuSeconds, usage.peakRssKilobytes);
        }
        std::cerr << std::endl;
    }
}

void report(const Plan& plan)
{
    using zeltorav::bench::median;
    for (const Case& measured : plan.cases)
        std::printf("median\t%s\t%.6f\t%.6f\t%.0f\n", measured.name.c_str(), median(measured.wall),
                    median(measured.cpu), median(measured.rss));
    for (const auto& [top, bottom] : plan.ratios)
        std::printf("ratio\t%s\t%s\t%.6f\n", top.c_str(), bottom.c_str(),
                    zeltorav::bench::medianRatio(named(plan, top).wall, named(plan, bottom).wall));
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        Plan plan = parse(argc, argv);
        measure(plan);
        report(plan);
        return EXIT_SUCCESS;
    } catch (const UsageError& error) {
        std::cerr << "bench_measure: " << error.what() << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "\nbench_measure: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
