#include "measure_commands.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "command_line.h"
#include "export/export_errors.h"
#include "export/oes_input.h"
#include "inspect/inspect_texts.h"
#include "inspect/raw_image.h"
#include "inspect/result_fields.h"
#include "inspect/star.h"
#include "inspect/statistics.h"
#include "korimolib/oes_check.h"
#include "region_stats.h"
#include "rtl/byte_file.h"
#include "rtl/cp1252.h"
#include "rtl/errors.h"
#include "rtl/messages.h"
#include "rtl/number_text.h"

namespace korimo::cli {

namespace {

// The raw values of the file, which must be one that the exporters take (korimolib/oes_check.h):
// ERefusedFile with the refusal's line, EInOutError when it is shorter than its header promises.
inspect::TRawImage LoadImage(const std::string& path) {
    rtl::TByteFile file;
    TOESHeader header;
    exporter::OpenOESFile(path, file, header);
    inspect::TRawImage image;
    if (!inspect::LoadRawImage(file, image)) exporter::RefuseAfterFailedRead(path);
    return image;
}

// The significant digits of a number in the labelled lines: as many as a float holds.
constexpr int kShownDigits = 7;

// A number as it is printed. In JSON the shortest text that reads back exactly ("83.0",
// "1.5E-07"), or the strings "nan", "inf", "-inf" (the catalogue's form); in the labelled lines
// the number to kShownDigits significant digits ("1000.029", "42", "nan").
std::string NumberText(double x, bool json) {
    if (!json) return rtl::SignificantText(x, kShownDigits);
    if (const char* text = rtl::NotFiniteText(x)) return '"' + std::string(text) + '"';
    return rtl::RoundTripText(x);
}

std::string ValueText(const inspect::TFieldValue& value, bool json) {
    struct TVisitor {
        bool json;
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        std::string operator()(double x) const { return NumberText(x, json); }
        std::string operator()(const std::array<double, 2>& pair) const {
            const std::string a = NumberText(pair[0], json);
            const std::string b = NumberText(pair[1], json);
            return json ? "[" + a + ", " + b + "]" : a + "  " + b;
        }
    };
    return std::visit(TVisitor{json}, value);
}

// The fields of result: a JSON object on one line, or a line per field with its label and its
// value, the values in one column two blanks after the longest label.
template <class TResult>
void Print(std::span<const inspect::TResultField<TResult>> fields, const TResult& result,
           bool json) {
    std::size_t labelWidth = 0;
    for (const auto& field : fields) labelWidth = std::max(labelWidth, std::strlen(field.Label));
    std::string text = json ? "{" : "";
    for (const auto& field : fields) {
        const std::string value = ValueText(field.Value(result), json);
        if (json) {
            if (text.size() > 1) text += ", ";
            text += '"' + std::string(field.Name) + "\": " + value;
        } else {
            // Windows-1252: a character a byte, so the padding counts characters.
            std::string label = field.Label;
            label.resize(labelWidth + 2, ' ');
            text += Printable(label) + value + '\n';
        }
    }
    if (json) text += "}\n";
    std::cout << text;
}

// Runs measure on the file's raw values and prints its result. A point or region outside the
// image is wrong usage: its message with the image's size, exit status 2; any other failure goes
// to standard error with exit status 1.
template <class TResult, class F>
int Measure(const std::string& path, std::span<const inspect::TResultField<TResult>> fields,
            bool json, F measure) {
    try {
        const inspect::TRawImage image = LoadImage(path);
        try {
            Print(fields, measure(image), json);
        } catch (const rtl::ERtlError& e) {
            if (e.Kind() != rtl::TErrorKind::OutsideImage) throw;
            std::cout.flush();
            std::cerr << "korimo-cli: "
                      << Printable(rtl::OutsideTheImage(e.Message(), image.Width(), image.Height()))
                      << '\n';
            return 2;
        }
    } catch (const rtl::ERtlError&) {
        std::cout.flush();
        ReportError(std::current_exception());
        return 1;
    }
    return 0;
}

// The four whole numbers of "X0,Y0,X1,Y1".
std::optional<inspect::TPixelRect> RegionOf(const std::string& text) {
    int corners[4] = {};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
        const auto [next, error] = std::from_chars(at, end, corners[i]);
        if (error != std::errc()) return std::nullopt;
        at = next;
    }
    if (at != end) return std::nullopt;
    return inspect::TPixelRect{corners[0], corners[1], corners[2], corners[3]};
}

CLI::Validator Region() {
    return CLI::Validator(
        [](const std::string& text) {
            return RegionOf(text) ? std::string() : rtl::Cp1252ToUtf8(rtl::NotARegion(text));
        },
        "");
}

struct TStatsOptions {
    std::string File;
    std::optional<std::string> Region;
    std::optional<std::string> Regions;
    bool Json = false;
};

struct TStarOptions {
    std::string File;
    std::string X;
    std::string Y;
    std::string Radius;
    bool Json = false;
};

void AddJsonAndFile(CLI::App& command, bool& json, std::string& file) {
    command.add_flag("--json", json, rtl::Cp1252ToUtf8(rtl::kOptJsonObject));
    command.add_option(rtl::Cp1252ToUtf8(rtl::kCliFile), file, rtl::Cp1252ToUtf8(rtl::kArgOESFile))
        ->required()
        ->type_name("");
}

}  // namespace

TRun DefineStats(CLI::App& command) {
    auto options = std::make_shared<TStatsOptions>();
    AddJsonAndFile(command, options->Json, options->File);
    command.add_option("--region", options->Region, rtl::Cp1252ToUtf8(rtl::kOptRegion))
        ->type_name("X0,Y0,X1,Y1")
        ->check(Region());
    command.add_option("--regions", options->Regions, rtl::Cp1252ToUtf8(rtl::kOptRegions))
        ->type_name("DATEI.reg")
        ->excludes("--region");
    return [options] {
        if (options->Regions)
            return PrintRegionStatistics(options->File, *options->Regions, options->Json,
                                         LoadImage);
        return Measure(options->File, inspect::StatisticsFields(), options->Json,
                       [&](const inspect::TRawImage& image) {
                           const inspect::TPixelRect rect =
                               options->Region ? *RegionOf(*options->Region) : image.Whole();
                           return inspect::ComputeRegionStatistics(image, rect);
                       });
    };
}

TRun DefineStar(CLI::App& command) {
    auto options = std::make_shared<TStarOptions>();
    AddJsonAndFile(command, options->Json, options->File);
    command.add_option("X", options->X, rtl::Cp1252ToUtf8(rtl::kArgX))
        ->required()
        ->type_name("")
        ->check(RealNumber());
    command.add_option("Y", options->Y, rtl::Cp1252ToUtf8(rtl::kArgY))
        ->required()
        ->type_name("")
        ->check(RealNumber());
    command.add_option("--radius", options->Radius, rtl::Cp1252ToUtf8(rtl::kOptRadius))
        ->type_name("R")
        ->check(StarRadius(kSmallestStarRadius, inspect::kMaxStarRadius));
    return [options] {
        const double radius =
            options->Radius.empty() ? inspect::kDefaultStarRadius : *RealNumberOf(options->Radius);
        return Measure(options->File, inspect::StarFields(), options->Json,
                       [&](const inspect::TRawImage& image) {
                           return inspect::MeasureStar(image, *RealNumberOf(options->X),
                                                       *RealNumberOf(options->Y), radius);
                       });
    };
}

}  // namespace korimo::cli
