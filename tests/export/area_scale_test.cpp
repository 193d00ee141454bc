// The area average that scales images down for PNG files and thumbnails: the fitted size, the
// averaged colours against the definition written out plainly, and hand-computed cases.
#include "export/area_scale.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "preview_check.h"

namespace {

using korimo::exporter::FitWithin;
using korimo::exporter::ScaleDown;
using korimo::exporter::TImageSize;
using korimo::exporter::TRgbImage;
using korimo::exporter::TValueImage;
using korimo::testing::PlainAreaAverage;
using korimo::testing::TColour;
using korimo::testing::TPicture;

struct TFitCase {
    const char* name;
    std::int32_t width, height, maxSize;
    TImageSize fitted;
};

// The longer side becomes maxSize and the other shrinks by the same factor: 2048 x 1536 to 256
// gives 1536 * 256 / 2048 = 192. An image whose sides are both within maxSize keeps its size, so
// 300 x 225 stays as it is for 512.
TEST(FitWithin, KeepsTheAspectRatioAndNeverScalesUp) {
    const TFitCase cases[] = {
        {"4:3 preview to 256", 2048, 1536, 256, {256, 192}},
        {"square preview to 128", 2048, 2048, 128, {128, 128}},
        {"taller than wide", 1536, 2048, 256, {192, 256}},
        {"fits already: kept", 300, 225, 512, {300, 225}},
        {"one side exactly the size: kept", 256, 100, 256, {256, 100}},
        {"shorter side rounded to nearest", 300, 200, 256, {256, 171}},  // 170.67
        {"a half rounds up", 400, 100, 2, {2, 1}},                       // 0.5
        {"one line stays one line", 1000, 1, 256, {256, 1}},
        {"one column stays one column", 1, 1000, 256, {1, 256}},
        {"a thin side never becomes 0", 1000, 3, 100, {100, 1}},  // 0.3
        {"to a single pixel", 20, 20, 1, {1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitWithin(c.width, c.height, c.maxSize), c.fitted) << c.name;
    }
}

// An image of width x height random values, each with a random colour.
struct TRandomImage {
    std::vector<std::uint16_t> pixels;
    // Points into pixels, so it is valid only while this object lives. A copy of the struct would
    // still point at the first object's pixels.
    TValueImage image;

    // The generator's sequence is fixed by the C++ standard, so a seed gives the same image on
    // each platform and a failing case can be repeated.
    TRandomImage(std::int32_t width, std::int32_t height, std::uint32_t seed) {
        std::mt19937 random(seed);
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (auto& p : pixels) p = static_cast<std::uint16_t>(random());
        image.Width = width;
        image.Height = height;
        image.Pixels = pixels.data();
        image.Stride = width;
        for (auto& c : image.Colours) {
            // Values in braces are evaluated from left to right, so red, green and blue take their
            // random numbers in a fixed order.
            c = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                 static_cast<std::uint8_t>(random())};
        }
    }
};

// Looks up the colour of each value, since the average is defined over colours and not over stored
// values. Going through Line leaves the stride to the image.
TPicture PictureOf(const TValueImage& image) {
    TPicture picture;
    picture.Width = image.Width;
    picture.Height = image.Height;
    for (std::int32_t y = 0; y < image.Height; ++y) {
        for (std::int32_t x = 0; x < image.Width; ++x) {
            const auto& c = image.Colours[image.Line(y)[x]];
            picture.Pixels.push_back({c.Red, c.Green, c.Blue});
        }
    }
    return picture;
}

// The result holds three bytes per pixel with no gap between lines. The condition adds to k
// because size() - 2 would wrap round for an empty vector.
TPicture PictureOf(const TRgbImage& image) {
    TPicture picture;
    picture.Width = image.Width;
    picture.Height = image.Height;
    for (std::size_t k = 0; k + 2 < image.Pixels.size(); k += 3) {
        picture.Pixels.push_back({image.Pixels[k], image.Pixels[k + 1], image.Pixels[k + 2]});
    }
    return picture;
}

struct TScaleCase {
    const char* name;
    std::int32_t width, height;
    TImageSize size;
};

// Both sides become a TPicture and must be equal in size and in every byte, so the rounding has to
// agree with the plain average too.
TEST(ScaleDown, EqualsTheAreaAverageAsDefined) {
    // The ratios choose how source pixels are shared out. 257 to 256 makes each result pixel 1.004
    // columns wide, so nearly every one straddles a border; 64 x 512 to 4 x 8 gives whole blocks
    // of 16 x 64; 997 lines to 10 gives 99.7 each, so lines at the borders are cut.
    const TScaleCase cases[] = {
        {"halving", 8, 6, {4, 3}},
        {"an odd ratio", 37, 23, {10, 7}},
        {"just below the source: most pixels split", 257, 193, {256, 192}},
        {"one line", 1000, 1, {256, 1}},
        {"one column", 1, 1000, {1, 256}},
        {"thin to thinner", 3, 1000, {1, 256}},
        {"to a single pixel", 13, 9, {1, 1}},
        {"the same size", 5, 4, {5, 4}},
        {"across only", 40, 30, {7, 30}},
        {"down only", 40, 30, {40, 11}},
        {"runs longer than one packed sum holds", 30000, 2, {1, 1}},
        // Lines that lie whole inside their result line are summed together.
        {"whole lines by a whole factor", 64, 512, {4, 8}},
        {"whole lines until the lanes fill", 300, 1000, {1, 1}},
        {"whole and cut lines mixed", 50, 997, {7, 10}},
    };
    std::uint32_t seed = 1;
    for (const auto& c : cases) {
        // The seed grows with each case, so reordering or inserting cases changes the random
        // images of those that follow.
        const TRandomImage source(c.width, c.height, seed++);
        const TPicture scaled = PictureOf(ScaleDown(source.image, c.size));
        EXPECT_EQ(scaled, PlainAreaAverage(PictureOf(source.image), c.size.Width, c.size.Height))
            << c.name;
    }
}

// Each result pixel covers exactly one source pixel, so the expected picture is the source itself
// and needs no reference average.
TEST(ScaleDown, SameSizeKeepsEveryColour) {
    const TRandomImage source(9, 7, 42);
    EXPECT_EQ(PictureOf(ScaleDown(source.image, {9, 7})), PictureOf(source.image));
}

TEST(ScaleDown, WeighsEachSourcePixelByTheAreaItShares) {
    // Three pixels of grey 0, 90 and 255 in two: the first result pixel covers [0, 1.5), so
    // (0 + 0.5 * 90) / 1.5 = 30; the second [1.5, 3), so (0.5 * 90 + 255) / 1.5 = 200.
    std::vector<std::uint16_t> pixels = {0, 1, 2};
    TValueImage image;
    image.Width = 3;
    image.Height = 1;
    image.Pixels = pixels.data();
    image.Stride = 3;
    // The stored 0, 1 and 2 are only indexes into this table. Averaging them before the look-up
    // would give (0 + 0.5 * 1) / 1.5 = 0.33 for the first pixel, which names no colour.
    image.Colours[0] = {0, 0, 0};
    image.Colours[1] = {90, 90, 90};
    image.Colours[2] = {255, 255, 255};
    const TRgbImage scaled = ScaleDown(image, {2, 1});
    EXPECT_EQ(scaled.Pixels, (std::vector<std::uint8_t>{30, 30, 30, 200, 200, 200}));

    // Black and white in a checkerboard average to 127.5, which rounds up.
    pixels = {0, 2, 2, 0};
    // Assigning to the vector may move its storage, so the pointer is set again.
    image.Pixels = pixels.data();
    image.Width = 2;
    image.Height = 2;
    image.Stride = 2;
    EXPECT_EQ(ScaleDown(image, {1, 1}).Pixels, (std::vector<std::uint8_t>{128, 128, 128}));
}

TEST(ScaleDown, FullSumsNeverCarryIntoTheNextColour) {
    // The brightest red and blue beside no green: a sum that overflowed its lane would show in
    // the green. Runs longer than a packed sum holds, and whole lines held until their lanes are
    // about to fill.
    struct TCase {
        const char* name;
        std::int32_t width, height;
    } cases[] = {{"one long run", 30000, 2}, {"many whole lines", 300, 1000}};
    for (const auto& c : cases) {
        // With one value everywhere the average must be the colour itself, whatever the size. Red
        // and blue each add up to 30000 * 2 * 255 = 15,300,000 in the first case and 300 * 1000 *
        // 255 = 76,500,000 in the second.
        const std::vector<std::uint16_t> pixels(
            static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height), 7);
        TValueImage image;
        image.Width = c.width;
        image.Height = c.height;
        image.Pixels = pixels.data();
        image.Stride = c.width;
        image.Colours[7] = {255, 0, 255};
        EXPECT_EQ(ScaleDown(image, {1, 1}).Pixels, (std::vector<std::uint8_t>{255, 0, 255}))
            << c.name;
    }
}

TEST(ScaleDown, ReadsLinesStoredBottomUpTopLineFirst) {
    // Stored bottom-up: the top line is the last in memory.
    const std::vector<std::uint16_t> stored = {2, 2, 0, 0};  // bottom line, then top line
    TValueImage image;
    image.Width = 2;
    image.Height = 2;
    // Pixels points at the top line, here the third element, and the stride of -2 counts values,
    // not bytes: the next line down starts at the first element.
    image.Pixels = stored.data() + 2;
    image.Stride = -2;
    image.Colours[2] = {255, 0, 0};
    // Each column averages one black and one red pixel, 255 / 2 = 127.5, rounded up to 128. Value
    // 0 is given no colour here and is expected to be black.
    const TRgbImage scaled = ScaleDown(image, {2, 1});
    EXPECT_EQ(scaled.Pixels, (std::vector<std::uint8_t>{128, 0, 0, 128, 0, 0}));
    // The average above is the same for either order of the lines. Only this unscaled copy, black
    // line first and red line second, shows that the top line is read first.
    const TRgbImage same = ScaleDown(image, {2, 2});
    EXPECT_EQ(same.Pixels, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0}));
}

// Each size breaks one limit while its other side is in range: wider than 4, taller than 3, no
// width, no height. The source's own size is still allowed, as the same-size test shows.
TEST(ScaleDown, RefusesASizeOutsideTheImage) {
    const TRandomImage source(4, 3, 7);
    for (const TImageSize size :
         {TImageSize{5, 3}, TImageSize{4, 4}, TImageSize{0, 3}, TImageSize{4, 0}}) {
        EXPECT_THROW(ScaleDown(source.image, size), std::invalid_argument)
            << size.Width << " x " << size.Height;
    }
}

}  // namespace
