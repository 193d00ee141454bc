#include "ratio_reporter.h"

#include <algorithm>

namespace korimo::bench {

void TRatioReporter::ReportRuns(const std::vector<Run>& report) {
    ConsoleReporter::ReportRuns(report);
    for (const Run& run : report) {
        if (run.error_occurred) continue;
        const double seconds = (realTime_ ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                               benchmark::GetTimeUnitMultiplier(run.time_unit);
        const std::string& name = run.run_name.function_name;
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") medians_[name] = seconds;
        } else {
            runs_[name].push_back(seconds);
        }
    }
}

double TRatioReporter::Seconds(const std::string& name) const {
    if (const auto m = medians_.find(name); m != medians_.end()) return m->second;
    const auto r = runs_.find(name);
    if (r == runs_.end() || r->second.empty()) return -1;
    std::vector<double> v = r->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace korimo::bench
