// An output file that appears under its final name only once it is complete and on the disk. The
// bytes go to a hidden temporary file in the same folder (so the rename never crosses file
// systems), which Commit syncs to the disk and renames onto the final name; the folder is synced
// after the rename, so that the new name survives a power cut as well. A file that is not
// committed is removed. An interrupted run or a full disk therefore never leaves a half-written
// file under the final name.
//
// The temporary file is named "." + the final name + "." + six random letters and digits
// (".m42.fits.fM34Sa"); where that name would be too long for the file system, the final name in
// it is cut at the end so that it is no longer than the final name (".<cut name>.fM34Sa").
#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "export/export_errors.h"

namespace korimo::exporter {

// The folders into which files were committed (or folders made) whose new entries still have to
// reach the disk: a batch that writes many files into one folder syncs that folder once, after
// its last rename, instead of once per file.
class TFolderSyncs {
public:
    struct TFailure {
        std::string Folder;  // as the file system names it
        std::string Reason;  // Windows-1252
    };

    // Notes folder to be synced. May be called from several threads at once.
    void Add(const std::string& folder);
    // Syncs each folder noted, once, and forgets them. Returns those that could not be synced.
    std::vector<TFailure> SyncAll();

private:
    std::mutex mutex_;
    std::set<std::string> folders_;
};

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
    // Syncs the temporary file to the disk, closes it and gives it the final name. Without
    // overwrite an existing file of that name is kept and EOutputError kMsgOutputExists is raised;
    // the test and the rename are one step, so a file that appears meanwhile is never replaced
    // either. Then the folder is synced, or, with folders, noted there for the caller to sync
    // once after its last file (EOutputError when that sync fails: the file stands complete
    // under its final name, but may not survive a power cut).
    void Commit(bool overwrite, TFolderSyncs* folders = nullptr);

    const std::string& FinalPath() const { return finalPath_; }
    const std::string& TemporaryPath() const { return temporaryPath_; }
    // The temporary file's descriptor while it is open, for writers that want it; -1 otherwise.
    int Descriptor() const { return fd_; }

private:
    void Discard() noexcept;
    void Forget() noexcept;

    std::string finalPath_;
    std::string temporaryPath_;
    int fd_ = -1;
    int slot_ = -1;  // in the list of temporary files in progress, -1 when none
    bool committed_ = false;
};

// Whether a path names an existing entry of any kind (a dangling link included).
bool PathExists(const std::string& path);

// The folder of a path: "a/b" for "a/b/c", "." for "c", "/" for "/c".
std::string FolderOf(const std::string& path);

// Syncs a folder to the disk, so that its entries made before survive a power cut. Raises
// EOutputError.
void SyncFolder(const std::string& folder);

// Removes the temporary files of every TAtomicFile in progress in this process, for a handler of
// a signal that ends the process: async-signal-safe. From then on no temporary file is made any
// more: a thread that opens one waits for the end of the process.
void RemoveTemporaryFiles() noexcept;

// Handles SIGHUP, SIGINT and SIGTERM (each unless it is ignored): the handler removes the
// temporary files in progress and then ends the process by the same signal, so that the parent
// sees how it ended (a shell's status 128 + the signal's number: 130, 143).
void RemoveTemporaryFilesOnSignals();

}  // namespace korimo::exporter
