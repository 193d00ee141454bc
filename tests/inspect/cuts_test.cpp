/*
 * Checks the cut rules and the conversions between raw values and samples against outside
 * references. AstropyCases builds images that are written as files and handed to a Python program,
 * whose z-scale and percentile cuts are compared with those computed here. ReaderSample runs a
 * one-pixel file through ReadOESFile, which lets SampleInverse test RawValueOfSample at the edge
 * where one sample gives way to the next. The last test compares greys pixel by pixel, from the
 * reader's samples on one side and the raw values on the other.
 */
#include "inspect/cuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "images.h"
#include "inspect/stretch.h"
#include "korimodef/korimodef.h"
#include "korimolib/grey_table.h"
#include "korimolib/oes_reader.h"
#include "oes_fixture.h"
#include "program_run.h"

namespace {

using korimo::inspect::TCuts;
using korimo::inspect::TOrderedValues;
using korimo::inspect::TPixelRect;
using korimo::inspect::TRawImage;
namespace t = korimo::testing;
namespace it = korimo::inspect::testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The OES file of an image (its header and its raw values).
std::string WriteImage(const t::TTempDir& dir, const std::string& name, const TRawImage& image) {
    // Visit passes a pointer of the image's own sample type, so the lambda turns it into const
    // void* to have one return type whichever type comes.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(
        image.Visit([](const auto* v) { return static_cast<const void*>(v); }));
    const std::size_t size = static_cast<std::size_t>(image.Pixels()) *
                             static_cast<std::size_t>(korimo::BytesPerSample(image.Typ()));
    return t::WriteOESFile(dir, name, image.Header(), {bytes, bytes + size});
}

struct TAstropyCase {
    std::string name;
    std::int32_t typ;
    int width;
    int height;
    std::vector<double> values;
    TPixelRect rect;  // empty: the whole image
};

// Noise with twelve stars whose amplitudes rise from 40 to 480 sigma. As 37 and 53 leave 1 and 5
// on division by 12, the remainders run through 0 to 11 without repeating, so no two stars share a
// column or row position. Centres run from 7.3 to w - 6.7 and from 5.1 to h - 4.9, inside the
// image.
std::vector<double> StarryNoise(int w, int h, double sky, double sigma, unsigned seed) {
    auto v = it::Noise(w, h, sky, sigma, seed);
    for (int k = 0; k < 12; ++k) {
        it::AddStar(v, w, h, 40 * sigma * (k + 1), 7.3 + (w - 14) * ((k * 37) % 12) / 11.0,
                    5.1 + (h - 10) * ((k * 53) % 12) / 11.0, 1 + k % 4, 1.2 + k % 3);
    }
    return v;
}

std::vector<TAstropyCase> AstropyCases() {
    std::vector<TAstropyCase> cases;
    cases.push_back({"Typ9_star_field", 9, 500, 400, StarryNoise(500, 400, 1000, 12, 1), {}});
    cases.push_back({"Typ9_negative_sky_rectangle",
                     9,
                     300,
                     200,
                     StarryNoise(300, 200, -50, 20, 2),
                     {31, 17, 280, 190}});
    {
        auto v = StarryNoise(257, 193, 0.02, 0.003, 3);
        // The step of 97 does not divide the width of 257, so the NaNs spread over the columns
        // instead of hitting the same ones in each row.
        for (std::size_t i = 11; i < v.size(); i += 97) v[i] = kNaN;
        v[5] = std::numeric_limits<double>::infinity();
        cases.push_back({"Typ32_nonfinite_odd_size", 32, 257, 193, v, {}});
    }
    {
        std::vector<double> v;
        // x * 2 + y reaches 198 + 79 = 277, which the remainder brings back to 21, so each value
        // fits the byte of a Typ 4 pixel.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) v.push_back((x * 2 + y) % 256);
        cases.push_back({"Typ4_gradient", 4, 100, 80, v, {}});
    }
    cases.push_back({"Typ34_nine_pixels", 34, 3, 3, {5, 1, 9, 2, 8, 3, 7, 4, 6}, {}});
    // All 1200 values are equal, which makes the range 0 and sends the comparison through the
    // absolute unit of 1.
    cases.push_back({"Typ32_one_value", 32, 40, 30, std::vector<double>(1200, 2.5), {}});
    return cases;
}

// Our z-scale and percentiles against astropy's on the same pixels.
TEST(CutRules, AgreeWithAstropy) {
    const t::TTempDir dir;
    double worst = 0;
    for (const auto& c : AstropyCases()) {
        SCOPED_TRACE(c.name);
        const TRawImage image = it::ImageOf(c.typ, c.width, c.height, c.values);
        const std::string path = WriteImage(dir, c.name + ".oes", image);
        std::vector<std::string> argv = {"/usr/bin/python3", KORIMO_ASTROPY_INTERVALS, path};
        TPixelRect rect = image.Whole();
        if (!c.rect.Empty()) {
            rect = c.rect;
            for (const int n : {rect.x0, rect.y0, rect.x1, rect.y1})
                argv.push_back(std::to_string(n));
        }
        const auto run = t::RunProgram(argv, {"HOME=" + dir.Path().string()}, dir.Path().string());
        ASSERT_EQ(run.Status, 0) << run.Err;
        std::istringstream in(run.Out);
        const TOrderedValues values(image, rect);
        // The order matches the program's output, which is read as pairs of low and high: z-scale
        // first, then 99.5, then 99.9 percent.
        const TCuts ours[] = {korimo::inspect::ZScaleCuts(image, rect),
                              korimo::inspect::PercentileCuts(values, 99.5),
                              korimo::inspect::PercentileCuts(values, 99.9)};
        const char* names[] = {"zscale", "99.5", "99.9"};
        // Last minus first of the ordered values is the spread of the finite ones; an infinity
        // among them would make the relative difference 0 and the check empty.
        const double range = values.PairAt(values.Count() - 1).first - values.PairAt(0).first;
        for (int k = 0; k < 3; ++k) {
            double low = 0, high = 0;
            ASSERT_TRUE(in >> low >> high) << run.Out;
            // Agreement relative to the image's range of values (or absolute for one value).
            const double unit = range > 0 ? range : 1;
            // The worse of the two ends counts. With a range of 1000 the limit of 1e-9 allows a
            // difference of 0.000001.
            const double off =
                std::max(std::fabs(ours[k].low - low), std::fabs(ours[k].high - high)) / unit;
            worst = std::max(worst, off);
            std::printf("%-30s %-6s ours %.17g %.17g astropy %.17g %.17g (off %.2g of range)\n",
                        c.name.c_str(), names[k], ours[k].low, ours[k].high, low, high, off);
            EXPECT_LE(off, 1e-9) << names[k];
        }
    }
    RecordProperty("worst_relative_difference", std::to_string(worst));
}

// Without a finite value the rules answer NaN instead of failing, so callers have to test for it.
// The three unsorted values show the ordinary case beside it.
TEST(CutRules, MinMaxAndPercentilesOfNothingAreNaN) {
    const TRawImage image = it::ImageOf(32, 2, 1, {kNaN, kNaN});
    const TOrderedValues values(image, image.Whole());
    EXPECT_TRUE(std::isnan(korimo::inspect::MinMaxCuts(values).low));
    EXPECT_TRUE(std::isnan(korimo::inspect::PercentileCuts(values, 99.5).high));
    EXPECT_TRUE(std::isnan(korimo::inspect::ZScaleCuts(image, image.Whole()).low));
    const TRawImage three = it::ImageOf(9, 3, 1, {7, -2, 5});
    const auto mm = korimo::inspect::MinMaxCuts(TOrderedValues(three, three.Whole()));
    EXPECT_EQ(mm.low, -2);
    EXPECT_EQ(mm.high, 7);
}

// The sample the reader makes of one raw value under a header (Minimum, Maximum of floats).
std::int16_t ReaderSample(const t::TTempDir& dir, korimo::TOESHeader header, double raw) {
    // One pixel makes the lowest sample of the file the sample of that pixel. The header is a
    // copy, so the caller's stays as it is.
    header.dx = header.dy = 1;
    std::vector<std::uint8_t> pixel;
    if (header.Typ == 4) pixel = t::Bytes8({static_cast<int>(raw)});
    if (header.Typ == 9) pixel = t::Bytes16({static_cast<int>(raw)});
    if (header.Typ == 32 || header.Typ == 34) pixel = t::BytesFloat({static_cast<float>(raw)});
    const auto path = t::WriteOESFile(dir, "one.oes", header, pixel);
    korimo::rtl::TMemoryStream samples;
    std::int16_t rows, columns, lo, hi;
    float a, b, c, d;
    korimo::TRemarks remarks;
    korimo::TOESHeader read;
    bool failed = true;
    korimo::ReadOESFile(path, samples, rows, columns, lo, hi, a, b, c, d, remarks, read, failed);
    // ASSERT_ macros need a void function, so a failed read is only recorded here and lo is
    // returned all the same.
    EXPECT_FALSE(failed);
    return lo;
}

// The samples listed are ones the reader can produce for the type: multiples of 15 for Typ 4,
// where 3825 is 15 times 255, and multiples of 3 for the float types.
struct TInverseCase {
    std::string name;
    std::int32_t typ;
    float minimum;
    float maximum;
    std::vector<std::int16_t> samples;
};

class SampleInverse : public ::testing::TestWithParam<TInverseCase> {};

// RawValueOfSample gives the start of the sample: the reader turns it into that sample, and a
// value just below it into a smaller one (for the floats a millionth below, since the reader's
// sum |Minimum| + v rounds away what is smaller beside |Minimum|).
TEST_P(SampleInverse, IsWhereTheReaderStartsTheSample) {
    const auto& c = GetParam();
    const t::TTempDir dir;
    auto header = t::MakeHeader(1, 1, c.typ);
    header.Minimum = c.minimum;
    header.Maximum = c.maximum;
    for (const std::int16_t s : c.samples) {
        SCOPED_TRACE(s);
        const double raw = korimo::RawValueOfSample(header, s);
        if (c.typ == 4 || c.typ == 9) {
            ASSERT_EQ(raw, std::floor(raw));
            EXPECT_EQ(ReaderSample(dir, header, raw), s);
            // Raw 0 gives the lowest sample, so nothing smaller can be expected below it.
            if (raw > 0) {
                EXPECT_LT(ReaderSample(dir, header, raw - 1), s);
            }
            continue;
        }
        float f = static_cast<float>(raw);
        // The conversion to float may round down, to just below the start and into the sample
        // before; the next float up is then the first one at or above raw.
        if (f < raw) f = std::nextafter(f, std::numeric_limits<float>::infinity());
        EXPECT_EQ(ReaderSample(dir, header, f), s);
        if (s > 0) {
            const double below = raw - 1e-6 * std::max({1.0, std::fabs(raw), double{c.minimum}});
            EXPECT_LT(ReaderSample(dir, header, below), s);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, SampleInverse,
    ::testing::Values(
        TInverseCase{"Typ4", 4, 0, 0, {0, 15, 1500, 3825}},
        TInverseCase{"Typ9", 9, 0, 0, {0, 1, 1000, 32765, 32766}},
        TInverseCase{"Typ32_range_minus100_to_100", 32, -100, 100, {0, 3, 6141, 12285, 32766}},
        TInverseCase{"Typ32_range_0_to_1000", 32, 0, 1000, {0, 3, 3000, 12285}},
        TInverseCase{"Typ32_range_below_a_thousandth", 32, 1.0f, 1.0005f, {0, 3, 12288, 32766}},
        TInverseCase{"Typ34_minimum_5", 34, 5, 0, {0, 3, 20481, 32766}}),
    [](const auto& row) { return row.param.name; });

// With the preview cuts and the linear curve, every pixel gets the grey of the main window's
// preview, but for the one level that 255 levels and the grey table's rounding may differ by.
TEST(PreviewCuts, GiveThePicturesGreysOfTheMainWindow) {
    const t::TTempDir dir;
    for (const std::int32_t typ : {4, 9, 32}) {
        SCOPED_TRACE(typ);
        const std::string path = dir.File("field.oes");
        korimo::demo::WriteStarField(path, {160, 120, typ, 3});
        bool failed = true;
        const auto range = korimo::inspect::ReadPreviewRange(path, failed);
        ASSERT_FALSE(failed);
        TRawImage image;
        ASSERT_TRUE(korimo::inspect::LoadRawImage(path, image));
        const auto cuts = korimo::inspect::PreviewCuts(image.Header(), range);
        korimo::TGreyTable table;
        korimo::BuildGreyTable(table, range.low, range.high, 0, 255);
        korimo::rtl::TMemoryStream samples;
        std::int16_t rows, columns, lo, hi;
        float a, b, c, d;
        korimo::TRemarks remarks;
        korimo::TOESHeader header;
        korimo::ReadOESFile(path, samples, rows, columns, lo, hi, a, b, c, d, remarks, header,
                            failed);
        const auto* s = reinterpret_cast<const std::int16_t*>(samples.Data());
        // A float sample holds one step of t = s / 3, within which raw values spread.
        const double step = typ == 32 ? 255.0 / std::max(1, (range.high - range.low) / 3) : 0;
        int worst = 0;
        for (int y = 1; y <= image.Height(); ++y) {
            for (int x = 1; x <= image.Width(); ++x) {
                const int preview =
                    table[static_cast<std::size_t>(s[(y - 1) * image.Width() + (x - 1)])];
                const int ours = korimo::inspect::GreyIndex({cuts}, image.Value(x, y));
                worst = std::max(worst, std::abs(preview - ours));
            }
        }
        // For floats the tolerance grows as the range shrinks: a range of 3000 samples has 1000
        // steps of 0.255 levels and allows 1 + 1 = 2, a range of 300 has 100 steps of 2.55 levels
        // and allows 4. Typ 4 and Typ 9 allow 1.
        EXPECT_LE(worst, 1 + static_cast<int>(std::ceil(step)));
    }
}

}  // namespace
