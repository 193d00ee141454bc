// The preview as a PNG: the bitmap's colours pixel for pixel, the scaled rendering of the image in
// its true proportions against the area average of its grey picture, and inputs and outputs that
// fail without leaving a file.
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
#include "export/png_file.h"
#include "oes_fixture.h"
#include "preview_check.h"
#include "rtl/atomic_file.h"
#include "rtl/errors.h"
#include "view/file_view.h"

namespace {

using korimo::exporter::EEmptyPreview;
using korimo::exporter::ERefusedFile;
using korimo::exporter::FitWithin;
using korimo::exporter::WritePreviewPng;
using korimo::rtl::EOutputError;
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
    // The last value follows the width, so images of different widths are also written with
    // different values there.
    korimo::demo::WriteStarField(path, {width, height, typ, static_cast<std::uint32_t>(width)});
    return path;
}

// One image to export: the name only labels failure messages, while width, height and typ decide
// the input file that WriteField writes.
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

// Checks that call raises an rtl error of type E whose message is message.
template <typename E>
std::function<void(const std::function<void()>&)> Raises(std::string message) {
    // The closure copies message because it outlives this call: the refusal cases keep such
    // closures in a table and run them later. Giving them all one function type lets cases that
    // expect different error classes share that table.
    return [message](const std::function<void()>& call) {
        try {
            call();
            // ADD_FAILURE records the failure without throwing, so neither handler below sees it.
            ADD_FAILURE() << "nothing raised";
        } catch (const E& e) {
            // This handler must stand before the general one, since handlers are tried in order.
            // It also accepts classes derived from E, so the message is what tells apart errors of
            // the same family.
            EXPECT_EQ(e.Message(), message);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "another error: " << e.what();
        }
    };
}

// A maxSize of 0 asks for the unscaled preview. That form is a palette picture, so the palette and
// bit depth are checked as well as the colours, which would look the same in an RGB file.
TEST(PreviewPng, HoldsTheBitmapsColoursPixelForPixel) {
    TTempDir dir;
    for (const auto& shape : kShapes) {
        const std::string input = WriteField(dir, "in.oes", shape.width, shape.height, shape.typ);
        const std::string output = dir.File("out.png");
        // Each shape reuses the names in.oes and out.png, so the output has to be replaced from
        // the second shape on.
        WritePreviewPng(input, output, 0, true);
        const TDecodedPng png = ReadPng(output);
        EXPECT_EQ(png.Picture, PreviewPicture(input)) << shape.name;
        EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_PALETTE) << shape.name;
        EXPECT_EQ(png.BitDepth, 8) << shape.name;
        EXPECT_EQ(png.PaletteEntries, 256u) << shape.name;
        EXPECT_EQ(png.Interlace, PNG_INTERLACE_NONE) << shape.name;
    }
}

// The scaled picture at a size the image fits in: the image's own pixels in the viewer's greys.
TPicture GreyPicture(const TTempDir& dir, const std::string& input, std::int32_t width,
                     std::int32_t height) {
    const std::string output = dir.File("grey.png");
    // With the longer side as the limit, FitWithin has nothing to shrink: 600 x 400 with limit 600
    // stays 600 x 400. Passing 0 instead would give the viewer's preview with its own zoom and
    // proportions.
    WritePreviewPng(input, output, std::max(width, height), true);
    return ReadPng(output).Picture;
}

// The full-size scaled export serves as the reference, and PlainAreaAverage shrinks it
// independently of the exporter. That reference comes from WritePreviewPng too, so its own colours
// are checked separately against the viewer's bitmap in the next test.
TEST(PreviewPng, ScaledIsTheAreaAverageOfTheImagesGreyPicture) {
    TTempDir dir;
    for (const auto& shape : kShapes) {
        const std::string input = WriteField(dir, "in.oes", shape.width, shape.height, shape.typ);
        const TPicture grey = GreyPicture(dir, input, shape.width, shape.height);
        // The averages below only mean something if the reference has one pixel for each image
        // pixel, so a wrong size ends the test here.
        ASSERT_EQ(grey.Width, shape.width) << shape.name;
        ASSERT_EQ(grey.Height, shape.height) << shape.name;
        // Limit 1 squeezes the whole image into one pixel, 64 and 100 mostly give ratios where an
        // output pixel covers fractions of source pixels, and 256 exceeds the smaller shapes,
        // which then keep their own size.
        for (const int maxSize : {1, 64, 100, 256}) {
            const std::string output = dir.File("out.png");
            WritePreviewPng(input, output, maxSize, true);
            const TDecodedPng png = ReadPng(output);
            const auto size = FitWithin(shape.width, shape.height, maxSize);
            const std::string what = std::string(shape.name) + ", size " + std::to_string(maxSize);
            EXPECT_EQ(png.Picture, PlainAreaAverage(grey, size.Width, size.Height)) << what;
            // Scaled pictures are stored as RGB, unlike the palette form of the unscaled preview.
            EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_RGB) << what;
            EXPECT_EQ(png.BitDepth, 8) << what;
        }
    }
}

TEST(PreviewPng, TheGreyPictureHoldsThePreviewsColourOfEachImagePixel) {
    // A square image below 290 columns is previewed at zoom 1: screen column x shows image column
    // x, and line y from 2 on shows row y - 1 (line 1 shows row 1 once more). With the columns a
    // multiple of 4 the bitmap holds every column, so without its first line it is the image.
    const TShape squares[] = {
        {"64 x 64 Typ 9", 64, 64, 9},
        {"128 x 128 Typ 4", 128, 128, 4},
        {"100 x 100 Typ 32", 100, 100, 32},
        {"200 x 200 Typ 34", 200, 200, 34},
    };
    TTempDir dir;
    for (const auto& shape : squares) {
        const std::string input = WriteField(dir, "in.oes", shape.width, shape.height, shape.typ);
        TPicture expected = PreviewPicture(input);
        // The extra line is the doubled first row: 64 rows give 65 screen lines.
        ASSERT_EQ(expected.Height, shape.height + 1) << shape.name;
        // Pixels are stored row by row from the top, so dropping the first Width entries removes
        // exactly one line. The height has to follow, because the pictures are compared by size as
        // well as by pixels.
        expected.Pixels.erase(expected.Pixels.begin(), expected.Pixels.begin() + expected.Width);
        expected.Height -= 1;
        EXPECT_EQ(GreyPicture(dir, input, shape.width, shape.height), expected) << shape.name;
    }
}

TEST(PreviewPng, ScaledKeepsTheImagesTrueProportionsAndNeverGrows) {
    TTempDir dir;
    struct TCase {
        std::int32_t imageWidth, imageHeight;
        int maxSize;
        // The size the exported picture must have.
        std::int32_t width, height;
    };
    // The longer side takes the limit and the other is rounded to the nearest pixel: 384 x 256 at
    // 256 gives 256 * 256 / 384 = 170.67, so 171, while 600 x 400 at 128 gives 85.33, so 85. For
    // 165 x 192 the height is the longer side, and 165 * 64 / 192 is exactly 55.
    const TCase cases[] = {
        {384, 256, 256, 256, 171},  // square pixels, not the preview's 4:3
        {600, 400, 128, 128, 85},   {600, 400, 256, 256, 171}, {600, 400, 300, 300, 200},
        {600, 400, 1024, 600, 400},  // the image's own size, never more
        {600, 400, 2, 2, 1},        {165, 192, 64, 55, 64},    {1, 1, 256, 1, 1},
    };
    for (const TCase& c : cases) {
        const std::string what = std::to_string(c.imageWidth) + " x " +
                                 std::to_string(c.imageHeight) + " at " + std::to_string(c.maxSize);
        const std::string input = WriteField(dir, "in.oes", c.imageWidth, c.imageHeight, 9);
        const std::string output = dir.File("out.png");
        WritePreviewPng(input, output, c.maxSize, true);
        const TPicture picture = ReadPng(output).Picture;
        EXPECT_EQ(picture.Width, c.width) << what;
        EXPECT_EQ(picture.Height, c.height) << what;
    }
}

TEST(PreviewPng, EachScaledPixelIsTheMeanOfTheGreysItCovers) {
    // Columns alternately 0 and 1000: the display range runs from 0 to 1000, so they are drawn
    // black (grey 0) and white (grey 255, drawn 252). Halved, each pixel covers two of each.
    TTempDir dir;
    // The samples go in row by row, 4 rows of 8, matching the 8 x 4 header.
    std::vector<int> values;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 8; ++column) values.push_back(column % 2 == 0 ? 0 : 1000);
    }
    const std::string input =
        WriteOESFile(dir, "stripes.oes", MakeHeader(8, 4, 9), korimo::testing::Bytes16(values));
    // The full-size picture is checked first, so that a wrong mean further down can be told from
    // wrong source colours.
    TPicture own = GreyPicture(dir, input, 8, 4);
    for (std::int32_t x = 0; x < 8; ++x) {
        const std::uint8_t c = x % 2 == 0 ? 0 : 252;
        EXPECT_EQ(own.At(x, 3), (korimo::testing::TColour{c, c, c})) << x;
    }
    // A limit of 4 turns 8 x 4 into 4 x 2, so each output pixel covers a 2 x 2 block: (0 + 252 + 0
    // + 252) / 4 = 126. The mean is taken over the drawn colours; the grey numbers 0 and 255 would
    // average 127.5.
    WritePreviewPng(input, dir.File("half.png"), 4, true);
    const TPicture half = ReadPng(dir.File("half.png")).Picture;
    // Without the size checks an empty picture would pass the loop below, which would then compare
    // nothing.
    ASSERT_EQ(half.Width, 4);
    ASSERT_EQ(half.Height, 2);
    for (const auto& pixel : half.Pixels)
        EXPECT_EQ(pixel, (korimo::testing::TColour{126, 126, 126}));
}

TEST(PreviewPng, AFloatImageWithValuesWithoutASampleGetsAScaledPicture) {
    // The values the reader cannot convert are drawn as grey 0 and left out of the display
    // range: the others get the greys they get without them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TTempDir dir;
    // This file holds just the three convertible values, so its display range is the one the
    // damaged file must arrive at too.
    const std::string clean = WriteOESFile(dir, "clean.oes", MakeHeader(3, 1, 34),
                                           korimo::testing::BytesFloat({1.0f, 1.5f, 2.0f}));
    // Besides the two special values, 1e30 is an ordinary finite float that is too large to
    // convert, so it must come out black as well.
    const std::string damaged =
        WriteOESFile(dir, "damaged.oes", MakeHeader(6, 1, 34),
                     korimo::testing::BytesFloat({nan, 1.0f, 1.5f, 2.0f, inf, 1e30f}));
    const TPicture greys = GreyPicture(dir, clean, 3, 1);
    const korimo::testing::TColour black{0, 0, 0};
    // Columns 1 to 3 of the damaged image must match columns 0 to 2 of the intact one. A value
    // wrongly counted into the range would shift these greys.
    const TPicture expected{
        6, 1, {black, greys.At(0, 0), greys.At(1, 0), greys.At(2, 0), black, black}};
    EXPECT_EQ(GreyPicture(dir, damaged, 6, 1), expected);
    // At limit 3 the height would be 1 * 3 / 6 = 0.5 and still comes out as 1. Each output pixel
    // covers two columns, so the first mixes a black one with a valid one and the last covers two
    // black ones.
    WritePreviewPng(damaged, dir.File("small.png"), 3, true);
    EXPECT_EQ(ReadPng(dir.File("small.png")).Picture, PlainAreaAverage(expected, 3, 1));

    // A value range that is no number leaves no value a sample: all black.
    korimo::TOESHeader header = MakeHeader(4, 2, 32);
    header.Maximum = nan;
    // The samples themselves are all an ordinary 1.0, so the black picture can only come from the
    // range in the header.
    const std::string rangeless = WriteOESFile(dir, "rangeless.oes", header,
                                               korimo::testing::BytesFloat(std::vector(8, 1.0f)));
    EXPECT_EQ(GreyPicture(dir, rangeless, 4, 2), (TPicture{4, 2, std::vector(8, black)}));

    // Unscaled it stays the viewer's preview, which fails on such a file.
    Raises<korimo::rtl::EInvalidOp>(korimo::rtl::kMsgInvalidOp)(
        [&] { WritePreviewPng(damaged, dir.File("preview.png"), 0, true); });
}

TEST(PreviewPng, OESFilesOfTheSizesOfOtherKindsAreTaken) {
    // The viewer gives these sizes to other kinds before it looks at the header; the export
    // takes every file whose header passes the OES test.
    struct TCase {
        const char* name;
        std::int32_t width, height, typ;
        std::int64_t size;
    };
    // Both sizes are the samples plus 512 bytes: 509 * 256 * 2 + 512 = 261120 with two bytes a
    // pixel, and 196 * 160 + 512 = 31872 with one.
    const TCase cases[] = {
        {"509 x 256 Typ 9, the size of .SLX", 509, 256, 9, 261120},
        {"196 x 160 Typ 4, the size of .ST4", 196, 160, 4, 31872},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        const std::string input = WriteField(dir, "in.oes", c.width, c.height, c.typ);
        // If the file missed the shared size, the rest would pass without touching the case in
        // question.
        ASSERT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(input)), c.size) << c.name;
        korimo::TOESHeader header{};
        korimo::TGreyTable table{};
        // The reference view is made with recognition by the OES header test, so the size does not
        // decide the kind here. Only the returned view is used afterwards.
        const auto view = korimo::view::ViewFile(input, header, table, nullptr,
                                                 korimo::view::TRecognition::OESTest);
        ASSERT_TRUE(view.PreviewShown) << c.name;
        WritePreviewPng(input, dir.File("out.png"), 0, true);
        EXPECT_EQ(ReadPng(dir.File("out.png")).Picture,
                  korimo::testing::BitmapPicture(view.Bitmap.Data(),
                                                 static_cast<std::size_t>(view.Bitmap.Size())))
            << c.name;
        WritePreviewPng(input, dir.File("out.png"), 64, true);
        const auto size = FitWithin(c.width, c.height, 64);
        // GreyPicture writes grey.png, not out.png, so the two reads do not disturb each other in
        // whichever order the arguments are evaluated.
        EXPECT_EQ(
            ReadPng(dir.File("out.png")).Picture,
            PlainAreaAverage(GreyPicture(dir, input, c.width, c.height), size.Width, size.Height))
            << c.name;
    }
}

TEST(PreviewPng, APreviewMadeBeforeAnErrorInTheSummaryIsWritten) {
    TTempDir dir;
    korimo::TOESHeader header = MakeHeader(4, 4, 9);
    // The samples are intact and only the date is no number, so the picture can be made although
    // the summary fails.
    header.YeMoDa = std::numeric_limits<float>::quiet_NaN();
    const std::string input = WriteOESFile(dir, "nan-date.oes", header,
                                           korimo::testing::Bytes16(std::vector<int>(16, 7)));
    WritePreviewPng(input, dir.File("out.png"), 0, false);
    EXPECT_EQ(ReadPng(dir.File("out.png")).Picture, PreviewPicture(input));
}

TEST(PreviewPng, RefusedDamagedAndUnwritableCasesLeaveNoFile) {
    struct TCase {
        const char* name;
        // A function rather than a path, because each case runs in a temporary folder of its own
        // that does not exist yet when the table is built.
        std::function<std::string(const TTempDir&)> input;  // returns the input's path
        std::string output;                                 // the output's name in the folder
        int maxSize;
        std::function<void(const std::function<void()>&)> check;
    };
    // The literal is split because a hex escape takes in all hex digits that follow: the two
    // letters f after \xF6 would otherwise become part of it. In \xFCtzt below, the t ends the
    // escape by itself.
    const std::string cannotOpen =
        "Die Datei kann nicht ge\xF6"
        "ffnet werden";
    const auto missing = [](const TTempDir& d) { return d.File("missing.oes"); };
    const auto typ7 = [](const TTempDir& d) {
        // The 32 bytes would fill 4 x 4 pixels of two bytes, so the refusal is due to the type and
        // not to missing data.
        return WriteOESFile(d, "typ7.oes", MakeHeader(4, 4, 7), std::vector<std::uint8_t>(32));
    };
    const auto cut = [](const TTempDir& d) {
        // 100 x 100 pixels of Typ 9 need 20000 bytes, so reading runs out after 999.
        return WriteOESFile(d, "cut.oes", MakeHeader(100, 100, 9), std::vector<std::uint8_t>(999));
    };
    const TCase cases[] = {
        {"no OES file",
         [](const TTempDir& d) {
             WriteFile(d.File("notes.oes"), std::string("Himmel klar, Seeing gut.\r\n"));
             return d.File("notes.oes");
         },
         "out.png", 0, Raises<ERefusedFile>("Dies ist keine OES-Datei")},
        {"missing input", missing, "out.png", 0, Raises<ERefusedFile>(cannotOpen)},
        {"missing input, scaled", missing, "out.png", 64, Raises<ERefusedFile>(cannotOpen)},
        {"unsupported pixel type", typ7, "out.png", 0,
         Raises<ERefusedFile>("Pixeltyp 7 wird nicht unterst\xFCtzt")},
        {"unsupported pixel type, scaled", typ7, "out.png", 64,
         Raises<ERefusedFile>("Pixeltyp 7 wird nicht unterst\xFCtzt")},
        {"cut short", cut, "out.png", 0,
         Raises<korimo::rtl::EInOutError>(korimo::rtl::kMsgEndOfFile)},
        {"cut short, scaled", cut, "out.png", 64,
         Raises<korimo::rtl::EInOutError>(korimo::rtl::kMsgEndOfFile)},
        {"a preview 0 pixels wide",
         [](const TTempDir& d) {
             // The two bytes are the complete single sample, so nothing is missing from the file.
             // Scaled, a 1 x 1 image does give a picture; only the unscaled preview is empty.
             return WriteOESFile(d, "one.oes", MakeHeader(1, 1, 9), std::vector<std::uint8_t>(2));
         },
         "out.png", 0, Raises<EEmptyPreview>(korimo::rtl::kMsgEmptyPreview)},
        {"an image without pixels, scaled",
         [](const TTempDir& d) {
             return WriteOESFile(d, "none.oes", MakeHeader(0, 5, 9), std::vector<std::uint8_t>(2));
         },
         "out.png", 64, Raises<EEmptyPreview>(korimo::rtl::kMsgNoPixels)},
        {"output folder missing",
         [](const TTempDir& d) { return WriteField(d, "ok.oes", 8, 8, 9); }, "missing/out.png", 0,
         Raises<EOutputError>("Die Datei kann nicht angelegt werden: Der Ordner existiert nicht")},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        const std::string input = c.input(dir);
        // Listed after the input is made, so the comparison covers just what the export adds or
        // removes, leftover temporary files included.
        const std::vector<std::string> before = Entries(dir.Path());
        c.check([&] { WritePreviewPng(input, dir.File(c.output), c.maxSize, false); });
        EXPECT_EQ(Entries(dir.Path()), before) << c.name;
    }
}

TEST(PreviewPng, AnExistingOutputIsReplacedOnlyWhenAsked) {
    TTempDir dir;
    const std::string input = WriteField(dir, "in.oes", 8, 8, 9);
    const std::string output = dir.File("out.png");
    WriteFile(output, std::string("old"));
    // The refusal is reported as a failed renaming, so an existing output is turned down when the
    // finished file is to take its name.
    Raises<EOutputError>(std::string("Die Datei kann nicht umbenannt werden: ") +
                         korimo::rtl::kMsgOutputExists)(
        [&] { WritePreviewPng(input, output, 0, false); });
    const std::vector<std::uint8_t> kept = ReadFile(output);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
    // The folder holds no third entry, so the temporary file is gone after the refusal.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"in.oes", "out.png"}));

    WritePreviewPng(input, output, 0, true);
    EXPECT_EQ(ReadPng(output).Picture, PreviewPicture(input));
}

TEST(PreviewPng, FilesWrittenAtOnceOnSeveralThreadsAreEachTheirOwn) {
    TTempDir dir;
    // The first four shapes cover the four pixel types and differ in size, so a mix-up between
    // threads would show in the pictures.
    const TShape shapes[] = {kShapes[0], kShapes[1], kShapes[2], kShapes[3]};
    std::vector<std::string> inputs;
    for (std::size_t k = 0; k < std::size(shapes); ++k) {
        inputs.push_back(WriteField(dir, "in" + std::to_string(k) + ".oes", shapes[k].width,
                                    shapes[k].height, shapes[k].typ));
    }
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> threads;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            // k is copied because the loop changes it while the threads run. The rest is captured
            // by reference, which holds because the threads are joined before inputs and dir go
            // away. From the second round on the outputs exist, hence the replacing.
            threads.emplace_back([&, k] {
                WritePreviewPng(inputs[k], dir.File("out" + std::to_string(k) + ".png"), 0, true);
            });
        }
        // Joining comes before reading, so that the files are complete, and before the vector is
        // destroyed, since destroying a joinable std::thread ends the program.
        for (auto& t : threads) t.join();
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            EXPECT_EQ(ReadPng(dir.File("out" + std::to_string(k) + ".png")).Picture,
                      PreviewPicture(inputs[k]))
                << shapes[k].name;
        }
    }
}

}  // namespace

namespace {

// A grey PNG holds its bytes as they are, in a file that appears on commit.
TEST(GreyPng, HoldsEachPixelsGrey) {
    TTempDir dir;
    std::vector<std::uint8_t> grey(7 * 3);
    // The 21 values run from 0 to 240 in steps of 12, so they fit a byte and all differ, and a
    // swapped or shifted pixel is noticed.
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i * 12);
    korimo::rtl::TAtomicFile file(dir.File("grey.png"));
    file.Open();
    // The picture is passed as width, height and a pointer into grey, which therefore has to stay
    // alive during the call. The odd width of 7 would reveal rows padded to a multiple of 4.
    korimo::exporter::WriteGreyPng(file, {7, 3, grey.data()});
    EXPECT_EQ(Entries(dir.Path()).size(), 1u) << "only the temporary file";
    // False means that an existing file would not be replaced; here there is none.
    file.Commit(false);
    const TDecodedPng png = ReadPng(dir.File("grey.png"));
    EXPECT_EQ(png.ColourType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(png.BitDepth, 8);
    ASSERT_EQ(png.Picture.Width, 7);
    ASSERT_EQ(png.Picture.Height, 3);
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 7; ++x) {
            // The bytes lie row by row: x = 2, y = 1 is index 9 and grey 108. The decoded picture
            // gives a grey as three equal channels.
            const std::uint8_t g = grey[static_cast<std::size_t>(y * 7 + x)];
            EXPECT_EQ(png.Picture.At(x, y), (korimo::testing::TColour{g, g, g}));
        }
}

}  // namespace
