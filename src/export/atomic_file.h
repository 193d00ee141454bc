// An output file that appears under its final name only once it is complete. The bytes go to a
// hidden temporary file in the same folder (so the rename never crosses file systems), which
// Commit renames onto the final name; a file that is not committed is removed. An interrupted run
// or a full disk therefore never leaves a half-written file under the final name.
#pragma once

#include <cstddef>
#include <string>

#include "export/export_errors.h"

namespace korimo::exporter {

class TAtomicFile {
public:
    // finalPath: the name the file gets on Commit, a byte string as the file system names it.
    explicit TAtomicFile(std::string finalPath);
    // Removes the temporary file unless it was committed.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Creates the temporary file beside the final one, with the permissions a new file gets
    // (0666 less the umask). Raises EOutputError when it cannot.
    void Open();
    // Appends size bytes. Raises EOutputError when they cannot all be written (a full disk).
    void Write(const void* data, std::size_t size);
    // Closes the temporary file and gives it the final name. Without overwrite an existing file
    // of that name is kept and EOutputError kMsgOutputExists is raised; the test and the rename
    // are one step, so a file that appears meanwhile is never replaced either.
    void Commit(bool overwrite);

    const std::string& FinalPath() const { return finalPath_; }
    const std::string& TemporaryPath() const { return temporaryPath_; }
    // The temporary file's descriptor while it is open, for writers that want it; -1 otherwise.
    int Descriptor() const { return fd_; }

private:
    void Discard() noexcept;

    std::string finalPath_;
    std::string temporaryPath_;
    int fd_ = -1;
    bool committed_ = false;
};

// Whether a path names an existing entry of any kind (a dangling link included).
bool PathExists(const std::string& path);

}  // namespace korimo::exporter
