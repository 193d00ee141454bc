// What the fuzz targets share: a check that stops the run (libFuzzer then keeps the input as a
// reproducer), the kind of error a run ended with, and models of the arithmetic whose results
// the targets predict (the cells and the float rule come from the tests' reference models).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "korimolib/oes_header.h"
#include "reference_models.h"
#include "rtl/errors.h"

namespace korimo::fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "\n*** korimo check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

// The input's bytes as a file that the routines under test open by path: an in-memory file,
// written again for each input.
inline const std::string& InMemoryFile(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("korimo-fuzz", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    Check(fd >= 0, "memfd_create");
    Check(ftruncate(fd, 0) == 0, "ftruncate");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        Check(n > 0, "pwrite");
        done += static_cast<std::size_t>(n);
    }
    return path;
}

// Whether the kind detection takes a file of these bytes for an OES file: larger than 512 bytes,
// none of the four sizes of other kinds, and the two magic numbers. header receives the first
// 512 bytes when there are as many.
inline bool RecognisedAsOES(const std::uint8_t* data, std::size_t size,
                            korimo::TOESHeader& header) {
    constexpr std::int64_t kOtherKindSizes[] = {31872, 63007, 63367, 261120};
    header = {};
    if (size >= sizeof header) std::memcpy(&header, data, sizeof header);
    const auto fileSize = static_cast<std::int64_t>(size);
    bool oes = fileSize > 512;
    for (const auto s : kOtherKindSizes) oes = oes && fileSize != s;
    return oes && header.Magic1 == korimo::kOESMagic1 && header.Magic2 == korimo::kOESMagic2;
}

// Whether the OES test of Korimo's own commands takes a file of these bytes for an OES file: at
// least 512 bytes and the two magic numbers, whatever the size. header as above.
inline bool PassesOESTest(const std::uint8_t* data, std::size_t size, korimo::TOESHeader& header) {
    header = {};
    if (size < sizeof header) return false;
    std::memcpy(&header, data, sizeof header);
    return header.Magic1 == korimo::kOESMagic1 && header.Magic2 == korimo::kOESMagic2;
}

// The errors that a run may end with, by the type that was raised.
enum class TError { None, EndOfFile, InvalidOp, ZeroDivide, StreamRead, OutOfMemory, Other };

inline const char* ErrorName(TError e) {
    switch (e) {
        case TError::None:
            return "no error";
        case TError::EndOfFile:
            return "EInOutError";
        case TError::InvalidOp:
            return "EInvalidOp";
        case TError::ZeroDivide:
            return "EZeroDivide";
        case TError::StreamRead:
            return "EStreamReadError";
        case TError::OutOfMemory:
            return "EOutOfMemory";
        case TError::Other:
            break;
    }
    return "another exception";
}

// The kind of error held in error; an end-of-file error must carry its own message.
inline TError KindOf(const std::exception_ptr& error) {
    if (!error) return TError::None;
    try {
        std::rethrow_exception(error);
    } catch (const rtl::EInOutError& e) {
        return e.Message() == rtl::kMsgEndOfFile ? TError::EndOfFile : TError::Other;
    } catch (const rtl::EInvalidOp&) {
        return TError::InvalidOp;
    } catch (const rtl::EZeroDivide&) {
        return TError::ZeroDivide;
    } catch (const rtl::EStreamReadError&) {
        return TError::StreamRead;
    } catch (const rtl::EOutOfMemory&) {
        return TError::OutOfMemory;
    } catch (...) {
        return TError::Other;
    }
}

// Runs f and tells which error it raised.
template <typename F>
TError ErrorOf(F&& f) {
    try {
        f();
    } catch (...) {
        return KindOf(std::current_exception());
    }
    return TError::None;
}

template <typename T>
T Load(const std::uint8_t* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The cell of an image pixel by the reference model, or the error that the model raises.
struct TCell {
    TError error = TError::None;
    std::int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline TCell ModelCell(std::int16_t column, std::int16_t row, std::int16_t columns,
                       std::int16_t rows, float zoom) {
    TCell cell;
    cell.error = ErrorOf([&] {
        const testing::TReferenceCell c = testing::ReferenceCell(column, row, columns, rows, zoom);
        cell.x0 = c.x0;
        cell.y0 = c.y0;
        cell.x1 = c.x1;
        cell.y1 = c.y1;
    });
    return cell;
}

// Whether a date or time value of the header can be split into parts: Ok when the parts surely
// fit, Fails when a part surely does not (an infinity, a not-a-number, or so large that the
// first or second part leaves the 32-bit range), Either in the narrow band between.
enum class TSplit { Ok, Either, Fails };

inline TSplit ClassifySplit(float v) {
    if (!std::isfinite(v)) return TSplit::Fails;
    const long double m = std::fabs(static_cast<long double>(v));
    if (m < 0x1p30L) return TSplit::Ok;
    if (m >= 0x1p42L) return TSplit::Fails;
    return TSplit::Either;
}

inline TSplit Worst(TSplit a, TSplit b) {
    return a > b ? a : b;
}

}  // namespace korimo::fuzz
