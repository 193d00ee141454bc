// korimo-thumbnailer as a file manager runs it: the demo files at the two usual sizes, files it
// must refuse without leaving anything, names that must not matter, and wrong usage. Runs the
// program built beside it, or the one named by the environment variable KORIMO_THUMBNAILER (the
// install test points it at an installed copy).
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_files.h"
#include "oes_fixture.h"
#include "preview_check.h"
#include "program_run.h"

namespace {

using korimo::testing::Entries;
using korimo::testing::MakeHeader;
using korimo::testing::PlainAreaAverage;
using korimo::testing::PreviewPicture;
using korimo::testing::ReadFile;
using korimo::testing::ReadPng;
using korimo::testing::RunProgram;
using korimo::testing::TDecodedPng;
using korimo::testing::TPicture;
using korimo::testing::TProgramRun;
using korimo::testing::TTempDir;
using korimo::testing::WriteFile;
using korimo::testing::WriteOESFile;

std::string Thumbnailer() {
    const char* installed = std::getenv("KORIMO_THUMBNAILER");
    return installed != nullptr && installed[0] != '\0' ? installed : KORIMO_THUMBNAILER;
}

// As inside GNOME's sandbox: no environment at all.
TProgramRun RunThumbnailer(const TTempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {Thumbnailer()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {}, dir.Path().string(), 20);
}

TEST(Thumbnailer, DemoFilesAtTheUsualSizes) {
    TTempDir dir;
    const std::string demo = dir.File("demo");
    std::filesystem::create_directory(dir.File("out"));
    int thumbnails = 0;
    for (const std::string& name : korimo::demo::WriteDemoSet(demo)) {
        if (!name.ends_with(".oes")) continue;
        const std::string input = demo + "/" + name;
        const TPicture preview = PreviewPicture(input);
        for (const int size : {128, 256}) {
            const std::string what = name + " at " + std::to_string(size);
            const std::string output = dir.File("out/thumbnail.png");
            const TProgramRun run =
                RunThumbnailer(dir, {"-s", std::to_string(size), input, output});
            ASSERT_EQ(run.Status, 0) << what << ": " << run.Err;
            EXPECT_EQ(run.Out + run.Err, "") << what;
            EXPECT_EQ(Entries(dir.File("out")), std::vector<std::string>{"thumbnail.png"}) << what;

            const TDecodedPng png = ReadPng(output);
            EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_RGB) << what;
            EXPECT_EQ(png.BitDepth, 8) << what;
            EXPECT_EQ(png.Interlace, PNG_INTERLACE_NONE) << what;
            // Fits the square, touches it with the longer side (unless the preview is smaller)
            // and keeps the preview's aspect ratio to the nearest pixel.
            const int longer = std::max(png.Picture.Width, png.Picture.Height);
            EXPECT_EQ(longer, std::min(size, std::max(preview.Width, preview.Height))) << what;
            const double aspect = static_cast<double>(preview.Width) / preview.Height;
            if (preview.Width >= preview.Height) {
                EXPECT_LE(std::abs(png.Picture.Height - png.Picture.Width / aspect), 0.5) << what;
            } else {
                EXPECT_LE(std::abs(png.Picture.Width - png.Picture.Height * aspect), 0.5) << what;
            }
            EXPECT_EQ(png.Picture, PlainAreaAverage(preview, png.Picture.Width, png.Picture.Height))
                << what;
            ++thumbnails;
        }
    }
    EXPECT_EQ(thumbnails, 10) << "five demo OES files at two sizes";
}

// A file of pixelCount zero bytes after the header.
std::vector<std::uint8_t> OESBytes(std::int32_t dx, std::int32_t dy, std::int32_t typ,
                                   std::size_t pixelBytes) {
    return korimo::testing::OESFileBytes(MakeHeader(dx, dy, typ),
                                         std::vector<std::uint8_t>(pixelBytes, 0));
}

TEST(Thumbnailer, FilesWithoutAThumbnailLeaveNoFile) {
    struct TCase {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    std::vector<std::uint8_t> st4Size = OESBytes(8, 8, 9, 31872 - 512);
    const TCase cases[] = {
        {"empty file", {}, "Dies ist keine OES-Datei"},
        {"text", {'S', 'I', 'M', 'P', 'L', 'E', ' ', '='}, "Dies ist keine OES-Datei"},
        {"header alone, 512 bytes", OESBytes(8, 8, 9, 0), "Dies ist keine OES-Datei"},
        {"cut short", OESBytes(100, 100, 9, 999), "Lesen nach Dateiende (EOF)"},
        {"huge size promised, few bytes", OESBytes(32767, 32767, 9, 10),
         "Lesen nach Dateiende (EOF)"},
        {"unsupported pixel type", OESBytes(8, 8, 16, 128),
         "Pixeltyp 16 wird nicht unterst\xC3\xBCtzt"},
        {"OES header in a file of the size of another kind", st4Size, "Dies ist keine OES-Datei"},
        {"a preview 0 pixels wide", OESBytes(1, 1, 9, 2), "Die Vorschau ist leer (0 Pixel breit)"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir.File("in.oes"), c.bytes);
        std::filesystem::create_directory(dir.File("out"));
        const TProgramRun run =
            RunThumbnailer(dir, {"-s", "256", dir.File("in.oes"), dir.File("out/thumbnail.png")});
        EXPECT_EQ(run.Status, 1) << c.name << ": " << run.Err;
        EXPECT_EQ(run.Err, "korimo-thumbnailer: " + c.message + ".\n") << c.name;
        EXPECT_TRUE(Entries(dir.File("out")).empty()) << c.name;
    }
}

TEST(Thumbnailer, InputsThatAreNoFilesAreRefusedWithoutWaiting) {
    TTempDir dir;
    std::filesystem::create_directory(dir.File("folder.oes"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.oes").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("out"));
    for (const char* name : {"folder.oes", "pipe.oes", "missing.oes"}) {
        const TProgramRun run =
            RunThumbnailer(dir, {"-s", "128", dir.File(name), dir.File("out/thumbnail.png")});
        EXPECT_FALSE(run.TimedOut) << name;
        EXPECT_EQ(run.Status, 1) << name;
        EXPECT_TRUE(Entries(dir.File("out")).empty()) << name;
    }
}

TEST(Thumbnailer, TheContentCountsNotTheName) {
    TTempDir dir;
    const std::string original = dir.File("m51.oes");
    korimo::demo::WriteStarField(original, {300, 200, 9, 5});
    const std::vector<std::uint8_t> bytes = ReadFile(original);
    const TProgramRun reference =
        RunThumbnailer(dir, {"-s", "128", original, dir.File("reference.png")});
    ASSERT_EQ(reference.Status, 0) << reference.Err;
    // As GNOME's sandbox names it (the original's extension kept), and other names.
    for (const char* name :
         {"gnome-desktop-file-to-thumbnail", "gnome-desktop-file-to-thumbnail.oes", "B.OES",
          "aufnahme.fit", "~stern", "a.b.c"}) {
        WriteFile(dir.File(name), bytes);
        const TProgramRun run =
            RunThumbnailer(dir, {"-s", "128", dir.File(name), dir.File("t.png")});
        EXPECT_EQ(run.Status, 0) << name << ": " << run.Err;
        EXPECT_EQ(ReadFile(dir.File("t.png")), ReadFile(dir.File("reference.png"))) << name;
    }
    // A program's extension is never viewed, whatever the file holds: the viewer's rule.
    WriteFile(dir.File("m51.exe"), bytes);
    const TProgramRun run =
        RunThumbnailer(dir, {"-s", "128", dir.File("m51.exe"), dir.File("exe.png")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("exe.png")));
}

TEST(Thumbnailer, AnExistingOutputIsReplaced) {
    // Without a sandbox, GNOME's factory names a fresh empty file as the output.
    TTempDir dir;
    const std::string input = dir.File("in.oes");
    korimo::demo::WriteStarField(input, {64, 48, 4, 3});
    WriteFile(dir.File("thumbnail.png"), std::string());
    const TProgramRun run = RunThumbnailer(dir, {"-s", "128", input, dir.File("thumbnail.png")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadPng(dir.File("thumbnail.png")).Picture.Width, 64);
}

TEST(Thumbnailer, AnOutputThatCannotBeWrittenIsAFailure) {
    TTempDir dir;
    const std::string input = dir.File("in.oes");
    korimo::demo::WriteStarField(input, {64, 48, 4, 3});
    const TProgramRun run =
        RunThumbnailer(dir, {"-s", "128", input, dir.File("missing/thumbnail.png")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err,
              "korimo-thumbnailer: Die Datei kann nicht angelegt werden: Der Ordner existiert "
              "nicht.\n");
}

TEST(Thumbnailer, WrongUsageWritesNothing) {
    TTempDir dir;
    const std::string input = dir.File("in.oes");
    korimo::demo::WriteStarField(input, {64, 48, 4, 3});
    const std::string out = dir.File("t.png");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {input, out},
        {"-s", "128", input},
        {"-s", "128", input, out, "extra"},
        {"-x", "128", input, out},
        {"-s", "0", input, out},
        {"-s", "-5", input, out},
        {"-s", "+5", input, out},
        {"-s", "12x", input, out},
        {"-s", "", input, out},
        {"-s", "99999999999", input, out},
        {"-s", "128", "", out},
        {"-s", "128", input, ""},
    };
    for (const auto& args : cases) {
        const TProgramRun run = RunThumbnailer(dir, args);
        std::string shown;
        for (const auto& a : args) shown += "'" + a + "' ";
        EXPECT_EQ(run.Status, 2) << shown;
        EXPECT_NE(run.Err.find("Usage: korimo-thumbnailer -s SIZE INPUT OUTPUT"), std::string::npos)
            << shown;
        EXPECT_FALSE(std::filesystem::exists(out)) << shown;
    }
    const TProgramRun help = RunThumbnailer(dir, {"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("Usage: korimo-thumbnailer -s SIZE INPUT OUTPUT", 0), 0u);
}

}  // namespace
