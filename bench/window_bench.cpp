// The windows on the offscreen platform, for the star-field files, beside the file view alone in
// the same run: the main window's time from a selection in the file list to the preview painted;
// and on the 4096 x 4096 files the image window's opening (read by the window itself, the picture
// painted), a selection with the image window open (both windows painted), the repaint of a
// 1600 x 1000 view at zooms from 1/16 to 32 and a change of curve. Prints each as a multiple of
// the file view, or beside its target.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ImageUnit.h"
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

using korimo::ImageForm;

// Shows or hides the image window, which the main window's selection then feeds or not.
void ImageWindowShown(bool shown) {
    if (ImageForm->isVisible() != shown) ImageForm->setVisible(shown);
    QCoreApplication::processEvents();
}

// Selects the file's entry (after clearing the selection, so that the selection changes) and
// paints the preview, as the window system would once the handler has returned.
void WindowView(benchmark::State& state, const TCase* c) {
    ImageWindowShown(false);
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

// The image window's picture is 1600 x 1000 device pixels.
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

void SizeThePicture() {
    QWidget* viewport = ImageForm->Picture->viewport();
    for (int i = 0; i < 3; ++i) {
        ImageForm->resize(ImageForm->width() + kViewWidth - viewport->width(),
                          ImageForm->height() + kViewHeight - viewport->height());
        QCoreApplication::processEvents();
    }
}

// The image window opens a file itself (the double click on the preview, korimo --image) and
// paints its picture. Before each opening it shows another file; after it, the statistics made
// beside are waited for, both outside the timing.
void ImageOpen(benchmark::State& state, const TCase* c, const std::string* other) {
    ImageWindowShown(true);
    SizeThePicture();
    for (auto _ : state) {
        state.PauseTiming();
        ImageForm->OpenFile(*other);
        ImageForm->FinishWork();
        state.ResumeTiming();
        ImageForm->OpenFile(c->path);
        ImageForm->Picture->viewport()->repaint();
        if (ImageForm->ShownPath() != c->path) state.SkipWithError("not shown");
    }
    ImageForm->FinishWork();
}

// A selection in the main window while the image window is open: the view, the image window made
// from its reading, both pictures painted.
void Following(benchmark::State& state, const TCase* c) {
    ImageWindowShown(true);
    SizeThePicture();
    auto* list = korimo::HauptForm->FileListBox;
    for (auto _ : state) {
        state.PauseTiming();
        list->clearSelection();
        ImageForm->FinishWork();
        state.ResumeTiming();
        list->setCurrentRow(c->row);
        korimo::HauptForm->Bild->repaint();
        ImageForm->Picture->viewport()->repaint();
        if (ImageForm->ShownPath() != c->path) state.SkipWithError("not followed");
    }
    ImageForm->FinishWork();
}

struct TZoom {
    const char* name;
    double zoom;  // 0: fitted
};
const TZoom kZooms[] = {{"1/16", 1.0 / 16}, {"fit", 0}, {"1", 1}, {"4", 4}, {"32", 32}};

void ShowInImageWindow(const TCase* c) {
    ImageWindowShown(true);
    ImageForm->OpenFile(c->path);
    SizeThePicture();
    ImageForm->FinishWork();
}

// The picture drawn anew and painted, 1600 x 1000 at a zoom, centred on the image.
void ImageRepaint(benchmark::State& state, const TCase* c, const TZoom* z) {
    ShowInImageWindow(c);
    auto& picture = *ImageForm->Picture;
    if (z->zoom > 0) {
        picture.SetView(z->zoom, {0.5 + c->file.width / 2.0, 0.5 + c->file.height / 2.0});
    } else {
        picture.Fit();
    }
    for (auto _ : state) {
        picture.Redraw();
        picture.viewport()->repaint();
    }
}

// Another curve chosen (log and asinh in turn, inverted every third time): a new mapping and the
// fitted picture painted.
void ImageCutChange(benchmark::State& state, const TCase* c) {
    ShowInImageWindow(c);
    ImageForm->Picture->Fit();
    int k = 0;
    for (auto _ : state) {
        const int curve = k % 2 == 0 ? 2 : 3;
        ImageForm->CurveBox->setCurrentIndex(curve);
        emit ImageForm->CurveBox->activated(curve);
        if (k % 3 == 0) ImageForm->InvertBox->click();
        ImageForm->Picture->viewport()->repaint();
        ++k;
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The image window keeps its settings; here in a folder of the run's own, not the user's.
    std::string settings =
        (std::filesystem::temp_directory_path() / "korimo-bench-XXXXXX").native();
    if (mkdtemp(settings.data()) == nullptr) return 1;
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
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
    korimo::vcl::Application.CreateForm(ImageForm);
    // Another, small file, which the image window shows before each opening that is timed.
    std::string small;
    for (const auto& file : korimo::bench::BenchFiles()) {
        if (file.name == "t4-765x510") small = korimo::bench::EnsureBenchFile(dir, file);
    }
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
        if (c.file.Pixels() != 4096 * 4096) continue;
        // The image window: wall time and the CPU time of the whole process (a large picture is
        // drawn on two threads), and the file view measured the same way.
        const auto add = [&c](const std::string& family, auto&& run) {
            benchmark::RegisterBenchmark((family + "/" + c.file.name).c_str(), run)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MeasureProcessCPUTime();
        };
        add("ImageOpen", [&c, &small](benchmark::State& s) { ImageOpen(s, &c, &small); });
        add("ImageFileView", [&c](benchmark::State& s) { FileView(s, &c); });
        add("Following", [&c](benchmark::State& s) { Following(s, &c); });
        add("WindowViewAlone", [&c](benchmark::State& s) { WindowView(s, &c); });
        for (const auto& z : kZooms) {
            add(std::string("ImageRepaint") + z.name,
                [&c, &z](benchmark::State& s) { ImageRepaint(s, &c, &z); });
        }
        add("ImageCutChange", [&c](benchmark::State& s) { ImageCutChange(s, &c); });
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
    const auto ms = [](double seconds) { return seconds * 1e3; };
    for (const auto& c : cases) {
        const auto wall = [&](const std::string& family) {
            return reporter.WallSeconds(family + "/" + c.file.name);
        };
        const auto cpu = [&](const std::string& family) {
            return reporter.Seconds(family + "/" + c.file.name);
        };
        if (wall("ImageOpen") < 0) continue;
        // The targets of Typ 9; the float types may take twice as long.
        const double slack = c.file.typ == 9 ? 1 : 2;
        std::printf("\nImage window, %s (median ms per call; CPU of the whole process)\n",
                    c.file.name.c_str());
        std::printf("%-34s %9s %9s %10s\n", "", "wall", "CPU", "target");
        const auto line = [&](const std::string& label, const std::string& family, double target) {
            if (wall(family) < 0) return;
            std::printf("%-34s %9.2f %9.2f", label.c_str(), ms(wall(family)), ms(cpu(family)));
            if (target > 0) std::printf("   <= %5.0f", target * slack);
            std::printf("\n");
        };
        line("open (read by the window, painted)", "ImageOpen", 0);
        line("file view", "ImageFileView", 0);
        std::printf("%-34s %9.2f %9.2f   <= %5.1f\n", "open / file view",
                    wall("ImageOpen") / wall("ImageFileView"),
                    cpu("ImageOpen") / cpu("ImageFileView"), 1.3);
        line("selection, image window open", "Following", 0);
        line("selection, image window closed", "WindowViewAlone", 0);
        for (const auto& z : kZooms) {
            line(std::string("repaint 1600x1000 zoom ") + z.name,
                 std::string("ImageRepaint") + z.name, 8);
        }
        line("curve changed", "ImageCutChange", 30);
    }
    benchmark::Shutdown();
    korimo::vcl::Application.Shutdown();
    std::filesystem::remove_all(settings);
    return 0;
}
