// The errors of the exporters. Each carries its German message (Windows-1252), like the errors of
// the run-time layer, so the windows show them in the error box and korimo-cli on stderr.
#pragma once

#include "rtl/errors.h"

namespace korimo::exporter {

// A file that the exporters do not take: no OES file, a pixel type that is not shown, a file that
// cannot be opened. The message is the line the main window shows for it.
class ERefusedFile : public rtl::ERtlError {
public:
    using ERtlError::ERtlError;
};

// A file that was read and holds no OES header: the one refusal that a folder's listing passes
// over silently.
class ENoOESFile : public ERefusedFile {
public:
    using ERefusedFile::ERefusedFile;
};

// $SOURCE_DATE_EPOCH is set but is no number of seconds that a FITS date can hold.
class EBadSourceDateEpoch : public rtl::ERtlError {
public:
    using ERtlError::ERtlError;
};

}  // namespace korimo::exporter
