/*
 * Checks how raw images are read from a file, from bytes in memory and as a view on bytes held
 * elsewhere, using small headers and pixel lists made by the test helpers. A header that cannot be
 * used is refused with false, while too few bytes end in an exception. Images made with FromValues
 * serve as known starting content and as the reference for the view's statistics.
 */
#include "inspect/raw_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "inspect/statistics.h"
#include "oes_fixture.h"
#include "rtl/errors.h"

namespace {

using korimo::inspect::LoadRawImage;
using korimo::inspect::RawImageFromBytes;
using korimo::inspect::TRawImage;
namespace t = korimo::testing;

// Pixels run row by row, so of the six values first has index 0, third index 2 and fourth index 3;
// a mix-up of rows and columns shows in the last two.
struct TValueCase {
    std::string name;
    std::int32_t typ;
    std::vector<std::uint8_t> pixels;  // 3 columns x 2 rows
    double first;                      // (1, 1)
    double third;                      // (3, 1): the end of the first row
    double fourth;                     // (1, 2): the first value of the second row
};

class RawValues : public ::testing::TestWithParam<TValueCase> {};

// Each type's raw values come back unconverted, at x along the row and y down the file.
TEST_P(RawValues, AreTheFileValuesAtTheirPlace) {
    const TValueCase& c = GetParam();
    const t::TTempDir dir;
    const auto path = t::WriteOESFile(dir, "a.oes", t::MakeHeader(3, 2, c.typ), c.pixels);
    TRawImage fromFile;
    ASSERT_TRUE(LoadRawImage(path, fromFile));
    TRawImage fromBytes;
    ASSERT_TRUE(
        RawImageFromBytes(t::OESFileBytes(t::MakeHeader(3, 2, c.typ), c.pixels), fromBytes));
    for (const TRawImage* image : {&fromFile, &fromBytes}) {
        EXPECT_EQ(image->Width(), 3);
        EXPECT_EQ(image->Height(), 2);
        EXPECT_EQ(image->Value(1, 1), c.first);
        EXPECT_EQ(image->Value(3, 1), c.third);
        EXPECT_EQ(image->Value(1, 2), c.fourth);
    }
}

// The lists hold the upper end of the bytes, 255, and both ends of the words, 32767 and -32768, so
// a wrong sign shows. The expected 3e38f and 1e-30f need their f: EXPECT_EQ allows no tolerance,
// and the nearest float differs from the nearest double.
INSTANTIATE_TEST_SUITE_P(
    Types, RawValues,
    ::testing::Values(TValueCase{"Typ4_unsigned_bytes", 4, t::Bytes8({0, 7, 255, 128, 1, 2}), 0,
                                 255, 128},
                      TValueCase{"Typ9_signed_words", 9, t::Bytes16({-5, 7, 32767, -32768, 1, 2}),
                                 -5, 32767, -32768},
                      TValueCase{"Typ32_floats", 32, t::BytesFloat({-1.5f, 0, 3e38f, 0.25f, 1, 2}),
                                 -1.5, 3e38f, 0.25},
                      TValueCase{"Typ34_floats", 34, t::BytesFloat({2.5f, 0, -7, 1e-30f, 1, 2}),
                                 2.5, -7, 1e-30f}),
    [](const auto& row) { return row.param.name; });

TEST(RawImage, TakesTheLow16BitsOfTheSizeAsTheViewerDoes) {
    // dx = 65539 is taken as 3 columns; the surplus behind the pixels is ignored.
    auto header = t::MakeHeader(65539, 2, 9);
    TRawImage image;
    ASSERT_TRUE(
        RawImageFromBytes(t::OESFileBytes(header, t::Bytes16({1, 2, 3, 4, 5, 6, 7})), image));
    EXPECT_EQ(image.Width(), 3);
    // The fourth word opens the second row only if rows are 3 long: 65539 - 65536 = 3.
    EXPECT_EQ(image.Value(1, 2), 4);
    // A size whose low 16 bits have bit 15 set reads no pixel, as the reader.
    header = t::MakeHeader(0x8003, 2, 9);
    // As a signed 16-bit number 0x8003 is -32765. The header's 2 rows are dropped too, and nothing
    // of the 3 x 2 image read above may remain.
    ASSERT_TRUE(RawImageFromBytes(t::OESFileBytes(header, {}), image));
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.Pixels(), 0);
}

TEST(RawImage, RefusesQuietlyWhatTheReaderRefuses) {
    // The target starts with one known value, so that a refusal which touched it would show in the
    // last check.
    TRawImage image = korimo::inspect::TRawImage::FromValues(9, 1, 1, t::Bytes16({42}));
    auto notOES = t::MakeHeader(1, 1, 9);
    notOES.Magic2 = 0;
    EXPECT_FALSE(RawImageFromBytes(t::OESFileBytes(notOES, t::Bytes16({1})), image));
    EXPECT_FALSE(
        RawImageFromBytes(t::OESFileBytes(t::MakeHeader(1, 1, 16), t::Bytes16({1})), image));
    EXPECT_FALSE(LoadRawImage("/nonexistent/korimo/a.oes", image));
    EXPECT_EQ(image.Value(1, 1), 42);  // unchanged
}

TEST(RawImage, ShortFilesEndWithTheReadersEndOfFileError) {
    const auto whole = t::OESFileBytes(t::MakeHeader(2, 2, 32), t::BytesFloat({1, 2, 3, 4}));
    const t::TTempDir dir;
    // The last length lacks just one byte: the fourth float is incomplete, and even that must not
    // pass as an image.
    for (const std::size_t length : {std::size_t{100}, std::size_t{512}, whole.size() - 1}) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> cut(whole.begin(),
                                            whole.begin() + static_cast<std::ptrdiff_t>(length));
        TRawImage image;
        try {
            RawImageFromBytes(cut, image);
            // FAIL leaves the whole test, so the later lengths are not tried once one is read
            // without an error.
            FAIL() << "no error";
        } catch (const korimo::rtl::EInOutError& e) {
            EXPECT_EQ(e.Message(), korimo::rtl::kMsgEndOfFile);
        }
        const auto path = dir.File("cut.oes");
        t::WriteFile(path, cut);
        EXPECT_THROW(LoadRawImage(path, image), korimo::rtl::EInOutError);
    }
}

TEST(RawImage, GuardsItsContract) {
    const TRawImage image = TRawImage::FromValues(9, 2, 1, t::Bytes16({1, 2}));
    // Coordinates count from 1: column 3 of 2 and row 0 are both just outside. std::out_of_range
    // is itself a std::logic_error, so these two checks are the narrower ones.
    EXPECT_THROW(image.Value(3, 1), std::out_of_range);
    EXPECT_THROW(image.Value(1, 0), std::out_of_range);
    EXPECT_THROW(image.Values<float>(), std::logic_error);
    EXPECT_THROW(TRawImage::FromValues(9, 2, 2, t::Bytes16({1, 2})), std::logic_error);
}

}  // namespace

namespace {

// A view measures the bytes where they are: the values are those bytes, not a copy of them, and
// the statistics are those of an image that holds the same values.
TEST(RawImage, AViewShowsTheBytesWithoutACopy) {
    const std::vector<std::uint8_t> bytes = t::Bytes16({5, -3, 7, 1000, 2, 2});
    TRawImage view;
    ASSERT_TRUE(korimo::inspect::RawImageView(t::MakeHeader(3, 2, 9), bytes, view));
    // Equal addresses prove that nothing was copied; bytes must therefore stay alive and in place
    // as long as the view is used, also after the move below.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(view.Values<std::int16_t>()), bytes.data());
    EXPECT_EQ(view.Width(), 3);
    EXPECT_EQ(view.Height(), 2);
    EXPECT_EQ(view.Value(1, 2), 1000);
    const TRawImage held = TRawImage::FromValues(9, 3, 2, bytes);
    const auto a = korimo::inspect::ComputeStatistics(view, view.Whole());
    const auto b = korimo::inspect::ComputeStatistics(held, held.Whole());
    EXPECT_EQ(a.count, 6);
    EXPECT_EQ(a.median, b.median);
    EXPECT_EQ(a.mean, b.mean);
    EXPECT_EQ(a.zscale, b.zscale);
    // Moved, it still shows the same bytes.
    const TRawImage moved = std::move(view);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(moved.Values<std::int16_t>()), bytes.data());

    TRawImage refused;
    EXPECT_FALSE(korimo::inspect::RawImageView(t::MakeHeader(3, 2, 16), bytes, refused));
    // 4 x 2 words take 16 bytes and only 12 are there. For a view that is a std::logic_error, not
    // the end-of-file error of a short file.
    EXPECT_THROW(korimo::inspect::RawImageView(t::MakeHeader(4, 2, 9), bytes, refused),
                 std::logic_error);
}

}  // namespace
