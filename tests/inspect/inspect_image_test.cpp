#include "inspect/inspect_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "inspect/cuts.h"
#include "inspect/order_statistics.h"
#include "inspect/renderer.h"
#include "inspect/stretch.h"
#include "oes_fixture.h"
#include "rtl/errors.h"

namespace {

using korimo::inspect::OpenInspectImage;
using korimo::inspect::TInspectImage;
namespace t = korimo::testing;

TEST(OpenInspectImage, StartsWithTheMainWindowsRange) {
    const t::TTempDir dir;
    const auto path = dir.File("field.oes");
    korimo::demo::WriteStarField(path, {300, 200, 9, 4});
    TInspectImage image;
    ASSERT_TRUE(OpenInspectImage(path, image));
    EXPECT_EQ(image.raw.Width(), 300);
    EXPECT_EQ(image.pyramid.Level(1).width, 150);
    EXPECT_EQ(image.pyramid.Level(5).height, 7);
    bool failed = true;
    const auto range = korimo::inspect::ReadPreviewRange(path, failed);
    ASSERT_TRUE(image.previewKnown);
    EXPECT_EQ(image.preview.low, range.low);
    EXPECT_EQ(image.preview.high, range.high);
    EXPECT_EQ(image.FirstCuts().low, range.low);  // Typ 9: raw = sample inside 1..32765
}

// The main window cannot show a float image with a value that is not a number; the window shows
// its raw values, starting with their z-scale.
TEST(OpenInspectImage, OpensWhatTheReaderCannotConvert) {
    const t::TTempDir dir;
    const auto path =
        t::WriteOESFile(dir, "nan.oes", t::MakeHeader(3, 2, 32),
                        t::BytesFloat({1, 2, std::numeric_limits<float>::quiet_NaN(), 4, 5, 6}));
    TInspectImage image;
    ASSERT_TRUE(OpenInspectImage(path, image));
    EXPECT_FALSE(image.previewKnown);
    const auto z = korimo::inspect::ZScaleCuts(image.raw, image.raw.Whole());
    EXPECT_EQ(image.FirstCuts().low, z.low);
    EXPECT_EQ(image.FirstCuts().high, z.high);
    EXPECT_TRUE(image.pyramid.HasNonFinite());
    // Nothing finite at all: finite first cuts all the same, and every pixel marked.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto allNaN =
        t::WriteOESFile(dir, "allnan.oes", t::MakeHeader(2, 1, 34), t::BytesFloat({nan, -nan}));
    ASSERT_TRUE(OpenInspectImage(allNaN, image));
    const korimo::inspect::TGreyMapping mapping({image.FirstCuts()});
    korimo::inspect::TRendered out;
    korimo::inspect::RenderViewport(image.raw, image.pyramid, mapping, {0.5, 0.5, 1, 2, 1, 0}, out);
    EXPECT_EQ(out.indices, (std::vector<std::uint8_t>{255, 255}));
}

// An image of one value, of any size down to one pixel, is shown mid-grey by every cut rule and
// curve (not black like an empty frame): every rule gives equal cuts at the value, and a value at
// equal cuts is the middle grey. Also where the preview's one sample would not hold the value at
// its start (a float, a Typ 9 value below 0 or of 32767).
TEST(OpenInspectImage, AnImageOfOneValueIsShownMidGreyByEveryRule) {
    const struct {
        std::int32_t typ;
        double value;
    } values[] = {{4, 77},        {9, 1000},   {9, -5},     {9, 32767},
                  {32, 123.456f}, {34, 1e-3f}, {32, -7.25f}};
    for (const auto& v : values) {
        for (const auto& [width, height] : {std::pair{1, 1}, std::pair{40, 30}}) {
            const std::string what = "Typ " + std::to_string(v.typ) + " of " +
                                     std::to_string(v.value) + ", " + std::to_string(width) +
                                     " x " + std::to_string(height);
            const t::TTempDir dir;
            const auto n = static_cast<std::size_t>(width * height);
            std::vector<std::uint8_t> pixels;
            if (v.typ == 4) {
                pixels.assign(n, static_cast<std::uint8_t>(v.value));
            } else if (v.typ == 9) {
                pixels = t::Bytes16(std::vector<int>(n, static_cast<int>(v.value)));
            } else {
                pixels = t::BytesFloat(std::vector<float>(n, static_cast<float>(v.value)));
            }
            auto header = t::MakeHeader(width, height, v.typ);
            header.Maximum = header.Minimum = static_cast<float>(v.value);
            const auto path = t::WriteOESFile(dir, "one.oes", header, pixels);
            TInspectImage image;
            ASSERT_TRUE(OpenInspectImage(path, image)) << what;
            const korimo::inspect::TOrderedValues counted(image.raw, image.raw.Whole());
            const korimo::inspect::TCuts rules[] = {
                image.FirstCuts(), korimo::inspect::MinMaxCuts(counted),
                korimo::inspect::ZScaleCuts(image.raw, image.raw.Whole()),
                korimo::inspect::PercentileCuts(counted, 99.5),
                korimo::inspect::PercentileCuts(counted, 99.9)};
            for (const auto& cuts : rules) {
                for (const auto curve :
                     {korimo::inspect::TCurve::Linear, korimo::inspect::TCurve::Log}) {
                    korimo::inspect::TGreyMapping mapping({cuts, curve, false});
                    mapping.BuildRawTable(v.typ);
                    korimo::inspect::TRendered out;
                    korimo::inspect::RenderViewport(image.raw, image.pyramid, mapping,
                                                    {0.5, 0.5, 1, width, height, 0}, out);
                    for (const std::uint8_t index : out.indices) {
                        ASSERT_EQ(index, korimo::inspect::kMiddleLevel)
                            << what << ", cuts " << cuts.low << " " << cuts.high;
                    }
                }
            }
        }
    }
}

// What the main window's view has read, with the pixels kept, makes the window's image without
// reading the file again: the raw values as the file holds them, the preview's range.
TEST(MakeInspectImage, TakesTheMainWindowsReading) {
    const t::TTempDir dir;
    for (const std::int32_t typ : {4, 9, 32}) {
        SCOPED_TRACE(typ);
        const auto path = dir.File("field.oes");
        korimo::demo::WriteStarField(path, {120, 90, typ, 5});
        korimo::TOESHeader header{};
        korimo::TGreyTable table{};
        korimo::view::TLoadedFile loaded;
        const auto result =
            korimo::view::ViewFile(path, header, table, {nullptr, {}, true}, loaded);
        ASSERT_TRUE(result.PreviewShown);
        TInspectImage image;
        korimo::inspect::MakeInspectImage(loaded, image);
        EXPECT_EQ(loaded.Pixels.Size(), 0) << "taken over";
        korimo::inspect::TRawImage reference;
        ASSERT_TRUE(korimo::inspect::LoadRawImage(path, reference));
        ASSERT_EQ(image.raw.Width(), 120);
        ASSERT_EQ(image.raw.Height(), 90);
        for (int y = 1; y <= 90; ++y)
            for (int x = 1; x <= 120; ++x) ASSERT_EQ(image.raw.Value(x, y), reference.Value(x, y));
        bool failed = true;
        const auto range = korimo::inspect::ReadPreviewRange(path, failed);
        EXPECT_TRUE(image.previewKnown);
        EXPECT_EQ(image.preview.low, range.low);
        EXPECT_EQ(image.preview.high, range.high);
        EXPECT_EQ(image.pyramid.Level(1).width, 60);
    }
    korimo::view::TLoadedFile notRead;
    TInspectImage image;
    EXPECT_THROW(korimo::inspect::MakeInspectImage(notRead, image), std::logic_error);
}

TEST(OpenInspectImage, RefusesAndFailsAsTheReader) {
    const t::TTempDir dir;
    auto header = t::MakeHeader(2, 2, 9);
    header.Magic1 = 1;
    TInspectImage image;
    std::string why;
    EXPECT_FALSE(OpenInspectImage(t::WriteOESFile(dir, "no.oes", header, t::Bytes16({1, 2, 3, 4})),
                                  image, &why));
    EXPECT_EQ(why, "Dies ist keine OES-Datei");
    EXPECT_FALSE(OpenInspectImage(dir.File("missing.oes"), image, &why));
    EXPECT_EQ(why,
              "Die Datei kann nicht ge\xF6"
              "ffnet werden");
    EXPECT_FALSE(OpenInspectImage(
        t::WriteOESFile(dir, "t16.oes", t::MakeHeader(2, 2, 16), t::Bytes16({1, 2, 3, 4})), image,
        &why));
    EXPECT_EQ(why, "Pixeltyp 16 wird nicht unterst\xFCtzt");
    // The OES test, not the kind detection: an OES file of the size of another kind opens.
    auto st4Sized = t::OESFileBytes(t::MakeHeader(2, 2, 9), t::Bytes16({1, 2, 3, 4}));
    st4Sized.resize(31872);
    t::WriteFile(dir.File("st4.oes"), st4Sized);
    EXPECT_TRUE(OpenInspectImage(dir.File("st4.oes"), image));
    EXPECT_EQ(image.raw.Value(2, 2), 4);
    EXPECT_THROW(
        OpenInspectImage(t::WriteOESFile(dir, "short.oes", t::MakeHeader(2, 2, 9), t::Bytes16({1})),
                         image),
        korimo::rtl::EInOutError);
}

}  // namespace
