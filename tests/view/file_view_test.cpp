/*
 * Runs the file view on small files written into temporary directories and checks what it hands
 * back: bitmap, memo lines, flags and a possible exception. A view recognises the file, reads it,
 * builds the preview and then writes the memo, and the tests break this path at different points
 * to see how much of the result remains. The short form of ViewFile works on the global header and
 * grey table, the longer one on those of the caller. Loading and rendering can also be called one
 * after the other, and the last test holds that pair against the single call.
 */
#include "view/file_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "korimodef/korimodef.h"
#include "oes_fixture.h"
#include "rtl/errors.h"

namespace {

using korimo::TOESHeader;
using korimo::testing::MakeExampleHeader;
using korimo::testing::MakeHeader;
using korimo::testing::TTempDir;
using korimo::testing::WriteOESFile;
using korimo::view::TFileViewResult;
using korimo::view::ViewFile;

// The step 37 shares no factor with 4000, so the values jump about and repeat only after 4000
// pixels: pixel 108 is 3996, pixel 109 is 4033 - 4000 = 33. Twelve pixels reach no further than
// 407.
std::vector<std::uint8_t> Ramp16(int count) {
    std::vector<int> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] = (i * 37) % 4000;
    return korimo::testing::Bytes16(values);
}

std::uint32_t Le32(const korimo::rtl::TMemoryStream& stream, int offset) {
    std::uint32_t v;
    // Copied byte by byte because the offsets used, 18 and 22, are not multiples of four. The
    // caller makes sure that the stream reaches four bytes beyond the offset.
    std::memcpy(&v, stream.Data() + offset, 4);
    return v;
}

TEST(FileView, ShowsThePreviewAndTheFiveSummaryLines) {
    TTempDir dir;
    const std::string path =
        WriteOESFile(dir, "m42.oes", MakeExampleHeader(384, 256), Ramp16(384 * 256));
    const TFileViewResult result = ViewFile(path);
    ASSERT_FALSE(result.Error) << korimo::rtl::ErrorMessage(result.Error);
    EXPECT_TRUE(result.PreviewShown);
    EXPECT_TRUE(result.HeaderButtonEnabled);
    EXPECT_TRUE(result.MemoCleared);
    // Memo lines are Windows-1252 bytes: F6 is the o umlaut, B0 the degree sign. The last literal
    // is split because the C would otherwise count as a further hex digit of the escape.
    const std::vector<std::string> expected = {
        "m42.oes",
        "Bildgr\xF6sse: 384 x 256",
        "Aufnahmezeitpunkt: 9.2.2000 21:5:7",
        "Integrationszeit:  0h  1' 30.500\"",
        "Temperatur:  -25.3\xB0"
        "C",
    };
    EXPECT_EQ(result.MemoLines, expected);
    // 384 columns take the zoom 1.1: a 420 x 317 bitmap at 4:3.
    ASSERT_GE(result.Bitmap.Size(), 54);
    // A BMP file holds its width at byte 18 and its height at byte 22, both inside the 54 bytes
    // asserted above.
    EXPECT_EQ(Le32(result.Bitmap, 18), 420u);
    EXPECT_EQ(Le32(result.Bitmap, 22), 317u);
    // One byte per pixel behind 14 + 40 bytes of headers and 256 palette entries of four bytes,
    // which is 1078. The width 420 is a multiple of four, so the rows carry no padding.
    EXPECT_EQ(result.Bitmap.Size(), 420 * 317 + 1078);
    // The short form leaves the header it has read in the global one.
    EXPECT_EQ(korimo::Header.dx, 384);
}

TEST(FileView, AViewWithItsOwnHeaderAndTableLeavesTheGlobalsAlone) {
    TTempDir dir;
    const std::string path =
        WriteOESFile(dir, "m42.oes", MakeExampleHeader(384, 256), Ramp16(384 * 256));
    korimo::Header = TOESHeader{};
    // A 7 at both checked places shows that the table was left alone: the view puts 255 at index
    // 32766 of the table it is given.
    korimo::GreyTable.fill(7);
    TOESHeader header{};
    korimo::TGreyTable table{};
    const TFileViewResult local = ViewFile(path, header, table);
    ASSERT_FALSE(local.Error) << korimo::rtl::ErrorMessage(local.Error);
    EXPECT_EQ(header.dx, 384);
    EXPECT_EQ(korimo::Header.dx, 0);
    EXPECT_EQ(korimo::GreyTable[0], 7);
    EXPECT_EQ(korimo::GreyTable[32766], 7);
    EXPECT_EQ(table[32766], 255);

    // The same file through the globals gives the same bitmap and table.
    const TFileViewResult global = ViewFile(path);
    // Must hold before memcmp, which reads as many bytes from both streams. The global view comes
    // last because it overwrites the globals checked above.
    ASSERT_EQ(global.Bitmap.Size(), local.Bitmap.Size());
    EXPECT_EQ(std::memcmp(global.Bitmap.Data(), local.Bitmap.Data(),
                          static_cast<std::size_t>(local.Bitmap.Size())),
              0);
    EXPECT_EQ(korimo::GreyTable, table);
}

// One changed header field and the memo line it shows up in; line counts from 0, the file name.
struct TSummaryCase {
    const char* name;
    void (*set)(TOESHeader&);
    std::size_t line;
    std::string expected;
};

TEST(FileView, SummaryLineForms) {
    // Dates are packed as year * 512 + month * 32 + day, so 40000 * 512 + 32 + 2 is 2.1.40000, a
    // year too large for a signed 16-bit number. Times count seconds: 75907.9 is 21 h, 5 min and
    // 7.9 s, shown as 7. An integration of 3725.75 s is 1 h, 2 min and 5.75 s. The value 0.0625 is
    // exact in binary, a true tie, so 0.063 proves rounding up where rounding to even would give
    // 0.062.
    const TSummaryCase cases[] = {
        {"seconds are cut, not rounded", [](TOESHeader& h) { h.HoMiSe = 75907.9f; }, 2,
         "Aufnahmezeitpunkt: 9.2.2000 21:5:7"},
        {"parts held unsigned", [](TOESHeader& h) { h.YeMoDa = 40000.0f * 512 + 32 + 2; }, 2,
         "Aufnahmezeitpunkt: 2.1.40000 21:5:7"},
        {"under a minute", [](TOESHeader& h) { h.Integration = 30.0f; }, 3,
         "Integrationszeit:  0h  0' 30.000\""},
        {"hours shown", [](TOESHeader& h) { h.Integration = 3725.75f; }, 3,
         "Integrationszeit:  1h  2'  5.750\""},
        {"seconds rounded half up", [](TOESHeader& h) { h.Integration = 0.0625f; }, 3,
         "Integrationszeit:  0h  0'  0.063\""},
        {"zero degrees padded", [](TOESHeader& h) { h.Temperature = 0.0f; }, 4,
         "Temperatur:    0.0\xB0"
         "C"},
        {"negative zero keeps its sign", [](TOESHeader& h) { h.Temperature = -0.0f; }, 4,
         "Temperatur:   -0.0\xB0"
         "C"},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        // Built anew for each case, so that no change carries over; date and time not set by a
        // case are those of the example.
        TOESHeader header = MakeExampleHeader(4, 3);
        c.set(header);
        const TFileViewResult result = ViewFile(WriteOESFile(dir, "f.oes", header, Ramp16(12)));
        ASSERT_FALSE(result.Error) << c.name << ": " << korimo::rtl::ErrorMessage(result.Error);
        // Stops here if lines are missing, since the next line indexes up to 4.
        ASSERT_EQ(result.MemoLines.size(), 5u) << c.name;
        EXPECT_EQ(result.MemoLines[c.line], c.expected) << c.name;
    }
}

// The pairs 289/290 and 499/500 stand on both sides of the two limits. Zero and negative widths
// fall under the first and keep the zoom 1.
TEST(FileView, ZoomFollowsTheImageWidth) {
    struct {
        std::int16_t dx;
        float zoom;
    } cases[] = {{-5, 1.0f},  {0, 1.0f},   {289, 1.0f},  {290, 1.1f},
                 {499, 1.1f}, {500, 0.5f}, {32767, 0.5f}};
    for (const auto& c : cases) EXPECT_EQ(korimo::view::ChooseZoom(c.dx), c.zoom) << c.dx;
    // Spells out the float nearest to 1.1; a result computed as a double 1.1 would not compare
    // equal.
    EXPECT_EQ(korimo::view::ChooseZoom(290), 1.10000002384185791015625f);
}

struct TRejectCase {
    const char* name;
    std::vector<std::uint8_t> content;
    std::string line;
};

// Refusal is an ordinary outcome here: the memo is cleared and gets its one line, and Error stays
// empty.
TEST(FileView, FilesWithoutPreviewGetOneLine) {
    TOESHeader oes = MakeHeader(2, 2, 9);
    std::vector<std::uint8_t> st4Sized = korimo::testing::OESFileBytes(oes, Ramp16(4));
    // Header and pixels are valid, and only the length, filled up with zeros, makes the detection
    // take the file for another kind.
    st4Sized.resize(31872);
    const TRejectCase cases[] = {
        {"plain text", {'h', 'a', 'l', 'l', 'o'}, "Dies ist keine OES-Datei"},
        {"empty file", {}, "Dies ist keine OES-Datei"},
        {"OES header but the size of another kind", st4Sized, "Dies ist keine OES-Datei"},
        {"unsupported pixel type", korimo::testing::OESFileBytes(MakeHeader(2, 2, 16), Ramp16(4)),
         "Pixeltyp 16 wird nicht unterst\xFCtzt"},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.File("x.dat");
        korimo::testing::WriteFile(path, c.content);
        const TFileViewResult result = ViewFile(path);
        EXPECT_FALSE(result.Error) << c.name;
        EXPECT_FALSE(result.PreviewShown) << c.name;
        EXPECT_FALSE(result.HeaderButtonEnabled) << c.name;
        EXPECT_TRUE(result.MemoCleared) << c.name;
        EXPECT_EQ(result.MemoLines, std::vector<std::string>{c.line}) << c.name;
    }
    // A file that does not exist gets the same line as one of a foreign format; the OES test below
    // tells the two apart.
    const TFileViewResult missing = ViewFile(dir.File("missing.oes"));
    EXPECT_EQ(missing.MemoLines, std::vector<std::string>{"Dies ist keine OES-Datei"});
}

// The view as Korimo's own commands start it: from the OES test instead of the kind detection.
// Only the decision differs; an OES file that both take is shown alike.
TEST(FileView, StartedFromTheOESTestItTakesEveryOESHeaderAndSaysWhyNot) {
    struct TCase {
        const char* name;
        std::vector<std::uint8_t> content;  // empty: no such file
        std::string kindDetection;          // the one line, empty when shown
        std::string oesTest;
    };
    // Split after F6 because the following f is a hex digit too.
    const std::string cannotOpen =
        "Die Datei kann nicht ge\xF6"
        "ffnet werden";
    std::vector<std::uint8_t> st4Sized = korimo::testing::OESFileBytes(MakeHeader(2, 2, 9), {});
    // The file had no pixels so far. The filling supplies the 8 bytes that 2 x 2 pixels of 16 bits
    // need, and the rest lies unused behind them.
    st4Sized.resize(31872, 1);
    const TCase cases[] = {
        {"an OES file", korimo::testing::OESFileBytes(MakeHeader(2, 2, 9), Ramp16(4)), "", ""},
        {"OES header in a file of the size of .ST4", st4Sized, "Dies ist keine OES-Datei", ""},
        {"missing", {}, "Dies ist keine OES-Datei", cannotOpen},
        {"text", {'h', 'a', 'l', 'l', 'o'}, "Dies ist keine OES-Datei", "Dies ist keine OES-Datei"},
        {"unsupported pixel type", korimo::testing::OESFileBytes(MakeHeader(2, 2, 16), Ramp16(4)),
         "Pixeltyp 16 wird nicht unterst\xFCtzt", "Pixeltyp 16 wird nicht unterst\xFCtzt"},
    };
    for (const auto& c : cases) {
        // A directory for each case, or the missing file would be found as the one left by the
        // case before.
        TTempDir dir;
        const std::string path = dir.File("x.oes");
        if (!c.content.empty()) korimo::testing::WriteFile(path, c.content);
        for (const auto recognition :
             {korimo::view::TRecognition::KindDetection, korimo::view::TRecognition::OESTest}) {
            const bool oesTest = recognition == korimo::view::TRecognition::OESTest;
            const std::string& line = oesTest ? c.oesTest : c.kindDetection;
            const std::string what = std::string(c.name) + (oesTest ? ", OES test" : ", kinds");
            // Fresh for each recognition, so the second view cannot profit from what the first one
            // left.
            TOESHeader header{};
            korimo::TGreyTable table{};
            const TFileViewResult result = ViewFile(path, header, table, nullptr, recognition);
            EXPECT_FALSE(result.Error) << what;
            EXPECT_EQ(result.PreviewShown, line.empty()) << what;
            EXPECT_TRUE(result.MemoCleared) << what;
            if (!line.empty()) {
                EXPECT_EQ(result.MemoLines, std::vector<std::string>{line}) << what;
            }
        }
    }
}

TEST(FileView, AnErrorWhileBuildingThePreviewLeavesTheMemoAlone) {
    TTempDir dir;
    // 10 x 10 pixels need 200 bytes, and 55 values give only 110, so reading runs into the end of
    // the file.
    const std::string path = WriteOESFile(dir, "short.oes", MakeExampleHeader(10, 10), Ramp16(55));
    const TFileViewResult result = ViewFile(path);
    // Must stop the test when empty, because rethrow_exception may not be given a null pointer.
    ASSERT_TRUE(result.Error);
    EXPECT_EQ(korimo::rtl::ErrorMessage(result.Error), "Lesen nach Dateiende (EOF)");
    EXPECT_THROW(std::rethrow_exception(result.Error), korimo::rtl::EInOutError);
    EXPECT_FALSE(result.PreviewShown);
    EXPECT_FALSE(result.HeaderButtonEnabled);
    // The memo is cleared only once the preview stands, so after this error the caller keeps the
    // text it was showing.
    EXPECT_FALSE(result.MemoCleared);
    EXPECT_TRUE(result.MemoLines.empty());
}

TEST(FileView, AnErrorWhileWritingTheSummaryKeepsThePreviewAndTheLinesSoFar) {
    TTempDir dir;
    TOESHeader header = MakeExampleHeader(4, 3);
    // Infinity cannot be turned into hours and minutes. The time is the third memo line, so the
    // name and the size are already written when the error comes.
    header.HoMiSe = std::numeric_limits<float>::infinity();
    const TFileViewResult result = ViewFile(WriteOESFile(dir, "inf.oes", header, Ramp16(12)));
    ASSERT_TRUE(result.Error);
    EXPECT_THROW(std::rethrow_exception(result.Error), korimo::rtl::EInvalidOp);
    EXPECT_EQ(korimo::rtl::ErrorMessage(result.Error),
              "Fehler bei Flie\xDF"
              "kommaoperation");
    // The preview was finished before the summary began, and the error does not take it back.
    EXPECT_TRUE(result.PreviewShown);
    EXPECT_TRUE(result.HeaderButtonEnabled);
    EXPECT_TRUE(result.MemoCleared);
    EXPECT_EQ(result.MemoLines, (std::vector<std::string>{"inf.oes", "Bildgr\xF6sse: 4 x 3"}));
}

TEST(FileView, FileNamesReachTheMemoAsWindows1252) {
    TTempDir dir;
    // The name on disk is UTF-8: C3 A4 is an a umlaut, E2 82 AC the euro sign. In the memo they
    // become the single bytes E4 and 80; the euro tells Windows-1252 from Latin-1, which has none.
    const std::string path =
        WriteOESFile(dir, "M\xC3\xA4nner \xE2\x82\xAC.oes", MakeExampleHeader(4, 3), Ramp16(12));
    const TFileViewResult result = ViewFile(path);
    ASSERT_EQ(result.MemoLines.size(), 5u);
    EXPECT_EQ(result.MemoLines[0], "M\xE4nner \x80.oes");
}

}  // namespace

namespace {

// What happens to the file between its detection and its reading, and the memo that results.
struct TChangeCase {
    const char* name;
    void (*change)(const std::string& path);
    std::vector<std::string> lines;
};

TEST(FileView, AFileThatChangesAfterDetectionGetsALineThatSaysWhy) {
    // The text has 600 bytes, more than the 512 of a header, so it is the content and not a lack
    // of bytes that gives it away.
    const TChangeCase cases[] = {
        {"deleted",
         [](const std::string& p) { std::filesystem::remove(p); },
         {"Die Datei kann nicht ge\xF6"
          "ffnet werden"}},
        {"replaced by a directory",
         [](const std::string& p) {
             // The file has to go first, as no directory can be made under a name that is taken.
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         },
         {"Die Datei kann nicht ge\xF6"
          "ffnet werden"}},
        {"replaced by text",
         [](const std::string& p) { korimo::testing::WriteFile(p, std::string(600, 'x')); },
         {"Dies ist keine OES-Datei"}},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        const std::string path = WriteOESFile(dir, "f.oes", MakeExampleHeader(4, 3), Ramp16(12));
        // The callback runs once the file has been recognised, so the view meets the changed file
        // with a decision already made. It reports this as a memo line, not as an Error.
        const TFileViewResult result = ViewFile(path, [&] { c.change(path); });
        EXPECT_FALSE(result.Error) << c.name;
        EXPECT_FALSE(result.PreviewShown) << c.name;
        EXPECT_TRUE(result.MemoCleared) << c.name;
        EXPECT_EQ(result.MemoLines, c.lines) << c.name;
    }
}

}  // namespace

namespace {

// The sizes are compared first, so memcmp never reads beyond the shorter stream.
bool SameBytes(const korimo::rtl::TMemoryStream& a, const korimo::rtl::TMemoryStream& b) {
    // memcmp takes no null pointer, not even for no bytes: an empty stream has no data.
    return a.Size() == b.Size() &&
           (a.Size() == 0 ||
            std::memcmp(a.Data(), b.Data(), static_cast<std::size_t>(a.Size())) == 0);
}

// Loading and rendering as two steps, with the pixels kept, give the view of one step: the same
// header, table, bitmap, lines and errors; what is loaded holds the file's pixel bytes and the
// display range the preview was made with.
TEST(FileView, LoadingThenRenderingIsTheViewAndKeepsThePixels) {
    TTempDir dir;
    TOESHeader badTime = MakeExampleHeader(4, 3);
    badTime.HoMiSe = std::numeric_limits<float>::infinity();
    TOESHeader float32 = MakeExampleHeader(5, 2, 32);
    // Limits that enclose the pixels below, which run from 0 in steps of 397 to 9 * 397 = 3573.
    float32.Maximum = 4000;
    float32.Minimum = 0;
    std::vector<float> floats;
    for (int i = 0; i < 10; ++i) floats.push_back(static_cast<float>(i * 397 % 4000));
    struct TCase {
        const char* name;
        std::string path;
        // Width * height * bytes per pixel: 4 * 3 * 2 = 24 for type 9, 5 * 2 * 4 = 40 for type 32.
        // Zero stands for a file that is not read to its end, and then nothing may be kept.
        std::size_t pixelBytes;  // kept when the file is read
    };
    const TCase cases[] = {
        {"Typ 9", WriteOESFile(dir, "m42.oes", MakeExampleHeader(384, 256), Ramp16(384 * 256)),
         384 * 256 * 2},
        {"Typ 32", WriteOESFile(dir, "f.oes", float32, korimo::testing::BytesFloat(floats)), 40},
        {"an error in the summary", WriteOESFile(dir, "inf.oes", badTime, Ramp16(12)), 24},
        {"cut short", WriteOESFile(dir, "short.oes", MakeExampleHeader(10, 10), Ramp16(55)), 0},
        {"no OES file", WriteOESFile(dir, "x.oes", MakeHeader(2, 2, 16), Ramp16(4)), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOESHeader oneHeader{};
        korimo::TGreyTable oneTable{};
        // The view in one step is the yardstick for the two steps that follow.
        const TFileViewResult one = ViewFile(c.path, oneHeader, oneTable);

        TOESHeader header{};
        korimo::TGreyTable table{};
        korimo::view::TLoadedFile loaded;
        TFileViewResult two = korimo::view::LoadFile(c.path, header, {nullptr, {}, true}, loaded);
        // Kept now because rendering goes on in the same result and can add an error of its own,
        // as with the infinite time. The load without samples is compared with this text further
        // down.
        const std::string loadError = korimo::rtl::ErrorMessage(two.Error);
        // If reading failed there is nothing to render, and the result of loading alone must
        // already equal that of the single call.
        if (loaded.Read) korimo::view::RenderFileView(c.path, loaded, table, two);

        EXPECT_EQ(std::memcmp(&header, &oneHeader, sizeof header), 0);
        EXPECT_EQ(table, oneTable);
        EXPECT_TRUE(SameBytes(two.Bitmap, one.Bitmap));
        EXPECT_EQ(two.PreviewShown, one.PreviewShown);
        EXPECT_EQ(two.MemoCleared, one.MemoCleared);
        EXPECT_EQ(two.MemoLines, one.MemoLines);
        EXPECT_EQ(korimo::rtl::ErrorMessage(two.Error), korimo::rtl::ErrorMessage(one.Error));

        EXPECT_EQ(loaded.Read, c.pixelBytes > 0);
        // Rendering uses the samples up, so a loaded file can be rendered once; the pixels stay.
        EXPECT_EQ(loaded.Samples.Size(), 0) << "released";
        const auto file = korimo::testing::ReadFile(c.path);
        // Guards the memcmp below, which starts behind the 512 bytes of the file's header.
        ASSERT_EQ(loaded.Pixels.Size(), static_cast<std::int64_t>(c.pixelBytes));
        EXPECT_TRUE(c.pixelBytes == 0 ||
                    std::memcmp(loaded.Pixels.Data(), file.data() + 512, c.pixelBytes) == 0);
        if (loaded.Read) {
            EXPECT_EQ(std::memcmp(&loaded.Header, &header, sizeof header), 0);
            // The grey table of the preview runs from the low to the high cut.
            EXPECT_EQ(table[static_cast<std::size_t>(loaded.Low)], 0);
            EXPECT_EQ(table[static_cast<std::size_t>(loaded.High)], 255);
        }

        // Without the samples (the image window's own reading): the same range and pixels, and
        // no preview can be made of it.
        TOESHeader countingHeader{};
        korimo::view::TLoadedFile counted;
        // The fourth option, false, leaves the samples out.
        const TFileViewResult counting =
            korimo::view::LoadFile(c.path, countingHeader, {nullptr, {}, true, false}, counted);
        EXPECT_EQ(counted.Read, loaded.Read);
        EXPECT_EQ(korimo::rtl::ErrorMessage(counting.Error), loadError);
        EXPECT_EQ(std::memcmp(&countingHeader, &header, sizeof header), 0);
        EXPECT_EQ(counted.Samples.Size(), 0);
        ASSERT_EQ(counted.Pixels.Size(), static_cast<std::int64_t>(c.pixelBytes));
        EXPECT_TRUE(c.pixelBytes == 0 ||
                    std::memcmp(counted.Pixels.Data(), file.data() + 512, c.pixelBytes) == 0);
        // Without a read there is no range to compare and nothing to render.
        if (!counted.Read) continue;
        EXPECT_EQ(counted.Low, loaded.Low);
        EXPECT_EQ(counted.High, loaded.High);
        TFileViewResult none;
        // Rendering without samples is a mistake of the caller, so it is thrown instead of being
        // stored in the result's Error.
        EXPECT_THROW(korimo::view::RenderFileView(c.path, counted, table, none), std::logic_error);
    }
}

}  // namespace
