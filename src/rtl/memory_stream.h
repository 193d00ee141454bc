// A growable byte buffer with a read/write position: the sample stream and the bitmap stream of
// the file view are built in it. Reads past the end raise EStreamReadError; writes grow the
// stream. Data() gives direct access to the bytes for fast internal use. Large buffers are mapped
// straight from the system in huge pages where it offers them, so filling a fresh stream of an
// image takes few page faults.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korimo::rtl {

class TMemoryStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream();
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;
    TMemoryStream(TMemoryStream&& other) noexcept;
    TMemoryStream& operator=(TMemoryStream&& other) noexcept;

    std::int64_t Position() const { return position_; }
    void SetPosition(std::int64_t position);  // negative positions are taken as 0
    std::int64_t Size() const { return size_; }

    // Sets the size; bytes added are zero. The position is kept, but not beyond the new end.
    void SetSize(std::int64_t size);
    // Makes room for capacity bytes without changing the size.
    void Reserve(std::int64_t capacity);

    // Reads count bytes at the position and moves past them. When fewer than count bytes remain,
    // nothing is read and EStreamReadError is raised.
    void Read(void* buffer, std::size_t count);
    // Writes count bytes at the position, growing the stream as needed, and moves past them.
    void Write(const void* buffer, std::size_t count);

    // Makes the count bytes at the position part of the stream, moves the position past them and
    // returns where they start, for the caller to fill. Bytes beyond the former end are not
    // initialised: the caller writes every one of them (or shrinks the stream with SetSize).
    std::uint8_t* WriteSpan(std::size_t count);

    std::uint8_t* Data() { return data_; }
    const std::uint8_t* Data() const { return data_; }

private:
    void Grow(std::int64_t needed);
    void Release() noexcept;

    std::uint8_t* data_ = nullptr;
    bool mapped_ = false;  // data_ comes from the system's page mapping, not from malloc
    std::int64_t size_ = 0;
    std::int64_t capacity_ = 0;
    std::int64_t position_ = 0;
};

}  // namespace korimo::rtl
