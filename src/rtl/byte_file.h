// A file opened read-only as a sequence of bytes. Other readers and writers are not locked out.
// The file is closed when the object goes out of scope, on every path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korimo::rtl {

class TByteFile {
public:
    TByteFile() = default;
    ~TByteFile();
    TByteFile(const TByteFile&) = delete;
    TByteFile& operator=(const TByteFile&) = delete;

    // Opens the file at path (a byte string, as the file system names it). Returns false when it
    // cannot be opened; only regular files open, so a directory, a pipe or a device never blocks
    // or fails halfway through a read.
    bool Open(const std::string& path);
    // Takes over the open descriptor fd (closed with this object) when it is a regular file;
    // otherwise closes it and returns false. The position of the next read is the descriptor's.
    bool Adopt(int fd);
    bool IsOpen() const { return fd_ >= 0; }
    // Why the last Open or Adopt returned false: the errno of the failed system call (EISDIR for
    // a folder), or 0 for another file that is no regular file (a pipe, a socket, a device).
    int OpenError() const { return openError_; }
    // The same as a text (Windows-1252): the system's reason, or what kind of file it is.
    std::string OpenFailureReason() const;
    void Close();

    // The file's size in bytes, taken when it was opened.
    std::int64_t Size() const { return size_; }
    // The open file's descriptor, for mapping it into memory; -1 when it is not open.
    int Descriptor() const { return fd_; }

    // Reads exactly count bytes into buffer. When the file ends first, the bytes that were there
    // stand at the start of buffer and EInOutError "Lesen nach Dateiende (EOF)" is raised; a
    // failing read raises EInOutError (ReadFault) with the errno too.
    void ReadBlock(void* buffer, std::size_t count);

    // Reads exactly count bytes from position bytes from the start into buffer, in one system
    // call where the file allows, without moving the position of the next read. Raises as
    // ReadBlock does.
    void ReadBlockAt(std::int64_t position, void* buffer, std::size_t count);

    // Moves the position of the next read to position bytes from the start. Raises EInOutError
    // when it cannot.
    void Seek(std::int64_t position);

    // Reads up to count bytes; returns how many were read (fewer only at the end of the file).
    std::size_t ReadSome(void* buffer, std::size_t count);

private:
    int fd_ = -1;
    std::int64_t size_ = 0;
    int openError_ = 0;
    unsigned openType_ = 0;  // the file type bits of a file that is no regular file
};

// The first text line of the file at path, as far as maxChars characters: the characters before
// the first carriage return (0x0D) or end-of-file mark (0x1A), or to the end of the file. A line
// feed is a character of the line. Reads no more than maxChars bytes. Returns false when the file
// cannot be opened.
bool ReadFirstTextLine(const std::string& path, std::size_t maxChars, std::string& line);

}  // namespace korimo::rtl
