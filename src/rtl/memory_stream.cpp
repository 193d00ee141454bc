#include "rtl/memory_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "rtl/errors.h"

namespace rtl {

TMemoryStream::~TMemoryStream() {
    std::free(data_);
}

TMemoryStream::TMemoryStream(TMemoryStream&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      position_(std::exchange(other.position_, 0)) {}

TMemoryStream& TMemoryStream::operator=(TMemoryStream&& other) noexcept {
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        position_ = std::exchange(other.position_, 0);
    }
    return *this;
}

void TMemoryStream::SetPosition(std::int64_t position) {
    position_ = std::max<std::int64_t>(0, position);
}

void TMemoryStream::Reserve(std::int64_t capacity) {
    if (capacity <= capacity_) return;
    // realloc lets large blocks move by remapping pages instead of copying them.
    void* grown = std::realloc(data_, static_cast<std::size_t>(capacity));
    if (grown == nullptr) RaiseOutOfMemory();
    data_ = static_cast<std::uint8_t*>(grown);
    capacity_ = capacity;
}

void TMemoryStream::Grow(std::int64_t needed) {
    if (needed <= capacity_) return;
    Reserve(std::max<std::int64_t>(needed, capacity_ + capacity_ / 2));
}

void TMemoryStream::SetSize(std::int64_t size) {
    size = std::max<std::int64_t>(0, size);
    if (size > size_) {
        if (size_ == 0 && capacity_ == 0) {
            // A fresh stream: calloc hands out zeroed pages without touching them.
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
    if (position_ > size_ || static_cast<std::uint64_t>(size_ - position_) < count)
        RaiseStreamRead();
    std::memcpy(buffer, data_ + position_, count);
    position_ += static_cast<std::int64_t>(count);
}

std::uint8_t* TMemoryStream::WriteSpan(std::size_t count) {
    const std::int64_t end = position_ + static_cast<std::int64_t>(count);
    Grow(end);
    if (position_ > size_)
        std::memset(data_ + size_, 0, static_cast<std::size_t>(position_ - size_));
    std::uint8_t* start = data_ + position_;
    size_ = std::max(size_, end);
    position_ = end;
    return start;
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return;
    std::memcpy(WriteSpan(count), buffer, count);
}

}  // namespace rtl
