#include "command_table.h"

#include <iterator>

#include "export_commands.h"
#include "measure_commands.h"
#include "rtl/cp1252.h"
#include "rtl/messages.h"
#include "view_commands.h"

namespace korimo::cli {

namespace {

const TCommand kCommands[] = {
    {"kind", rtl::kCmdKind, DefineKind},       {"summary", rtl::kCmdSummary, DefineSummary},
    {"header", rtl::kCmdHeader, DefineHeader}, {"preview", rtl::kCmdPreview, DefinePreview},
    {"sample", rtl::kCmdSample, DefineSample}, {"fits", rtl::kCmdFits, DefineFits},
    {"png", rtl::kCmdPng, DefinePng},          {"catalog", rtl::kCmdCatalog, DefineCatalog},
    {"stats", rtl::kCmdStats, DefineStats},    {"star", rtl::kCmdStar, DefineStar},
};

// The column of the summaries in the usage.
constexpr std::size_t kSummaryColumn = 25;

// A usage line: the words, and the summary in its column (on a line of its own under a longer
// text).
std::string UsageLine(const std::string& words, const std::string& summary) {
    std::string line = "  " + words;
    line += line.size() < kSummaryColumn ? std::string(kSummaryColumn - line.size(), ' ')
                                         : "\n" + std::string(kSummaryColumn, ' ');
    return line + summary + "\n";
}

// The option's name as the usage shows it: its first short name, else its first long one, and
// its value's name.
std::string OptionWords(const CLI::Option& option) {
    std::string words = option.get_snames().empty() ? "--" + option.get_lnames().front()
                                                    : "-" + option.get_snames().front();
    const std::string type = option.get_type_name();
    if (option.get_type_size() != 0 && !type.empty()) words += " " + type.substr(0, type.find(':'));
    return "[" + words + "]";
}

// The command's arguments and options as its subcommand holds them: "[-r] [-o ORDNER] PFAD...".
std::string Synopsis(const CLI::App& command) {
    std::string options;
    std::string arguments;
    for (const CLI::Option* option : command.get_options()) {
        if (option == command.get_help_ptr()) continue;
        if (option->get_positional()) {
            arguments += " " + option->get_name();
            if (option->get_expected_max() >= CLI::detail::expected_max_vector_size) {
                arguments += "...";
            }
        } else {
            options += " " + OptionWords(*option);
        }
    }
    return options + arguments;
}

}  // namespace

std::span<const TCommand> Commands() {
    return kCommands;
}

std::string UsageText(const CLI::App& app) {
    const auto utf8 = [](const char* cp1252) { return rtl::Cp1252ToUtf8(cp1252); };
    std::string text = utf8(rtl::kCliUsageHead) + "\n\n";
    for (const TCommand& command : Commands()) {
        text += UsageLine(command.Name + Synopsis(*app.get_subcommand(command.Name)),
                          utf8(command.Summary));
    }
    text += UsageLine("--help", utf8(rtl::kCliUsageHelp));
    text += UsageLine("--version", utf8(rtl::kCliUsageVersion));
    return text + "\n" + utf8(rtl::kCliUsageExitStatus) + "\n";
}

}  // namespace korimo::cli
