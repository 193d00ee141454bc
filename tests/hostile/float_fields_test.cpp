// Not-a-numbers, infinities and denormals in every float field of the header: the file view and
// the header dialog end with their defined results, the floating-point error at the step that
// needs the value, or a text.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "korimodef/korimodef.h"
#include "oes_fixture.h"
#include "rtl/errors.h"
#include "view/file_view.h"
#include "view/header_texts.h"

namespace {

using korimo::TOESHeader;
using korimo::rtl::ErrorMessage;
using korimo::testing::TTempDir;

// What a field is used for, which decides where a value that is no finite number stops.
enum class TRole {
    Date,         // the summary's date line and its dialog label
    TimeOfDay,    // likewise
    Integration,  // the summary's integration line and its dialog label
    Temperature,  // a text in both
    Split,        // split into parts in the dialog only
    Angle,        // signed angle in the dialog only
    General,      // general number text in the dialog only
    Maximum,      // value range of a Typ 32 image, and a general number text
    Minimum,      // likewise, and the offset of every float sample
};

struct TField {
    const char* name;
    std::size_t offset;
    std::size_t label;
    TRole role;
};

constexpr TField kFields[] = {
    {"YeMoDa", 24, 6, TRole::Date},
    {"HoMiSe", 28, 7, TRole::TimeOfDay},
    {"StarTime", 32, 8, TRole::Split},
    {"JulDat", 36, 9, TRole::General},
    {"ImagRot", 52, 13, TRole::General},
    {"PxWidth", 56, 14, TRole::General},
    {"Rektas", 68, 17, TRole::Split},
    {"Deklin", 72, 18, TRole::Angle},
    {"Longitude", 76, 19, TRole::Angle},
    {"Latitude", 80, 20, TRole::Angle},
    {"Maximum", 88, 22, TRole::Maximum},
    {"Minimum", 92, 23, TRole::Minimum},
    {"Integration", 120, 30, TRole::Integration},
    {"Transfer", 124, 31, TRole::Split},
    {"Temperature", 128, 32, TRole::Temperature},
    {"FixOffset", 240, 33, TRole::General},
    {"FixDynamic", 244, 34, TRole::General},
};

enum class TClass { QuietNaN, SignallingNaN, PlusInfinity, MinusInfinity, Denormal };

struct TValue {
    const char* name;
    float value;
    TClass kind;
};

const TValue kValues[] = {
    {"quiet NaN", std::numeric_limits<float>::quiet_NaN(), TClass::QuietNaN},
    {"negative quiet NaN", -std::numeric_limits<float>::quiet_NaN(), TClass::QuietNaN},
    {"signalling NaN", std::numeric_limits<float>::signaling_NaN(), TClass::SignallingNaN},
    {"+infinity", std::numeric_limits<float>::infinity(), TClass::PlusInfinity},
    {"-infinity", -std::numeric_limits<float>::infinity(), TClass::MinusInfinity},
    {"smallest denormal", std::numeric_limits<float>::denorm_min(), TClass::Denormal},
    {"negative denormal", -std::numeric_limits<float>::denorm_min(), TClass::Denormal},
    {"largest denormal", std::bit_cast<float>(0x007FFFFFu), TClass::Denormal},
};

// A Typ 32 image with an ordinary header: 4 x 3 values in the range -100 .. 100.
TOESHeader BaseHeader() {
    TOESHeader h = korimo::testing::MakeExampleHeader(4, 3, 32);
    h.StarTime = 20072.0f;
    h.JulDat = 2451545.5f;
    h.Rektas = 20072.0f;
    h.Deklin = -174615.0f;
    h.Maximum = 100.0f;
    h.Minimum = -100.0f;
    h.Transfer = 12.0f;
    return h;
}

std::vector<std::uint8_t> Pixels() {
    std::vector<float> values;
    for (int i = 0; i < 12; ++i) values.push_back(static_cast<float>(i * 15 - 80));
    return korimo::testing::BytesFloat(values);
}

struct TViewOutcome {
    bool preview;           // a preview is shown
    std::size_t memoLines;  // lines in the memo
    bool invalidOp;         // the run ends with the floating-point error
};

TViewOutcome ExpectedView(TRole role, TClass kind) {
    const bool finite = kind == TClass::Denormal;
    const bool nan = kind == TClass::QuietNaN || kind == TClass::SignallingNaN;
    const TViewOutcome shown = {true, 5, false};
    const TViewOutcome readerFails = {false, 0, true};
    switch (role) {
        case TRole::Date:
        case TRole::TimeOfDay:
            return finite ? shown : TViewOutcome{true, 2, true};
        case TRole::Integration:
            return finite ? shown : TViewOutcome{true, 3, true};
        case TRole::Maximum:
            // An infinite top makes the factor 0: every sample becomes 0.
            return nan ? readerFails : shown;
        case TRole::Minimum:
            // An infinite offset turns every sample into a not-a-number.
            return finite ? shown : readerFails;
        case TRole::Temperature:
        case TRole::Split:
        case TRole::Angle:
        case TRole::General:
            break;
    }
    return shown;
}

// The dialog fails at the field's label for a value it must split and that is not finite, for a
// not-a-number as an angle's sign, and for a signalling not-a-number in a general number text.
bool DialogFails(TRole role, TClass kind) {
    switch (role) {
        case TRole::Date:
        case TRole::TimeOfDay:
        case TRole::Integration:
        case TRole::Split:
        case TRole::Angle:
            return kind != TClass::Denormal;
        case TRole::Temperature:
        case TRole::General:
        case TRole::Maximum:
        case TRole::Minimum:
            break;
    }
    return kind == TClass::SignallingNaN;
}

TEST(FloatFields, EveryFieldWithEverySpecialValue) {
    TTempDir dir;
    for (const auto& field : kFields) {
        for (const auto& value : kValues) {
            SCOPED_TRACE(std::string(field.name) + " = " + value.name);
            TOESHeader header = BaseHeader();
            std::memcpy(reinterpret_cast<std::uint8_t*>(&header) + field.offset, &value.value, 4);
            const std::string path = korimo::testing::WriteOESFile(dir, "f.oes", header, Pixels());

            const auto view = korimo::view::ViewFile(path);
            const TViewOutcome want = ExpectedView(field.role, value.kind);
            EXPECT_EQ(view.PreviewShown, want.preview) << ErrorMessage(view.Error);
            EXPECT_EQ(view.MemoLines.size(), want.memoLines);
            if (want.invalidOp) {
                ASSERT_TRUE(view.Error);
                EXPECT_THROW(std::rethrow_exception(view.Error), korimo::rtl::EInvalidOp);
            } else {
                EXPECT_FALSE(view.Error) << ErrorMessage(view.Error);
            }
            if (field.role == TRole::Temperature && view.MemoLines.size() == 5) {
                const char* text = value.kind == TClass::PlusInfinity    ? "   INF"
                                   : value.kind == TClass::MinusInfinity ? "  -INF"
                                   : value.kind == TClass::Denormal
                                       ? (value.value < 0 ? "  -0.0" : "   0.0")
                                       : "   NAN";
                EXPECT_EQ(view.MemoLines[4], std::string("Temperatur: ") + text + "\xB0" + "C");
            }

            std::vector<std::string> texts;
            bool failed = false;
            try {
                korimo::view::FillHeaderTexts(
                    header, '.', [&](std::size_t, const std::string& t) { texts.push_back(t); });
            } catch (const korimo::rtl::EInvalidOp&) {
                failed = true;
            }
            if (DialogFails(field.role, value.kind)) {
                EXPECT_TRUE(failed);
                EXPECT_EQ(texts.size(), field.label);
            } else {
                EXPECT_FALSE(failed);
                ASSERT_EQ(texts.size(), korimo::view::kHeaderFieldCount);
            }
        }
    }
}

TEST(FloatFields, TextsOfSpecialValuesInTheDialog) {
    struct {
        const char* name;
        std::size_t offset, label;
        float value;
        std::string text;
    } const cases[] = {
        {"quiet NaN as a general number", 36, 9, std::numeric_limits<float>::quiet_NaN(), "NAN"},
        {"-infinity as a general number", 52, 13, -std::numeric_limits<float>::infinity(), "INF"},
        {"infinity as a temperature", 128, 32, std::numeric_limits<float>::infinity(), "INF\xB0"},
        {"smallest denormal, every digit", 36, 9, std::numeric_limits<float>::denorm_min(),
         "1.40129846432482E-45"},
        {"largest denormal, cut to 10", 240, 33, std::bit_cast<float>(0x007FFFFFu), "1.17549421"},
        {"negative denormal angle", 72, 18, -std::numeric_limits<float>::denorm_min(),
         "-0\xB0"
         "0'0\""},
        {"denormal integration time", 120, 30, std::numeric_limits<float>::denorm_min(),
         "0' 0.000\""},
    };
    for (const auto& c : cases) {
        TOESHeader header = BaseHeader();
        std::memcpy(reinterpret_cast<std::uint8_t*>(&header) + c.offset, &c.value, 4);
        std::vector<std::string> texts;
        korimo::view::FillHeaderTexts(
            header, '.', [&](std::size_t, const std::string& t) { texts.push_back(t); });
        ASSERT_EQ(texts.size(), korimo::view::kHeaderFieldCount) << c.name;
        EXPECT_EQ(texts[c.label], c.text) << c.name;
    }
}

}  // namespace
