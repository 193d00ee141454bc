// Error types of the run-time layer. Each carries the German message (Windows-1252, from
// rtl/messages.h) that the message box shows; the box adds the full stop. All derive from
// ERtlError, so the windows and korimo-cli catch them in one place.
#pragma once

#include <exception>
#include <string>

#include "rtl/messages.h"

namespace korimo::rtl {

class ERtlError : public std::exception {
public:
    explicit ERtlError(std::string message) : message_(std::move(message)) {}
    // The message in Windows-1252, without the full stop.
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A file read that finds fewer bytes than asked for, or fails.
class EInOutError : public ERtlError {
public:
    using ERtlError::ERtlError;
};

// An invalid floating-point operation: a not-a-number, or a value that does not fit an integer.
class EInvalidOp : public ERtlError {
public:
    using ERtlError::ERtlError;
};

// A floating-point division by zero.
class EZeroDivide : public ERtlError {
public:
    using ERtlError::ERtlError;
};

// A memory stream read past the end of the stream.
class EStreamReadError : public ERtlError {
public:
    using ERtlError::ERtlError;
};

// Memory is exhausted.
class EOutOfMemory : public ERtlError {
public:
    using ERtlError::ERtlError;
};

// An output file that cannot be made; the message names the reason.
class EOutputError : public ERtlError {
public:
    using ERtlError::ERtlError;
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
