// End-to-end runs of korimo-cli stats and star on small synthetic files: the numbers are the
// core's (ComputeStatistics, MeasureStar on the file's raw values), exactly as JSON and to seven
// digits as labelled lines; the files refused as the exporters refuse them; the failures and
// wrong usage with their German messages and exit statuses. tests in python/ compare the same
// commands with numpy's and astropy's numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "images.h"
#include "inspect/raw_image.h"
#include "inspect/result_fields.h"
#include "inspect/star.h"
#include "inspect/statistics.h"
#include "oes_fixture.h"
#include "program_run.h"
#include "rtl/cp1252.h"

namespace {

using korimo::inspect::TFieldValue;
using korimo::inspect::TPixelRect;
using korimo::inspect::TRawImage;
using korimo::testing::MakeHeader;
using korimo::testing::TTempDir;
namespace it = korimo::inspect::testing;

using TRun = korimo::testing::TProgramRun;

TRun RunCli(const TTempDir& dir, const std::vector<std::string>& args) {
    return korimo::testing::RunInLocale(KORIMO_CLI, args, dir.Path().string(), "C");
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The image written as an OES file of its type and size.
std::string WriteImage(const TTempDir& dir, const std::string& name, const TRawImage& image) {
    // Visit hands the lambda a pointer of the image's own element type, so sizeof *values is the
    // size of one pixel for whichever Typ is stored. The bytes are taken as they lie in memory,
    // that is, in the byte order of the machine running the test.
    const std::vector<std::uint8_t> pixels = image.Visit([&](const auto* values) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(values);
        return std::vector<std::uint8_t>(
            bytes, bytes + static_cast<std::size_t>(image.Pixels()) * sizeof *values);
    });
    return korimo::testing::WriteOESFile(
        dir, name, MakeHeader(image.Width(), image.Height(), image.Typ()), pixels);
}

// The raw values of the file as the core loads them.
TRawImage Load(const std::string& path) {
    // The expected numbers are computed from the file and not from the doubles it was made of, so
    // both sides start from the same stored pixels. After a failed load the test is marked as
    // failed, and the image is returned as it stands.
    TRawImage image;
    if (!korimo::inspect::LoadRawImage(path, image)) ADD_FAILURE() << "not loaded: " << path;
    return image;
}

// The number that a JSON value stands for: a number, or the string "nan", "inf" or "-inf".
double JsonNumber(const nlohmann::json& value) {
    // Real numbers are taken first. A value that is neither a number nor a string makes get throw,
    // which GoogleTest also reports as a failure.
    if (value.is_number()) return value.get<double>();
    const std::string text = value.get<std::string>();
    if (text == "nan") return kNaN;
    if (text == "inf") return kInf;
    if (text == "-inf") return -kInf;
    ADD_FAILURE() << "not a number: " << value.dump();
    return 0;
}

// The number that a plain text stands for, read back as the C library reads it.
double TextNumber(const std::string& text) {
    if (text == "nan") return kNaN;
    if (text == "inf") return kInf;
    if (text == "-inf") return -kInf;
    double value = 0;
    // from_chars ignores the locale and skips no leading blanks. The check of the end pointer
    // rejects trailing characters: "1.5x" would yield 1.5 but stop before the x. The callers
    // depend on this strictness to notice stray blanks in a line.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// Equal numbers, or both NaN.
bool Same(double a, double b) {
    // NaN is unequal to itself, so == alone would fail wherever both sides rightly say NaN.
    // Infinities need no special case, as == already tells their signs apart.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Compares the JSON object of a run with the core's result, field by field, exactly.
template <class TResult>
void ExpectJson(std::span<const korimo::inspect::TResultField<TResult>> fields,
                const TResult& expected, const std::string& out, const std::string& what) {
    const nlohmann::json json = nlohmann::json::parse(out);
    ASSERT_TRUE(json.is_object()) << what;
    // Equal sizes here and at() for each field's name below together mean that no field is missing
    // and none is extra. The ASSERTs leave only this function; the calling test goes on with its
    // next case.
    ASSERT_EQ(json.size(), fields.size()) << what;
    for (const auto& field : fields) {
        const TFieldValue value = field.Value(expected);
        const nlohmann::json& got = json.at(field.Name);
        if (const auto* n = std::get_if<std::int64_t>(&value)) {
            // A count must be written as an integer. Without this check 35.0 would pass too,
            // because get converts it silently.
            EXPECT_TRUE(got.is_number_integer()) << what << ": " << field.Name;
            EXPECT_EQ(got.get<std::int64_t>(), *n) << what << ": " << field.Name;
        } else if (const auto* x = std::get_if<double>(&value)) {
            // No tolerance: the program has to print enough digits for the double to be read back
            // bit for bit equal in value. The rounded form is only for the labelled lines.
            EXPECT_PRED2(Same, JsonNumber(got), *x) << what << ": " << field.Name;
        } else {
            // The remaining kind of field is a pair, such as the two limits of "zscale", written
            // as a JSON array of two. Should a field hold yet another type, std::get throws and
            // the test fails.
            const auto& pair = std::get<std::array<double, 2>>(value);
            ASSERT_TRUE(got.is_array() && got.size() == 2) << what << ": " << field.Name;
            EXPECT_PRED2(Same, JsonNumber(got[0]), pair[0]) << what << ": " << field.Name;
            EXPECT_PRED2(Same, JsonNumber(got[1]), pair[1]) << what << ": " << field.Name;
        }
    }
}

// A number of the labelled lines against the exact value: seven significant digits, so within
// half a unit of the seventh digit.
bool Shown(double shown, double exact) {
    // Rounding says nothing about NaN and infinity, and the difference below would be NaN for
    // them, so they have to match exactly.
    if (std::isnan(exact) || std::isinf(exact)) return Same(shown, exact);
    // Relative to a number starting with 1, half a unit of the seventh digit is 5e-7; for larger
    // leading digits the bound is more generous. For example 1234.5678 shown as 1234.568 is off by
    // 0.0002, with about 0.0006 allowed. An exact 0 must be shown as 0.
    return std::fabs(shown - exact) <= 5e-7 * std::fabs(exact);
}

// The characters (not bytes) of a UTF-8 text.
std::size_t Characters(const std::string& utf8) {
    // In UTF-8 the second and later bytes of a character have the form 10xxxxxx, so counting the
    // other bytes counts the characters: the two bytes C3 A4 of an umlaut count as one.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Compares the labelled lines of a run with the core's result: a line per field, its label, and
// its value (a pair: two values) in one column for all lines, after at least two blanks.
template <class TResult>
void ExpectLines(std::span<const korimo::inspect::TResultField<TResult>> fields,
                 const TResult& expected, const std::string& out, const std::string& what) {
    // The position of the next unread line. It moves on by one line per field, so lines and fields
    // must come in the same order, and at the end it shows whether anything is left over.
    std::size_t start = 0;
    std::set<std::size_t> valueColumns;
    for (const auto& field : fields) {
        const std::size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos) << what;
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        // The labels are kept in code page 1252 while the program prints UTF-8, so they are
        // converted before comparing; otherwise a label with an umlaut would never match.
        const std::string label = korimo::rtl::Cp1252ToUtf8(field.Label);
        ASSERT_TRUE(line.starts_with(label + "  ")) << what << ": " << line;
        // The search begins after the label, because a label may itself contain blanks.
        const std::size_t at = line.find_first_not_of(' ', label.size());
        ASSERT_NE(at, std::string::npos) << what << ": " << line;
        // Columns are counted in characters, not bytes. In bytes a line whose label has an umlaut
        // would seem to be shifted by one, although it lines up on the screen.
        valueColumns.insert(Characters(line.substr(0, at)));
        const std::string text = line.substr(at);
        const TFieldValue value = field.Value(expected);
        if (const auto* n = std::get_if<std::int64_t>(&value)) {
            // Counts are compared as text and in full: the seven digits hold for fractions only,
            // so 130304 and larger counts must not be rounded.
            EXPECT_EQ(text, std::to_string(*n)) << what << ": " << field.Name;
        } else if (const auto* x = std::get_if<double>(&value)) {
            EXPECT_PRED2(Shown, TextNumber(text), *x) << what << ": " << field.Name << " " << text;
        } else {
            const auto& pair = std::get<std::array<double, 2>>(value);
            // The two values are parted by exactly two blanks. A third one would stand at the
            // start of the second text, and TextNumber does not accept a leading blank.
            const std::size_t blank = text.find("  ");
            ASSERT_NE(blank, std::string::npos) << what << ": " << text;
            EXPECT_PRED2(Shown, TextNumber(text.substr(0, blank)), pair[0]) << what;
            EXPECT_PRED2(Shown, TextNumber(text.substr(blank + 2)), pair[1]) << what;
        }
    }
    EXPECT_EQ(start, out.size()) << what << ": more lines than fields";
    // The set holds one entry per distinct column, so a size of 1 means that all the values begin
    // at the same place.
    EXPECT_EQ(valueColumns.size(), 1u) << what << ": the values do not stand in one column\n"
                                       << out;
}

// Values 0, 1, 2, ... times step from first, row after row.
std::vector<double> Ramp(int count, double first, double step) {
    std::vector<double> values;
    // Each value is computed from its index and not by adding step again and again, so rounding
    // errors do not pile up over long ramps such as the one of 130304 values.
    for (int i = 0; i < count; ++i) values.push_back(first + step * i);
    return values;
}

struct TStatsCase {
    const char* name;
    std::int32_t typ;
    int width, height;
    std::vector<double> values;
    // When it is empty the option is left out, and rect must then cover the whole image, since
    // that is what the program measures by default.
    std::optional<std::string> region;  // --region
    // Columns and rows count from 1 and both corners belong to the rectangle: a whole image of 7 x
    // 5 is {1, 1, 7, 5}, and {2, 2, 4, 3} holds 3 x 2 = 6 pixels. The program gets the region as
    // text and the core as this value, so the two must be kept in step by hand.
    TPixelRect rect;                    // the same rectangle for the core
};

TEST(MeasureCli, StatsAreTheCoresNumbersExactly) {
    const std::vector<double> noise = it::Noise(300, 200, 1000, 25, 3);
    std::vector<double> special = Ramp(15, -2.25, 0.7);
    // One of each kind is placed among 15 values, so 12 finite ones remain for the statistics. NaN
    // compares false with everything, so a careless minimum or sort would give wrong numbers.
    special[2] = kNaN;
    special[7] = kInf;
    special[11] = -kInf;
    // The ramps stay within the range of their types: Typ 4 ends at 3 + 34 x 7 = 241, below 255.
    // The region "4,3,2,2" has the same rect as "2,2,4,3", so the order of the corners must not
    // matter. Of "-3,-2,2,2" only the four pixels in columns and rows 1 and 2 lie in the image.
    const TStatsCase cases[] = {
        {"Typ 4, whole image", 4, 7, 5, Ramp(35, 3, 7), {}, {1, 1, 7, 5}},
        {"Typ 9, negative values", 9, 6, 4, Ramp(24, -500, 41), {}, {1, 1, 6, 4}},
        {"Typ 32, fractions", 32, 5, 3, Ramp(15, -1.1, 0.37), {}, {1, 1, 5, 3}},
        {"Typ 34, fractions", 34, 5, 3, Ramp(15, 1e-3, 2.5e-4), {}, {1, 1, 5, 3}},
        {"Typ 9, a region", 9, 6, 4, Ramp(24, 10, 3), "2,2,4,3", {2, 2, 4, 3}},
        {"Typ 9, a region by its other corners", 9, 6, 4, Ramp(24, 10, 3), "4,3,2,2", {2, 2, 4, 3}},
        {"Typ 9, a region reaching out of the image",
         9,
         6,
         4,
         Ramp(24, 10, 3),
         "-3,-2,2,2",
         {-3, -2, 2, 2}},
        {"Typ 9, a region of one pixel", 9, 6, 4, Ramp(24, 10, 3), "3,2,3,2", {3, 2, 3, 2}},
        {"Typ 32, NaN and infinities", 32, 5, 3, special, {}, {1, 1, 5, 3}},
        {"Typ 32, every value NaN", 32, 3, 2, std::vector<double>(6, kNaN), {}, {1, 1, 3, 2}},
        {"Typ 9, one pixel", 9, 1, 1, {42}, {}, {1, 1, 1, 1}},
        {"Typ 9, a z-scale sample of every 60th value", 9, 300, 200, noise, {}, {1, 1, 300, 200}},
        // The size of a file of another kind: the main window gives it to that kind, stats takes
        // it as the exporters do.
        {"Typ 9 of 261120 bytes", 9, 509, 256, Ramp(509 * 256, -300, 0.01), {}, {1, 1, 509, 256}},
    };
    for (const TStatsCase& c : cases) {
        TTempDir dir;
        const std::string path =
            WriteImage(dir, "bild.oes", it::ImageOf(c.typ, c.width, c.height, c.values));
        const auto expected = korimo::inspect::ComputeStatistics(Load(path), c.rect);
        for (const bool json : {true, false}) {
            std::vector<std::string> args = {"stats"};
            if (json) args.push_back("--json");
            // Option and value go into one argument, because a value such as "-3,-2,2,2" begins
            // with a minus and could be taken for an option if it stood alone.
            if (c.region) args.push_back("--region=" + *c.region);
            args.push_back(path);
            const TRun run = RunCli(dir, args);
            const std::string what = std::string(c.name) + (json ? ", JSON" : ", lines");
            // ASSERT, as the checks below read standard output: after a failed run there would be
            // no JSON to parse, and the resulting exception would hide the real message.
            ASSERT_EQ(run.Status, 0) << what << ": " << run.Err;
            EXPECT_EQ(run.Err, "") << what;
            if (json) {
                ExpectJson(korimo::inspect::StatisticsFields(), expected, run.Out, what);
            } else {
                ExpectLines(korimo::inspect::StatisticsFields(), expected, run.Out, what);
            }
        }
    }
}

// JSON has no NaN: nothing counted gives the catalogue's string for it.
TEST(MeasureCli, NothingCountedGivesNaNAsTheCataloguesString) {
    TTempDir dir;
    const std::string path =
        WriteImage(dir, "bild.oes", it::ImageOf(32, 2, 2, std::vector<double>(4, kNaN)));
    const TRun run = RunCli(dir, {"stats", "--json", path});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out,
              "{\"count\": 0, \"nonfinite\": 4, \"min\": \"nan\", \"max\": \"nan\", \"mean\": "
              "\"nan\", \"median\": \"nan\", \"stddev\": \"nan\", \"mad_std\": \"nan\", "
              "\"zscale\": [\"nan\", \"nan\"]}\n");
}

struct TStarCase {
    const char* name;
    std::int32_t typ;
    double sky, noise, amplitude;
    double cx, cy, sigmaX, sigmaY;   // the star
    // Without --radius the program takes 10, so such a case has to give 10 as radius below.
    std::vector<std::string> point;  // X Y [--radius R] as given
    double x, y, radius;             // the same for the core
};

TEST(MeasureCli, AStarIsMeasuredAsTheCoreMeasuresIt) {
    // The clicks deliberately miss the centre. In the first case the star lies at 30.3, 31.6 and
    // the click at 31, 30, so the result must have moved to the star; a program that merely echoed
    // the click would be 0.7 and 1.6 off.
    const TStarCase cases[] = {
        {"Typ 9, round", 9, 1000, 10, 600, 30.3, 31.6, 1.5, 1.5, {"31", "30"}, 31, 30, 10},
        {"Typ 32, elliptical, click between pixels, radius 6",
         32,
         500,
         4,
         300,
         22.8,
         20.1,
         1.2,
         2.1,
         {"20.25", "22.75", "--radius", "6"},
         20.25,
         22.75,
         6},
        {"Typ 4, faint sky", 4, 40, 3, 150, 25.5, 24.5, 1.8, 1.8, {"26", "24"}, 26, 24, 10},
        {"Typ 34, radius 7.5",
         34,
         0.2,
         0.01,
         1.5,
         33.2,
         28.7,
         1.4,
         1.6,
         {"33", "29", "--radius", "7.5"},
         33,
         29,
         7.5},
    };
    for (const TStarCase& c : cases) {
        TTempDir dir;
        // The last argument is the same number for each case, and the star is added on top of the
        // sky afterwards. The 61 x 61 image leaves room for the largest radius of 10 around the
        // clicks.
        auto values = it::Noise(61, 61, c.sky, c.noise, 5);
        it::AddStar(values, 61, 61, c.amplitude, c.cx, c.cy, c.sigmaX, c.sigmaY);
        const std::string path = WriteImage(dir, "stern.oes", it::ImageOf(c.typ, 61, 61, values));
        const auto expected = korimo::inspect::MeasureStar(Load(path), c.x, c.y, c.radius);
        // The star is found, not some other peak.
        EXPECT_NEAR(expected.x, c.cx, 0.2) << c.name;
        EXPECT_NEAR(expected.y, c.cy, 0.2) << c.name;
        for (const bool json : {true, false}) {
            std::vector<std::string> args = {"star"};
            if (json) args.push_back("--json");
            args.push_back(path);
            // The point follows the path, and in two cases --radius follows the point, so options
            // are also accepted after the positional arguments.
            args.insert(args.end(), c.point.begin(), c.point.end());
            const TRun run = RunCli(dir, args);
            const std::string what = std::string(c.name) + (json ? ", JSON" : ", lines");
            ASSERT_EQ(run.Status, 0) << what << ": " << run.Err;
            EXPECT_EQ(run.Err, "") << what;
            if (json) {
                ExpectJson(korimo::inspect::StarFields(), expected, run.Out, what);
            } else {
                ExpectLines(korimo::inspect::StarFields(), expected, run.Out, what);
            }
        }
    }
}

struct TFailure {
    const char* name;
    std::vector<std::string> args;  // "%" stands for the file
    // An empty content means that the file is not created at all, which is how the case of the
    // missing file is made.
    std::vector<std::uint8_t> content;
    int status;
    // With help set, this text has no line end, as it is compared only with the beginning of
    // standard error; without help it must be complete, including the final "\n".
    std::string err;  // all of standard error, or its first line when the command's help follows
    bool help = false;
};

TEST(MeasureCli, FailuresAndWrongUsageSayWhyInGerman) {
    TTempDir images;
    // Writes the image and reads the file back, so that a case can carry the finished file as
    // bytes. The image has its own folder, apart from the one made for each case.
    const auto bytes = [&](const TRawImage& image) {
        return korimo::testing::ReadFile(WriteImage(images, "x.oes", image));
    };
    const auto sky = bytes(it::ImageOf(9, 40, 30, it::Noise(40, 30, 1000, 10, 9)));
    // A 4 x 4 image whose number of pixel bytes can be chosen freely. For Typ 9 it needs 32 bytes,
    // so oes(9, 31) is a file that ends one byte early.
    const auto oes = [](std::int32_t typ, std::size_t pixelBytes) {
        return korimo::testing::OESFileBytes(MakeHeader(4, 4, typ),
                                             std::vector<std::uint8_t>(pixelBytes, 1));
    };
    const std::string cannotOpen =
        "Die Datei kann nicht ge\xC3\xB6"
        "ffnet werden.\n";
    // The limits in this text are those of the 40 x 30 image "sky"; whoever changes its size has
    // to change them here too. The literal is cut because the "e" of "erhalb" would be read as a
    // hex digit.
    const std::string outside =
        " au\xC3\x9F"
        "erhalb des Bildes (Spalten 1 bis 40, Zeilen 1 bis 30)\n";
    // In the messages that end in this text the faulty value stands between German quotation
    // marks, E2 80 9E and E2 80 9C in UTF-8. Those literals are cut before a leading digit, which
    // the hex escape would otherwise swallow.
    const std::string noRegion = " ist kein Bereich X0,Y0,X1,Y1 aus vier ganzen Zahlen";
    // Status 1 blames the file or its content, status 2 the command line. Pixel centres are whole
    // numbers, so column 40 ends at 40.5, which is already outside, and 0.49 lies above row 1.
    // Likewise row 31 and column 0 are the first ones beyond the image. A file without pixels
    // gives status 1 even when a region is asked for.
    const TFailure cases[] = {
        {"no star",
         {"star", "%", "20", "20"},
         sky,
         1,
         "Kein Stern im Umkreis von 10 Pixeln (nichts liegt 5 Sigma \xC3\xBC"
         "ber dem Hintergrund).\n"},
        {"no star within the radius given",
         {"star", "--radius", "4", "%", "20", "20"},
         sky,
         1,
         "Kein Stern im Umkreis von 4 Pixeln (nichts liegt 5 Sigma \xC3\xBC"
         "ber dem Hintergrund).\n"},
        {"stats of no OES file",
         {"stats", "%"},
         {'t', 'e', 'x', 't'},
         1,
         "Dies ist keine OES-Datei.\n"},
        {"star in no OES file",
         {"star", "%", "1", "1"},
         {'t', 'e', 'x', 't'},
         1,
         "Dies ist keine OES-Datei.\n"},
        {"an unsupported pixel type",
         {"stats", "%"},
         oes(16, 32),
         1,
         "Pixeltyp 16 wird nicht unterst\xC3\xBCtzt.\n"},
        {"shorter than its header promises",
         {"stats", "--json", "%"},
         oes(9, 31),
         1,
         "Lesen nach Dateiende (EOF).\n"},
        {"a missing file", {"stats", "%"}, {}, 1, cannotOpen},
        // Wrong usage found in the file: a point or region that misses the image.
        {"a point right of the image",
         {"star", "%", "40.5", "20"},
         sky,
         2,
         "korimo-cli: Der Punkt liegt" + outside},
        {"a point above the image",
         {"star", "%", "3", "0.49"},
         sky,
         2,
         "korimo-cli: Der Punkt liegt" + outside},
        {"a point left of the image, negative",
         {"star", "%", "-3", "20"},
         sky,
         2,
         "korimo-cli: Der Punkt liegt" + outside},
        {"a region below the image",
         {"stats", "--region", "1,31,40,60", "%"},
         sky,
         2,
         "korimo-cli: Der Bereich liegt" + outside},
        {"a region left of the image",
         {"stats", "--region=-9,-9,0,30", "%"},
         sky,
         2,
         "korimo-cli: Der Bereich liegt" + outside},
        // An image whose size has no pixels: the file's fault, whatever the region.
        {"an image without pixels, a negative dx",
         {"stats", "%"},
         korimo::testing::OESFileBytes(MakeHeader(-6, 5, 9), {}),
         1,
         "Das Bild hat keine Pixel (dx -6, dy 5).\n"},
        {"an image without pixels, dy with bit 15 set",
         {"stats", "--json", "%"},
         korimo::testing::OESFileBytes(MakeHeader(6, 0x8005, 32), {}),
         1,
         "Das Bild hat keine Pixel (dx 6, dy 32773).\n"},
        {"a region of an image without pixels",
         {"stats", "--region", "1,1,1,1", "%"},
         korimo::testing::OESFileBytes(MakeHeader(0, 0, 9), {}),
         1,
         "Das Bild hat keine Pixel (dx 0, dy 0).\n"},
        // Wrong usage on the command line: the command's help follows.
        {"a region of three numbers",
         {"stats", "--region", "1,2,3", "%"},
         sky,
         2,
         "korimo-cli: --region: \xE2\x80\x9E"
         "1,2,3\xE2\x80\x9C" +
             noRegion,
         true},
        {"a region of five numbers",
         {"stats", "--region", "1,2,3,4,5", "%"},
         sky,
         2,
         "korimo-cli: --region: \xE2\x80\x9E"
         "1,2,3,4,5\xE2\x80\x9C" +
             noRegion,
         true},
        {"a region with a fraction",
         {"stats", "--region", "1,2,3.5,4", "%"},
         sky,
         2,
         "korimo-cli: --region: \xE2\x80\x9E"
         "1,2,3.5,4\xE2\x80\x9C" +
             noRegion,
         true},
        {"a coordinate that is no number",
         {"star", "%", "x", "3"},
         sky,
         2,
         "korimo-cli: X: \xE2\x80\x9Ex\xE2\x80\x9C ist keine Zahl",
         true},
        {"an infinite coordinate",
         {"star", "%", "3", "inf"},
         sky,
         2,
         "korimo-cli: Y: \xE2\x80\x9Einf\xE2\x80\x9C ist keine Zahl",
         true},
        {"a radius of 0",
         {"star", "--radius", "0", "%", "3", "3"},
         sky,
         2,
         "korimo-cli: --radius: \xE2\x80\x9E"
         "0\xE2\x80\x9C ist keine Zahl \xC3\xBC"
         "ber 0 bis 100",
         true},
        {"a negative radius",
         {"star", "--radius=-2", "%", "3", "3"},
         sky,
         2,
         "korimo-cli: --radius: \xE2\x80\x9E-2\xE2\x80\x9C ist keine Zahl \xC3\xBC"
         "ber 0 bis 100",
         true},
        {"a radius above 100",
         {"star", "--radius", "100.5", "%", "3", "3"},
         sky,
         2,
         "korimo-cli: --radius: \xE2\x80\x9E"
         "100.5\xE2\x80\x9C ist keine Zahl \xC3\xBC"
         "ber 0 bis 100",
         true},
        {"a missing coordinate",
         {"star", "%", "3"},
         sky,
         2,
         "korimo-cli: Das Argument Y fehlt",
         true},
        {"no file", {"stats"}, sky, 2, "korimo-cli: Das Argument DATEI fehlt", true},
    };
    // Each case runs in a fresh folder, so the missing file cannot be supplied by the case before
    // it.
    for (const TFailure& c : cases) {
        TTempDir dir;
        const std::string path = dir.File("bild.oes");
        if (!c.content.empty()) korimo::testing::WriteFile(path, c.content);
        std::vector<std::string> args;
        // Only an argument that is exactly "%" is replaced by the path, which is not known before
        // the folder exists. The position of "%" in args thus also tests where the file may stand.
        for (const std::string& arg : c.args) args.push_back(arg == "%" ? path : arg);
        const TRun run = RunCli(dir, args);
        EXPECT_EQ(run.Status, c.status) << c.name;
        // No failure may leave anything on standard output, not even the start of a JSON object,
        // so a reader never mistakes a refused file for a result.
        EXPECT_EQ(run.Out, "") << c.name;
        if (!c.help) {
            EXPECT_EQ(run.Err, c.err) << c.name;
        } else {
            // Only the beginning is fixed, since the wording of the help may change. That the help
            // belongs to the command used, and not to another one, is checked by the search for
            // its name below.
            EXPECT_TRUE(run.Err.starts_with(c.err)) << c.name << ": " << run.Err;
            EXPECT_NE(run.Err.find("Aufruf: korimo-cli " + c.args.front()), std::string::npos)
                << c.name;
        }
    }
}

}  // namespace
