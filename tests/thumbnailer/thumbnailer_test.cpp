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
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "demo/demo_files.h"
#include "export/area_scale.h"
#include "oes_fixture.h"
#include "preview_check.h"
#include "program_run.h"

namespace {

using korimo::exporter::FitWithin;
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
    // A variable that is set but empty counts as unset, and the path compiled in through the macro
    // of the same name is used.
    return installed != nullptr && installed[0] != '\0' ? installed : KORIMO_THUMBNAILER;
}

// As inside GNOME's sandbox: no environment at all.
TProgramRun RunThumbnailer(const TTempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {Thumbnailer()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The capture files go into the test's own folder and are removed after the run. A program
    // that hangs is killed after 20 seconds.
    return RunProgram(argv, {}, dir.Path().string(), 20);
}

// A file of pixelCount zero bytes after the header.
std::vector<std::uint8_t> OESBytes(std::int32_t dx, std::int32_t dy, std::int32_t typ,
                                   std::size_t pixelBytes) {
    // pixelBytes need not match dx, dy and typ, which is how the tests below build files that are
    // cut short.
    return korimo::testing::OESFileBytes(MakeHeader(dx, dy, typ),
                                         std::vector<std::uint8_t>(pixelBytes, 0));
}

// The thumbnail of input at the largest size, which is never scaled up: the image's own pixels.
TPicture OwnSizePicture(const TTempDir& dir, const std::string& input) {
    const std::string output = dir.File("own.png");
    const TProgramRun run = RunThumbnailer(dir, {"-s", "32767", input, output});
    // The empty picture has width 0, so the caller's check of the size fails with the file's name
    // instead of an exception from ReadPng.
    if (run.Status != 0) return {};
    TPicture picture = ReadPng(output).Picture;
    std::filesystem::remove(output);
    return picture;
}

// The image size of the OES file at path: the low 16 bits of dx and dy.
std::pair<std::int32_t, std::int32_t> ImageSize(const std::string& path) {
    korimo::TOESHeader header{};
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    // Needs a file of at least a whole header; it is called only for the .oes files of the demo
    // set.
    std::memcpy(&header, bytes.data(), sizeof header);
    // The cast drops the upper half: a dx of 65536 + 300 counts as 300.
    return {static_cast<std::int16_t>(header.dx), static_cast<std::int16_t>(header.dy)};
}

TEST(Thumbnailer, DemoFilesAtTheUsualSizes) {
    TTempDir dir;
    const std::string demo = dir.File("demo");
    // A folder of its own for the output, so that Entries shows just what the program left there,
    // without the inputs.
    std::filesystem::create_directory(dir.File("out"));
    int thumbnails = 0;
    for (const std::string& name : korimo::demo::WriteDemoSet(demo)) {
        if (!name.ends_with(".oes")) continue;
        const std::string input = demo + "/" + name;
        // One pixel per image pixel at a size the image fits in: square pixels.
        const auto [columns, rows] = ImageSize(input);
        // Serves as the source for the expected averages below, so this test checks the scaling.
        // Whether the unscaled greys are right is checked against the viewer's preview in the next
        // test.
        const TPicture own = OwnSizePicture(dir, input);
        ASSERT_EQ(own.Width, columns) << name;
        ASSERT_EQ(own.Height, rows) << name;
        for (const int size : {128, 256}) {
            const std::string what = name + " at " + std::to_string(size);
            // The name is the same in each round, so after the first one the program also has to
            // replace an older thumbnail.
            const std::string output = dir.File("out/thumbnail.png");
            const TProgramRun run =
                RunThumbnailer(dir, {"-s", std::to_string(size), input, output});
            ASSERT_EQ(run.Status, 0) << what << ": " << run.Err;
            // A successful run prints nothing on either stream.
            EXPECT_EQ(run.Out + run.Err, "") << what;
            // Any second entry would be a temporary file left behind.
            EXPECT_EQ(Entries(dir.File("out")), std::vector<std::string>{"thumbnail.png"}) << what;

            const TDecodedPng png = ReadPng(output);
            // Taken from the file's own IHDR chunk, not from the decoded picture, so it shows how
            // the program really wrote the PNG.
            EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_RGB) << what;
            EXPECT_EQ(png.BitDepth, 8) << what;
            EXPECT_EQ(png.Interlace, PNG_INTERLACE_NONE) << what;
            // Fits the square, touches it with the longer side (unless the image is smaller)
            // and keeps the image's proportions to the nearest pixel.
            const auto fit = FitWithin(columns, rows, size);
            EXPECT_EQ(png.Picture.Width, fit.Width) << what;
            EXPECT_EQ(png.Picture.Height, fit.Height) << what;
            // Checks FitWithin itself, which the two lines above take as given: for 300 x 200 at
            // 128 the longer side must be 128, while an image of 64 x 48 must keep its 64.
            EXPECT_EQ(std::max(fit.Width, fit.Height), std::min(size, std::max(columns, rows)))
                << what;
            // Compares each colour exactly, so a difference of one level from rounding fails as
            // well.
            EXPECT_EQ(png.Picture, PlainAreaAverage(own, fit.Width, fit.Height)) << what;
            ++thumbnails;
        }
    }
    // Guards against a loop that passes because it found no demo files to check.
    EXPECT_EQ(thumbnails, 10) << "five demo OES files at two sizes";
}

TEST(Thumbnailer, EachImagePixelHasTheViewersGrey) {
    // A square image of 64 columns is previewed at zoom 1, screen column x showing image column x
    // and line y from 2 on row y - 1: without its first line the preview is the image.
    TTempDir dir;
    const std::string input = dir.File("m42.oes");
    korimo::demo::WriteStarField(input, {64, 64, 9, 11});
    // Made inside the test process by the file view, while the thumbnail comes from the separate
    // program, so equal pixels mean that both ways agree.
    TPicture preview = PreviewPicture(input);
    // Pixels lie line by line from the top, so erasing the first Width entries removes the top
    // line. Height must fall with it, because operator== compares it too.
    preview.Pixels.erase(preview.Pixels.begin(), preview.Pixels.begin() + preview.Width);
    preview.Height -= 1;
    // The size equals the image's sides, so nothing is averaged and the greys can be compared
    // directly.
    const TProgramRun run = RunThumbnailer(dir, {"-s", "64", input, dir.File("t.png")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadPng(dir.File("t.png")).Picture, preview);
}

TEST(Thumbnailer, EveryOESHeaderGetsAThumbnailInItsTrueProportions) {
    struct TCase {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int32_t width, height;  // of the thumbnail at 128
    };
    std::vector<float> floats(12 * 8, 1.5f);
    floats[5] = std::numeric_limits<float>::quiet_NaN();
    floats[17] = std::numeric_limits<float>::infinity();
    floats[40] = 1e30f;
    // The expected shorter sides are rounded: 160 * 128 / 196 = 104.5 scarcely misses the half and
    // gives 104, and 256 * 128 / 509 = 64.4 gives 64. The last two images fit within 128 and keep
    // their size.
    const TCase cases[] = {
        // The sizes that the viewer gives to other kinds before it looks at the header.
        {"196 x 160 Typ 4, the size of .ST4", OESBytes(196, 160, 4, 196 * 160), 128, 104},
        {"509 x 256 Typ 9, the size of .SLX", OESBytes(509, 256, 9, 509 * 256 * 2), 128, 64},
        {"a single pixel", OESBytes(1, 1, 9, 2), 1, 1},
        {"a float image with values that have no sample",
         korimo::testing::OESFileBytes(MakeHeader(12, 8, 34), korimo::testing::BytesFloat(floats)),
         12, 8},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir.File("in.oes"), c.bytes);
        const TProgramRun run =
            RunThumbnailer(dir, {"-s", "128", dir.File("in.oes"), dir.File("t.png")});
        // Has to stop the test here, since ReadPng would throw on a thumbnail that was not
        // written.
        ASSERT_EQ(run.Status, 0) << c.name << ": " << run.Err;
        const TPicture picture = ReadPng(dir.File("t.png")).Picture;
        EXPECT_EQ(picture.Width, c.width) << c.name;
        EXPECT_EQ(picture.Height, c.height) << c.name;
    }
}

TEST(Thumbnailer, FilesWithoutAThumbnailLeaveNoFile) {
    struct TCase {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // A header without pixels is 512 bytes long, so taking off one byte leaves the longest file
    // that is still too short for a header.
    std::vector<std::uint8_t> cutHeader = OESBytes(8, 8, 9, 0);
    cutHeader.pop_back();
    // Typ 9 takes 2 bytes a pixel, so the 100 x 100 image needs 20000 bytes and has 999. The 32767
    // x 32767 one promises 2147352578 bytes and must end in the same message, not in a failure to
    // get memory. The Typ 16 file carries 128 bytes, 2 for each of its 64 pixels, and is to be
    // refused for its type.
    const TCase cases[] = {
        {"empty file", {}, "Dies ist keine OES-Datei"},
        {"text", {'S', 'I', 'M', 'P', 'L', 'E', ' ', '='}, "Dies ist keine OES-Datei"},
        {"header cut to 511 bytes", cutHeader, "Dies ist keine OES-Datei"},
        {"header alone, 512 bytes", OESBytes(8, 8, 9, 0), "Lesen nach Dateiende (EOF)"},
        {"cut short", OESBytes(100, 100, 9, 999), "Lesen nach Dateiende (EOF)"},
        {"huge size promised, few bytes", OESBytes(32767, 32767, 9, 10),
         "Lesen nach Dateiende (EOF)"},
        {"unsupported pixel type", OESBytes(8, 8, 16, 128),
         "Pixeltyp 16 wird nicht unterst\xC3\xBCtzt"},
        {"an image without pixels", OESBytes(0, 5, 9, 16), "Das Bild hat keine Pixel"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        WriteFile(dir.File("in.oes"), c.bytes);
        std::filesystem::create_directory(dir.File("out"));
        const TProgramRun run =
            RunThumbnailer(dir, {"-s", "256", dir.File("in.oes"), dir.File("out/thumbnail.png")});
        // Status 1 stands for a file that cannot be processed; wrong usage has status 2, tested
        // further down.
        EXPECT_EQ(run.Status, 1) << c.name << ": " << run.Err;
        // Compares the whole of stderr, so any extra line from a library would fail the test.
        EXPECT_EQ(run.Err, "korimo-thumbnailer: " + c.message + ".\n") << c.name;
        EXPECT_TRUE(Entries(dir.File("out")).empty()) << c.name;
    }
}

// The literal is split because a hex escape takes in all hex digits that follow: unsplit, the two
// letters f would become part of \xB6.
const std::string kCannotOpen =
    "korimo-thumbnailer: Die Datei kann nicht ge\xC3\xB6"
    "ffnet werden.\n";

TEST(Thumbnailer, InputsThatCannotBeOpenedAreRefusedWithoutWaiting) {
    TTempDir dir;
    std::filesystem::create_directory(dir.File("folder.oes"));
    // Nobody writes to this pipe, so a plain blocking open for reading would wait forever. The run
    // would then end by the time limit, which the TimedOut check below reports.
    ASSERT_EQ(::mkfifo(dir.File("pipe.oes").c_str(), 0600), 0);
    // The link's target does not exist, so the entry is there but opening it fails.
    std::filesystem::create_symlink(dir.File("gone.oes"), dir.File("link.oes"));
    std::filesystem::create_directory(dir.File("out"));
    // Four different causes, one message: the program is expected not to tell them apart.
    for (const char* name : {"folder.oes", "pipe.oes", "missing.oes", "link.oes"}) {
        const TProgramRun run =
            RunThumbnailer(dir, {"-s", "128", dir.File(name), dir.File("out/thumbnail.png")});
        EXPECT_FALSE(run.TimedOut) << name;
        EXPECT_EQ(run.Status, 1) << name;
        EXPECT_EQ(run.Err, kCannotOpen) << name;
        EXPECT_TRUE(Entries(dir.File("out")).empty()) << name;
    }
}

TEST(Thumbnailer, AFileWithoutReadPermissionCannotBeOpened) {
    TTempDir dir;
    korimo::demo::WriteStarField(dir.File("y.oes"), {64, 48, 9, 3});
    std::filesystem::create_directory(dir.File("out"));
    // Must come before the file loses its permissions, since it would add the read bits again. It
    // also makes the out folder writable for nobody, so that the input is the only obstacle left.
    korimo::testing::OpenToEveryone(dir.Path().string());
    std::filesystem::permissions(dir.File("y.oes"), std::filesystem::perms::none);
    // Called directly because RunThumbnailer would run the program as the current user.
    const TProgramRun run = korimo::testing::RunProgramUnprivileged(
        {Thumbnailer(), "-s", "128", dir.File("y.oes"), dir.File("out/thumbnail.png")}, {},
        dir.Path().string(), 20);
    // Happens when the user cannot be changed or the program lies where nobody cannot reach it.
    // That says nothing about the thumbnailer, so the test is skipped rather than failed.
    if (run.Status == korimo::testing::kCannotRunUnprivileged) GTEST_SKIP() << run.Err;
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, kCannotOpen);
    EXPECT_TRUE(Entries(dir.File("out")).empty());
}

TEST(Thumbnailer, TheContentCountsNotTheName) {
    TTempDir dir;
    const std::string original = dir.File("m51.oes");
    korimo::demo::WriteStarField(original, {300, 200, 9, 5});
    const std::vector<std::uint8_t> bytes = ReadFile(original);
    // Made under the file's ordinary name, as the yardstick for the other names below.
    const TProgramRun reference =
        RunThumbnailer(dir, {"-s", "128", original, dir.File("reference.png")});
    ASSERT_EQ(reference.Status, 0) << reference.Err;
    // As GNOME's sandbox names it (the original's extension kept), and other names, a
    // program's extension among them: only the main window's kind detection looks at names.
    for (const char* name :
         {"gnome-desktop-file-to-thumbnail", "gnome-desktop-file-to-thumbnail.oes", "B.OES",
          "aufnahme.fit", "~stern", "a.b.c", "m51.exe"}) {
        WriteFile(dir.File(name), bytes);
        const TProgramRun run =
            RunThumbnailer(dir, {"-s", "128", dir.File(name), dir.File("t.png")});
        EXPECT_EQ(run.Status, 0) << name << ": " << run.Err;
        // Compares the files byte for byte, not just their pictures, so a PNG that recorded the
        // input's name would fail too.
        EXPECT_EQ(ReadFile(dir.File("t.png")), ReadFile(dir.File("reference.png"))) << name;
    }
}

TEST(Thumbnailer, AnExistingOutputIsReplaced) {
    // Without a sandbox, GNOME's factory names a fresh empty file as the output.
    TTempDir dir;
    const std::string input = dir.File("in.oes");
    korimo::demo::WriteStarField(input, {64, 48, 4, 3});
    // std::string() selects the overload for text; a bare {} would fit both overloads of WriteFile
    // and not compile.
    WriteFile(dir.File("thumbnail.png"), std::string());
    const TProgramRun run = RunThumbnailer(dir, {"-s", "128", input, dir.File("thumbnail.png")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The image fits within 128 and so keeps its width of 64. Had the empty file been left in
    // place, ReadPng would throw.
    EXPECT_EQ(ReadPng(dir.File("thumbnail.png")).Picture.Width, 64);
}

TEST(Thumbnailer, AnOutputThatCannotBeWrittenIsAFailure) {
    TTempDir dir;
    const std::string input = dir.File("in.oes");
    korimo::demo::WriteStarField(input, {64, 48, 4, 3});
    // The folder "missing" is never created, and the program is expected to report that instead of
    // creating it.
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
    // Covers a wrong number of arguments, an unknown option, sizes that are not a plain positive
    // number, one too large for 32 bits, and empty file names. The input itself is valid, so the
    // arguments alone are the reason for refusal.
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
        // The quotes make empty arguments visible in a failure message.
        for (const auto& a : args) shown += "'" + a + "' ";
        EXPECT_EQ(run.Status, 2) << shown;
        // Searches anywhere in stderr, so the program may put a more precise complaint before the
        // usage line.
        EXPECT_NE(run.Err.find("Aufruf: korimo-thumbnailer -s GR\xC3\x96SSE EINGABE AUSGABE"),
                  std::string::npos)
            << shown;
        EXPECT_FALSE(std::filesystem::exists(out)) << shown;
    }
    const TProgramRun version = RunThumbnailer(dir, {"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, std::string("korimo-thumbnailer ") + KORIMO_VERSION + "\n");
    const TProgramRun help = RunThumbnailer(dir, {"--help"});
    EXPECT_EQ(help.Status, 0);
    // rfind from position 0 gives 0 only when the text starts with the usage line. Asked for with
    // --help it belongs on stdout with status 0, whereas after wrong usage it goes to stderr.
    EXPECT_EQ(help.Out.rfind("Aufruf: korimo-thumbnailer -s GR\xC3\x96SSE EINGABE AUSGABE", 0), 0u);
}

}  // namespace
