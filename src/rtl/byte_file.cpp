/*
 * Reads regular files through a POSIX descriptor that the object owns. Open and Adopt share one
 * check that turns away everything but a regular file and leaves the cause for OpenFailureReason.
 * After that, ReadSome and ReadBlock read on from the file offset, which Seek sets, while
 * ReadBlockAt takes its own position. A read error raises EInOutError, and a block that meets the
 * end of the file goes to RaiseEndOfFile.
 */
#include "rtl/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "rtl/errors.h"
#include "rtl/messages.h"
#include "rtl/system_errors.h"

namespace korimo::rtl {

TByteFile::~TByteFile() {
    Close();
}

bool TByteFile::Open(const std::string& path) {
    Close();
    // A name with a zero byte would name another file (the part before it).
    if (path.find('\0') != std::string::npos) {
        openError_ = EINVAL;
        return false;
    }
    // O_NONBLOCK keeps the open itself from waiting on a pipe with no writer; such files are
    // refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        openError_ = errno;
        return false;
    }
    // Adopt has already closed fd when it fails, so closing it here again could hit a descriptor
    // reused by another thread.
    if (!Adopt(fd)) return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

// Takes over fd in either case: it is kept on success and closed on failure.
bool TByteFile::Adopt(int fd) {
    Close();
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved before the close below, which may overwrite errno.
        openError_ = errno;
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        // 0 means that no system error applies; OpenFailureReason then chooses its text by
        // openType_.
        openError_ = S_ISDIR(info.st_mode) ? EISDIR : 0;
        openType_ = static_cast<unsigned>(info.st_mode & S_IFMT);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::int64_t>(info.st_size);
    return true;
}

std::string TByteFile::OpenFailureReason() const {
    if (openError_ != 0) return SystemErrorText(openError_);
    switch (openType_) {
        case S_IFIFO:
            return kReasonPipe;
        case S_IFSOCK:
            return kReasonSocket;
        case S_IFCHR:
        case S_IFBLK:
            return kReasonDevice;
        default:
            return kReasonNotAFile;
    }
}

void TByteFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Clearing the cause too means that OpenFailureReason must be asked before the next Close,
    // Open or Adopt.
    size_ = 0;
    openError_ = 0;
    openType_ = 0;
}

// Returns less than count only at the end of the file: with 4 bytes left, a request for 10 returns
// 4.
std::size_t TByteFile::ReadSome(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, out + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            throw EInOutError(kMsgReadFault, TErrorKind::ReadFault, errno);
        }
    }
    return done;
}

void TByteFile::Seek(std::int64_t position) {
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) != static_cast<off_t>(position)) {
        throw EInOutError(kMsgReadFault, TErrorKind::ReadFault, errno);
    }
}

void TByteFile::ReadBlock(void* buffer, std::size_t count) {
    if (ReadSome(buffer, count) != count) RaiseEndOfFile();
}

// pread leaves the file offset alone, so sequential reads go on where they were. A partial read
// continues behind what arrived: for 100 bytes at 512, after 60 the next call asks for 40 at 572.
void TByteFile::ReadBlockAt(std::int64_t position, void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, out + done, count - done,
                                  static_cast<off_t>(position + static_cast<std::int64_t>(done)));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            RaiseEndOfFile();
        } else if (errno != EINTR) {
            throw EInOutError(kMsgReadFault, TErrorKind::ReadFault, errno);
        }
    }
}

bool ReadFirstTextLine(const std::string& path, std::size_t maxChars, std::string& line) {
    TByteFile file;
    if (!file.Open(path)) return false;
    line.assign(maxChars, '\0');
    std::size_t n = 0;
    try {
        n = file.ReadSome(line.data(), maxChars);
    } catch (const EInOutError&) {
        n = 0;  // a text file that cannot be read has an empty first line
    }
    // Drops the zero padding beyond the bytes read.
    line.resize(n);
    // "ab\r\ncd" gives "ab"; without either character all bytes read remain, at most maxChars.
    const std::size_t end = line.find_first_of("\r\x1A");
    if (end != std::string::npos) line.resize(end);
    return true;
}

}  // namespace korimo::rtl
