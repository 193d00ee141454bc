// The image window's tools on the 4096 x 4096 star-field files of Typ 9 and Typ 32, in a
// 1600 x 1000 view: the smoothed picture of the visible part at fit (and at 1:1, for a look),
// with each kernel at radius 10; the contours of the fitted view (10 levels between the z-scale
// cuts, raw and smoothed); per cursor move the magnifier (128 x 128 device pixels at x8) with the
// pixel table (9 x 9 values and their text); and the statistics of a circle region of radius
// 300. After the runs a table of the medians, wall and CPU time beside their targets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_files.h"
#include "inspect/contours.h"
#include "inspect/cursor_tools.h"
#include "inspect/inspect_image.h"
#include "inspect/region_statistics.h"
#include "inspect/renderer.h"
#include "inspect/smoothing.h"
#include "inspect/statistics.h"
#include "ratio_reporter.h"

namespace {

using korimo::bench::TBenchFile;
using namespace korimo::inspect;

// PrintTable writes this view size out as text, so a change here needs one there.
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

// One opened file with what the benchmarks share. They receive pointers to it and only read it, so
// loading and the cuts stay out of the timings.
struct TCase {
    TBenchFile file;
    std::string path;
    TInspectImage image;
    TCuts zscale;
};

double FitZoom(const TRawImage& image) {
    // The smaller ratio lets both sides fit: 4096 x 4096 gives min(0.391, 0.244) = 0.244, set by
    // the height.
    return std::min(double(kViewWidth) / image.Width(), double(kViewHeight) / image.Height());
}

TViewport CentredView(const TRawImage& image, double zoom) {
    // The first two values are the view's top left corner in image coordinates, where the first
    // pixel is 1 and its outer edge 0.5. At zoom 1 a 4096 x 4096 image gives 1248.5 and 1548.5. At
    // fit the first is about -1228.3, so the view begins left of the image.
    return {0.5 + image.Width() / 2.0 - kViewWidth / (2 * zoom),
            0.5 + image.Height() / 2.0 - kViewHeight / (2 * zoom),
            zoom,
            kViewWidth,
            kViewHeight,
            0};
}

// The raw table depends on the pixel type and is built here, before the mapping is handed to a
// renderer. Callers do this ahead of their timed loop.
TGreyMapping Mapping(const TCase& c) {
    TGreyMapping mapping({c.zscale, TCurve::Linear, false});
    mapping.BuildRawTable(c.image.raw.Typ());
    return mapping;
}

struct TKernel {
    const char* name;
    TSmoothing smoothing;
};
// The names become part of the benchmark keys. Since main and PrintTable both loop over this
// array, a kernel added here is registered and printed without further changes.
const TKernel kKernels[] = {{"boxcar", {TSmoothingKernel::Boxcar, 10, 5}},
                            {"tophat", {TSmoothingKernel::Tophat, 10, 5}},
                            {"gaussian", {TSmoothingKernel::Gaussian, 10, 5}}};

// The mapping, the view and the output object are made before the loop, so the timing covers the
// smoothed rendering and not its setup.
void Smooth(benchmark::State& state, const TCase* c, const TKernel* k, bool fit) {
    const TGreyMapping mapping = Mapping(*c);
    const TViewport view = CentredView(c->image.raw, fit ? FitZoom(c->image.raw) : 1);
    TRendered out;
    for (auto _ : state) {
        RenderSmoothedViewport(c->image.raw, c->image.pyramid, mapping, view, k->smoothing, out);
        benchmark::DoNotOptimize(out.indices.data());
    }
}

void Contours(benchmark::State& state, const TCase* c, bool smoothed) {
    const TViewport view = CentredView(c->image.raw, FitZoom(c->image.raw));
    // Levels come from the case's stored cuts before timing starts, so finding the cuts is not
    // part of the contour time.
    const std::vector<double> levels = ContourLevels(c->zscale, 10, TContourSpacing::Linear);
    const TSmoothing smoothing =
        smoothed ? TSmoothing{TSmoothingKernel::Gaussian, 3, 1.5} : TSmoothing{};
    std::size_t lines = 0;
    for (auto _ : state) {
        const auto found =
            ViewportContours(c->image.raw, c->image.pyramid, view, smoothing, levels);
        // The work is the same in each iteration, so the last count stands for the run and is
        // reported as a counter beside the times.
        lines = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}

// One cursor move: the magnifier and the pixel table (with its text) at the next point of a
// walk over the image.
void CursorMove(benchmark::State& state, const TCase* c) {
    const TGreyMapping mapping = Mapping(*c);
    TRendered loupe;
    int k = 0;
    for (auto _ : state) {
        // The remainder plus 1 keeps the point within 1 to the width, and likewise for the height:
        // k = 0 gives (1, 1), k = 1 gives (38, 54), and at k = 111 the column wraps to 12. The
        // steps are coprime to 4096, so a column does not recur until 4096 moves later.
        const int x = 1 + (k * 37) % c->image.raw.Width();
        const int y = 1 + (k * 53) % c->image.raw.Height();
        RenderMagnifier(c->image.raw, c->image.pyramid, mapping, {double(x), double(y)}, 8, 128, 0,
                        loupe);
        const std::string text = PixelTableText(MakePixelTable(c->image.raw, x, y, 9));
        benchmark::DoNotOptimize(loupe.indices.data());
        benchmark::DoNotOptimize(text.data());
        ++k;
    }
}

void CircleStatistics(benchmark::State& state, const TCase* c) {
    TRegion circle;
    // The circle spans about 1748 to 2348 both ways, well inside a 4096 x 4096 image, so no part
    // is cut off. It covers some 283000 pixels.
    circle.centre = {2048.3, 2047.6};
    circle.radius = 300;
    for (auto _ : state) {
        const auto rows = ComputeRegionsStatistics(c->image.raw, {circle});
        benchmark::DoNotOptimize(rows.data());
    }
}

// Builds names such as "Contours/t9-4096x4096". Registration and table lookup both go through
// here, and their family strings must match for a result to be found.
std::string Key(const std::string& family, const TBenchFile& file) {
    return family + "/" + file.name;
}

void PrintTable(const korimo::bench::TRatioReporter& r, const std::vector<TCase>& cases) {
    const auto ms = [](double seconds) { return seconds * 1e3; };
    for (const auto& c : cases) {
        std::printf("\nImage window tools, %s, view 1600x1000 (median ms per call)\n",
                    c.file.name.c_str());
        std::printf("%-40s %9s %9s %10s\n", "", "wall", "CPU", "target");
        const auto line = [&](const std::string& label, const std::string& key, double target) {
            const double wall = r.WallSeconds(Key(key, c.file));
            // A negative wall time drops the row instead of printing a meaningless number.
            if (wall < 0) return;
            std::printf("%-40s %9.2f %9.2f", label.c_str(), ms(wall),
                        ms(r.Seconds(Key(key, c.file))));
            // A target of 0 means that the row has no limit to show.
            if (target > 0) std::printf("   <= %5.0f", target);
            std::printf("\n");
        };
        for (const auto& k : kKernels) {
            line(std::string("smoothed view at fit, ") + k.name + " r=10",
                 std::string("SmoothFit_") + k.name, 50);
        }
        for (const auto& k : kKernels) {
            line(std::string("smoothed view at 1:1, ") + k.name + " r=10",
                 std::string("Smooth1_") + k.name, 0);
        }
        line("contours at fit, 10 levels", "Contours", 100);
        line("contours at fit, 10 levels, Gaussian r=3", "ContoursSmoothed", 100);
        line("cursor move: magnifier x8 + pixel table", "CursorMove", 4);
        line("statistics of a circle of radius 300", "CircleStatistics", 0);
    }
}

}  // namespace

// The order matters: the cases are completed first, then benchmarks pointing into them are
// registered, then run, and the table is printed from what the reporter gathered.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::string dir = korimo::bench::BenchFileDir();
    std::vector<TCase> cases;
    for (const auto& file : korimo::bench::BenchFiles()) {
        // Of the suite's files this keeps the two of 16777216 pixels, one of Typ 9 and one of Typ
        // 32.
        if (file.Pixels() != 4096 * 4096) continue;
        TCase c;
        c.file = file;
        c.path = korimo::bench::EnsureBenchFile(dir, file);
        if (!OpenInspectImage(c.path, c.image)) {
            std::fprintf(stderr, "korimo-inspect-tools-bench: cannot open %s\n", c.path.c_str());
            return 1;
        }
        c.zscale = ZScaleCuts(c.image.raw, c.image.raw.Whole());
        cases.push_back(std::move(c));
    }
    // Real time makes the wall clock decide how many iterations run, and process CPU time includes
    // worker threads, which the calling thread's own clock would miss.
    const auto add = [](const std::string& name, auto&& run) {
        benchmark::RegisterBenchmark(name.c_str(), run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    };
    // The lambdas keep references to elements of cases, so the vector must not grow from here
    // until the runs end; a reallocation would leave them dangling.
    for (const auto& c : cases) {
        for (const auto& k : kKernels) {
            add(Key(std::string("SmoothFit_") + k.name, c.file),
                [&c, &k](benchmark::State& s) { Smooth(s, &c, &k, true); });
            add(Key(std::string("Smooth1_") + k.name, c.file),
                [&c, &k](benchmark::State& s) { Smooth(s, &c, &k, false); });
        }
        add(Key("Contours", c.file), [&c](benchmark::State& s) { Contours(s, &c, false); });
        add(Key("ContoursSmoothed", c.file), [&c](benchmark::State& s) { Contours(s, &c, true); });
        add(Key("CursorMove", c.file), [&c](benchmark::State& s) { CursorMove(s, &c); });
        add(Key("CircleStatistics", c.file),
            [&c](benchmark::State& s) { CircleStatistics(s, &c); });
    }
    korimo::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter, cases);
    benchmark::Shutdown();
    return 0;
}
