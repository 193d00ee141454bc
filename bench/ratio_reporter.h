// The console reporter of the benchmark programs, which also keeps each benchmark's time so that
// the program can print its tables of ratios after the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace korimo::bench {

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // realTime: keep the wall time of each run instead of its CPU time (for benchmarks that
    // work on more than one thread).
    explicit TRatioReporter(bool realTime = false) : realTime_(realTime) {}
    void ReportRuns(const std::vector<Run>& report) override;

    // CPU (or wall) seconds per iteration of the benchmark name: the median of its repetitions (the
    // reported median, or the median of the runs reported one by one), or its one run; a
    // negative value when it did not run.
    double Seconds(const std::string& name) const;

private:
    bool realTime_ = false;
    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> runs_;
};

}  // namespace korimo::bench
