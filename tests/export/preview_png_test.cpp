// The preview as a PNG: the bitmap's colours pixel for pixel, the scaled rendering against the
// area average of the bitmap, and inputs and outputs that fail without leaving a file.
#include "export/preview_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo_files.h"
#include "export/atomic_file.h"
#include "oes_fixture.h"
#include "preview_check.h"
#include "rtl/errors.h"

namespace {

using korimo::exporter::EEmptyPreview;
using korimo::exporter::EOutputError;
using korimo::exporter::ERefusedFile;
using korimo::exporter::FitWithin;
using korimo::exporter::WritePreviewPng;
using korimo::testing::Entries;
using korimo::testing::MakeHeader;
using korimo::testing::PlainAreaAverage;
using korimo::testing::PreviewPicture;
using korimo::testing::ReadFile;
using korimo::testing::ReadPng;
using korimo::testing::TDecodedPng;
using korimo::testing::TPicture;
using korimo::testing::TTempDir;
using korimo::testing::WriteFile;
using korimo::testing::WriteOESFile;

// A star field of the given size and pixel type, written to dir.
std::string WriteField(const TTempDir& dir, const std::string& name, std::int32_t width,
                       std::int32_t height, std::int32_t typ) {
    const std::string path = dir.File(name);
    korimo::demo::WriteStarField(path, {width, height, typ, static_cast<std::uint32_t>(width)});
    return path;
}

struct TShape {
    const char* name;
    std::int32_t width, height, typ;
};

// Zoom 1, 1.1 and 0.5, wider and taller than high, all four pixel types.
const TShape kShapes[] = {
    {"192 x 165 Typ 34, zoom 1, 4:3", 192, 165, 34},
    {"165 x 192 Typ 4, zoom 1, square", 165, 192, 4},
    {"384 x 256 Typ 32, zoom 1.1", 384, 256, 32},
    {"600 x 400 Typ 9, zoom 0.5", 600, 400, 9},
    {"3 x 3 Typ 9, the narrowest preview", 3, 3, 9},
};

TEST(PreviewPng, HoldsTheBitmapsColoursPixelForPixel) {
    TTempDir dir;
    for (const auto& shape : kShapes) {
        const std::string input = WriteField(dir, "in.oes", shape.width, shape.height, shape.typ);
        const std::string output = dir.File("out.png");
        WritePreviewPng(input, output, 0, true);
        const TDecodedPng png = ReadPng(output);
        EXPECT_EQ(png.Picture, PreviewPicture(input)) << shape.name;
        EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_PALETTE) << shape.name;
        EXPECT_EQ(png.BitDepth, 8) << shape.name;
        EXPECT_EQ(png.PaletteEntries, 256u) << shape.name;
        EXPECT_EQ(png.Interlace, PNG_INTERLACE_NONE) << shape.name;
    }
}

TEST(PreviewPng, ScaledIsTheAreaAverageOfTheBitmap) {
    TTempDir dir;
    for (const auto& shape : kShapes) {
        const std::string input = WriteField(dir, "in.oes", shape.width, shape.height, shape.typ);
        const TPicture preview = PreviewPicture(input);
        for (const int maxSize : {1, 64, 100, 256}) {
            const std::string output = dir.File("out.png");
            WritePreviewPng(input, output, maxSize, true);
            const TDecodedPng png = ReadPng(output);
            const auto size = FitWithin(preview.Width, preview.Height, maxSize);
            const std::string what = std::string(shape.name) + ", size " + std::to_string(maxSize);
            EXPECT_EQ(png.Picture, PlainAreaAverage(preview, size.Width, size.Height)) << what;
            EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_RGB) << what;
            EXPECT_EQ(png.BitDepth, 8) << what;
        }
    }
}

TEST(PreviewPng, ScaledFitsTheSquareKeepsTheAspectAndNeverGrows) {
    TTempDir dir;
    const std::string input = WriteField(dir, "in.oes", 600, 400, 9);  // preview 300 x 225
    struct TCase {
        int maxSize;
        std::int32_t width, height;
    };
    for (const TCase c : {TCase{128, 128, 96}, TCase{256, 256, 192}, TCase{300, 300, 225},
                          TCase{1024, 300, 225}, TCase{2, 2, 2}}) {
        const std::string output = dir.File("out.png");
        WritePreviewPng(input, output, c.maxSize, true);
        const TPicture picture = ReadPng(output).Picture;
        EXPECT_EQ(picture.Width, c.width) << c.maxSize;
        EXPECT_EQ(picture.Height, c.height) << c.maxSize;
    }
    // Unscaled at a size it fits in: the bitmap's own colours.
    WritePreviewPng(input, dir.File("out.png"), 1024, true);
    EXPECT_EQ(ReadPng(dir.File("out.png")).Picture, PreviewPicture(input));
}

TEST(PreviewPng, APreviewMadeBeforeAnErrorInTheSummaryIsWritten) {
    TTempDir dir;
    korimo::TOESHeader header = MakeHeader(4, 4, 9);
    header.YeMoDa = std::numeric_limits<float>::quiet_NaN();
    const std::string input = WriteOESFile(dir, "nan-date.oes", header,
                                           korimo::testing::Bytes16(std::vector<int>(16, 7)));
    WritePreviewPng(input, dir.File("out.png"), 0, false);
    EXPECT_EQ(ReadPng(dir.File("out.png")).Picture, PreviewPicture(input));
}

// Checks that call raises an rtl error of type E whose message is message.
template <typename E>
std::function<void(const std::function<void()>&)> Raises(std::string message) {
    return [message](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "nothing raised";
        } catch (const E& e) {
            EXPECT_EQ(e.Message(), message);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "another error: " << e.what();
        }
    };
}

TEST(PreviewPng, RefusedDamagedAndUnwritableCasesLeaveNoFile) {
    struct TCase {
        const char* name;
        std::function<std::string(const TTempDir&)> input;  // returns the input's path
        std::string output;                                 // the output's name in the folder
        std::function<void(const std::function<void()>&)> check;
    };
    const auto cut = [](const TTempDir& d) {
        return WriteOESFile(d, "cut.oes", MakeHeader(100, 100, 9), std::vector<std::uint8_t>(999));
    };
    const TCase cases[] = {
        {"no OES file",
         [](const TTempDir& d) {
             WriteFile(d.File("notes.oes"), std::string("Himmel klar, Seeing gut.\r\n"));
             return d.File("notes.oes");
         },
         "out.png", Raises<ERefusedFile>("Dies ist keine OES-Datei")},
        {"missing input", [](const TTempDir& d) { return d.File("missing.oes"); }, "out.png",
         Raises<ERefusedFile>("Dies ist keine OES-Datei")},
        {"unsupported pixel type",
         [](const TTempDir& d) {
             return WriteOESFile(d, "typ7.oes", MakeHeader(4, 4, 7), std::vector<std::uint8_t>(32));
         },
         "out.png", Raises<ERefusedFile>("Pixeltyp 7 wird nicht unterst\xFCtzt")},
        {"OES header in a file of a size taken by another kind",
         [](const TTempDir& d) {
             return WriteOESFile(d, "st4-size.oes", MakeHeader(4, 4, 9),
                                 std::vector<std::uint8_t>(31872 - 512));
         },
         "out.png", Raises<ERefusedFile>("Dies ist keine OES-Datei")},
        {"cut short", cut, "out.png", Raises<korimo::rtl::EInOutError>(korimo::rtl::kMsgEndOfFile)},
        {"a preview 0 pixels wide",
         [](const TTempDir& d) {
             return WriteOESFile(d, "one.oes", MakeHeader(1, 1, 9), std::vector<std::uint8_t>(2));
         },
         "out.png", Raises<EEmptyPreview>(korimo::exporter::kMsgEmptyPreview)},
        {"output folder missing",
         [](const TTempDir& d) { return WriteField(d, "ok.oes", 8, 8, 9); }, "missing/out.png",
         Raises<EOutputError>("Die Datei kann nicht angelegt werden: Der Ordner existiert nicht")},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        const std::string input = c.input(dir);
        const std::vector<std::string> before = Entries(dir.Path());
        c.check([&] { WritePreviewPng(input, dir.File(c.output), 0, false); });
        EXPECT_EQ(Entries(dir.Path()), before) << c.name;
    }
}

TEST(PreviewPng, AnExistingOutputIsReplacedOnlyWhenAsked) {
    TTempDir dir;
    const std::string input = WriteField(dir, "in.oes", 8, 8, 9);
    const std::string output = dir.File("out.png");
    WriteFile(output, std::string("old"));
    Raises<EOutputError>(std::string("Die Datei kann nicht umbenannt werden: ") +
                         korimo::exporter::kMsgOutputExists)(
        [&] { WritePreviewPng(input, output, 0, false); });
    const std::vector<std::uint8_t> kept = ReadFile(output);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"in.oes", "out.png"}));

    WritePreviewPng(input, output, 0, true);
    EXPECT_EQ(ReadPng(output).Picture, PreviewPicture(input));
}

TEST(PreviewPng, FilesWrittenAtOnceOnSeveralThreadsAreEachTheirOwn) {
    TTempDir dir;
    const TShape shapes[] = {kShapes[0], kShapes[1], kShapes[2], kShapes[3]};
    std::vector<std::string> inputs;
    for (std::size_t k = 0; k < std::size(shapes); ++k) {
        inputs.push_back(WriteField(dir, "in" + std::to_string(k) + ".oes", shapes[k].width,
                                    shapes[k].height, shapes[k].typ));
    }
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> threads;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            threads.emplace_back([&, k] {
                WritePreviewPng(inputs[k], dir.File("out" + std::to_string(k) + ".png"), 0, true);
            });
        }
        for (auto& t : threads) t.join();
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            EXPECT_EQ(ReadPng(dir.File("out" + std::to_string(k) + ".png")).Picture,
                      PreviewPicture(inputs[k]))
                << shapes[k].name;
        }
    }
}

}  // namespace
