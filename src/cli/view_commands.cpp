#include "view_commands.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "demo/demo_files.h"
#include "korimolib/file_kind.h"
#include "korimolib/grey_table.h"
#include "korimolib/oes_header.h"
#include "rtl/atomic_file.h"
#include "rtl/cp1252.h"
#include "rtl/decimal_separator.h"
#include "rtl/errors.h"
#include "rtl/messages.h"
#include "view/file_view.h"
#include "view/header_texts.h"

namespace korimo::cli {

namespace {

// The header and the grey table of one view: korimo-cli's own, not the viewer's globals.
struct TViewed {
    TOESHeader Header{};
    TGreyTable Table{};
    view::TFileViewResult Result;
};

std::unique_ptr<TViewed> View(const std::string& file) {
    auto viewed = std::make_unique<TViewed>();
    viewed->Result = view::ViewFile(file, viewed->Header, viewed->Table);
    return viewed;
}

int Kind(const std::vector<std::string>& files) {
    for (const auto& file : files) {
        std::string kind;
        bool notRecognised = true;
        DetectFileKind(file, kind, notRecognised);
        std::cout << rtl::TerminalText(kind) << '\t'
                  << Printable(notRecognised ? rtl::kKindNotRecognised : rtl::kKindRecognised)
                  << '\t' << rtl::TerminalText(file) << '\n';
    }
    return 0;
}

int Summary(const std::string& file) {
    const auto viewed = View(file);
    const view::TFileViewResult& result = viewed->Result;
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
int NoPreview(const view::TFileViewResult& result) {
    if (result.Error) {
        ReportError(result.Error);
    } else {
        for (const auto& line : result.MemoLines) std::cerr << Printable(line) << '\n';
    }
    return 1;
}

int Header(const std::string& file) {
    const auto viewed = View(file);
    if (!viewed->Result.PreviewShown) return NoPreview(viewed->Result);
    const char separator = rtl::RegionalDecimalSeparator();
    try {
        view::FillHeaderTexts(viewed->Header, separator,
                              [](std::size_t index, const std::string& text) {
                                  std::cout << Printable(view::kHeaderFields[index].Caption) << '\t'
                                            << Printable(text) << '\n';
                              });
    } catch (const rtl::ERtlError&) {
        std::cout.flush();
        ReportError(std::current_exception());
        return 1;
    }
    return 0;
}

// The bitmap goes to out through an output file that appears only when complete and on the disk,
// replacing a file of that name.
int Preview(const std::string& file, const std::string& out) {
    const auto viewed = View(file);
    const view::TFileViewResult& result = viewed->Result;
    if (!result.PreviewShown) return NoPreview(result);
    try {
        rtl::TAtomicFile output(out);
        output.Open();
        output.Write(result.Bitmap.Data(), static_cast<std::size_t>(result.Bitmap.Size()));
        output.Commit(true);
    } catch (const rtl::EOutputError& e) {
        std::cerr << "korimo-cli: " << rtl::TerminalText(out) << ": " << Printable(e.Message())
                  << '\n';
        return 1;
    }
    return 0;
}

int Sample(const std::string& dir) {
    try {
        for (const auto& name : demo::WriteDemoSet(dir)) {
            std::cout << rtl::TerminalText(name) << '\n';
        }
    } catch (...) {
        std::cout.flush();
        std::cerr << "korimo-cli: " << rtl::TerminalText(dir) << ": "
                  << Printable(rtl::ErrorMessage(std::current_exception())) << '\n';
        return 1;
    }
    return 0;
}

// An argument of the command, the one file it takes.
std::shared_ptr<std::string> AddFile(CLI::App& command) {
    auto file = std::make_shared<std::string>();
    command.add_option(rtl::Cp1252ToUtf8(rtl::kCliFile), *file, rtl::Cp1252ToUtf8(rtl::kArgFile))
        ->required()
        ->type_name("");
    return file;
}

}  // namespace

TRun DefineKind(CLI::App& command) {
    auto files = std::make_shared<std::vector<std::string>>();
    command.add_option(rtl::Cp1252ToUtf8(rtl::kCliFile), *files, rtl::Cp1252ToUtf8(rtl::kArgFiles))
        ->required()
        ->type_name("");
    return [files] { return Kind(*files); };
}

TRun DefineSummary(CLI::App& command) {
    const auto file = AddFile(command);
    return [file] { return Summary(*file); };
}

TRun DefineHeader(CLI::App& command) {
    const auto file = AddFile(command);
    return [file] { return Header(*file); };
}

TRun DefinePreview(CLI::App& command) {
    const auto file = AddFile(command);
    auto out = std::make_shared<std::string>();
    command
        .add_option(rtl::Cp1252ToUtf8(rtl::kCliBitmap), *out, rtl::Cp1252ToUtf8(rtl::kArgBitmap))
        ->required()
        ->type_name("");
    return [file, out] { return Preview(*file, *out); };
}

TRun DefineSample(CLI::App& command) {
    auto dir = std::make_shared<std::string>();
    command
        .add_option(rtl::Cp1252ToUtf8(rtl::kCliFolder), *dir, rtl::Cp1252ToUtf8(rtl::kArgFolder))
        ->required()
        ->type_name("");
    return [dir] { return Sample(*dir); };
}

}  // namespace korimo::cli
