// The image window's core on the 4096 x 4096 star-field files of Typ 9 and Typ 32: opening (one
// reading for the raw values and the preview's display range, then the pyramid) against the file
// view of the same file, the
// repaint of a 1600 x 1000 view at zooms 1/16, fit, 1, 4 and 32, a change of cuts and curve with
// its repaint, the statistics of the whole image (and, for Typ 32, of the image made to hold one
// value and two-thirds zeros), and the star measurement. After the runs a
// table of the medians, wall and CPU time beside their targets; the CPU time is the process's,
// since opening and the statistics of a large image work on two threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_files.h"
#include "inspect/inspect_image.h"
#include "inspect/renderer.h"
#include "inspect/star.h"
#include "inspect/statistics.h"
#include "ratio_reporter.h"
#include "view/file_view.h"

namespace {

using korimo::bench::TBenchFile;
using namespace korimo::inspect;

constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

struct TCase {
    TBenchFile file;
    std::string path;
    TInspectImage image;
};

struct TZoom {
    const char* name;
    double zoom;  // 0: fit the image into the view
};
constexpr TZoom kZooms[] = {{"1/16", 1.0 / 16}, {"fit", 0}, {"1", 1}, {"4", 4}, {"32", 32}};

double ZoomOf(const TZoom& z, const TRawImage& image) {
    if (z.zoom > 0) return z.zoom;
    return std::min(double(kViewWidth) / image.Width(), double(kViewHeight) / image.Height());
}

// The view centred on the image.
TViewport CentredView(const TRawImage& image, double zoom) {
    return {0.5 + image.Width() / 2.0 - kViewWidth / (2 * zoom),
            0.5 + image.Height() / 2.0 - kViewHeight / (2 * zoom),
            zoom,
            kViewWidth,
            kViewHeight,
            0};
}

TGreyMapping FirstMapping(const TInspectImage& image, TCurve curve) {
    TGreyMapping mapping({image.FirstCuts(), curve, false});
    mapping.BuildRawTable(image.raw.Typ());
    return mapping;
}

void Open(benchmark::State& state, const TCase* c) {
    for (auto _ : state) {
        TInspectImage image;
        if (!OpenInspectImage(c->path, image)) state.SkipWithError("not opened");
        benchmark::DoNotOptimize(image.pyramid.Level(1).cells.data());
    }
}

void LoadRaw(benchmark::State& state, const TCase* c) {
    for (auto _ : state) {
        TRawImage raw;
        if (!LoadRawImage(c->path, raw)) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(raw.Header());
    }
}

void BuildPyramid(benchmark::State& state, const TCase* c) {
    for (auto _ : state) {
        const TPyramid pyramid(c->image.raw);
        benchmark::DoNotOptimize(pyramid.Level(1).cells.data());
    }
}

// The reading alone: the pixels kept, the samples counted for the display range.
void WindowReading(benchmark::State& state, const TCase* c) {
    for (auto _ : state) {
        korimo::TOESHeader header{};
        korimo::view::TLoadedFile loaded;
        korimo::view::LoadFile(c->path, header,
                               {nullptr, korimo::view::TRecognition::OESTest, true, false}, loaded);
        if (!loaded.Read) state.SkipWithError("not read");
        benchmark::DoNotOptimize(loaded.Pixels.Data());
    }
}

void FileView(benchmark::State& state, const TCase* c) {
    for (auto _ : state) {
        const auto result = korimo::view::ViewFile(c->path);
        if (!result.PreviewShown) state.SkipWithError("no preview");
        benchmark::DoNotOptimize(result.Bitmap.Data());
    }
}

void Repaint(benchmark::State& state, const TCase* c, const TZoom* z) {
    const TGreyMapping mapping = FirstMapping(c->image, TCurve::Linear);
    const TViewport view = CentredView(c->image.raw, ZoomOf(*z, c->image.raw));
    TRendered out;
    for (auto _ : state) {
        RenderViewport(c->image.raw, c->image.pyramid, mapping, view, out);
        benchmark::DoNotOptimize(out.indices.data());
    }
}

// New cuts and another curve each time: the mapping (and raw table) made again, the fitted view
// drawn.
void CutChange(benchmark::State& state, const TCase* c) {
    const TViewport view = CentredView(c->image.raw, ZoomOf(kZooms[1], c->image.raw));
    const TCuts first = c->image.FirstCuts();
    TRendered out;
    int k = 0;
    for (auto _ : state) {
        const TCurve curve = k % 2 == 0 ? TCurve::Log : TCurve::Asinh;
        TGreyMapping mapping({{first.low + k % 7, first.high - k % 5}, curve, k % 3 == 0});
        mapping.BuildRawTable(c->image.raw.Typ());
        RenderViewport(c->image.raw, c->image.pyramid, mapping, view, out);
        benchmark::DoNotOptimize(out.indices.data());
        ++k;
    }
}

void Statistics(benchmark::State& state, const TCase* c) {
    for (auto _ : state) {
        const TStatistics st = ComputeStatistics(c->image.raw, c->image.raw.Whole());
        benchmark::DoNotOptimize(st);
    }
}

// The float image's values made to repeat: all one value, or two of every three pixels 0 (the
// rest the image's own). Their statistics take the memory and time of the image's own.
TRawImage Repeated(const TRawImage& image, bool oneValue) {
    const auto n = static_cast<std::size_t>(image.Pixels());
    std::vector<float> v(image.Values<float>(), image.Values<float>() + n);
    for (std::size_t i = 0; i < n; ++i) {
        if (oneValue) {
            v[i] = 1000;
        } else if (i % 3 != 0) {
            v[i] = 0;
        }
    }
    return TRawImage::FromValues(image.Typ(), image.Width(), image.Height(),
                                 {reinterpret_cast<const std::uint8_t*>(v.data()), n * 4});
}

void RepeatedStatistics(benchmark::State& state, const TCase* c, bool oneValue) {
    const TRawImage image = Repeated(c->image.raw, oneValue);
    for (auto _ : state) {
        const TStatistics st = ComputeStatistics(image, image.Whole());
        benchmark::DoNotOptimize(st);
    }
}

// A synthetic star of the given FWHM on a noisy 256 x 256 sky.
TRawImage StarImage(double fwhm) {
    std::vector<float> v(256 * 256);
    unsigned seed = 1;
    for (std::size_t i = 0; i < v.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = 1000 + static_cast<float>((seed >> 16) % 41) - 20;
    }
    const double s = fwhm / 2.3548;
    for (int y = 1; y <= 256; ++y)
        for (int x = 1; x <= 256; ++x) {
            const double r2 = (x - 128.3) * (x - 128.3) + (y - 127.8) * (y - 127.8);
            v[static_cast<std::size_t>((y - 1) * 256 + (x - 1))] +=
                static_cast<float>(2000 * std::exp(-r2 / (2 * s * s)));
        }
    return TRawImage::FromValues(32, 256, 256,
                                 {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * 4});
}

void Star(benchmark::State& state, double fwhm) {
    const TRawImage image = StarImage(fwhm);
    for (auto _ : state) {
        const TStarResult r = MeasureStar(image, 129, 127);
        benchmark::DoNotOptimize(r);
    }
}

std::string Key(const std::string& family, const TBenchFile& file) {
    return family + "/" + file.name;
}

void PrintTable(const korimo::bench::TRatioReporter& r, const std::vector<TCase>& cases) {
    const auto ms = [](double seconds) { return seconds * 1e3; };
    for (const auto& c : cases) {
        // The targets of Typ 9; the float types may take twice as long.
        const double slack = c.file.typ == 9 ? 1 : 2;
        std::printf("\nImage window core, %s (median ms per call; CPU of all its threads)\n",
                    c.file.name.c_str());
        std::printf("%-26s %9s %9s %10s\n", "", "wall", "CPU", "target");
        const auto line = [&](const std::string& label, const std::string& key, double target) {
            const double wall = r.WallSeconds(Key(key, c.file));
            const double cpu = r.Seconds(Key(key, c.file));
            if (wall < 0) return;
            std::printf("%-26s %9.2f %9.2f", label.c_str(), ms(wall), ms(cpu));
            if (target > 0) std::printf("   <= %5.0f", target * slack);
            std::printf("\n");
        };
        line("open", "Open", 0);
        line("  reading", "WindowReading", 0);
        line("  pyramid", "Pyramid", 0);
        line("raw values alone", "LoadRaw", 0);
        line("file view", "ViewFile", 0);
        std::printf("%-26s %9.2f %9.2f   <= %5.1f\n", "open / file view",
                    r.WallSeconds(Key("Open", c.file)) / r.WallSeconds(Key("ViewFile", c.file)),
                    r.Seconds(Key("Open", c.file)) / r.Seconds(Key("ViewFile", c.file)), 1.3);
        for (const auto& z : kZooms) {
            line(std::string("repaint 1600x1000 zoom ") + z.name, std::string("Repaint") + z.name,
                 8);
        }
        line("cuts and curve changed", "CutChange", 30);
        line("statistics, whole image", "Statistics", 100);
        if (c.file.typ == 32) {
            // No more than the image's own values take.
            const double own = ms(r.WallSeconds(Key("Statistics", c.file)));
            line("  of one value", "StatisticsOneValue", own * 1.5 / slack);
            line("  of two-thirds zeros", "StatisticsTwoThirdsZeros", own * 1.5 / slack);
        }
    }
    std::printf("\n");
    for (const int fwhm : {3, 10}) {
        const std::string key = "Star/fwhm" + std::to_string(fwhm);
        std::printf("star measurement, FWHM %2d  %9.3f %9.3f   <= %5.0f\n", fwhm,
                    ms(r.WallSeconds(key)), ms(r.Seconds(key)), 2.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::string dir = korimo::bench::BenchFileDir();
    std::vector<TCase> cases;
    for (const auto& file : korimo::bench::BenchFiles()) {
        if (file.Pixels() != 4096 * 4096) continue;
        TCase c;
        c.file = file;
        c.path = korimo::bench::EnsureBenchFile(dir, file);
        if (!OpenInspectImage(c.path, c.image)) {
            std::fprintf(stderr, "korimo-inspect-bench: cannot open %s\n", c.path.c_str());
            return 1;
        }
        cases.push_back(std::move(c));
    }
    const auto add = [](const std::string& name, auto&& run) {
        benchmark::RegisterBenchmark(name.c_str(), run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    };
    for (const auto& c : cases) {
        add(Key("Open", c.file), [&c](benchmark::State& s) { Open(s, &c); });
        add(Key("ViewFile", c.file), [&c](benchmark::State& s) { FileView(s, &c); });
        add(Key("LoadRaw", c.file), [&c](benchmark::State& s) { LoadRaw(s, &c); });
        add(Key("Pyramid", c.file), [&c](benchmark::State& s) { BuildPyramid(s, &c); });
        add(Key("WindowReading", c.file), [&c](benchmark::State& s) { WindowReading(s, &c); });
        for (const auto& z : kZooms) {
            add(Key(std::string("Repaint") + z.name, c.file),
                [&c, &z](benchmark::State& s) { Repaint(s, &c, &z); });
        }
        add(Key("CutChange", c.file), [&c](benchmark::State& s) { CutChange(s, &c); });
        add(Key("Statistics", c.file), [&c](benchmark::State& s) { Statistics(s, &c); });
        if (c.file.typ == 32) {
            add(Key("StatisticsOneValue", c.file),
                [&c](benchmark::State& s) { RepeatedStatistics(s, &c, true); });
            add(Key("StatisticsTwoThirdsZeros", c.file),
                [&c](benchmark::State& s) { RepeatedStatistics(s, &c, false); });
        }
    }
    for (const double fwhm : {3.0, 10.0}) {
        add("Star/fwhm" + std::to_string(int(fwhm)),
            [fwhm](benchmark::State& s) { Star(s, fwhm); });
    }
    korimo::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter, cases);
    benchmark::Shutdown();
    return 0;
}
