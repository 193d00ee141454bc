// The OES test of a file as Korimo's own commands (fits, png, catalog), the thumbnailer and the
// viewer's export menu take files: is it an OES file, and if not, why not. One open and one read
// of the first 512 bytes; a file is an OES file when those bytes hold the two magic numbers,
// whatever its size and its name. (The main window decides with DetectFileKind instead, which
// gives files of four sizes to other kinds before it looks at the header.)
#pragma once

#include <cstdint>
#include <string>

#include "korimolib/oes_header.h"
#include "rtl/byte_file.h"

namespace korimo {

enum class TOESVerdict {
    OESFile,         // an OES header of a pixel type that is shown (4, 9, 32 or 34)
    UnsupportedTyp,  // an OES header of any other pixel type
    NoOESFile,   // read, and no OES header: shorter than 512 bytes, or without the magic numbers
    CannotOpen,  // missing, no permission, a folder, a pipe or a device, a dangling link
};

struct TOESCheck {
    TOESVerdict Verdict = TOESVerdict::CannotOpen;
    // The first 512 bytes of the file when it has them, else zeros.
    TOESHeader Header{};
    // CannotOpen: the errno of the failed open (EISDIR for a folder), or 0 for another file that
    // is no regular file; and the reason as a text (rtl::TByteFile::OpenFailureReason).
    int OpenError = 0;
    std::string OpenReason;

    bool IsOESFile() const { return Verdict == TOESVerdict::OESFile; }
    // Any OES header, whatever its pixel type.
    bool HasOESHeader() const {
        return Verdict == TOESVerdict::OESFile || Verdict == TOESVerdict::UnsupportedTyp;
    }
};

// Opens FileName (a byte string as the file system names it) into File and reads its first 512
// bytes. File stays
// open, positioned behind the header, for the caller to read the pixels; it is closed when the file
// cannot be opened. A read that fails (not one that ends early) raises rtl::EInOutError.
TOESCheck CheckOESFile(const std::string& FileName, rtl::TByteFile& File);

// The same with the file closed on return.
TOESCheck CheckOESFile(const std::string& FileName);

// The same for a file that is open already (a descriptor taken over): its first 512 bytes, read
// from its start; File stays open behind them.
TOESCheck CheckOpenOESFile(rtl::TByteFile& File);

// The line that tells why Check's file is refused (rtl/messages.h): kCannotOpenLine, kNotOESLine
// or UnsupportedTypLine; empty for an OES file.
std::string RefusalLine(const TOESCheck& Check);

// The line for a file that ReadOESFile refused after the file had passed a test (the kind
// detection, which takes any pixel type, or a test before the file changed): RefusalLine of a new
// test, or kNotOESLine should the file pass that one.
std::string RefusalLineAfterFailedRead(const std::string& FileName);

}  // namespace korimo
