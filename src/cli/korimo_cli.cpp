// korimo-cli: the file view and its texts on the command line, for scripting and for checking
// results without a screen.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "demo/demo_files.h"
#include "korimodef/korimodef.h"
#include "korimolib/file_kind.h"
#include "rtl/cp1252.h"
#include "rtl/decimal_separator.h"
#include "rtl/errors.h"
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
    "  --help                 print this text\n"
    "\n"
    "Exit status: 0 done, 1 the job could not be done, 2 wrong usage.\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

// Everything printed goes through rtl::TerminalText: paths (bytes as the file system names them)
// as they are, the program's texts (Windows-1252) as UTF-8 first.
std::string Printable(const std::string& cp1252) {
    return rtl::TerminalText(rtl::Cp1252ToUtf8(cp1252));
}

// The message as the message box shows it: with a full stop.
void ReportError(const std::exception_ptr& error) {
    std::cerr << Printable(rtl::ErrorMessage(error)) << ".\n";
}

int Kind(const std::vector<std::string>& files) {
    for (const auto& file : files) {
        std::string kind;
        bool notRecognised = true;
        korimo::DetectFileKind(file, kind, notRecognised);
        std::cout << rtl::TerminalText(kind) << '\t'
                  << (notRecognised ? "not recognised" : "recognised") << '\t'
                  << rtl::TerminalText(file) << '\n';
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
    const char separator = rtl::RegionalDecimalSeparator();
    try {
        korimo::view::FillHeaderTexts(
            korimo::Header, separator, [](std::size_t index, const std::string& text) {
                std::cout << Printable(korimo::view::kHeaderFields[index].Caption) << '\t'
                          << Printable(text) << '\n';
            });
    } catch (const rtl::ERtlError&) {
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
        std::cerr << "korimo-cli: cannot write " << rtl::TerminalText(out) << '\n';
        return 1;
    }
    return 0;
}

int Sample(const std::string& dir) {
    try {
        for (const auto& name : korimo::demo::WriteDemoSet(dir)) {
            std::cout << rtl::TerminalText(name) << '\n';
        }
    } catch (const std::exception& e) {
        std::cerr << "korimo-cli: " << rtl::TerminalText(e.what()) << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    const std::string& command = args[0];
    const std::vector<std::string> operands(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "kind" && !operands.empty()) return Kind(operands);
    if (command == "summary" && operands.size() == 1) return Summary(operands[0]);
    if (command == "header" && operands.size() == 1) return Header(operands[0]);
    if (command == "preview" && operands.size() == 2) return Preview(operands[0], operands[1]);
    if (command == "sample" && operands.size() == 1) return Sample(operands[0]);
    return Usage();
}
