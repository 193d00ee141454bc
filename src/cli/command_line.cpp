#include "command_line.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include "rtl/cp1252.h"
#include "rtl/errors.h"
#include "rtl/messages.h"

namespace korimo::cli {

std::string Printable(const std::string& cp1252) {
    return rtl::TerminalText(rtl::Cp1252ToUtf8(cp1252));
}

void ReportError(const std::exception_ptr& error) {
    std::cerr << Printable(rtl::ErrorMessage(error)) << ".\n";
}

CLI::Validator WholeNumber(int lowest, int highest) {
    return CLI::Validator(
        [=](const std::string& text) {
            int value = 0;
            const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (!text.empty() && text.front() != '-' && error == std::errc() &&
                at == text.data() + text.size() && value >= lowest && value <= highest) {
                return std::string();
            }
            return rtl::Cp1252ToUtf8(rtl::NotAWholeNumber(text, lowest, highest));
        },
        std::to_string(lowest) + ".." + std::to_string(highest));
}

std::optional<double> RealNumberOf(const std::string& text) {
    double value = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || at != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

CLI::Validator RealNumber() {
    return CLI::Validator(
        [](const std::string& text) {
            return RealNumberOf(text) ? std::string() : rtl::Cp1252ToUtf8(rtl::NotANumber(text));
        },
        "");
}

CLI::Validator PositiveNumber(int highest) {
    return CLI::Validator(
        [=](const std::string& text) {
            const auto value = RealNumberOf(text);
            return value && *value > 0 && *value <= highest
                       ? std::string()
                       : rtl::Cp1252ToUtf8(rtl::NotAPositiveNumber(text, highest));
        },
        "");
}

CLI::Validator FolderName() {
    return CLI::Validator(
        [](const std::string& text) {
            return text.empty() ? rtl::Cp1252ToUtf8(rtl::kMsgEmptyFolderName) : std::string();
        },
        "");
}

void SetGermanHelp(CLI::App& app) {
    const auto formatter = app.get_formatter();
    formatter->label("Usage", rtl::Cp1252ToUtf8(rtl::kCliLabelUsage));
    formatter->label("OPTIONS", rtl::Cp1252ToUtf8(rtl::kCliLabelOptions));
    formatter->label("Positionals", rtl::Cp1252ToUtf8(rtl::kCliGroupArguments));
    formatter->label("REQUIRED", rtl::Cp1252ToUtf8(rtl::kCliLabelRequired));
    app.option_defaults()->group(rtl::Cp1252ToUtf8(rtl::kCliGroupOptions));
    app.set_help_flag("-h,--help", rtl::Cp1252ToUtf8(rtl::kCliHelpFlag));
}

}  // namespace korimo::cli
