// Error types of the run-time layer. Each carries the German message (Windows-1252, from
// rtl/messages.h) that the message box shows; the box adds the full stop. All derive from
// ERtlError, so the windows and korimo-cli catch them in one place.
#pragma once

#include <exception>
#include <string>

#include "rtl/messages.h"

namespace korimo::rtl {

// What went wrong, for the callers that act on it (the Python package's exception classes,
// korimo-cli's exit status): they choose by the kind, never by the text of the message, which may
// be reworded.
enum class TErrorKind {
    Unknown,             // none of those below
    EndOfFile,           // a read found the file ended: shorter than it should be
    ReadFault,           // a read failed (Errno)
    InvalidOp,           // a floating-point value that is no number or does not fit
    ZeroDivide,          // a floating-point division by zero
    StreamRead,          // a memory stream read past its end
    OutOfMemory,         // memory is exhausted
    CannotOpen,          // an input cannot be opened (Errno when the system refused it)
    NoOESFile,           // an input that was read and holds no OES header
    UnsupportedTyp,      // an OES header of a pixel type that is not read
    OutputExists,        // the output exists and replacing it was not asked for
    OutputIsInput,       // the output is one of the inputs
    CannotWrite,         // an output cannot be made or written (Errno when the system said why)
    BadSourceDateEpoch,  // $SOURCE_DATE_EPOCH is set and malformed
    OutsideImage,        // a point or a region asked for lies outside the image
    NothingToMeasure,    // a measurement found nothing to measure
};

class ERtlError : public std::exception {
public:
    // message: the German text (Windows-1252, without the full stop); error: the errno of the
    // system call that failed, 0 when none did; reason: why, when the message does not say and
    // there is no errno (Windows-1252), else empty.
    explicit ERtlError(std::string message, TErrorKind kind = TErrorKind::Unknown, int error = 0,
                       std::string reason = {})
        : message_(std::move(message)), reason_(std::move(reason)), kind_(kind), errno_(error) {}
    // The message in Windows-1252, without the full stop.
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    TErrorKind Kind() const noexcept { return kind_; }
    // The errno of the failed system call; 0 when there is none.
    int Errno() const noexcept { return errno_; }
    // The reason beyond the message when there is no errno to tell it; else empty.
    const std::string& Reason() const noexcept { return reason_; }

private:
    std::string message_;
    std::string reason_;
    TErrorKind kind_;
    int errno_;
};

// A file read that finds fewer bytes than asked for (EndOfFile), or fails (ReadFault).
class EInOutError : public ERtlError {
public:
    explicit EInOutError(std::string message, TErrorKind kind = TErrorKind::ReadFault,
                         int error = 0)
        : ERtlError(std::move(message), kind, error) {}
};

// An invalid floating-point operation: a not-a-number, or a value that does not fit an integer.
class EInvalidOp : public ERtlError {
public:
    explicit EInvalidOp(std::string message)
        : ERtlError(std::move(message), TErrorKind::InvalidOp) {}
};

// A floating-point division by zero.
class EZeroDivide : public ERtlError {
public:
    explicit EZeroDivide(std::string message)
        : ERtlError(std::move(message), TErrorKind::ZeroDivide) {}
};

// A memory stream read past the end of the stream.
class EStreamReadError : public ERtlError {
public:
    explicit EStreamReadError(std::string message)
        : ERtlError(std::move(message), TErrorKind::StreamRead) {}
};

// Memory is exhausted.
class EOutOfMemory : public ERtlError {
public:
    explicit EOutOfMemory(std::string message)
        : ERtlError(std::move(message), TErrorKind::OutOfMemory) {}
};

// An output file that cannot be made; the message names the reason. CannotWrite unless the kind
// says more (OutputExists, OutputIsInput).
class EOutputError : public ERtlError {
public:
    explicit EOutputError(std::string message, TErrorKind kind = TErrorKind::CannotWrite,
                          int error = 0)
        : ERtlError(std::move(message), kind, error) {}
};

[[noreturn]] void RaiseEndOfFile();
[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseStreamRead();
[[noreturn]] void RaiseOutOfMemory();

// The message of a caught error as the message box shows it, without the full stop
// (Windows-1252): an rtl error's own message, kMsgOutOfMemory for std::bad_alloc; for a
// std::logic_error (a broken invariant) kMsgInternalError and for any other standard exception
// kMsgUnknownError, each with what() as detail; kMsgUnknownError for anything else; empty when
// there is no error.
std::string ErrorMessage(const std::exception_ptr& error);

}  // namespace korimo::rtl
