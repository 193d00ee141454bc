// The file view and its stages on star-field files, beside two floors measured in the same run
// on the same files: reading the whole file with one read call (I/O floor) and one plain loop
// that converts and counts the pixels (arithmetic floor). After the runs it prints, per file,
// the file view as a multiple of the two floors together, the stages, and the cost per pixel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_files.h"
#include "floors.h"
#include "korimodef/korimodef.h"
#include "korimolib/display_range.h"
#include "korimolib/grey_table.h"
#include "korimolib/oes_reader.h"
#include "korimolib/preview_bitmap.h"
#include "ratio_reporter.h"
#include "view/file_view.h"

namespace {

using korimo::bench::TBenchFile;
using korimo::bench::TRatioReporter;

// One file read once, with what the stage benchmarks start from.
struct TPrepared {
    TBenchFile file;
    std::string path;
    korimo::TOESHeader header{};
    std::int16_t rows = 0;
    std::int16_t columns = 0;
    // The range is found once in main, so the grey-table and bitmap stages start from it without
    // timing the search.
    std::int16_t low = 0;
    std::int16_t high = 0;
    float zoom = 1;
    std::vector<std::uint8_t> bytes;  // the whole file
};

// Receives all that ReadOESFile hands back by reference; the program uses only rows, columns and
// failed. failed starts true, so outputs that the reader never filled count as a failure.
struct TReaderOutputs {
    std::int16_t rows = 0, columns = 0, minSample = 0, maxSample = 0;
    float yeMoDa = 0, hoMiSe = 0, integration = 0, temperature = 0;
    korimo::TRemarks remarks;
    korimo::TOESHeader header{};
    bool failed = true;
};

void Read(const std::string& path, korimo::rtl::TMemoryStream& samples, TReaderOutputs& o) {
    korimo::ReadOESFile(path, samples, o.rows, o.columns, o.minSample, o.maxSample, o.yeMoDa,
                        o.hoMiSe, o.integration, o.temperature, o.remarks, o.header, o.failed);
}

// The library multiplies the value by the iterations, divides by the elapsed time and, for
// kInvert, takes the reciprocal, which with the factor 1e-9 gives nanoseconds per pixel. A 4096 x
// 4096 file has 16,777,216 pixels, so the value is 0.0168; at 33.6 ms an iteration that gives
// 0.0336 / 0.0168 = 2.0.
void SetPixelCounter(benchmark::State& state, const TBenchFile& file) {
    state.counters["ns_per_px"] = benchmark::Counter(
        static_cast<double>(file.Pixels()) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void IOFloor(benchmark::State& state, const TPrepared* p) {
    // make_unique zero-fills the array, so its pages are already mapped when the timing starts and
    // the loop pays for the read alone.
    auto buffer = std::make_unique<std::uint8_t[]>(p->bytes.size());  // touched once, here
    for (auto _ : state) {
        const std::size_t n = korimo::bench::ReadWholeFile(p->path, buffer.get(), p->bytes.size());
        // Marks the run as failed; TRatioReporter keeps no time of such a run, so it cannot
        // distort a median.
        if (n != p->bytes.size()) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, p->file);
}

// Works on the bytes main has already loaded, from offset 512 on, with arrays allocated before the
// loop, so neither file access nor allocation is in the time.
void ArithmeticFloor(benchmark::State& state, const TPrepared* p) {
    const auto count = static_cast<std::size_t>(p->file.Pixels());
    auto samples = std::make_unique<std::int16_t[]>(count);
    auto histogram = std::make_unique<std::uint32_t[]>(32767);
    for (auto _ : state) {
        korimo::bench::ConvertAndCount(p->header, p->bytes.data() + 512, count, samples.get(),
                                       histogram.get());
        benchmark::DoNotOptimize(samples.get());
        benchmark::DoNotOptimize(histogram.get());
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, p->file);
}

void ReadStage(benchmark::State& state, const TPrepared* p) {
    for (auto _ : state) {
        // A new stream on each pass puts its allocation and release inside the timing, unlike the
        // one reused buffer of the I/O floor.
        korimo::rtl::TMemoryStream samples;
        TReaderOutputs outputs;
        Read(p->path, samples, outputs);
        if (outputs.failed) state.SkipWithError("the reader failed");
        benchmark::DoNotOptimize(samples.Data());
    }
    SetPixelCounter(state, p->file);
}

void DisplayRangeStage(benchmark::State& state, const TPrepared* p) {
    korimo::rtl::TMemoryStream samples;
    TReaderOutputs outputs;
    Read(p->path, samples, outputs);
    for (auto _ : state) {
        std::int16_t low = 0;
        std::int16_t high = 0;
        korimo::FindDisplayRange(samples, p->rows, p->columns, low, high);
        benchmark::DoNotOptimize(low);
        benchmark::DoNotOptimize(high);
    }
    SetPixelCounter(state, p->file);
}

// The table is built from low and high without the samples, so ns_per_px here is its whole cost
// shared out over the file's pixels, not work done for each of them.
void GreyTableStage(benchmark::State& state, const TPrepared* p) {
    auto table = std::make_unique<korimo::TGreyTable>();
    for (auto _ : state) {
        korimo::BuildGreyTable(*table, p->low, p->high, 0, 255);
        benchmark::DoNotOptimize(table->data());
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, p->file);
}

void BitmapStage(benchmark::State& state, const TPrepared* p) {
    korimo::rtl::TMemoryStream samples;
    TReaderOutputs outputs;
    Read(p->path, samples, outputs);
    auto table = std::make_unique<korimo::TGreyTable>();
    korimo::BuildGreyTable(*table, p->low, p->high, 0, 255);
    for (auto _ : state) {
        korimo::rtl::TMemoryStream bitmap;
        // The stream is shared by all passes; rewinding it makes each one start at the first
        // sample, wherever the previous pass left the position.
        samples.SetPosition(0);
        korimo::WritePreviewBitmap(samples, korimo::GreyPalette, p->rows, p->columns, p->zoom,
                                   *table, bitmap);
        benchmark::DoNotOptimize(bitmap.Data());
    }
    SetPixelCounter(state, p->file);
}

// Times the whole path from the file's name to the finished bitmap, reading included; its median
// is the numerator of the ratio in PrintTables.
void FileView(benchmark::State& state, const TPrepared* p) {
    for (auto _ : state) {
        const auto result = korimo::view::ViewFile(p->path);
        if (!result.PreviewShown) state.SkipWithError("no preview");
        benchmark::DoNotOptimize(result.Bitmap.Data());
    }
    SetPixelCounter(state, p->file);
}

struct TFamily {
    const char* name;
    void (*run)(benchmark::State&, const TPrepared*);
};
// PrintTables looks the times up by these same strings. A name changed only here finds no time
// there, and the row is dropped or the cell shows a dash.
constexpr TFamily kFamilies[] = {
    {"IOFloor", IOFloor},
    {"ArithmeticFloor", ArithmeticFloor},
    {"ReadOESFile", ReadStage},
    {"FindDisplayRange", DisplayRangeStage},
    {"BuildGreyTable", GreyTableStage},
    {"WritePreviewBitmap", BitmapStage},
    {"ViewFile", FileView},
};

// Forms the name under which main registers a benchmark and PrintTables asks for its time, for
// example ViewFile/t4-765x510; the two must agree to the letter.
std::string Key(const char* family, const TBenchFile& file) {
    return std::string(family) + "/" + file.name;
}

// The largest ratio aimed at for a file, as text; empty where none is set.
const char* TargetOf(const TBenchFile& file) {
    if (file.Pixels() != 4096 * 4096) return "";
    return file.typ == 9 ? "<= 2.0" : (file.typ == 32 ? "<= 2.5" : "");
}

void PrintTables(const TRatioReporter& r, const std::vector<TPrepared>& prepared) {
    const auto ms = [](double s) { return s * 1e3; };
    std::printf(
        "\nFile view against the floors (CPU time per call, median; ratio = view / (I/O floor + "
        "arithmetic floor))\n");
    std::printf("%-14s %9s %9s %9s %9s %7s %10s %7s\n", "file", "I/O ms", "arith ms", "floor ms",
                "view ms", "ratio", "view ns/px", "target");
    for (const auto& p : prepared) {
        const double io = r.Seconds(Key("IOFloor", p.file));
        const double arith = r.Seconds(Key("ArithmeticFloor", p.file));
        const double view = r.Seconds(Key("ViewFile", p.file));
        // A negative time means the benchmark gave none, for instance because a command-line
        // filter left it out; the ratio needs all three.
        if (io < 0 || arith < 0 || view < 0) continue;
        // With 4 ms I/O, 16 ms arithmetic and 30 ms view the ratio is 30 / 20 = 1.50, and over
        // 16,777,216 pixels the cost is 1.79 ns/px.
        std::printf("%-14s %9.3f %9.3f %9.3f %9.3f %7.2f %10.2f %7s\n", p.file.name.c_str(), ms(io),
                    ms(arith), ms(io + arith), ms(view), view / (io + arith),
                    view * 1e9 / static_cast<double>(p.file.Pixels()), TargetOf(p.file));
    }

    std::printf("\nStages (CPU ms per call, median)\n");
    std::printf("%-14s %11s %16s %14s %18s %9s\n", "file", "ReadOESFile", "FindDisplayRange",
                "BuildGreyTable", "WritePreviewBitmap", "ViewFile");
    for (const auto& p : prepared) {
        std::printf("%-14s", p.file.name.c_str());
        // Paired by index with the families below, and equal to the column widths in the heading
        // above.
        const int widths[] = {11, 16, 14, 18, 9};
        const char* families[] = {"ReadOESFile", "FindDisplayRange", "BuildGreyTable",
                                  "WritePreviewBitmap", "ViewFile"};
        for (int i = 0; i < 5; ++i) {
            const double s = r.Seconds(Key(families[i], p.file));
            if (s < 0)
                std::printf(" %*s", widths[i], "-");
            else
                std::printf(" %*.3f", widths[i], ms(s));
        }
        std::printf("\n");
    }

    std::printf(
        "\nCost per pixel of the file view, largest against smallest file of a Typ (target: "
        "within +-30 %%)\n");
    for (const int typ : {9, 32}) {
        const TPrepared* small = nullptr;
        const TPrepared* large = nullptr;
        for (const auto& p : prepared) {
            if (p.file.typ != typ) continue;
            // Strict comparisons keep the first of equally large files, so a single file, or
            // several of one size, leaves both pointers equal and the Typ is skipped.
            if (small == nullptr || p.file.Pixels() < small->file.Pixels()) small = &p;
            if (large == nullptr || p.file.Pixels() > large->file.Pixels()) large = &p;
        }
        if (small == nullptr || small == large) continue;
        const double a = r.Seconds(Key("ViewFile", small->file));
        const double b = r.Seconds(Key("ViewFile", large->file));
        if (a < 0 || b < 0) continue;
        const double perA = a / static_cast<double>(small->file.Pixels());
        const double perB = b / static_cast<double>(large->file.Pixels());
        // 2.00 ns/px on the small file and 2.30 on the large one give (2.30 / 2.00 - 1) * 100,
        // printed as +15 %.
        std::printf("Typ %-3d %s %.2f ns/px, %s %.2f ns/px: %+.0f %%\n", typ,
                    small->file.name.c_str(), perA * 1e9, large->file.name.c_str(), perB * 1e9,
                    (perB / perA - 1) * 100);
    }
}

}  // namespace

// Prepares the files first, then registers, runs and prints, since the tables need the times that
// the reporter collects during the run. Initialize takes the library's own flags out of argv, so
// any argument left over ends the program with 1.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const std::string dir = korimo::bench::BenchFileDir();
    std::vector<TPrepared> prepared;
    for (const auto& file : korimo::bench::BenchFiles()) {
        TPrepared p;
        p.file = file;
        p.path = korimo::bench::EnsureBenchFile(dir, file);
        p.bytes.resize(static_cast<std::size_t>(file.Bytes()));
        if (korimo::bench::ReadWholeFile(p.path, p.bytes.data(), p.bytes.size()) !=
            p.bytes.size()) {
            std::fprintf(stderr, "korimo-bench: %s is short\n", p.path.c_str());
            return 1;
        }
        std::memcpy(&p.header, p.bytes.data(), sizeof p.header);
        korimo::rtl::TMemoryStream samples;
        TReaderOutputs outputs;
        Read(p.path, samples, outputs);
        p.rows = outputs.rows;
        p.columns = outputs.columns;
        korimo::FindDisplayRange(samples, p.rows, p.columns, p.low, p.high);
        p.zoom = korimo::view::ChooseZoom(p.columns);
        prepared.push_back(std::move(p));
    }
    // Must wait until prepared is complete: each benchmark keeps a pointer to its element, and a
    // further push_back could move the elements and leave the pointers dangling. Registering file
    // by file also keeps a file's floors, stages and view next to each other in the run.
    for (const auto& p : prepared) {
        for (const auto& family : kFamilies) {
            benchmark::RegisterBenchmark(Key(family.name, p.file).c_str(), family.run, &p)
                ->Unit(benchmark::kMillisecond);
        }
    }

    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTables(reporter, prepared);
    benchmark::Shutdown();
    return 0;
}
