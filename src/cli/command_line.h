// What korimo-cli's commands share on the command line: the printing of the program's texts, the
// report of an error, and the checks of the options' values with German messages.
#pragma once

#include <CLI/CLI.hpp>
#include <exception>
#include <optional>
#include <string>

namespace korimo::cli {

// A text of the program (Windows-1252) as it is printed: UTF-8, safe for a terminal.
std::string Printable(const std::string& cp1252);

// Writes the message of error on standard error as the message box shows it: with a full stop.
void ReportError(const std::exception_ptr& error);

// A CLI11 check of a whole number from lowest to highest.
CLI::Validator WholeNumber(int lowest, int highest);

// The finite number that the whole of text writes in decimal ("12", "-3.5", "1e2"), or none.
std::optional<double> RealNumberOf(const std::string& text);

// CLI11 checks of a finite number, and of one above zero and at most highest.
CLI::Validator RealNumber();
CLI::Validator PositiveNumber(int highest);

// A CLI11 check of a folder's name: not empty.
CLI::Validator FolderName();

// The German text (UTF-8) of a usage error that CLI11 found while parsing app's command line,
// naming the argument or option: an argument that no option or argument takes comes first (it
// explains what is missing behind it), then an option without its value or given twice, then an
// argument that is missing; anything else is "Falscher Aufruf". CLI11's own (English) text is
// not shown.
std::string UsageErrorText(const CLI::App& app, const CLI::ParseError& error);

// The smallest radius of korimo-cli star: the fit's square of 1.5 radius around the peak then
// holds 3 x 3 pixels for its six parameters, and the annulus 2 .. 3 radius enough pixels for the
// background.
inline constexpr double kSmallestStarRadius = 1;

// A CLI11 check of a star's radius: a finite number from smallest to highest; below smallest, but
// above 0, "too small to fit".
CLI::Validator StarRadius(double smallest, int highest);

// Gives app German help: the labels of CLI11's help, the group of the options, the help flag.
// For the program and for each of its subcommands, before their options are added.
void SetGermanHelp(CLI::App& app);

}  // namespace korimo::cli
