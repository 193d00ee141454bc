#include "export/input_files.h"

#include <algorithm>
#include <filesystem>

#include "korimolib/oes_check.h"
#include "rtl/errors.h"
#include "rtl/messages.h"
#include "rtl/system_errors.h"

namespace korimo::exporter {

namespace fs = std::filesystem;

namespace {

// A symbolic link whose target is missing or out of reach: a file that cannot be opened, which is
// not known to be no OES file.
bool IsDanglingLink(const fs::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_symlink(error)) return false;
    return !fs::exists(entry.status(error)) || error;
}

// Whether the file was read and holds no OES header: the one kind of file that a folder's listing
// passes over silently. A file that cannot be opened or read is not known to be none; its job
// reports it.
bool IsKnownNotOES(const std::string& path) {
    try {
        return CheckOESFile(path).Verdict == TOESVerdict::NoOESFile;
    } catch (const rtl::ERtlError&) {
        return false;
    }
}

// Lists folder (a path given: operand; below it: relative) into inputs.
void ListFolder(const std::string& folder, const std::string& relative, bool recursive,
                bool onlyOES, std::vector<TInputFile>& inputs) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        inputs.push_back({folder, relative, true, error.value()});
        return;
    }
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) break;
        const std::string name = entries->path().filename().string();
        const std::string path = JoinPath(folder, name);
        const std::string below = JoinPath(relative, name);
        std::error_code ignored;
        if (entries->is_regular_file(ignored) || IsDanglingLink(*entries)) {
            if (!onlyOES || !IsKnownNotOES(path)) inputs.push_back({path, below, false, 0});
        } else if (recursive && entries->is_directory(ignored) && !entries->is_symlink(ignored)) {
            ListFolder(path, below, recursive, onlyOES, inputs);
        }
    }
    if (error) inputs.push_back({folder, relative, true, error.value()});
}

}  // namespace

std::vector<TInputFile> CollectInputs(const std::vector<std::string>& paths, bool recursive,
                                      bool onlyOES) {
    std::vector<TInputFile> inputs;
    for (const std::string& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            ListFolder(path, {}, recursive, onlyOES, inputs);
        } else {
            const std::size_t slash = path.rfind('/');
            inputs.push_back(
                {path, slash == std::string::npos ? path : path.substr(slash + 1), true, 0});
        }
    }
    std::stable_sort(inputs.begin(), inputs.end(),
                     [](const TInputFile& a, const TInputFile& b) { return a.Path < b.Path; });
    inputs.erase(
        std::unique(inputs.begin(), inputs.end(),
                    [](const TInputFile& a, const TInputFile& b) { return a.Path == b.Path; }),
        inputs.end());
    return inputs;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string ListingProblem(const TInputFile& input) {
    return rtl::SystemErrorMessage(rtl::kMsgCannotListFolder, input.ListingError);
}

}  // namespace korimo::exporter
