#include "export_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "batch.h"
#include "export/atomic_file.h"
#include "export/catalog.h"
#include "export/export_errors.h"
#include "export/fits_writer.h"
#include "export/preview_png.h"
#include "rtl/byte_file.h"
#include "rtl/cp1252.h"
#include "view/file_view.h"

namespace korimo::cli {

namespace {

using TFileId = std::pair<dev_t, ino_t>;

std::optional<TFileId> FileId(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return TFileId{info.st_dev, info.st_ino};
}

// Makes the output's folder where -o asks for one, and refuses an output that is one of the
// inputs (an OES file named .fits would otherwise be replaced by its own conversion).
void PrepareOutput(const TInput& input, bool makeFolder, const std::set<TFileId>& inputIds) {
    if (makeFolder) {
        const auto folder = std::filesystem::path(input.Output).parent_path();
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error && !std::filesystem::is_directory(folder)) {
            throw exporter::EOutputError("Der Ordner kann nicht angelegt werden (" +
                                         error.message() + ")");
        }
    }
    const auto output = FileId(input.Output);
    if (output && inputIds.contains(*output)) {
        throw exporter::EOutputError("Die Zieldatei ist eine der Eingabedateien");
    }
}

}  // namespace

namespace {

// One output file per input, named with extension, made by write(input, output, overwrite).
using TWriter = std::function<void(const std::string&, const std::string&, bool)>;

int ConvertEach(const TBatchOptions& options, const std::string& extension, const TWriter& write) {
    std::vector<TInput> inputs = CollectInputs(options.Paths, options.Recursive, true);
    NameOutputs(inputs, options.OutputDir, extension);
    std::set<TFileId> inputIds;
    for (const TInput& input : inputs) {
        if (const auto id = FileId(input.Path)) inputIds.insert(*id);
    }
    const int failed = RunBatch(inputs, options.Threads, [&](const TInput& input) {
        try {
            PrepareOutput(input, options.OutputDir.has_value(), inputIds);
            // An output that exists fails before any work (and again, atomically, at the end).
            if (!options.Force && exporter::PathExists(input.Output)) {
                throw exporter::EOutputError(exporter::kMsgOutputExists);
            }
            write(input.Path, input.Output, options.Force);
        } catch (const exporter::EOutputError& e) {
            // Name the output that could not be made.
            throw EFailure(input.Output + ": " + rtl::Cp1252ToUtf8(e.Message()));
        }
        return TOutcome{};
    });
    return failed == 0 ? 0 : 1;
}

}  // namespace

int FitsCommand(const TBatchOptions& options, std::time_t created) {
    return ConvertEach(options, ".fits",
                       [&](const std::string& input, const std::string& output, bool overwrite) {
                           exporter::WriteFits(input, output, overwrite, created);
                       });
}

int PngCommand(const TBatchOptions& options, int size) {
    return ConvertEach(options, ".png",
                       [&](const std::string& input, const std::string& output, bool overwrite) {
                           // A file that cannot be opened is refused as fits refuses it.
                           if (rtl::TByteFile file; !file.Open(input)) {
                               throw exporter::ERefusedFile(view::RefusalLine(input, {}));
                           }
                           exporter::WritePreviewPng(input, output, size, overwrite);
                       });
}

int CatalogCommand(const TBatchOptions& options, bool json) {
    const std::vector<TInput> inputs = CollectInputs(options.Paths, options.Recursive, false);
    std::fputs(json ? "[" : exporter::CsvHeaderLine().c_str(), stdout);
    // Remarks and file names may hold control characters: on a terminal they are shown escaped,
    // into a file or a pipe the records go exact.
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    bool first = true;
    const int failed = RunBatch(
        inputs, options.Threads,
        [&](const TInput& input) {
            TOESHeader header;
            try {
                header = exporter::ReadCatalogHeader(input.Path);
            } catch (const exporter::ERefusedFile&) {
                if (!input.Named) return TOutcome{};  // a listed file that is no OES file
                throw;
            }
            return TOutcome{json ? exporter::JsonRecord(input.Path, header)
                                 : exporter::CsvRecord(input.Path, header)};
        },
        [&](const std::string& record) {
            if (json) std::fputs(first ? "\n" : ",\n", stdout);
            const std::string shown = terminal ? rtl::TerminalData(record) : record;
            std::fwrite(shown.data(), 1, shown.size(), stdout);
            first = false;
        });
    if (json) std::fputs(first ? "]\n" : "\n]\n", stdout);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

}  // namespace korimo::cli
