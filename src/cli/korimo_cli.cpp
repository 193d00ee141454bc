// korimo-cli: the file view and its texts on the command line, for scripting and for checking
// results without a screen.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "demo/demo_files.h"
#include "export_commands.h"
#include "korimodef/korimodef.h"
#include "korimolib/file_kind.h"
#include "rtl/atomic_file.h"
#include "rtl/cp1252.h"
#include "rtl/decimal_separator.h"
#include "rtl/errors.h"
#include "rtl/messages.h"
#include "standard_output.h"
#include "view/file_view.h"
#include "view/header_texts.h"

namespace {

constexpr const char* kUsage =
    "Usage: korimo-cli COMMAND ARGS\n"
    "\n"
    "  kind FILE...           the kind label of each file and whether it is recognised\n"
    "  summary FILE           view FILE and print the main window's memo lines\n"
    "  header FILE            view FILE and print the header dialog's 39 texts\n"
    "  preview FILE OUT.bmp   view FILE and write its preview bitmap to OUT.bmp\n"
    "  sample DIR             write a set of demo files into DIR\n"
    "  fits [-r] PATH... [-o DIR] [--force] [-j N]\n"
    "                         convert OES files to FITS\n"
    "  png [-r] PATH... [-o DIR] [--size N] [--force] [-j N]\n"
    "                         write the previews of OES files as PNG\n"
    "  catalog [--json] [-r] [-j N] PATH...\n"
    "                         a table of the OES files' headers on standard output\n"
    "  --help                 print this text; COMMAND --help: the command's own\n"
    "\n"
    "Exit status: 0 done, 1 the job could not be done, 2 wrong usage.\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

// Everything printed goes through korimo::rtl::TerminalText: paths (bytes as the file system names
// them) as they are, the program's texts (Windows-1252) as UTF-8 first.
std::string Printable(const std::string& cp1252) {
    return korimo::rtl::TerminalText(korimo::rtl::Cp1252ToUtf8(cp1252));
}

// The message as the message box shows it: with a full stop.
void ReportError(const std::exception_ptr& error) {
    std::cerr << Printable(korimo::rtl::ErrorMessage(error)) << ".\n";
}

int Kind(const std::vector<std::string>& files) {
    for (const auto& file : files) {
        std::string kind;
        bool notRecognised = true;
        korimo::DetectFileKind(file, kind, notRecognised);
        std::cout << korimo::rtl::TerminalText(kind) << '\t'
                  << (notRecognised ? korimo::rtl::kKindNotRecognised
                                    : korimo::rtl::kKindRecognised)
                  << '\t' << korimo::rtl::TerminalText(file) << '\n';
    }
    return 0;
}

int Summary(const std::string& file) {
    const auto result = korimo::view::ViewFile(file);
    if (result.MemoCleared) {
        for (const auto& line : result.MemoLines) std::cout << Printable(line) << '\n';
    }
    if (result.Error) {
        std::cout.flush();
        ReportError(result.Error);
        return 1;
    }
    return 0;
}

// The reason why no preview was made: the error's message, or the memo's line.
int NoPreview(const korimo::view::TFileViewResult& result) {
    if (result.Error) {
        ReportError(result.Error);
    } else {
        for (const auto& line : result.MemoLines) std::cerr << Printable(line) << '\n';
    }
    return 1;
}

int Header(const std::string& file) {
    const auto result = korimo::view::ViewFile(file);
    if (!result.PreviewShown) return NoPreview(result);
    const char separator = korimo::rtl::RegionalDecimalSeparator();
    try {
        korimo::view::FillHeaderTexts(
            korimo::Header, separator, [](std::size_t index, const std::string& text) {
                std::cout << Printable(korimo::view::kHeaderFields[index].Caption) << '\t'
                          << Printable(text) << '\n';
            });
    } catch (const korimo::rtl::ERtlError&) {
        std::cout.flush();
        ReportError(std::current_exception());
        return 1;
    }
    return 0;
}

int Preview(const std::string& file, const std::string& out) {
    const auto result = korimo::view::ViewFile(file);
    if (!result.PreviewShown) return NoPreview(result);
    std::ofstream stream(out, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(result.Bitmap.Data()),
                 static_cast<std::streamsize>(result.Bitmap.Size()));
    stream.close();
    if (!stream) {
        std::cerr << "korimo-cli: cannot write " << korimo::rtl::TerminalText(out) << '\n';
        return 1;
    }
    return 0;
}

int Sample(const std::string& dir) {
    try {
        for (const auto& name : korimo::demo::WriteDemoSet(dir)) {
            std::cout << korimo::rtl::TerminalText(name) << '\n';
        }
    } catch (...) {
        std::cerr << "korimo-cli: "
                  << Printable(korimo::rtl::ErrorMessage(std::current_exception())) << '\n';
        return 1;
    }
    return 0;
}

// A CLI11 check of a whole number from lowest to highest, with the German message (UTF-8, made
// safe for the terminal where the parse error is printed).
CLI::Validator WholeNumber(int lowest, int highest) {
    return CLI::Validator(
        [=](const std::string& text) {
            int value = 0;
            const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (!text.empty() && text.front() != '-' && error == std::errc() &&
                at == text.data() + text.size() && value >= lowest && value <= highest) {
                return std::string();
            }
            return korimo::rtl::Cp1252ToUtf8(korimo::rtl::NotAWholeNumber(text, lowest, highest));
        },
        std::to_string(lowest) + ".." + std::to_string(highest));
}

// A CLI11 check of a folder's name: not empty.
const CLI::Validator kFolderName(
    [](const std::string& text) {
        return text.empty() ? korimo::rtl::Cp1252ToUtf8(korimo::rtl::kMsgEmptyFolderName)
                            : std::string();
    },
    "");

// The options that fits, png and catalog share.
void AddBatchOptions(CLI::App& command, korimo::cli::TBatchOptions& options, bool writes) {
    command.add_option("PATH", options.Paths, "OES files, and folders of them")->required();
    command.add_flag("-r,--recursive", options.Recursive, "take the folders' whole trees");
    if (writes) {
        command
            .add_option("-o,--output", options.OutputDir,
                        "write into DIR (with -r: the same tree of folders) instead of beside "
                        "each input")
            ->type_name("DIR")
            ->check(kFolderName);
        command.add_flag("--force", options.Force, "replace outputs that exist");
    }
    options.Threads = korimo::cli::DefaultThreads();
    command.add_option("-j,--jobs", options.Threads, "files at once (default: the cores)")
        ->type_name("N")
        ->check(CLI::Range(1u, 1024u));
}

int Run(int argc, char** argv) {
    CLI::App app("Korimo on the command line: views OES files and takes their data out.",
                 "korimo-cli");
    app.require_subcommand(1);

    std::vector<std::string> kindFiles;
    auto* kind = app.add_subcommand("kind",
                                    "the kind label of each file and whether it is "
                                    "recognised");
    kind->add_option("FILE", kindFiles, "files")->required();

    std::string file;
    std::string out;
    auto* summary = app.add_subcommand("summary",
                                       "view FILE and print the main window's memo "
                                       "lines");
    summary->add_option("FILE", file, "the file")->required();
    auto* header = app.add_subcommand("header",
                                      "view FILE and print the header dialog's 39 "
                                      "texts");
    header->add_option("FILE", file, "the file")->required();
    auto* preview = app.add_subcommand("preview",
                                       "view FILE and write its preview bitmap to "
                                       "OUT.bmp");
    preview->add_option("FILE", file, "the file")->required();
    preview->add_option("OUT.bmp", out, "the bitmap to write")->required();
    auto* sample = app.add_subcommand("sample", "write a set of demo files into DIR");
    sample->add_option("DIR", file, "the folder")->required();

    korimo::cli::TBatchOptions fitsOptions;
    auto* fits = app.add_subcommand(
        "fits",
        "convert OES files to FITS: one file each, named as the input with .fits in place of "
        "its extension, beside it or in DIR");
    AddBatchOptions(*fits, fitsOptions, true);

    korimo::cli::TBatchOptions pngOptions;
    int pngSize = 0;
    auto* png = app.add_subcommand(
        "png",
        "write the preview of OES files as PNG: one file each, named as the input with .png in "
        "place of its extension, beside it or in DIR");
    AddBatchOptions(*png, pngOptions, true);
    png->add_option("--size", pngSize,
                    "scale the preview down to fit N x N, keeping its aspect ratio (default: the "
                    "preview's own size)")
        ->type_name("N")
        ->check(WholeNumber(1, 32767));

    korimo::cli::TBatchOptions catalogOptions;
    bool json = false;
    auto* catalog = app.add_subcommand(
        "catalog", "a table of the OES files' headers on standard output: CSV, or JSON");
    catalog->add_flag("--json", json, "a JSON array of objects instead of CSV");
    AddBatchOptions(*catalog, catalogOptions, false);

    // The help of the command given, or the usage of all.
    const auto help = [&] {
        const auto chosen = app.get_subcommands();
        return chosen.empty() ? std::string(kUsage) : chosen.front()->help("korimo-cli");
    };
    try {
        if (argc > 1 && argv[1][0] != '-') app.get_subcommand(argv[1]);
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << help();
        return 0;
    } catch (const CLI::OptionNotFound&) {
        std::cerr << "korimo-cli: "
                  << Printable(korimo::rtl::kMsgUnknownCommand + std::string(" ") +
                               korimo::rtl::Quoted(argv[1]))
                  << "\n\n"
                  << kUsage;
        return 2;
    } catch (const CLI::ValidationError& e) {
        // The checks of the options' values say what is wrong in German themselves.
        std::cerr << "korimo-cli: " << korimo::rtl::TerminalText(e.what()) << "\n\n" << help();
        return 2;
    } catch (const CLI::ParseError& e) {
        // CLI11's own text as the detail.
        std::cerr << "korimo-cli: " << Printable(korimo::rtl::kMsgWrongUsage) << " ("
                  << korimo::rtl::TerminalText(e.what()) << ")\n\n"
                  << help();
        return 2;
    }

    if (*kind) return Kind(kindFiles);
    if (*summary) return Summary(file);
    if (*header) return Header(file);
    if (*preview) return Preview(file, out);
    if (*sample) return Sample(file);
    if (*fits) {
        std::time_t created = 0;
        try {
            created = korimo::cli::CreationTime();
        } catch (const korimo::cli::EUsageError& e) {
            std::cerr << "korimo-cli: " << Printable(e.Message()) << '\n';
            return 2;
        }
        return korimo::cli::FitsCommand(fitsOptions, created);
    }
    if (*png) return korimo::cli::PngCommand(pngOptions, pngSize);
    if (*catalog) return korimo::cli::CatalogCommand(catalogOptions, json);
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    // An interrupted fits or png leaves no temporary file behind.
    korimo::rtl::RemoveTemporaryFilesOnSignals();
    return korimo::cli::CloseStandardOutput(Run(argc, argv));
}
