#include "rtl/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "rtl/errors.h"

namespace korimo::rtl {

TByteFile::~TByteFile() {
    Close();
}

bool TByteFile::Open(const std::string& path) {
    Close();
    // O_NONBLOCK keeps the open itself from waiting on a pipe with no writer; such files are
    // refused below anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    size_ = static_cast<std::int64_t>(info.st_size);
    return true;
}

void TByteFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    size_ = 0;
}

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
            throw EInOutError(kMsgReadFault);
        }
    }
    return done;
}

void TByteFile::Seek(std::int64_t position) {
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) != static_cast<off_t>(position)) {
        throw EInOutError(kMsgReadFault);
    }
}

void TByteFile::ReadBlock(void* buffer, std::size_t count) {
    if (ReadSome(buffer, count) != count) RaiseEndOfFile();
}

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
            throw EInOutError(kMsgReadFault);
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
    line.resize(n);
    const std::size_t end = line.find_first_of("\r\x1A");
    if (end != std::string::npos) line.resize(end);
    return true;
}

}  // namespace korimo::rtl
