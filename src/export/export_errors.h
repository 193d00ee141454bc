// The errors of the exporters. Each carries its German message (Windows-1252), like the errors of
// the run-time layer, so the windows show them in the error box and korimo-cli on stderr.
#pragma once

#include "rtl/errors.h"

namespace korimo::exporter {

// A file that the exporters do not take: no OES file (kind NoOESFile), a pixel type that is not
// shown (UnsupportedTyp), a file that cannot be opened (CannotOpen, with the errno, or the reason
// of a file that is no regular file). The message is the line the main window shows for it.
class ERefusedFile : public rtl::ERtlError {
public:
    explicit ERefusedFile(std::string message, rtl::TErrorKind kind = rtl::TErrorKind::CannotOpen,
                          int error = 0, std::string reason = {})
        : ERtlError(std::move(message), kind, error, std::move(reason)) {}
};

// A file that was read and holds no OES header: the one refusal that a folder's listing passes
// over silently.
class ENoOESFile : public ERefusedFile {
public:
    explicit ENoOESFile(std::string message)
        : ERefusedFile(std::move(message), rtl::TErrorKind::NoOESFile) {}
};

// $SOURCE_DATE_EPOCH is set but is no number of seconds that a FITS date can hold.
class EBadSourceDateEpoch : public rtl::ERtlError {
public:
    explicit EBadSourceDateEpoch(std::string message)
        : ERtlError(std::move(message), rtl::TErrorKind::BadSourceDateEpoch) {}
};

}  // namespace korimo::exporter
