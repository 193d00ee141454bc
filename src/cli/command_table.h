// korimo-cli's commands in one table: each command's name, its summary, its arguments and
// options, and its run. The table makes the usage, the CLI11 subcommands with their help, and
// the dispatch. A new command is a Define function and a row in kCommands (command_table.cpp).
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <span>
#include <string>

namespace korimo::cli {

// A command's run, once the command line is read: returns the exit status.
using TRun = std::function<int()>;

struct TCommand {
    const char* Name;
    const char* Summary;  // Windows-1252: the usage's line and the first line of the help
    // Adds the command's arguments and options to its subcommand, bound to values that the run
    // it returns then reads.
    TRun (*Define)(CLI::App& command);
};

// The commands, in the order of the usage.
std::span<const TCommand> Commands();

// The usage of korimo-cli (UTF-8): a line for each command of app (made from Commands()) with
// its arguments and options as its subcommand holds them, and the summary.
std::string UsageText(const CLI::App& app);

}  // namespace korimo::cli
