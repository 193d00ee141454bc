// korimo-cli: the file view and its texts on the command line, for scripting and for checking
// results without a screen, and the ways out of the OES format. The commands and their help come
// from the command table (command_table.h).
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "command_table.h"
#include "rtl/atomic_file.h"
#include "rtl/cp1252.h"
#include "rtl/messages.h"
#include "standard_output.h"

namespace {

using korimo::cli::Printable;

int Run(int argc, char** argv) {
    CLI::App app("", "korimo-cli");
    korimo::cli::SetGermanHelp(app);
    app.require_subcommand(1);
    std::vector<korimo::cli::TRun> runs;
    for (const korimo::cli::TCommand& command : korimo::cli::Commands()) {
        CLI::App* sub =
            app.add_subcommand(command.Name, korimo::rtl::Cp1252ToUtf8(command.Summary));
        // A subcommand makes its help flag before it takes over the group of the options.
        korimo::cli::SetGermanHelp(*sub);
        runs.push_back(command.Define(*sub));
    }
    const std::string usage = korimo::cli::UsageText(app);

    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (argc == 2 && first == "--version") {
        std::cout << Printable(korimo::rtl::VersionLine("korimo-cli")) << '\n';
        return 0;
    }
    if (argc == 1) {
        std::cerr << "korimo-cli: " << Printable(korimo::rtl::kMsgNoCommand) << "\n\n" << usage;
        return 2;
    }
    // The help of the command given, or the usage of all.
    const auto help = [&] {
        const auto chosen = app.get_subcommands();
        return chosen.empty() ? usage : chosen.front()->help("korimo-cli");
    };
    try {
        if (first[0] != '-') app.get_subcommand(argv[1]);
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << help();
        return 0;
    } catch (const CLI::OptionNotFound&) {
        std::cerr << "korimo-cli: "
                  << Printable(std::string(korimo::rtl::kMsgUnknownCommand) + " " +
                               korimo::rtl::Quoted(argv[1]))
                  << "\n\n"
                  << usage;
        return 2;
    } catch (const CLI::ValidationError& e) {
        // The checks of the options' values say what is wrong themselves, in German.
        std::cerr << "korimo-cli: " << korimo::rtl::TerminalText(e.what()) << "\n\n" << help();
        return 2;
    } catch (const CLI::ParseError& e) {
        // What is wrong, in German, naming the argument or option.
        std::cerr << "korimo-cli: "
                  << korimo::rtl::TerminalText(korimo::cli::UsageErrorText(app, e)) << "\n\n"
                  << help();
        return 2;
    }
    const auto commands = korimo::cli::Commands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (app.got_subcommand(commands[i].Name)) return runs[i]();
    }
    std::cerr << usage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // An interrupted fits, png, preview or sample leaves no temporary file behind.
    korimo::rtl::RemoveTemporaryFilesOnSignals();
    return korimo::cli::CloseStandardOutput(Run(argc, argv));
}
