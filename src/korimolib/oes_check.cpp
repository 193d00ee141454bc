/*
 * Classifies a file by its first 512 bytes and turns the verdict into a refusal text. The
 * overloads that take a name open the file and pass it to CheckOpenOESFile, which does the
 * reading.
 */
#include "korimolib/oes_check.h"

#include <cstring>

#include "korimolib/oes_reader.h"
#include "rtl/messages.h"

namespace korimo {

TOESCheck CheckOESFile(const std::string& FileName, rtl::TByteFile& File) {
    if (!File.Open(FileName)) {
        TOESCheck check;
        // Verdict keeps its initial CannotOpen.
        check.OpenError = File.OpenError();
        check.OpenReason = File.OpenFailureReason();
        return check;
    }
    return CheckOpenOESFile(File);
}

TOESCheck CheckOpenOESFile(rtl::TByteFile& File) {
    TOESCheck check;
    check.Verdict = TOESVerdict::NoOESFile;
    File.Seek(0);
    // Read into a local, so that check.Header stays zero unless the magic numbers match.
    TOESHeader first{};
    if (File.ReadSome(&first, sizeof first) < sizeof first || !IsOESHeader(first)) return check;
    check.Header = first;
    check.Verdict =
        BytesPerSample(first.Typ) == 0 ? TOESVerdict::UnsupportedTyp : TOESVerdict::OESFile;
    return check;
}

TOESCheck CheckOESFile(const std::string& FileName) {
    rtl::TByteFile file;
    return CheckOESFile(FileName, file);
}

std::string RefusalLine(const TOESCheck& Check) {
    switch (Check.Verdict) {
        case TOESVerdict::OESFile:
            return {};
        case TOESVerdict::UnsupportedTyp:
            return rtl::UnsupportedTypLine(Check.Header.Typ);
        case TOESVerdict::NoOESFile:
            return rtl::kNotOESLine;
        case TOESVerdict::CannotOpen:
            break;
    }
    return rtl::kCannotOpenLine;
}

std::string RefusalLineAfterFailedRead(const std::string& FileName) {
    const std::string line = RefusalLine(CheckOESFile(FileName));
    // The header test may pass although the read failed, and the caller still needs a line to
    // show.
    return line.empty() ? rtl::kNotOESLine : line;
}

}  // namespace korimo
