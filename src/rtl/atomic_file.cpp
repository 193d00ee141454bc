#include "rtl/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "rtl/messages.h"
#include "rtl/system_errors.h"

namespace korimo::rtl {

namespace {

[[noreturn]] void Raise(const char* lead, int error) {
    throw EOutputError(SystemErrorMessage(lead, error), TErrorKind::CannotWrite, error);
}

// The final name is taken, and overwrite was not asked for.
[[noreturn]] void RaiseExists() {
    throw EOutputError(std::string(kMsgCannotRename) + ": " + kMsgOutputExists,
                       TErrorKind::OutputExists, EEXIST);
}

// The signals that end the process and after which the temporary files are removed.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};

// The temporary files in progress, for the signal handler: a fixed list of slots, each null
// (free), kCreating (taken by a thread that is making its file) or the file's path (owned by its
// TAtomicFile until the slot is null again). The handler reads nothing else, so it needs no lock.
constexpr std::size_t kSlots = 4096;  // korimo-cli writes at most 1024 files at once
std::atomic<const char*> temporaries[kSlots];
static_assert(std::atomic<const char*>::is_always_lock_free);
const char kCreatingMark = 0;
const char* const kCreating = &kCreatingMark;
// Set by the handler before it walks the slots: no file is made any more.
std::atomic<bool> ending{false};

// Blocks the ending signals in this thread while a slot is kCreating: a handler that ran in this
// thread then would wait for the slot for ever.
class TEndingSignalsBlocked {
public:
    TEndingSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : kEndingSignals) sigaddset(&set, signal);
        pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~TEndingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    TEndingSignalsBlocked(const TEndingSignalsBlocked&) = delete;
    TEndingSignalsBlocked& operator=(const TEndingSignalsBlocked&) = delete;

private:
    sigset_t saved_;
};

// Takes a free slot and marks it kCreating. When the process is ending, waits for its end
// instead: a file made now would not be removed.
int TakeSlot() {
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        const char* expected = nullptr;
        if (!temporaries[slot].compare_exchange_strong(expected, kCreating)) continue;
        // The handler sets ending before it reads the slots, and this thread took the slot before
        // it reads ending: either the handler sees kCreating (and waits for the path), or this
        // thread sees ending.
        if (ending.load()) {
            temporaries[slot].store(nullptr);
            for (;;) ::pause();
        }
        return static_cast<int>(slot);
    }
    throw std::logic_error("TAtomicFile: more temporary files at once than the list holds");
}

// The permissions of a new file: 0666 less the umask, read once (umask can only be read by
// setting it, which briefly affects the whole process).
mode_t NewFileMode() {
    static std::once_flag once;
    static mode_t mode = 0644;
    std::call_once(once, [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    });
    return mode;
}

// The temporary file's name around the final name: "." before it, "." and mkostemp's six letters
// and digits after it.
constexpr std::size_t kRandomLetters = 6;
constexpr std::string_view kRandomAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// flock, again where a signal interrupts it.
int Lock(int fd, int operation) {
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Whether the path names the file open at fd (not removed, not replaced).
bool NamesFile(const std::string& path, int fd) {
    struct stat named {
    }, open{};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// The template of the temporary file's name for mkostemp: "." + name + ".XXXXXX" in the final
// file's folder. bounded: no longer than the final name (which the file system takes), the name
// cut at its end, between two UTF-8 characters.
std::string TemporaryTemplate(const std::string& finalPath, bool bounded) {
    const std::size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    constexpr std::size_t kAdded = 8;  // "." and ".XXXXXX"
    if (bounded) {
        std::size_t keep = name.size() > kAdded ? name.size() - kAdded : 0;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        name.resize(keep);
    }
    return folder + "." + name + ".XXXXXX";
}

int OpenFolder(const std::string& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void OnEndingSignal(int signal) {
    RemoveTemporaryFiles();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // The signal is blocked while its handler runs: it ends the process when the handler returns.
    ::raise(signal);
}

}  // namespace

void TFolderSyncs::Add(const std::string& folder) {
    std::lock_guard lock(mutex_);
    folders_.insert(folder);
}

std::vector<TFolderSyncs::TFailure> TFolderSyncs::SyncAll() {
    std::set<std::string> folders;
    {
        std::lock_guard lock(mutex_);
        folders.swap(folders_);
    }
    std::vector<TFailure> failures;
    for (const std::string& folder : folders) {
        try {
            SyncFolder(folder);
        } catch (const EOutputError& e) {
            failures.push_back({folder, e.Message()});
        }
    }
    return failures;
}

TAtomicFile::TAtomicFile(std::string finalPath, TDurability durability)
    : finalPath_(std::move(finalPath)), durability_(durability) {}

TAtomicFile::~TAtomicFile() {
    if (!committed_) Discard();
}

void TAtomicFile::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
    Forget();
}

// Takes the temporary file off the list, once it is gone or renamed (never before: a signal in
// between would leave it behind).
void TAtomicFile::Forget() noexcept {
    if (slot_ >= 0) temporaries[slot_].store(nullptr);
    slot_ = -1;
    temporaryPath_.clear();
}

void TAtomicFile::Open() {
    Discard();
    committed_ = false;
    const TEndingSignalsBlocked blocked;
    const int slot = TakeSlot();
    std::string name;
    int fd = -1;
    // The lock is taken once the file exists: a later run that looks for leftovers in between
    // may take the file for one and remove it, so the name is checked under the lock, and a file
    // that lost it is made again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryTemplate(finalPath_, false);
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0 && errno == ENAMETOOLONG) {
            name = TemporaryTemplate(finalPath_, true);
            fd = ::mkostemp(name.data(), O_CLOEXEC);
        }
        if (fd < 0) break;
        // A file system without locks (some network ones) refuses it: the file goes unlocked.
        Lock(fd, LOCK_SH);
        if (NamesFile(name, fd)) break;
        ::close(fd);
        fd = -1;
        errno = EEXIST;
    }
    if (fd < 0) {
        const int error = errno;
        temporaries[slot].store(nullptr);
        // A new name in a folder is not found only when the folder is missing.
        if (error == ENOENT) {
            throw EOutputError(std::string(kMsgCannotCreate) + ": " + kMsgNoSuchFolder,
                               TErrorKind::CannotWrite, ENOENT);
        }
        Raise(kMsgCannotCreate, error);
    }
    fd_ = fd;
    slot_ = slot;
    temporaryPath_ = std::move(name);
    temporaries[slot].store(temporaryPath_.c_str());
    if (::fchmod(fd_, NewFileMode()) != 0) {
        const int error = errno;
        Discard();
        Raise(kMsgCannotCreate, error);
    }
}

void TAtomicFile::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Raise(kMsgCannotWrite, errno);
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            Raise(kMsgCannotWrite, errno);
        }
        bytes += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::Commit(bool overwrite, TFolderSyncs* folders) {
    if (fd_ < 0) Raise(kMsgCannotWrite, EBADF);
    const bool durable = durability_ == TDurability::Durable;
    // The data first, then the name: a power cut never leaves an empty or partial file under the
    // final name.
    if (durable && ::fsync(fd_) != 0) Raise(kMsgCannotSyncFile, errno);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Raise(kMsgCannotWrite, errno);
    if (overwrite) {
        if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
            Raise(kMsgCannotRename, errno);
        }
    } else if (::renameat2(AT_FDCWD, temporaryPath_.c_str(), AT_FDCWD, finalPath_.c_str(),
                           RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) RaiseExists();
        if (errno != EINVAL && errno != ENOSYS) Raise(kMsgCannotRename, errno);
        // A file system without an exclusive rename: a hard link fails just as well when the
        // name is taken.
        if (::link(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
            if (errno == EEXIST) RaiseExists();
            Raise(kMsgCannotRename, errno);
        }
        ::unlink(temporaryPath_.c_str());
    }
    Forget();
    committed_ = true;
    if (!durable) return;
    if (folders != nullptr) {
        folders->Add(FolderOf(finalPath_));
    } else {
        SyncFolder(FolderOf(finalPath_));
    }
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string FolderOf(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;  // "a/b/" names the same as "a/b"
    const std::size_t slash = path.rfind('/', end - 1);
    if (end == 0 || slash == std::string::npos) return ".";
    std::size_t folderEnd = slash;
    while (folderEnd > 0 && path[folderEnd - 1] == '/') --folderEnd;
    return folderEnd == 0 ? "/" : path.substr(0, folderEnd);
}

void SyncFolder(const std::string& folder) {
    const int fd = OpenFolder(folder);
    if (fd < 0) Raise(kMsgCannotSyncFolder, errno);
    // EINVAL: a file system that cannot sync folders (and has nothing to sync in them).
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int error = errno;
        ::close(fd);
        Raise(kMsgCannotSyncFolder, error);
    }
    ::close(fd);
}

bool IsTemporaryFileName(std::string_view entry, std::string_view extension) {
    // "." + name + extension + "." + the letters, the name possibly empty.
    const std::size_t fixed = 1 + extension.size() + 1 + kRandomLetters;
    if (entry.size() < fixed || entry.front() != '.') return false;
    const std::string_view letters = entry.substr(entry.size() - kRandomLetters);
    const std::string_view rest = entry.substr(0, entry.size() - kRandomLetters - 1);
    return entry[entry.size() - kRandomLetters - 1] == '.' &&
           std::all_of(letters.begin(), letters.end(),
                       [](char c) { return kRandomAlphabet.find(c) != std::string_view::npos; }) &&
           rest.ends_with(extension);
}

namespace {

// Opens a leftover's candidate at path for its lock: a regular file, no link followed. -1 when
// it cannot be opened or is no regular file.
int OpenCandidate(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::vector<std::string> LeftoverTemporaryFiles(const std::string& folder,
                                                std::string_view extension) {
    std::vector<std::string> leftovers;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return leftovers;
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryFileName(entry->d_name, extension)) continue;
        const std::string path = prefix + entry->d_name;
        const int fd = OpenCandidate(path);
        if (fd < 0) continue;
        // No process holds it: its writer is gone.
        if (Lock(fd, LOCK_EX | LOCK_NB) == 0) leftovers.push_back(path);
        ::close(fd);
    }
    ::closedir(dir);
    std::sort(leftovers.begin(), leftovers.end());
    return leftovers;
}

bool RemoveLeftoverTemporaryFile(const std::string& path) {
    const int fd = OpenCandidate(path);
    if (fd < 0) return true;  // gone, or no regular file any more
    if (Lock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;  // a process holds it
    }
    // Under the lock, and only the file that was looked at: a writer that made a file of this
    // name meanwhile waits for the lock and then finds that its name is gone.
    int error = 0;
    if (NamesFile(path, fd) && ::unlink(path.c_str()) != 0) error = errno;
    ::close(fd);
    if (error != 0) Raise(kMsgCannotRemove, error);
    return true;
}

void RemoveTemporaryFiles() noexcept {
    const int savedErrno = errno;
    ending.store(true);
    for (std::atomic<const char*>& slot : temporaries) {
        const char* path = slot.load();
        // A thread is making its file (with the ending signals blocked): its path comes at once.
        while (path == kCreating) path = slot.load();
        if (path != nullptr) ::unlink(path);
    }
    errno = savedErrno;
}

void RemoveTemporaryFilesOnSignals() {
    struct sigaction handler {};
    handler.sa_handler = OnEndingSignal;
    sigemptyset(&handler.sa_mask);
    for (const int signal : kEndingSignals) sigaddset(&handler.sa_mask, signal);
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        // An ignored signal stays ignored (nohup, a background job of a non-interactive shell).
        if (current.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &handler, nullptr);
    }
}

}  // namespace korimo::rtl
