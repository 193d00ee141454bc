/*
 * Builds an output file under a temporary name in the destination's folder and moves it to the
 * final name at the end. The calls run Open, Write as often as needed, then Commit; the descriptor
 * and the temporary path carry the state between them. Failed system calls become EOutputError
 * with a German reason, and whatever was not committed is removed by the destructor or the next
 * Open.
 */
#include "export/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace korimo::exporter {

namespace {

// The reason of a failed system call in the program's language (Windows-1252).
std::string Reason(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "Kein Platz mehr auf dem Datentr\xE4ger";
        case EACCES:
        case EPERM:
            return "Zugriff verweigert";
        case EROFS:
            return "Der Datentr\xE4ger ist schreibgesch\xFCtzt";
        case ENOENT:
        case ENOTDIR:
            return "Der Ordner existiert nicht";
        case EEXIST:
            return kMsgOutputExists;
        case EIO:
            return "E/A-Fehler";
        default:
            return std::strerror(error);
    }
}

[[noreturn]] void Raise(const std::string& what, int error) {
    throw EOutputError(what + ": " + Reason(error));
}

// The permissions of a new file: 0666 less the umask, read once (umask can only be read by
// setting it, which briefly affects the whole process).
mode_t NewFileMode() {
    static std::once_flag once;
    static mode_t mode = 0644;
    std::call_once(once, [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a umask of 022 this gives 0644, with 077 it gives 0600.
        mode = 0666 & ~mask;
    });
    return mode;
}

// "out/m42.fits" becomes "out/.m42.fits.XXXXXX"; a path without a slash gets no folder and stays
// relative to the working directory. mkostemp requires the six X at the very end.
std::string TemporaryTemplate(const std::string& finalPath) {
    const std::size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    return folder + "." + name + ".XXXXXX";
}

}  // namespace

TAtomicFile::TAtomicFile(std::string finalPath) : finalPath_(std::move(finalPath)) {}

TAtomicFile::~TAtomicFile() {
    if (!committed_) Discard();
}

// Resetting both members makes a repeated call harmless.
void TAtomicFile::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

void TAtomicFile::Open() {
    Discard();
    committed_ = false;
    std::string name = TemporaryTemplate(finalPath_);
    // mkostemp replaces the X characters in name itself, so name holds the real path afterwards.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) Raise("Die Datei kann nicht angelegt werden", errno);
    fd_ = fd;
    temporaryPath_ = std::move(name);
    // mkostemp creates the file with mode 0600, and fchmod ignores the umask, hence the mode
    // computed beforehand.
    if (::fchmod(fd_, NewFileMode()) != 0) {
        // Saved first, since close and unlink in Discard may change errno.
        const int error = errno;
        Discard();
        Raise("Die Datei kann nicht angelegt werden", error);
    }
}

void TAtomicFile::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Raise("Die Datei kann nicht geschrieben werden", errno);
        }
        // write may accept fewer bytes than asked; the loop continues with the rest.
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::Commit(bool overwrite) {
    if (fd_ < 0) Raise("Die Datei kann nicht geschrieben werden", EBADF);
    // Given up before close, so that after a failed close Discard does not close the same number
    // again, which another thread may have reused by then.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Raise("Die Datei kann nicht geschrieben werden", errno);
    if (overwrite) {
        if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
            Raise("Die Datei kann nicht umbenannt werden", errno);
        }
    } else if (::renameat2(AT_FDCWD, temporaryPath_.c_str(), AT_FDCWD, finalPath_.c_str(),
                           RENAME_NOREPLACE) != 0) {
        // EEXIST is raised here and ends in kMsgOutputExists.
        if (errno != EINVAL && errno != ENOSYS) {
            Raise("Die Datei kann nicht umbenannt werden", errno);
        }
        // A file system without an exclusive rename: a hard link fails just as well when the
        // name is taken.
        if (::link(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
            Raise("Die Datei kann nicht umbenannt werden", errno);
        }
        ::unlink(temporaryPath_.c_str());
    }
    // With the path cleared, a later Discard has nothing to unlink.
    temporaryPath_.clear();
    committed_ = true;
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace korimo::exporter
