/*
 * Passes each report on to the console output and files its CPU and wall times in seconds under
 * the benchmark's function name; a lookup prefers the library's own median and otherwise computes
 * one from the single runs.
 */
#include "ratio_reporter.h"

#include <algorithm>

namespace korimo::bench {

void TRatioReporter::ReportRuns(const std::vector<Run>& report) {
    ConsoleReporter::ReportRuns(report);
    for (const Run& run : report) {
        if (run.error_occurred) continue;
        // The adjusted times come in the run's own unit: 25 ms arrives as 25 with a multiplier of
        // 1000, and 25 / 1000 is 0.025 s.
        const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        const std::string& name = run.run_name.function_name;
        const auto keep = [&](TTimes& times, double seconds) {
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") times.medians[name] = seconds;
            } else {
                times.runs[name].push_back(seconds);
            }
        };
        keep(cpu_, run.GetAdjustedCPUTime() / unit);
        keep(wall_, run.GetAdjustedRealTime() / unit);
    }
}

double TRatioReporter::TTimes::Of(const std::string& name) const {
    if (const auto m = medians.find(name); m != medians.end()) return m->second;
    const auto r = runs.find(name);
    if (r == runs.end() || r->second.empty()) return -1;
    std::vector<double> v = r->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // Runs of 3, 1, 4 and 2 sort to 1, 2, 3, 4 and give (2 + 3) / 2 = 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double TRatioReporter::Seconds(const std::string& name) const {
    return cpu_.Of(name);
}

double TRatioReporter::WallSeconds(const std::string& name) const {
    return wall_.Of(name);
}

}  // namespace korimo::bench
