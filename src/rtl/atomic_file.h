// An output file that appears under its final name only once it is complete and on the disk. The
// bytes go to a hidden temporary file in the same folder (so the rename never crosses file
// systems), which Commit syncs to the disk and renames onto the final name; the folder is synced
// after the rename, so that the new name survives a power cut as well. A file that is not
// committed is removed. An interrupted run or a full disk therefore never leaves a half-written
// file under the final name. An output that its owner can make again (a thumbnail in a file
// manager's cache) may skip the syncs: it is still never seen half-written, but a power cut may
// lose it.
//
// The temporary file is named "." + the final name + "." + six random letters and digits
// (".m42.fits.fM34Sa"); where that name would be too long for the file system, the final name in
// it is cut at the end so that it is no longer than the final name (".<cut name>.fM34Sa"). While
// it exists, its TAtomicFile holds a shared lock (flock) on it; a process that is killed outright
// (SIGKILL, a power cut) cannot remove its file, but its lock goes with it, so that a later run
// tells such a leftover from a file that another process is writing (LeftoverTemporaryFiles).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/errors.h"

namespace korimo::rtl {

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

// Whether a committed file is on the disk when Commit returns (Durable), or only complete under
// its final name (Remakeable: no syncs, for outputs that their owner can make again).
enum class TDurability { Durable, Remakeable };

class TAtomicFile {
public:
    // finalPath: the name the file gets on Commit, a byte string as the file system names it.
    explicit TAtomicFile(std::string finalPath, TDurability durability = TDurability::Durable);
    // Removes the temporary file unless it was committed.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Creates the temporary file beside the final one, with the permissions a new file gets
    // (0666 less the umask). Raises EOutputError when it cannot.
    void Open();
    // Appends size bytes. Raises EOutputError when they cannot all be written (a full disk), or
    // when the file is not open.
    void Write(const void* data, std::size_t size);
    // Writes size bytes at offset (bytes from the file's start), over bytes appended before (a
    // header completed once the data behind it is known); the end of the file does not move
    // unless the bytes reach beyond it. Raises EOutputError as Write does.
    void WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Syncs the temporary file to the disk, closes it and gives it the final name. Without
    // overwrite an existing file of that name is kept and EOutputError kMsgOutputExists is raised;
    // the test and the rename are one step, so a file that appears meanwhile is never replaced
    // either. Then the folder is synced, or, with folders, noted there for the caller to sync
    // once after its last file (EOutputError when that sync fails: the file stands complete
    // under its final name, but may not survive a power cut). A Remakeable file is renamed
    // without either sync, and its folder is not noted.
    void Commit(bool overwrite, TFolderSyncs* folders = nullptr);

private:
    void Discard() noexcept;
    void Forget() noexcept;

    std::string finalPath_;
    TDurability durability_;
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

// Whether entry, a name in a folder, is one that a TAtomicFile gives the temporary file of a
// final file whose name ends with extension (".fits"): "." + a name ending with extension + "." +
// six letters or digits. (The shortened form of a final name too long for the file system, which
// need not end with the extension, is not taken: nothing but this naming is ever matched.)
bool IsTemporaryFileName(std::string_view entry, std::string_view extension);

// The temporary files of TAtomicFiles for final names ending with extension that were left in
// folder by a process that ended without removing them: regular files named as above that no
// process holds locked. Their paths (folder + "/" + name), sorted; none where the folder cannot
// be listed.
std::vector<std::string> LeftoverTemporaryFiles(const std::string& folder,
                                                std::string_view extension);

// Removes a leftover that LeftoverTemporaryFiles named, unless a process holds it again (then
// false) or it is gone or another file took its name meanwhile (then true, nothing removed).
// Raises EOutputError kMsgCannotRemove with the reason when it cannot be removed.
bool RemoveLeftoverTemporaryFile(const std::string& path);

// Removes the temporary files of every TAtomicFile in progress in this process, for a handler of
// a signal that ends the process: async-signal-safe. From then on no temporary file is made any
// more: a thread that opens one waits for the end of the process.
void RemoveTemporaryFiles() noexcept;

// Handles SIGHUP, SIGINT and SIGTERM (each unless it is ignored): the handler removes the
// temporary files in progress and then ends the process by the same signal, so that the parent
// sees how it ended (a shell's status 128 + the signal's number: 130, 143).
void RemoveTemporaryFilesOnSignals();

}  // namespace korimo::rtl
