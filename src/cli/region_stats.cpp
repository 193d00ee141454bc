#include "region_stats.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <variant>

#include "command_line.h"
#include "inspect/region_statistics.h"
#include "inspect/regions.h"
#include "inspect/result_fields.h"
#include "rtl/cp1252.h"
#include "rtl/errors.h"
#include "rtl/number_text.h"

namespace korimo::cli {

namespace {

// A number as the catalogue writes it: the shortest text that reads back exactly ("83.0"), a
// value that is no number "nan", "inf", "-inf" (in JSON as a string).
std::string Number(double x, bool json) {
    if (const char* text = rtl::NotFiniteText(x))
        return json ? '"' + std::string(text) + '"' : text;
    return rtl::RoundTripText(x);
}

// A CSV field: quoted, with quotes doubled, when it holds a comma, a quote, CR or LF.
std::string CsvText(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::string JsonText(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string HeaderLine() {
    std::string line = "line,shape,text";
    for (const auto& field : inspect::StatisticsFields()) {
        const std::string name = field.Name;
        const bool pair =
            std::holds_alternative<std::array<double, 2>>(field.Value(inspect::TStatistics{}));
        line += pair ? "," + name + "_low," + name + "_high" : "," + name;
    }
    return line + "\r\n";
}

std::string Row(const inspect::TRegion& region, const inspect::TStatistics& st, bool json) {
    std::string row = json ? "{\"line\": " + std::to_string(region.line) + ", \"shape\": \"" +
                                 inspect::ShapeName(region.shape) +
                                 "\", \"text\": " + JsonText(region.text)
                           : std::to_string(region.line) + "," + inspect::ShapeName(region.shape) +
                                 "," + CsvText(region.text);
    for (const auto& field : inspect::StatisticsFields()) {
        const inspect::TFieldValue value = field.Value(st);
        row += json ? ", \"" + std::string(field.Name) + "\": " : ",";
        if (const auto* n = std::get_if<std::int64_t>(&value)) {
            row += std::to_string(*n);
        } else if (const auto* x = std::get_if<double>(&value)) {
            row += Number(*x, json);
        } else {
            const auto& pair = std::get<std::array<double, 2>>(value);
            row += json ? "[" + Number(pair[0], true) + ", " + Number(pair[1], true) + "]"
                        : Number(pair[0], false) + "," + Number(pair[1], false);
        }
    }
    return row + (json ? "}" : "\r\n");
}

}  // namespace

int PrintRegionStatistics(const std::string& file, const std::string& regionFile, bool json,
                          const std::function<inspect::TRawImage(const std::string&)>& load) {
    try {
        const inspect::TRawImage image = load(file);
        inspect::TRegionFile regions;
        try {
            regions = inspect::ReadDs9RegionFile(regionFile, image.Height());
        } catch (const inspect::ERegionFile& e) {
            std::cout.flush();
            std::cerr << "korimo-cli: " << rtl::TerminalText(regionFile) << ": "
                      << Printable(e.Message()) << ".\n";
            return 1;
        }
        std::string out = json ? "[" : HeaderLine();
        bool first = true;
        for (const auto& r : inspect::ComputeRegionsStatistics(image, regions.regions)) {
            if (json) out += first ? "\n" : ",\n";
            out += Row(regions.regions[r.region], r.statistics, json);
            first = false;
        }
        if (json) out += first ? "]\n" : "\n]\n";
        // Texts from the region file may hold control characters: escaped on a terminal.
        std::cout << (::isatty(STDOUT_FILENO) == 1 ? rtl::TerminalData(out) : out);
    } catch (const rtl::ERtlError&) {
        std::cout.flush();
        ReportError(std::current_exception());
        return 1;
    }
    return 0;
}

}  // namespace korimo::cli
