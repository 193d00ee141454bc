/*
 * Checks option values and words usage errors in German. The validators follow CLI11's convention,
 * an empty string for a good value and otherwise the message, and parse with from_chars, which
 * ignores the locale and shows where it stopped, so trailing text is refused. UsageErrorText works
 * after a failed parse and reads what CLI11 stored in the app, taking only an option's name from
 * the error itself. The program's texts are Windows-1252 and are converted before they are handed
 * to CLI11 or printed.
 */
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
    // Captures the limits by value, because the validator is called after WholeNumber has
    // returned.
    return CLI::Validator(
        [=](const std::string& text) {
            int value = 0;
            const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            // The sign is tested apart so that "-0" does not pass as 0. "12x" stops before the
            // end, and a number too large for int sets error.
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
    // from_chars also reads "inf" and "nan", which isfinite refuses. "1,5" stops at the comma and
    // "1e999" is out of range, so both give none.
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

CLI::Validator StarRadius(double smallest, int highest) {
    return CLI::Validator(
        [=](const std::string& text) {
            const auto value = RealNumberOf(text);
            // Comes before the test against smallest, so that zero and negative numbers get the
            // general message. With smallest 1, "0" is not positive, "0.5" is too small and "1"
            // passes.
            if (!value || *value <= 0 || *value > highest) {
                return rtl::Cp1252ToUtf8(rtl::NotAPositiveNumber(text, highest));
            }
            return *value < smallest ? rtl::Cp1252ToUtf8(rtl::RadiusTooSmall(text, smallest))
                                     : std::string();
        },
        "");
}

namespace {

// Whether text reads as a number with a sign ("-5", "-.5", "-inf", "-nan"): CLI11 takes those but
// "-" and a digit for an option.
bool LooksNegative(const std::string& text) {
    double value = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number out of range, such as "-1e999", still reads as a number; only invalid_argument
    // means that there was none.
    return text.size() > 1 && text.front() == '-' && at == text.data() + text.size() &&
           error != std::errc::invalid_argument;
}

// The name of an argument or option as the help shows it: "X", "--radius".
std::string ShownName(const CLI::Option& option) {
    if (option.get_positional()) return option.get_name(true, false);
    // An option that is not positional has at least one name, so without a long one there is a
    // short one to take.
    return option.get_lnames().empty() ? "-" + option.get_snames().front()
                                       : "--" + option.get_lnames().front();
}

}  // namespace

std::string UsageErrorText(const CLI::App& app, const CLI::ParseError& error) {
    // These are the subcommands found on the command line; without one, the program's own options
    // are searched.
    const auto chosen = app.get_subcommands();
    const CLI::App& command = chosen.empty() ? app : *chosen.front();
    const auto utf8 = [](const std::string& cp1252) { return rtl::Cp1252ToUtf8(cp1252); };
    const std::vector<std::string> extras = command.remaining();
    if (!extras.empty()) {
        const std::string& first = extras.front();
        // A lone "-" counts as an argument, not as an option.
        if (first.size() > 1 && first.front() == '-') {
            return utf8(rtl::NotAnOption(first, command.get_name(), LooksNegative(first)));
        }
        return utf8(rtl::ArgumentTooMany(first));
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        // "--radius: ...": the option it is about, given without a value or more than once.
        const std::string what = error.what();
        // Without a colon, find returns npos and the whole text is taken as the name.
        const std::string name = what.substr(0, what.find(':'));
        for (const CLI::Option* option : command.get_options()) {
            if (option->get_positional() || !option->check_name(name)) continue;
            // No stored value means that the option stood alone; otherwise the mismatch is
            // reported as a repetition.
            return utf8(option->count() == 0 ? rtl::OptionNeedsValue(ShownName(*option))
                                             : rtl::OptionTwice(ShownName(*option)));
        }
    }
    for (const CLI::Option* option : command.get_options()) {
        const bool missing = option->get_required() && option->count() == 0;
        // A missing option that is required, unlike a missing argument, ends in the general text
        // below.
        if (missing && option->get_positional()) {
            return utf8(rtl::ArgumentMissing(ShownName(*option)));
        }
    }
    return utf8(rtl::kMsgWrongUsage);
}

CLI::Validator FolderName() {
    return CLI::Validator(
        [](const std::string& text) {
            // Whether the folder exists is not checked here, since the commands with -o make
            // missing folders themselves.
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
    // An option copies these defaults when it is added, so the group has to be set before the help
    // flag below, which is added anew and then joins it.
    app.option_defaults()->group(rtl::Cp1252ToUtf8(rtl::kCliGroupOptions));
    app.set_help_flag("-h,--help", rtl::Cp1252ToUtf8(rtl::kCliHelpFlag));
}

}  // namespace korimo::cli
