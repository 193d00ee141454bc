// The main window on the offscreen platform: the time from a selection in the file list to the
// preview painted, for the star-field files, beside the file view alone in the same run. Prints
// each as a multiple of the file view.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MainUnit.h"
#include "OESUnit.h"
#include "bench_files.h"
#include "ratio_reporter.h"
#include "vcl/application.h"
#include "vcl/graphics.h"
#include "view/file_view.h"

namespace {

using korimo::bench::TBenchFile;

// The minor page faults of this process so far: each is a fresh page the kernel had to clear, which
// costs 10 to 25 us on some machines and much less on others, so the counts explain times that
// differ between machines.
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void CountPageFaults(benchmark::State& state, long before) {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(PageFaults() - before),
                                                  benchmark::Counter::kAvgIterations);
}

struct TCase {
    TBenchFile file;
    std::string path;
    int row = -1;  // the file's entry in the file list
};

// Selects the file's entry (after clearing the selection, so that the selection changes) and
// paints the preview, as the window system would once the handler has returned.
void WindowView(benchmark::State& state, const TCase* c) {
    auto* list = korimo::HauptForm->FileListBox;
    const long faults = PageFaults();
    for (auto _ : state) {
        state.PauseTiming();
        list->clearSelection();
        state.ResumeTiming();
        list->setCurrentRow(c->row);
        korimo::HauptForm->Bild->repaint();
        if (!korimo::HauptForm->Bild->isVisible()) state.SkipWithError("no preview shown");
    }
    CountPageFaults(state, faults);
    QCoreApplication::processEvents();
}

// The window's own part of a view: the preview bitmap loaded from its stream into a bitmap
// object, given to the image control and painted.
void ShowPicture(benchmark::State& state, const TCase* c) {
    auto result = korimo::view::ViewFile(c->path);
    const long faults = PageFaults();
    for (auto _ : state) {
        korimo::vcl::TBitmap bitmap;
        result.Bitmap.SetPosition(0);
        bitmap.LoadFromStream(result.Bitmap);
        korimo::HauptForm->Bild->SetPicture(bitmap);
        korimo::HauptForm->Bild->repaint();
    }
    CountPageFaults(state, faults);
    QCoreApplication::processEvents();
}

void FileView(benchmark::State& state, const TCase* c) {
    const long faults = PageFaults();
    for (auto _ : state) {
        const auto result = korimo::view::ViewFile(c->path);
        if (!result.PreviewShown) state.SkipWithError("no preview");
        benchmark::DoNotOptimize(result.Bitmap.Data());
    }
    CountPageFaults(state, faults);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const std::string dir = korimo::bench::BenchFileDir();
    std::vector<TCase> cases;
    for (const auto& file : korimo::bench::BenchFiles()) {
        if (file.Pixels() < 2048 * 2048) continue;
        cases.push_back({file, korimo::bench::EnsureBenchFile(dir, file)});
    }

    korimo::vcl::Application.Initialize(argc, argv);
    korimo::vcl::Application.SetErrorBox([](const QString& caption, const QString& text) {
        std::fprintf(stderr, "korimo-window-bench: %s: %s\n", caption.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
        std::exit(1);
    });
    korimo::vcl::Application.CreateForm(korimo::HauptForm);
    korimo::vcl::Application.CreateForm(korimo::OESForm);
    korimo::HauptForm->DirectoryListBox->SetDirectory(dir);
    QCoreApplication::processEvents();
    auto* list = korimo::HauptForm->FileListBox;
    for (auto& c : cases) {
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text() == QString::fromStdString(c.file.name + ".oes"))
                c.row = row;
        }
        if (c.row < 0) {
            std::fprintf(stderr, "korimo-window-bench: %s is not in the file list\n",
                         c.path.c_str());
            return 1;
        }
        benchmark::RegisterBenchmark(("WindowView/" + c.file.name).c_str(), WindowView, &c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ViewFile/" + c.file.name).c_str(), FileView, &c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ShowPicture/" + c.file.name).c_str(), ShowPicture, &c)
            ->Unit(benchmark::kMillisecond);
    }

    korimo::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nSelection to preview painted, against the file view alone (CPU time per call, "
        "median)\n");
    std::printf("(picture ms: loading, handing over and painting the preview alone)\n");
    std::printf("%-14s %9s %9s %7s %10s %7s\n", "file", "window ms", "view ms", "ratio",
                "picture ms", "target");
    for (const auto& c : cases) {
        const double window = reporter.Seconds("WindowView/" + c.file.name);
        const double view = reporter.Seconds("ViewFile/" + c.file.name);
        const double picture = reporter.Seconds("ShowPicture/" + c.file.name);
        if (window < 0 || view < 0 || picture < 0) continue;
        std::printf("%-14s %9.3f %9.3f %7.2f %10.3f %7s\n", c.file.name.c_str(), window * 1e3,
                    view * 1e3, window / view, picture * 1e3,
                    c.file.Pixels() == 4096 * 4096 ? "<= 1.2" : "");
    }
    benchmark::Shutdown();
    korimo::vcl::Application.Shutdown();
    return 0;
}
