/*
 * Runs the OES readers on small files written to a temporary folder and compares every output with
 * values worked out by hand. A test builds a header and the pixel bytes, writes both as one file
 * and calls a reader through TOutputs, whose odd starting values show which outputs were set. The
 * strict reader is tested first, for its conversions, failures and sizes; the tolerant,
 * pixel-keeping and counting readers are then compared with it on the same files. The outputs
 * after an error are checked as closely as those of a complete read, since callers can still see
 * them.
 */
#include "korimolib/oes_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "korimolib/display_range.h"
#include "oes_fixture.h"
#include "rtl/errors.h"

namespace {

using korimo::LimitToRange;
using korimo::ReadOESFile;
using korimo::TOESHeader;
using korimo::TRemarks;
using korimo::testing::Bytes16;
using korimo::testing::Bytes8;
using korimo::testing::BytesFloat;
using korimo::testing::MakeHeader;
using korimo::testing::OESFileBytes;
using korimo::testing::ReadFile;
using korimo::testing::SetRemark;
using korimo::testing::TTempDir;
using korimo::testing::WriteFile;
using korimo::testing::WriteOESFile;

using TSamples = std::vector<std::int16_t>;
using TBytes = std::vector<std::uint8_t>;

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The texts of the two runtime errors a read can raise; a file that cannot be opened or has a
// wrong header raises neither and is reported through failed alone.
const char* const kEndOfFile = "Lesen nach Dateiende (EOF)";
const char* const kInvalidOp =
    "Fehler bei Flie\xDF"
    "kommaoperation";

// All outputs of one call, starting from values that the reader never produces, so that every
// output it sets (and every one it leaves alone) shows.
struct TOutputs {
    // The pattern 0xEE marks header bytes that were not read: the test of shortened headers looks
    // for it behind the last byte of the file.
    TOutputs() {
        std::memset(&header, 0xEE, sizeof header);
        remarks.fill("alt");
    }

    void Read(const std::string& path) {
        ReadOESFile(path, samples, rows, columns, minSample, maxSample, yeMoDa, hoMiSe, integration,
                    temperature, remarks, header, failed);
    }

    // The stream's contents as 16-bit little-endian samples.
    TSamples Samples() const {
        // Goes through Data() and leaves the stream's position alone, so Position() can still be
        // checked afterwards. Putting the bytes together by shifting makes the result independent
        // of the machine's byte order; an odd last byte would be left out.
        TSamples result;
        const std::uint8_t* data = samples.Data();
        for (std::int64_t i = 0; i + 1 < samples.Size(); i += 2) {
            result.push_back(static_cast<std::int16_t>(data[i] | (data[i + 1] << 8)));
        }
        return result;
    }

    // Compares the 512 header bytes only, so bytes may be a whole file but must not be shorter
    // than the header.
    bool HeaderIs(const TBytes& bytes) const {
        return std::memcmp(&header, bytes.data(), sizeof header) == 0;
    }

    korimo::rtl::TMemoryStream samples;
    // ExpectStartValues counts on -7 and -9 staying in place when a read stops before the image
    // size is taken; change them in both places.
    std::int16_t rows = -7, columns = -9, minSample = -1, maxSample = -1;
    float yeMoDa = 99, hoMiSe = 99, integration = 99, temperature = 99;
    TRemarks remarks;
    TOESHeader header;
    bool failed = false;
};

// The outputs that step 1 sets before anything is read.
void ExpectStartValues(const TOutputs& out) {
    // failed is set before anything is read and cleared by a complete read, so it is also right
    // when an exception leaves the reader.
    EXPECT_TRUE(out.failed);
    // The smallest sample starts at the upper limit and the largest at the lower one, so the first
    // sample replaces what it has to. A pair with the smallest above the largest therefore means
    // that no sample was counted.
    EXPECT_EQ(out.minSample, 32766);
    EXPECT_EQ(out.maxSample, 0);
    EXPECT_EQ(out.yeMoDa, 0.0f);
    EXPECT_EQ(out.hoMiSe, 0.0f);
    EXPECT_EQ(out.integration, 0.0f);
    EXPECT_EQ(out.temperature, 0.0f);
    for (const auto& remark : out.remarks) EXPECT_EQ(remark, "");
    EXPECT_EQ(out.samples.Position(), 0);
    EXPECT_EQ(out.samples.Size(), 0);
    // Untouched: still the values from before the call.
    EXPECT_EQ(out.rows, -7);
    EXPECT_EQ(out.columns, -9);
}

TEST(LimitToRange, TakesLoThenHiComparedWithTheValuePassedIn) {
    // Two separate comparisons with the value passed in. For lo 10, value -5, hi 0 the first gives
    // 10, and -5 is not above 0, so 10 stays; comparing the result of the first step instead would
    // give 0. For value 5 the first gives 10 and the second replaces it by 0.
    struct TCase {
        const char* name;
        std::int16_t lo, value, hi, expected;
    } cases[] = {
        {"inside", 0, 5, 10, 5},
        {"below", 0, -3, 10, 0},
        {"above", 0, 20, 10, 10},
        {"bounds themselves", 0, 32766, 32766, 32766},
        {"signed: -32768 is below 0", 0, -32768, 32766, 0},
        {"32767 capped", 0, 32767, 32766, 32766},
        // With Lo > Hi the second test still looks at the value passed in.
        {"lo above hi, value between", 10, 5, 0, 0},
        {"lo above hi, value below both", 10, -5, 0, 10},
        {"lo above hi, value above both", 10, 20, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LimitToRange(c.lo, c.value, c.hi), c.expected) << c.name;
    }
}

// pixels are the bytes as they stand in the file; their count has to match expected, from which
// the test takes the number of columns.
struct TConversionCase {
    const char* name;
    std::int32_t typ;
    float maximum, minimum;
    TBytes pixels;  // one row
    TSamples expected;
};

// count copies of value.
std::vector<int> Repeat(int count, int value) {
    return std::vector<int>(count, value);
}
TSamples RepeatSample(int count, std::int16_t value) {
    return TSamples(count, value);
}

template <class T>
std::vector<T> Join(std::initializer_list<std::vector<T>> parts) {
    std::vector<T> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Typ 4 multiplies by 15, Typ 9 limits to 0..32766. The float types compute (|Minimum| + v) *
// factor, cut to a whole number, take it times 3 and limit it: for 2.6 and factor 4096 that is
// 10649.6, 10649, 31947. The cut has to come before the tripling, as 3 * 10649.6 would give 31948.
// The row lengths of 9 and 17 leave one value behind a group of eight or sixteen, so both the
// grouped and the single-value path are run.
TEST(ReadOESFile, ConvertsEachPixelTypeIntoSamples) {
    // clang-format off
    const TConversionCase cases[] = {
        {"Typ 4: times 15", 4, 0, 0,
         Bytes8({0, 1, 128, 255}), {0, 15, 1920, 3825}},
        // Rows of 17 and of 9 values: the smallest and the largest stand once among the first
        // sixteen (or eight) values and once behind them.
        {"Typ 4, 17 values: smallest early, largest last", 4, 0, 0,
         Bytes8(Join<int>({Repeat(5, 100), {3}, Repeat(10, 100), {200}})),
         Join<std::int16_t>({RepeatSample(5, 1500), {45}, RepeatSample(10, 1500), {3000}})},
        {"Typ 4, 17 values: largest early, smallest last", 4, 0, 0,
         Bytes8(Join<int>({Repeat(2, 50), {250}, Repeat(13, 50), {1}})),
         Join<std::int16_t>({RepeatSample(2, 750), {3750}, RepeatSample(13, 750), {15}})},
        {"Typ 4, 17 zeros: the largest is 0", 4, 0, 0,
         Bytes8(Repeat(17, 0)), RepeatSample(17, 0)},
        {"Typ 9: negatives to 0, 32767 to 32766", 9, 0, 0,
         Bytes16({-5, -32768, 0, 1000, 32766, 32767}), {0, 0, 0, 1000, 32766, 32766}},
        {"Typ 9, 9 values: the same among the first eight", 9, 0, 0,
         Bytes16({-5, -32768, 32767, 1000, 32766, -1, 1, 0, 7}),
         {0, 0, 32766, 1000, 32766, 0, 1, 0, 7}},
        {"Typ 9, 9 values: smallest early, largest last", 9, 0, 0,
         Bytes16({500, 20, 600, 700, 800, 900, 1000, 1100, 30000}),
         {500, 20, 600, 700, 800, 900, 1000, 1100, 30000}},
        {"Typ 9, 9 values: largest early, smallest last", 9, 0, 0,
         Bytes16({500, 600, 32767, 700, 800, 900, 1000, 1100, -3}),
         {500, 600, 32766, 700, 800, 900, 1000, 1100, 0}},
        {"Typ 9, nine times 32767: the smallest is 32766", 9, 0, 0,
         Bytes16(Repeat(9, 32767)), RepeatSample(9, 32766)},
        // (0 + v) * 4096 cut to whole, then times 3; 2.6 is held as 2.5999999046...
        {"Typ 34, Minimum 0", 34, 0, 0,
         BytesFloat({1.0f, 2.0f, 2.6f, 3.0f, -0.5f, 0.001f}),
         {12288, 24576, 31947, 32766, 0, 12}},
        {"Typ 34: t = 10921 gives 32763, t = 10922 the cap", 34, 0, 0,
         BytesFloat({10921.0f / 4096, 10922.0f / 4096}), {32763, 32766}},
        {"Typ 34: x just inside the 32-bit range", 34, 0, 0,
         BytesFloat({524287.9375f, -524288.0f}), {32766, 0}},
        {"Typ 34 takes no factor from Maximum", 34, 2, 0,
         BytesFloat({1.0f}), {12288}},
        {"Typ 34 adds |Minimum| for a negative Minimum", 34, 0, -1,
         BytesFloat({0.0f, -1.0f}), {12288, 0}},
        {"Typ 34 adds |Minimum| for a positive Minimum", 34, 0, 1,
         BytesFloat({0.0f, -1.0f, 1.0f}), {12288, 0, 24576}},
        // 1 - 2^-30 and 1 - 2^-60 are kept whole in extended precision: times 4096 they lie
        // just below 4096 and cut to 4095.
        {"Typ 34: the sum is not rounded to float", 34, 0, -1,
         BytesFloat({-0x1p-30f}), {12285}},
        {"Typ 34: the sum is not rounded to double", 34, 0, -1,
         BytesFloat({-0x1p-60f, 0.0f}), {12285, 12288}},
        // 4096 / 200 is held as the float 20.479999542..., so 100 * factor is just below 2048.
        {"Typ 32, Maximum 100, Minimum -100", 32, 100, -100,
         BytesFloat({0.0f, 100.0f, -100.0f, -150.0f}), {6141, 12285, 0, 0}},
        {"Typ 32, Maximum = Minimum: factor 4096", 32, 5, 5,
         BytesFloat({-4.0f}), {12288}},
        {"Typ 32, difference 0.0005: factor 4096", 32, 1.0005f, 1.0f,
         BytesFloat({0.0f, 0.5f}), {12288, 18432}},
        {"Typ 32, difference 2^-10 (not above 0.001): factor 4096", 32, 0x1p-10f, 0,
         BytesFloat({0x1p-10f}), {12}},
        {"Typ 32, difference 2^-9 (above 0.001): factor 2^21", 32, 0x1p-9f, 0,
         BytesFloat({0x1p-12f}), {1536}},
        // 0.001 as a float is 0.0010000000475: differences on either side of 0.001 itself.
        {"Typ 32, difference just above 0.001", 32, 0.001f, 0x1p-36f,
         BytesFloat({0x1p-12f, 0x1p-20f}), {2997, 9}},
        {"Typ 32, difference just below 0.001: factor 4096", 32, 0.001f, 0x1p-34f,
         BytesFloat({0x1p-12f, 0x1p-20f}), {3, 0}},
        // Factor 4096 / -10: a positive |Minimum| + v gives a negative x, so 0; -0.5 gives
        // 204.8 and 3 * 204.
        {"Typ 32, Maximum below Minimum: negative factor", 32, 0, 10,
         BytesFloat({5.0f, -10.0f, -10.5f}), {0, 0, 612}},
        // Factor 2^-10: (2^20 - 2^-40) * 2^-10 = 1024 - 2^-50 needs more than 53 bits.
        {"Typ 32: sum and product in extended precision", 32, 3145728.0f, -1048576.0f,
         BytesFloat({-0x1p-40f, 0.0f}), {3069, 3072}},
        {"Typ 32, infinite difference: factor 0", 32, kInf, 0,
         BytesFloat({1.0f, 1.0e30f}), {0, 0}},
    };
    // clang-format on
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One row, as wide as the list of expected samples.
        const auto columns = static_cast<std::int32_t>(c.expected.size());
        TOESHeader header = MakeHeader(columns, 1, c.typ);
        header.Maximum = c.maximum;
        header.Minimum = c.minimum;
        const auto path = WriteOESFile(dir, "conv.oes", header, c.pixels);
        TOutputs out;
        out.Read(path);
        EXPECT_FALSE(out.failed);
        EXPECT_EQ(out.Samples(), c.expected);
        // Taken from the converted and limited samples, not from the pixel values: -32768 counts
        // as 0 and 32767 as 32766.
        EXPECT_EQ(out.minSample, *std::min_element(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(out.maxSample, *std::max_element(c.expected.begin(), c.expected.end()));
    }
}

TEST(ReadOESFile, ACompleteReadSetsEveryOutput) {
    TTempDir dir;
    TOESHeader header = MakeHeader(3, 2, 9);
    header.YeMoDa = 1024073.0f;
    header.HoMiSe = 45296.5f;
    header.Integration = 12.5f;
    header.Temperature = -20.25f;
    header.Maximum = 7.0f;  // not used by Typ 9
    // Two rows of three. -4 and 32767 are both limited, so the smallest and the largest sample
    // come out as 0 and 32766, values that do not occur in the file.
    const TBytes pixels = Bytes16({300, 20, 7000, -4, 32767, 9});
    const auto path = WriteOESFile(dir, "bild.oes", header, pixels);

    TOutputs out;
    out.Read(path);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.rows, 2);
    EXPECT_EQ(out.columns, 3);
    // Row after row, in the order of the file; the position stands at the end.
    EXPECT_EQ(out.Samples(), (TSamples{300, 20, 7000, 0, 32766, 9}));
    // Six samples of two bytes.
    EXPECT_EQ(out.samples.Size(), 12);
    EXPECT_EQ(out.samples.Position(), 12);
    EXPECT_EQ(out.minSample, 0);
    EXPECT_EQ(out.maxSample, 32766);
    EXPECT_EQ(out.yeMoDa, 1024073.0f);
    EXPECT_EQ(out.hoMiSe, 45296.5f);
    EXPECT_EQ(out.integration, 12.5f);
    EXPECT_EQ(out.temperature, -20.25f);
    // The header is handed back byte for byte as it was in the file, including the fields that
    // also have an output of their own.
    EXPECT_TRUE(out.HeaderIs(OESFileBytes(header, {})));
}

TEST(ReadOESFile, TakesAll64BytesOfEachRemarkLine) {
    TTempDir dir;
    TOESHeader header = MakeHeader(1, 1, 4);
    const std::string full(64, 'A');  // no zero byte: must not run into the next line
    SetRemark(header, 0, full);
    // Split behind \xDF because the "e" that follows is a hexadecimal digit. The bytes are handed
    // on as they are, with no conversion of the characters.
    SetRemark(header, 1,
              "Gr\xFC\xDF"
              "e aus M\xFCnchen");
    // line 3 stays all zeros
    SetRemark(header, 3, std::string("a\0b", 3));
    // Typ 4 with one pixel is the smallest complete image, so the read gets through and the
    // remarks can be looked at.
    const auto path = WriteOESFile(dir, "bem.oes", header, Bytes8({1}));

    TOutputs out;
    out.Read(path);
    ASSERT_FALSE(out.failed);
    std::string second(
        "Gr\xFC\xDF"
        "e aus M\xFCnchen");
    // The reader gives back the full 64 bytes with their zeros, even those behind a zero inside
    // the line (the fourth remark). RemarkText, in contrast, stops at the first zero, so code that
    // shows these strings has to cut them itself.
    second.resize(64, '\0');
    std::string fourth("a\0b", 3);
    fourth.resize(64, '\0');
    EXPECT_EQ(out.remarks[0], full);
    EXPECT_EQ(out.remarks[1], second);
    EXPECT_EQ(out.remarks[2], std::string(64, '\0'));
    EXPECT_EQ(out.remarks[3], fourth);
}

TEST(ReadOESFile, FailsQuietlyWhenTheFileCannotBeOpened) {
    TTempDir dir;
    // A folder exists but cannot be read as a file; it has to end in the same quiet failure as a
    // missing path.
    std::filesystem::create_directory(dir.File("ordner.oes"));
    const std::string paths[] = {dir.File("fehlt.oes"), dir.File("ordner.oes")};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        TOutputs out;
        // A copy from before the call, since no byte of the header may change when the file does
        // not open. No exception is caught here: one that got out would fail the test.
        const TOESHeader before = out.header;
        out.Read(path);
        ExpectStartValues(out);
        EXPECT_EQ(std::memcmp(&out.header, &before, sizeof before), 0);
    }
}

TEST(ReadOESFile, SetsTheSamplePositionToZeroFirst) {
    TTempDir dir;
    const auto path = WriteOESFile(dir, "pos.oes", MakeHeader(2, 1, 4), Bytes8({1, 2}));
    TOutputs out;
    // Leaves the stream at position 10. The reader has to go back to 0, so two samples end at
    // position 4; without that they would be written behind the old bytes and end at 14.
    out.samples.Write("0123456789", 10);
    out.Read(path);
    ASSERT_FALSE(out.failed);
    EXPECT_EQ(out.samples.Position(), 4);
    EXPECT_EQ(out.Samples().at(0), 15);
    EXPECT_EQ(out.Samples().at(1), 30);
}

TEST(ReadOESFile, FailsQuietlyOnAHeaderThatFailsATestButKeepsItsBytes) {
    struct TCase {
        const char* name;
        TOESHeader header;
    };
    // Starts from a header with a valid size and pixel type, so that the magic numbers are the
    // single reason for the refusal.
    auto withMagic = [](std::int32_t magic1, std::int32_t magic2) {
        TOESHeader header = MakeHeader(2, 2, 9);
        header.Magic1 = magic1;
        header.Magic2 = magic2;
        return header;
    };
    const TCase cases[] = {
        {"magic numbers swapped", withMagic(korimo::kOESMagic2, korimo::kOESMagic1)},
        {"magic number altered", withMagic(korimo::kOESMagic1 ^ 0x100, korimo::kOESMagic2)},
        {"Typ 8", MakeHeader(2, 2, 8)},
        {"Typ 16", MakeHeader(2, 2, 16)},
        {"Typ 33", MakeHeader(2, 2, 33)},
        {"Typ 0", MakeHeader(2, 2, 0)},
        {"Typ -4", MakeHeader(2, 2, -4)},
        {"Typ 0x10004: compared as a whole 32-bit value", MakeHeader(2, 2, 0x10004)},
        {"Typ 0x10009", MakeHeader(2, 2, 0x10009)},
    };
    TTempDir dir;
    // A copy, because the header is changed below before it is written.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // Date, temperature and remark are given real values so that ExpectStartValues can show
        // that none of them reaches an output: a header that fails is handed back as bytes but not
        // taken apart.
        c.header.YeMoDa = 1024073.0f;
        c.header.Temperature = 5.0f;
        SetRemark(c.header, 0, "Bemerkung");
        // Eight bytes are the whole pixel area of a 2 x 2 image of 16 bits, so the file is not
        // refused for being short.
        const auto path = WriteOESFile(dir, "nein.oes", c.header, Bytes8({1, 2, 3, 4, 5, 6, 7, 8}));
        TOutputs out;
        out.Read(path);
        ExpectStartValues(out);
        EXPECT_TRUE(out.HeaderIs(ReadFile(path)));
    }
}

TEST(ReadOESFile, AHeaderShorterThan512BytesRaisesEndOfFileAndKeepsTheRest) {
    const TBytes full = OESFileBytes(MakeHeader(2, 2, 4), {});
    TTempDir dir;
    const std::size_t sizes[] = {0, 1, 100, 511};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const auto path = dir.File("kurz.oes");
        // The first size bytes of a header that is otherwise valid. 511 leaves both magic numbers
        // in place, yet the file must still count as too short.
        WriteFile(path, TBytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
        TOutputs out;
        try {
            out.Read(path);
            ADD_FAILURE() << "no error";
        } catch (const korimo::rtl::EInOutError& e) {
            // Unlike a file that cannot be opened, a header cut short raises, so a caller has to
            // be ready for both ways of failing.
            EXPECT_EQ(e.Message(), kEndOfFile);
        }
        ExpectStartValues(out);
        const auto* header = reinterpret_cast<const std::uint8_t*>(&out.header);
        // The bytes that were there are in the header, and from size onwards the 0xEE of the
        // constructor is still untouched.
        EXPECT_EQ(std::memcmp(header, full.data(), size), 0);
        EXPECT_TRUE(std::all_of(header + size, header + 512, [](auto b) { return b == 0xEE; }));
    }
}

TEST(ReadOESFile, APixelAreaShortOfRowsKeepsTheCompleteRowsAndRaisesEndOfFile) {
    struct TCase {
        const char* name;
        TBytes pixels;
        TSamples kept;
        std::int16_t minSample, maxSample;
    } cases[] = {
        // The short third row holds 0 and 32000, which must not reach the stream nor the
        // smallest and largest sample.
        {"short in the middle of the third row",
         Bytes16({100, 200, 300, 400, 500, 600, 0, 32000}),
         {100, 200, 300, 400, 500, 600},
         100,
         600},
        {"one byte short",
         [] {
             // Nine values make 18 bytes; without the last one the third row has 5 of its 6 bytes
             // and has to be dropped as a whole.
             TBytes b = Bytes16({100, 200, 300, 400, 500, 600, 0, 32000, 7});
             b.pop_back();
             return b;
         }(),
         {100, 200, 300, 400, 500, 600},
         100,
         600},
        {"no pixel area at all", {}, {}, 32766, 0},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOESHeader header = MakeHeader(3, 3, 9);
        header.Temperature = -12.5f;
        header.Integration = 30.0f;
        header.YeMoDa = 1024073.0f;
        header.HoMiSe = 3600.0f;
        SetRemark(header, 2, "Rest");
        const auto path = WriteOESFile(dir, "abgebrochen.oes", header, c.pixels);
        TOutputs out;
        try {
            out.Read(path);
            ADD_FAILURE() << "no error";
        } catch (const korimo::rtl::EInOutError& e) {
            EXPECT_EQ(e.Message(), kEndOfFile);
        }
        // The error is raised and failed stays true as well, so the outputs are seen as incomplete
        // whichever of the two a caller looks at.
        EXPECT_TRUE(out.failed);
        EXPECT_EQ(out.Samples(), c.kept);
        // With no complete row the pair stays at 32766 and 0, the start values.
        EXPECT_EQ(out.minSample, c.minSample);
        EXPECT_EQ(out.maxSample, c.maxSample);
        // rows is the number from the header, not that of the rows read. After such an error the
        // stream holds fewer than rows * columns samples (6 of 9 here), so its Size() has to limit
        // any access.
        EXPECT_EQ(out.rows, 3);
        EXPECT_EQ(out.columns, 3);
        EXPECT_EQ(out.temperature, -12.5f);
        EXPECT_EQ(out.integration, 30.0f);
        EXPECT_EQ(out.yeMoDa, 1024073.0f);
        EXPECT_EQ(out.hoMiSe, 3600.0f);
        // The remarks and the four header values are taken before the first row is read, which is
        // why they survive the error.
        EXPECT_EQ(out.remarks[2].substr(0, 4), "Rest");
        EXPECT_EQ(out.remarks[2].size(), 64u);
        EXPECT_TRUE(out.HeaderIs(OESFileBytes(header, {})));
    }
}

enum class TError { InvalidOp, EndOfFile };

TEST(ReadOESFile, AFloatThatCannotBeConvertedRaisesAndKeepsTheSamplesBefore) {
    // Here the samples in front of the bad value are kept even within its own row: {1, 2, 0.25}
    // and then {0.5, NaN, 1} leaves four samples. That differs from a row that is cut short, of
    // which nothing is kept. The limits are those of a signed 32-bit number before the tripling:
    // 524288 * 4096 = 2^31 is one too many, and -524288.0625 * 4096 = -2^31 - 256 lies below the
    // lower end.
    struct TCase {
        const char* name;
        std::int32_t typ;
        float maximum, minimum;
        std::vector<float> pixels;  // 2 rows of 3; empty: the file ends after the header
        TError error;
        TSamples kept;
        std::int16_t minSample, maxSample;
    } cases[] = {
        // clang-format off
        {"not-a-number in the second row", 34, 0, 0, {1, 2, 0.25f, 0.5f, kNaN, 1},
         TError::InvalidOp, {12288, 24576, 3072, 6144}, 3072, 24576},
        {"signalling not-a-number", 34, 0, 0,
         {1, std::bit_cast<float>(0x7FA00000u), 1, 1, 1, 1},
         TError::InvalidOp, {12288}, 12288, 12288},
        {"infinity", 34, 0, 0, {1, kInf, 1, 1, 1, 1},
         TError::InvalidOp, {12288}, 12288, 12288},
        {"minus infinity", 34, 0, 0, {0, -kInf, 1, 1, 1, 1},
         TError::InvalidOp, {0}, 0, 0},
        {"x = 2^31", 34, 0, 0, {1, 2, 0.5f, 524288.0f, 1, 1},
         TError::InvalidOp, {12288, 24576, 6144}, 6144, 24576},
        {"x below -2^31 - 1", 34, 0, 0, {-524288.0625f, 1, 1, 1, 1, 1},
         TError::InvalidOp, {}, 32766, 0},
        {"Typ 34, Minimum not a number", 34, 0, kNaN, {1, 1, 1, 1, 1, 1},
         TError::InvalidOp, {}, 32766, 0},
        {"Typ 34, Minimum infinite", 34, 0, -kInf, {1, 1, 1, 1, 1, 1},
         TError::InvalidOp, {}, 32766, 0},
        {"Typ 32, Minimum infinite: factor -0, inf * 0 fails at the first value", 32, 0, kInf,
         {1, 1, 1, 1, 1, 1}, TError::InvalidOp, {}, 32766, 0},
        // The range difference is checked before any row is read, so a file without pixels
        // raises the floating-point error and not the end-of-file error.
        {"Typ 32, Maximum not a number, before any row", 32, kNaN, 0, {},
         TError::InvalidOp, {}, 32766, 0},
        {"Typ 32, Minimum not a number, before any row", 32, 1, kNaN, {},
         TError::InvalidOp, {}, 32766, 0},
        {"Typ 32, inf - inf, before any row", 32, kInf, kInf, {},
         TError::InvalidOp, {}, 32766, 0},
        // 0 - inf is no not-a-number: the first row is read, and the file has none.
        {"Typ 32, Minimum infinite, no pixels: the row read fails first", 32, 0, kInf, {},
         TError::EndOfFile, {}, 32766, 0},
        // clang-format on
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOESHeader header = MakeHeader(3, 2, c.typ);
        header.Maximum = c.maximum;
        header.Minimum = c.minimum;
        header.Temperature = 8.0f;
        SetRemark(header, 0, "Gleitkomma");
        // An empty list gives a file that ends behind the header, which shows what is checked
        // first: the value range or the first row.
        const TBytes pixels = c.pixels.empty() ? TBytes{} : BytesFloat(c.pixels);
        const auto path = WriteOESFile(dir, "float.oes", header, pixels);
        TOutputs out;
        // This starts out as InvalidOp, the first enumerator; a read that raises nothing is caught
        // by ADD_FAILURE and by the empty message.
        TError raised{};
        std::string message;
        try {
            out.Read(path);
            ADD_FAILURE() << "no error";
        } catch (const korimo::rtl::EInvalidOp& e) {
            raised = TError::InvalidOp;
            message = e.Message();
        } catch (const korimo::rtl::EInOutError& e) {
            raised = TError::EndOfFile;
            message = e.Message();
        }
        EXPECT_EQ(raised, c.error);
        EXPECT_EQ(message, c.error == TError::InvalidOp ? kInvalidOp : kEndOfFile);
        EXPECT_TRUE(out.failed);
        EXPECT_EQ(out.Samples(), c.kept);
        // The stream stands behind the last sample kept, with nothing of the failed value written.
        EXPECT_EQ(out.samples.Position(), out.samples.Size());
        EXPECT_EQ(out.minSample, c.minSample);
        EXPECT_EQ(out.maxSample, c.maxSample);
        // The header passed both tests, so its values were taken before the error.
        EXPECT_EQ(out.rows, 2);
        EXPECT_EQ(out.columns, 3);
        EXPECT_EQ(out.temperature, 8.0f);
        EXPECT_EQ(out.remarks[0].substr(0, 10), "Gleitkomma");
    }
}

// The tolerant reader, for pictures of every image: where ReadOESFile raises the floating-point
// error, each value without a sample becomes kNoSample and the read goes on.
TEST(ReadOESFileTolerant, AFloatWithoutASampleLeavesAGapAndTheReadGoesOn) {
    // The value written in place of a float that has no sample.
    constexpr std::int16_t gap = korimo::kNoSample;
    struct TCase {
        const char* name;
        std::int32_t typ;
        float maximum, minimum;
        std::vector<float> pixels;  // 2 rows of 10
        TSamples samples;
        std::int16_t minSample, maxSample;
    };
    // A row of ten takes the eight-value path and then the one-value path.
    const std::vector<float> ones(20, 1.0f);
    // A gap takes up its place in the row, so the samples behind it keep their columns, but it
    // does not count for the smallest and largest sample: the first case still gives 3072 and
    // 24576, and an image made of gaps alone leaves 32766 and 0. In that first case the bad values
    // stand among the first eight of a row and also behind them.
    const TCase cases[] = {
        {"not-a-number, infinities and values beyond 32 bits, in both paths",
         34,
         0,
         0,
         {1, kNaN, 2, 0.25f,     0.5f, 1, 1, 1, kInf, -kInf,
          1, 1,    1, 524288.0f, 1,    1, 1, 1, 1,    -524288.0625f},
         {12288, gap,   24576, 3072, 6144,  12288, 12288, 12288, gap,   gap,
          12288, 12288, 12288, gap,  12288, 12288, 12288, 12288, 12288, gap},
         3072,
         24576},
        {"Typ 34, Minimum not a number: every value", 34, 0, kNaN, ones, TSamples(20, gap), 32766,
         0},
        {"Typ 32, Maximum not a number: every value, no error before the rows", 32, kNaN, 0, ones,
         TSamples(20, gap), 32766, 0},
        {"Typ 32, Minimum infinite: every value", 32, 0, kInf, ones, TSamples(20, gap), 32766, 0},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOESHeader header = MakeHeader(10, 2, c.typ);
        header.Maximum = c.maximum;
        header.Minimum = c.minimum;
        const auto path = WriteOESFile(dir, "float.oes", header, BytesFloat(c.pixels));
        TOutputs out;
        korimo::ReadOESFileTolerant(path, out.samples, out.rows, out.columns, out.minSample,
                                    out.maxSample, out.yeMoDa, out.hoMiSe, out.integration,
                                    out.temperature, out.remarks, out.header, out.failed);
        // An image full of gaps is still a complete read, so failed is cleared; a caller who needs
        // to know about gaps has to look at the samples or at the smallest and largest one.
        EXPECT_FALSE(out.failed);
        EXPECT_EQ(out.Samples(), c.samples);
        EXPECT_EQ(out.minSample, c.minSample);
        EXPECT_EQ(out.maxSample, c.maxSample);
        // ReadOESFile itself still raises on the same file.
        TOutputs strict;
        // The same file has to raise in the strict reader, otherwise the case would not show any
        // difference between the two.
        EXPECT_THROW(strict.Read(path), korimo::rtl::EInvalidOp);
    }
}

TEST(ReadOESFileTolerant, EverythingElseAsReadOESFile) {
    struct TCase {
        const char* name;
        TOESHeader header;
        TBytes pixels;
    };
    // A range of 200 gives a factor other than 4096, so the scaling by Minimum and Maximum is
    // compared as well.
    TOESHeader float32 = MakeHeader(3, 2, 32);
    float32.Maximum = 100;
    float32.Minimum = -100;
    // Complete reads of the four pixel types, one quiet failure and one end-of-file error:
    // tolerance covers floats without a sample and nothing else, so a short file must still raise.
    const TCase cases[] = {
        {"Typ 4", MakeHeader(3, 2, 4), Bytes8({0, 1, 2, 128, 254, 255})},
        {"Typ 9", MakeHeader(3, 2, 9), Bytes16({-5, 0, 1000, 32767, 7, 8})},
        {"Typ 32", float32, BytesFloat({0, 100, -100, -150, 50, 1})},
        {"Typ 34", MakeHeader(3, 2, 34), BytesFloat({1, 2, 2.6f, 3, -0.5f, 0.001f})},
        {"unsupported pixel type", MakeHeader(3, 2, 16), Bytes16({1, 2, 3, 4, 5, 6})},
        {"pixels cut short", MakeHeader(3, 2, 9), Bytes16({1, 2, 3, 4})},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = WriteOESFile(dir, "f.oes", c.header, c.pixels);
        TOutputs strict;
        TOutputs tolerant;
        // Stays empty when nothing is raised, so comparing the two texts also checks that both
        // readers raised or neither did.
        std::string strictError;
        std::string tolerantError;
        try {
            strict.Read(path);
        } catch (const korimo::rtl::ERtlError& e) {
            strictError = e.Message();
        }
        // A try block of its own, so that the tolerant reader still runs after the strict one has
        // raised.
        try {
            korimo::ReadOESFileTolerant(path, tolerant.samples, tolerant.rows, tolerant.columns,
                                        tolerant.minSample, tolerant.maxSample, tolerant.yeMoDa,
                                        tolerant.hoMiSe, tolerant.integration, tolerant.temperature,
                                        tolerant.remarks, tolerant.header, tolerant.failed);
        } catch (const korimo::rtl::ERtlError& e) {
            tolerantError = e.Message();
        }
        EXPECT_EQ(tolerantError, strictError);
        // After an error too, both must leave the same outputs behind, down to the samples of the
        // complete rows.
        EXPECT_EQ(tolerant.failed, strict.failed);
        EXPECT_EQ(tolerant.Samples(), strict.Samples());
        EXPECT_EQ(tolerant.minSample, strict.minSample);
        EXPECT_EQ(tolerant.maxSample, strict.maxSample);
        EXPECT_EQ(tolerant.rows, strict.rows);
        EXPECT_EQ(tolerant.columns, strict.columns);
        EXPECT_EQ(std::memcmp(&tolerant.header, &strict.header, sizeof strict.header), 0);
    }
}

TEST(ReadOESFile, TakesTheImageSizeAsTheLow16BitsOfDxAndDy) {
    // The low 16 bits are read as a signed number: 65636 = 65536 + 100 gives 100, 0x8000 gives
    // -32768 and 0xFFFF gives -1. A size of zero or below means an empty image and no error, so
    // rows and columns can be negative after a read that succeeded, and a caller must not use them
    // as a count without looking.
    struct TCase {
        const char* name;
        std::int32_t dx, dy;
        TBytes pixels;  // Typ 4; exactly what the file holds behind the header
        std::int16_t rows, columns;
        TSamples expected;
    } cases[] = {
        {"dx 65636 is 100 columns", 65636, 1, TBytes(100, 2), 1, 100, TSamples(100, 30)},
        {"dy 65537 is 1 row", 2, 65537, Bytes8({1, 2}), 1, 2, {15, 30}},
        // No row is read: the file ends right after the header and still nothing fails.
        {"dy 0", 5, 0, {}, 0, 5, {}},
        {"dy 0x10000: low 16 bits 0", 5, 0x10000, {}, 0, 5, {}},
        {"dy 0x8000: bit 15 set", 5, 0x8000, {}, -32768, 5, {}},
        {"dy 0xFFFF", 5, 0xFFFF, {}, -1, 5, {}},
        {"dy -1", 5, -1, {}, -1, 5, {}},
        {"dx 0, file of exactly 512 bytes", 0, 5, {}, 5, 0, {}},
        {"dx 0x8000: rows are empty", 0x8000, 3, {}, 3, -32768, {}},
        {"dx -2: rows are empty", -2, 3, {}, 3, -2, {}},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pixel area holds just what the shortened size asks for; a reader that used the full
        // 32 bits would run into the end of the file.
        const auto path = WriteOESFile(dir, "gross.oes", MakeHeader(c.dx, c.dy, 4), c.pixels);
        TOutputs out;
        out.Read(path);
        EXPECT_FALSE(out.failed);
        EXPECT_EQ(out.rows, c.rows);
        EXPECT_EQ(out.columns, c.columns);
        EXPECT_EQ(out.Samples(), c.expected);
        // Without samples the start values stay, the smallest above the largest, although failed
        // is false.
        if (c.expected.empty()) {
            EXPECT_EQ(out.minSample, 32766);
            EXPECT_EQ(out.maxSample, 0);
        }
    }
}

TEST(ReadOESFile, ReadsRowsWiderThan16383Samples) {
    // From 16384 samples on, a row takes 32768 bytes or more, which no longer fits a signed 16-bit
    // number; with Typ 34 the row in the file is twice as long again. 32767 is the largest width
    // the 16-bit size can hold.
    struct TCase {
        const char* name;
        std::int32_t typ, dx, dy;
    } cases[] = {
        {"Typ 9, 20000 x 2", 9, 20000, 2},
        {"Typ 34, 16384 x 2", 34, 16384, 2},
        {"Typ 4, 32767 x 1", 4, 32767, 1},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = c.dx * c.dy;
        std::vector<int> values;
        std::vector<float> floats;
        TSamples expected;
        for (int i = 0; i < count; ++i) {
            // differs from sample to sample and from row to row
            const int v = c.typ == 4 ? (i * 7919) % 256 : (i * 7919) % 8192;
            values.push_back(v);
            floats.push_back(static_cast<float>(v) / 4096.0f);  // exact: x = v
            // None of the values reaches the upper limit: the largest are 15 * 255 = 3825, 8191
            // and 3 * 8191 = 24573. The formulas here can therefore leave the limiting out.
            const int s = c.typ == 4 ? 15 * v : (c.typ == 9 ? v : 3 * v);
            expected.push_back(static_cast<std::int16_t>(s));
        }
        const TBytes pixels =
            c.typ == 4 ? Bytes8(values) : (c.typ == 9 ? Bytes16(values) : BytesFloat(floats));
        const auto path = WriteOESFile(dir, "breit.oes", MakeHeader(c.dx, c.dy, c.typ), pixels);
        TOutputs out;
        out.Read(path);
        EXPECT_FALSE(out.failed);
        EXPECT_EQ(out.columns, c.dx);
        EXPECT_TRUE(out.Samples() == expected);
    }
}

TEST(ReadOESFile, IgnoresBytesBehindThePromisedPixels) {
    TTempDir dir;
    TBytes pixels = Bytes8({1, 2, 3, 4});
    // Each 0xFF would become 255 * 15 = 3825, so the largest sample of 60 shows that none of them
    // was converted.
    pixels.insert(pixels.end(), 1000, 0xFF);
    const auto path = WriteOESFile(dir, "lang.oes", MakeHeader(2, 2, 4), pixels);
    TOutputs out;
    out.Read(path);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.Samples(), (TSamples{15, 30, 45, 60}));
    EXPECT_EQ(out.maxSample, 60);
}

}  // namespace

// Keeping the pixels changes nothing of the read (samples, outputs, errors), and the pixels kept
// are the file's bytes of every complete row read: a whole image, one cut short inside a later
// block, a float that raises, surplus bytes behind the image. Counting the samples instead of
// keeping them gives the display range of the same samples.
TEST(ReadOESFileKeepingPixels, ReadsAsReadOESFileAndKeepsTheFilesPixelBytes) {
    struct TCase {
        const char* name;
        TOESHeader header;
        TBytes pixels;
        std::size_t keptBytes;  // the pixel bytes kept; ~0: not looked at (an error in a row)
    };
    TOESHeader float32 = MakeHeader(3, 2, 32);
    float32.Maximum = 100;
    float32.Minimum = -100;
    TOESHeader nanRange = float32;
    // The range difference is then not a number, which raises before the first row, so no pixel
    // byte may be kept.
    nanRange.Maximum = kNaN;
    // 600 rows of 1200 bytes: about 218 rows to a block of the reader, so three blocks.
    std::vector<int> large(600 * 600);
    // i is a std::size_t, which matters on this line: 359999 * 7919 is about 2.85 * 10^9 and would
    // overflow an int. The values spread over the full 16 bits, so those above 32767 are read as
    // negative and become 0.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<int>(i * 7919 % 65536);
    const TBytes largeBytes = Bytes16(large);
    // 500 complete rows and 77 bytes of the next. With some 218 rows to a block the third block
    // starts near row 436, so the file ends inside it, and the 64 complete rows it still holds
    // have to be kept.
    const TBytes largeCut(largeBytes.begin(), largeBytes.begin() + 1200 * 500 + 77);
    TBytes surplus = Bytes8({0, 1, 2, 128, 254, 255});
    surplus.insert(surplus.end(), {9, 9, 9});
    // A value that no real byte count takes; it marks the case in which the kept bytes are not
    // compared.
    const std::size_t none = ~std::size_t{0};
    const TCase cases[] = {
        {"Typ 4", MakeHeader(3, 2, 4), Bytes8({0, 1, 2, 128, 254, 255}), 6},
        {"Typ 9", MakeHeader(3, 2, 9), Bytes16({-5, 0, 1000, 32767, 7, 8}), 12},
        {"Typ 32", float32, BytesFloat({0, 100, -100, -150, 50, 1}), 24},
        {"Typ 34", MakeHeader(3, 2, 34), BytesFloat({1, 2, 2.6f, 3, -0.5f, 0.001f}), 24},
        {"several blocks", MakeHeader(600, 600, 9), largeBytes, largeBytes.size()},
        {"cut short in the third block", MakeHeader(600, 600, 9), largeCut, 1200 * 500},
        {"surplus bytes", MakeHeader(3, 2, 4), surplus, 6},
        {"a float that raises", MakeHeader(3, 2, 34), BytesFloat({1, 2, kNaN, 4, 5, 6}), none},
        {"a value range that is not a number", nanRange, BytesFloat({1, 2, 3, 4, 5, 6}), 0},
        {"unsupported pixel type", MakeHeader(3, 2, 16), Bytes16({1, 2, 3, 4, 5, 6}), 0},
        {"no pixels", MakeHeader(0, 2, 9), {}, 0},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = WriteOESFile(dir, "f.oes", c.header, c.pixels);
        TOutputs plain;
        TOutputs keeping;
        korimo::rtl::TMemoryStream pixels;
        // Old contents that the reader has to remove. The whole stream is compared further down,
        // so they would show even in the cases where no pixel is kept.
        pixels.Write("old", 3);
        std::string plainError;
        std::string keepingError;
        try {
            plain.Read(path);
        } catch (const korimo::rtl::ERtlError& e) {
            plainError = e.Message();
        }
        // Runs whatever the plain read did, since the outputs after an error are compared as well.
        try {
            korimo::ReadOESFileKeepingPixels(
                path, keeping.samples, pixels, keeping.rows, keeping.columns, keeping.minSample,
                keeping.maxSample, keeping.yeMoDa, keeping.hoMiSe, keeping.integration,
                keeping.temperature, keeping.remarks, keeping.header, keeping.failed);
        } catch (const korimo::rtl::ERtlError& e) {
            keepingError = e.Message();
        }
        EXPECT_EQ(keepingError, plainError);
        EXPECT_EQ(keeping.failed, plain.failed);
        EXPECT_EQ(keeping.Samples(), plain.Samples());
        EXPECT_EQ(keeping.samples.Position(), plain.samples.Position());
        EXPECT_EQ(keeping.minSample, plain.minSample);
        EXPECT_EQ(keeping.maxSample, plain.maxSample);
        EXPECT_EQ(keeping.rows, plain.rows);
        EXPECT_EQ(keeping.columns, plain.columns);
        EXPECT_EQ(keeping.remarks, plain.remarks);
        EXPECT_EQ(keeping.integration, plain.integration);
        EXPECT_EQ(std::memcmp(&keeping.header, &plain.header, sizeof plain.header), 0);
        // Counting instead of keeping the samples: the display range of the same samples.
        TOutputs counting;
        korimo::rtl::TMemoryStream countedPixels;
        korimo::TSampleCounts counts;
        std::string countingError;
        try {
            korimo::ReadOESFileCounting(
                path, countedPixels, counts, counting.rows, counting.columns, counting.minSample,
                counting.maxSample, counting.yeMoDa, counting.hoMiSe, counting.integration,
                counting.temperature, counting.remarks, counting.header, counting.failed);
        } catch (const korimo::rtl::ERtlError& e) {
            countingError = e.Message();
        }
        // Counting must not hide an error either: the same text, and the same smallest and largest
        // sample up to that point.
        EXPECT_EQ(countingError, plainError);
        EXPECT_EQ(counting.failed, plain.failed);
        EXPECT_EQ(counting.samples.Size(), 0) << "no samples kept";
        EXPECT_EQ(counting.minSample, plain.minSample);
        EXPECT_EQ(counting.maxSample, plain.maxSample);
        EXPECT_EQ(counting.rows, plain.rows);
        EXPECT_EQ(std::memcmp(&counting.header, &plain.header, sizeof plain.header), 0);
        // The display range is compared for complete reads only; after an error the stream holds
        // fewer samples than rows and columns promise.
        if (plainError.empty() && !plain.failed) {
            // The two pairs start from different values, so cuts that were never set could not
            // pass for equal ones.
            std::int16_t low = -1, high = -1, countedLow = -2, countedHigh = -2;
            korimo::FindDisplayRange(plain.samples, plain.rows, plain.columns, low, high);
            counts.Cuts(countedLow, countedHigh);
            EXPECT_EQ(countedLow, low);
            EXPECT_EQ(countedHigh, high);
            // Each sample is counted once, including those that were limited; for the image
            // without columns the total is 0.
            EXPECT_EQ(counts.Total(), static_cast<std::int64_t>(plain.Samples().size()));
        }

        // Has to come before the comparison below, which would otherwise add the marker to begin()
        // as if it were an offset.
        if (c.keptBytes == none) continue;
        const TBytes kept(pixels.Data(), pixels.Data() + pixels.Size());
        // The kept bytes are those of the file before conversion, without the rest of a row cut
        // short and without surplus bytes behind the image.
        EXPECT_EQ(kept, TBytes(c.pixels.begin(), c.pixels.begin() + c.keptBytes));
        EXPECT_EQ(TBytes(countedPixels.Data(), countedPixels.Data() + countedPixels.Size()), kept);
    }
}

// The float rule's factor has one home; the raw value of a sample goes back through it.
TEST(FloatSampleFactor, IsTheReadersFactor) {
    struct TCase {
        const char* name;
        std::int32_t typ;
        float minimum;
        float maximum;
        long double factor;
    };
    // Typ 32 divides 4096 by Maximum - Minimum and rounds the result to a float, so -100..100
    // gives 20.479999542 and not 20.48; code that turns samples back into raw values has to use
    // this rounded factor. A difference of 0.001 or less falls back to 4096, which also avoids
    // dividing by zero. A falling range gives a negative factor, and an infinite one gives 4096 /
    // inf = 0.
    const TCase cases[] = {
        {"Typ 34 whatever its range", 34, -100, 100, 4096},
        {"Typ 32 -100..100, 4096/200 as float32", 32, -100, 100, static_cast<float>(4096.0L / 200)},
        {"Typ 32 equal", 32, 5, 5, 4096},
        {"Typ 32 a difference of 0.0005", 32, 1.0f, 1.0005f, 4096},
        {"Typ 32 falling", 32, 100, -100, static_cast<float>(4096.0L / -200)},
        {"Typ 32 an infinite range", 32, 0, kInf, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOESHeader header = MakeHeader(1, 1, c.typ);
        header.Minimum = c.minimum;
        header.Maximum = c.maximum;
        EXPECT_EQ(korimo::FloatSampleFactor(header), c.factor);
    }
    TOESHeader nan = MakeHeader(1, 1, 32);
    nan.Maximum = kNaN;
    // The factor itself is handed back as not a number and nothing is raised; it is the strict
    // reader that turns such a range into an error. isnan is needed because such a value does not
    // compare equal even to itself.
    EXPECT_TRUE(std::isnan(korimo::FloatSampleFactor(nan)));
}
