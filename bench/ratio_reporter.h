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
    void ReportRuns(const std::vector<Run>& report) override;

    // CPU seconds per iteration of the benchmark name: the median of its repetitions (the
    // reported median, or the median of the runs reported one by one), or its one run; a
    // negative value when it did not run.
    double Seconds(const std::string& name) const;
    // The same in wall-clock seconds.
    double WallSeconds(const std::string& name) const;

private:
    struct TTimes {
        std::map<std::string, double> medians;
        std::map<std::string, std::vector<double>> runs;
        double Of(const std::string& name) const;
    };
    TTimes cpu_;
    TTimes wall_;
};

}  // namespace korimo::bench
