#include "export_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "batch.h"
#include "command_line.h"
#include "export/catalog.h"
#include "export/export_errors.h"
#include "export/fits_writer.h"
#include "export/preview_png.h"
#include "rtl/atomic_file.h"
#include "rtl/cp1252.h"
#include "rtl/system_errors.h"
#include "standard_output.h"

namespace korimo::cli {

namespace {

using TFileId = std::pair<dev_t, ino_t>;

std::optional<TFileId> FileId(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return TFileId{info.st_dev, info.st_ino};
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes folder and the folders above it that are missing, as std::filesystem::create_directories
// does, but notes the folder that receives each new one in folders, so that its new entry is
// synced to the disk with the outputs.
void MakeFolders(const std::string& folder, rtl::TFolderSyncs& folders) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return;
        throw rtl::EOutputError(rtl::SystemErrorMessage(rtl::kMsgCannotMakeFolder, ENOTDIR),
                                rtl::TErrorKind::CannotWrite, ENOTDIR);
    }
    const bool missing = errno == ENOENT;
    const std::string parent = rtl::FolderOf(folder);
    if (missing && parent != folder) MakeFolders(parent, folders);
    if (::mkdir(folder.c_str(), 0777) == 0) {
        folders.Add(parent);
        return;
    }
    const int error = errno;
    if (error == EEXIST && IsFolder(folder)) return;  // made by another thread meanwhile
    throw rtl::EOutputError(rtl::SystemErrorMessage(rtl::kMsgCannotMakeFolder, error),
                            rtl::TErrorKind::CannotWrite, error);
}

// Makes the output's folder where -o asks for one, and refuses an output that is one of the
// inputs (an OES file named .fits would otherwise be replaced by its own conversion).
void PrepareOutput(const TInput& input, bool makeFolder, const std::set<TFileId>& inputIds,
                   rtl::TFolderSyncs& folders) {
    if (makeFolder) MakeFolders(rtl::FolderOf(input.Output), folders);
    const auto output = FileId(input.Output);
    if (output && inputIds.contains(*output)) {
        throw rtl::EOutputError(rtl::kMsgOutputIsInput, rtl::TErrorKind::OutputIsInput);
    }
}

}  // namespace

namespace {

// One output file per input, named with extension, made by write(input, output, overwrite,
// folders), which notes the output's folder in folders for the sync after the last file.
using TWriter =
    std::function<void(const std::string&, const std::string&, bool, rtl::TFolderSyncs*)>;

// The temporary files of an interrupted run in the folders of the outputs: each named on standard
// error, removed with options.Clean. Returns the number that could not be removed.
int LookForLeftovers(const TBatchOptions& options, const std::vector<TInput>& inputs,
                     const std::string& extension) {
    std::set<std::string> folders;
    for (const TInput& input : inputs) {
        if (input.Problem.empty()) folders.insert(rtl::FolderOf(input.Output));
    }
    int failed = 0;
    for (const std::string& folder : folders) {
        for (const std::string& path : rtl::LeftoverTemporaryFiles(folder, extension)) {
            if (!options.Clean) {
                ReportFailure(path, rtl::Cp1252ToUtf8(rtl::kMsgLeftover));
                continue;
            }
            try {
                // One that a process holds again is no leftover any more: nothing to say.
                if (rtl::RemoveLeftoverTemporaryFile(path)) {
                    ReportFailure(path, rtl::Cp1252ToUtf8(rtl::kMsgLeftoverRemoved));
                }
            } catch (const rtl::EOutputError& e) {
                ReportFailure(path, rtl::Cp1252ToUtf8(e.Message()));
                ++failed;
            }
        }
    }
    return failed;
}

int ConvertEach(const TBatchOptions& options, const std::string& extension, const TWriter& write) {
    std::vector<TInput> inputs = BatchInputs(options.Paths, options.Recursive, true);
    NameOutputs(inputs, options.OutputDir, extension);
    const int leftoversKept = LookForLeftovers(options, inputs, extension);
    std::set<TFileId> inputIds;
    for (const TInput& input : inputs) {
        if (const auto id = FileId(input.Path)) inputIds.insert(*id);
    }
    rtl::TFolderSyncs folders;
    int failed = RunBatch(inputs, options.Threads, [&](const TInput& input) {
        try {
            PrepareOutput(input, options.OutputDir.has_value(), inputIds, folders);
            // An output that exists fails before any work (and again, atomically, at the end).
            if (!options.Force && rtl::PathExists(input.Output)) {
                throw rtl::EOutputError(rtl::kMsgOutputExists, rtl::TErrorKind::OutputExists,
                                        EEXIST);
            }
            write(input.Path, input.Output, options.Force, &folders);
        } catch (const rtl::EOutputError& e) {
            // Name the output that could not be made.
            throw EFailure(input.Output + ": " + rtl::Cp1252ToUtf8(e.Message()));
        }
        return TOutcome{};
    });
    // Each folder once, after its last file: only then are the outputs on the disk.
    for (const auto& failure : folders.SyncAll()) {
        ReportFailure(failure.Folder, rtl::Cp1252ToUtf8(failure.Reason));
        ++failed;
    }
    return failed + leftoversKept == 0 ? 0 : 1;
}

}  // namespace

int FitsCommand(const TBatchOptions& options, std::time_t created) {
    return ConvertEach(options, ".fits",
                       [&](const std::string& input, const std::string& output, bool overwrite,
                           rtl::TFolderSyncs* folders) {
                           exporter::WriteFits(input, output, overwrite, created, folders);
                       });
}

int PngCommand(const TBatchOptions& options, int size) {
    return ConvertEach(options, ".png",
                       [&](const std::string& input, const std::string& output, bool overwrite,
                           rtl::TFolderSyncs* folders) {
                           exporter::WritePreviewPng(input, output, size, overwrite, folders);
                       });
}

int CatalogCommand(const TBatchOptions& options, bool json) {
    const std::vector<TInput> inputs = BatchInputs(options.Paths, options.Recursive, false);
    std::fputs(json ? "[" : exporter::CsvHeaderLine().c_str(), stdout);
    // Remarks and file names may hold control characters: on a terminal they are shown escaped,
    // into a file or a pipe the records go exact.
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    bool first = true;
    const int failed = RunBatch(
        inputs, options.Threads,
        [&](const TInput& input) {
            const std::optional<TOESHeader> header = exporter::CatalogHeaderOf(input);
            if (!header) return TOutcome{};  // a listed file that is no OES file
            return TOutcome{json ? exporter::JsonRecord(input.Path, *header)
                                 : exporter::CsvRecord(input.Path, *header)};
        },
        [&](const std::string& record) {
            if (json) std::fputs(first ? "\n" : ",\n", stdout);
            const std::string shown = terminal ? rtl::TerminalData(record) : record;
            if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size()) {
                NoteStandardOutputFailure(errno);
            }
            first = false;
        });
    if (json) std::fputs(first ? "]\n" : "\n]\n", stdout);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

namespace {

// The options that fits, png and catalog share; writes: the command writes a file per input.
std::shared_ptr<TBatchOptions> AddBatchOptions(CLI::App& command, bool writes) {
    auto options = std::make_shared<TBatchOptions>();
    command
        .add_option(rtl::Cp1252ToUtf8(rtl::kCliPath), options->Paths,
                    rtl::Cp1252ToUtf8(rtl::kArgPaths))
        ->required()
        ->type_name("");
    command.add_flag("-r,--recursive", options->Recursive, rtl::Cp1252ToUtf8(rtl::kOptRecursive));
    if (writes) {
        command.add_option("-o,--output", options->OutputDir, rtl::Cp1252ToUtf8(rtl::kOptOutput))
            ->type_name(rtl::Cp1252ToUtf8(rtl::kCliFolder))
            ->check(FolderName());
        command.add_flag("--force", options->Force, rtl::Cp1252ToUtf8(rtl::kOptForce));
        command.add_flag("--clean", options->Clean, rtl::Cp1252ToUtf8(rtl::kOptClean));
    }
    options->Threads = DefaultThreads();
    command.add_option("-j,--jobs", options->Threads, rtl::Cp1252ToUtf8(rtl::kOptJobs))
        ->type_name("N")
        ->check(WholeNumber(1, 1024));
    return options;
}

}  // namespace

TRun DefineFits(CLI::App& command) {
    const auto options = AddBatchOptions(command, true);
    return [options] {
        std::time_t created = 0;
        try {
            created = exporter::CreationTime();
        } catch (const rtl::ERtlError& e) {
            // A malformed $SOURCE_DATE_EPOCH is wrong usage.
            if (e.Kind() != rtl::TErrorKind::BadSourceDateEpoch) throw;
            std::cerr << "korimo-cli: " << Printable(e.Message()) << '\n';
            return 2;
        }
        return FitsCommand(*options, created);
    };
}

TRun DefinePng(CLI::App& command) {
    const auto options = AddBatchOptions(command, true);
    auto size = std::make_shared<int>(0);
    command.add_option("--size", *size, rtl::Cp1252ToUtf8(rtl::kOptSize))
        ->type_name("N")
        ->check(WholeNumber(1, 32767));
    return [options, size] { return PngCommand(*options, *size); };
}

TRun DefineCatalog(CLI::App& command) {
    auto json = std::make_shared<bool>(false);
    command.add_flag("--json", *json, rtl::Cp1252ToUtf8(rtl::kOptJson));
    const auto options = AddBatchOptions(command, false);
    return [options, json] { return CatalogCommand(*options, *json); };
}

}  // namespace korimo::cli
