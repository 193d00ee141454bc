/*
 * Keeps a growable byte buffer with one position shared by reading and writing, in malloc memory
 * while small and, on Linux, in mapped pages from 2 MiB on. Write reaches Reserve through
 * WriteSpan and Grow. The flag mapped_ tells which kind of block data_ is, so it has to change
 * together with data_ and capacity_. Bytes between size_ and capacity_ may hold old data, so code
 * that raises size_ must see that they are cleared or written.
 */
#include "rtl/memory_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#define KORIMO_MAPPED_STREAMS 1
#endif

#include "rtl/errors.h"

namespace korimo::rtl {

namespace {

#if KORIMO_MAPPED_STREAMS
// From this capacity on a stream's bytes are mapped from the system: whole huge pages (2 MiB on
// x86-64) when the system grants them on request, zero-filled by the system, grown in place or
// moved by remapping. Below it malloc serves.
constexpr std::int64_t kMappedFrom = std::int64_t{1} << 21;

std::int64_t MappedLength(std::int64_t capacity) {
    // Rounds up to a multiple of 2 MiB, which the mask can do because kMappedFrom is a power of
    // two: 2097153 gives 4194304, 2097152 stays.
    return (capacity + kMappedFrom - 1) & ~(kMappedFrom - 1);
}

void AskForHugePages(void* start, std::int64_t length) {
#ifdef MADV_HUGEPAGE
    ::madvise(start, static_cast<std::size_t>(length), MADV_HUGEPAGE);  // advice only
#else
    (void)start;
    (void)length;
#endif
}

std::uint8_t* MapZeroed(std::int64_t length) {
    void* block = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) RaiseOutOfMemory();
    AskForHugePages(block, length);
    return static_cast<std::uint8_t*>(block);
}
#endif

}  // namespace

TMemoryStream::~TMemoryStream() {
    Release();
}

// Leaves size_, capacity_ and position_ as they were; a caller that goes on using the object must
// set them, as the move assignment does.
void TMemoryStream::Release() noexcept {
#if KORIMO_MAPPED_STREAMS
    if (mapped_) {
        ::munmap(data_, static_cast<std::size_t>(capacity_));
        data_ = nullptr;
        mapped_ = false;
        return;
    }
#endif
    std::free(data_);
    data_ = nullptr;
}

// The source is left as an empty stream without a block, so the block has one owner and is freed
// once.
TMemoryStream::TMemoryStream(TMemoryStream&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      mapped_(std::exchange(other.mapped_, false)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      position_(std::exchange(other.position_, 0)) {}

TMemoryStream& TMemoryStream::operator=(TMemoryStream&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        mapped_ = std::exchange(other.mapped_, false);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        position_ = std::exchange(other.position_, 0);
    }
    return *this;
}

void TMemoryStream::SetPosition(std::int64_t position) {
    // A position past the end is allowed: a Read of one or more bytes there raises, and WriteSpan
    // fills the gap with zeros.
    position_ = std::max<std::int64_t>(0, position);
}

void TMemoryStream::Reserve(std::int64_t capacity) {
    if (capacity <= capacity_) return;
#if KORIMO_MAPPED_STREAMS
    if (capacity >= kMappedFrom) {
        const std::int64_t length = MappedLength(capacity);
        if (mapped_) {
            // Grows in place where the address space allows, else moves the pages, never the bytes.
            void* grown = ::mremap(data_, static_cast<std::size_t>(capacity_),
                                   static_cast<std::size_t>(length), MREMAP_MAYMOVE);
            if (grown == MAP_FAILED) RaiseOutOfMemory();
            data_ = static_cast<std::uint8_t*>(grown);
            AskForHugePages(data_, length);
        } else {
            // Mapping comes before the free, so the old contents are still whole if it raises. The
            // bytes are copied this once; later growth remaps the pages.
            std::uint8_t* mapped = MapZeroed(length);
            if (size_ > 0) std::memcpy(mapped, data_, static_cast<std::size_t>(size_));
            std::free(data_);
            data_ = mapped;
            mapped_ = true;
        }
        // The rounded length, not the requested one, because munmap and mremap are given capacity_
        // as the length of the mapping.
        capacity_ = length;
        return;
    }
#endif
    void* grown = std::realloc(data_, static_cast<std::size_t>(capacity));
    // A failed realloc leaves the old block valid, so data_ is replaced only after this test.
    if (grown == nullptr) RaiseOutOfMemory();
    data_ = static_cast<std::uint8_t*>(grown);
    capacity_ = capacity;
}

void TMemoryStream::Grow(std::int64_t needed) {
    if (needed <= capacity_) return;
    // Growing by at least half saves a reallocation for each small write: from capacity 1000, a
    // need of 1001 gives 1500, and a need of 4000 gives 4000.
    Reserve(std::max<std::int64_t>(needed, capacity_ + capacity_ / 2));
}

void TMemoryStream::SetSize(std::int64_t size) {
    size = std::max<std::int64_t>(0, size);
    if (size > size_) {
        // Size 0 alone is not enough: a stream shrunk to 0 keeps its block with the old bytes,
        // which the memset below has to clear.
        if (size_ == 0 && capacity_ == 0) {
            // A fresh stream: pages that come zeroed from the system need no filling.
#if KORIMO_MAPPED_STREAMS
            if (size >= kMappedFrom) {
                Reserve(size);
                size_ = size;
                return;
            }
#endif
            void* zeroed = std::calloc(static_cast<std::size_t>(size), 1);
            if (zeroed == nullptr) RaiseOutOfMemory();
            data_ = static_cast<std::uint8_t*>(zeroed);
            capacity_ = size;
        } else {
            Reserve(size);
            std::memset(data_ + size_, 0, static_cast<std::size_t>(size - size_));
        }
    }
    size_ = size;
}

void TMemoryStream::Read(void* buffer, std::size_t count) {
    if (count == 0) return;
    // The first test keeps the difference from being negative, which the cast would turn into a
    // huge count that passes.
    if (position_ > size_ || static_cast<std::uint64_t>(size_ - position_) < count)
        RaiseStreamRead();
    std::memcpy(buffer, data_ + position_, count);
    position_ += static_cast<std::int64_t>(count);
}

std::uint8_t* TMemoryStream::WriteSpan(std::size_t count) {
    const std::int64_t end = position_ + static_cast<std::int64_t>(count);
    // Must precede the gap filling, which writes up to position_: with size 10 and position 15,
    // bytes 10 to 14 are cleared.
    Grow(end);
    if (position_ > size_)
        std::memset(data_ + size_, 0, static_cast<std::size_t>(position_ - size_));
    std::uint8_t* start = data_ + position_;
    size_ = std::max(size_, end);
    position_ = end;
    return start;
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
    // Without this, writing nothing at a position past the end would still lengthen the stream,
    // since WriteSpan raises size_ to the position.
    if (count == 0) return;
    std::memcpy(WriteSpan(count), buffer, count);
}

}  // namespace korimo::rtl
