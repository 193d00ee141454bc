#include "korimolib/oes_check.h"

#include <cstring>

#include "korimolib/oes_reader.h"
#include "rtl/number_text.h"

namespace korimo {

std::string UnsupportedTypLine(std::int32_t Typ) {
    return "Pixeltyp " + rtl::FormatInt(Typ) + " wird nicht unterst\xFCtzt";
}

TOESCheck CheckOESFile(const std::string& FileName, rtl::TByteFile& File) {
    TOESCheck check;
    if (!File.Open(FileName)) return check;
    check.Verdict = TOESVerdict::NoOESFile;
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
            return UnsupportedTypLine(Check.Header.Typ);
        case TOESVerdict::NoOESFile:
            return kNotOESLine;
        case TOESVerdict::CannotOpen:
            break;
    }
    return kCannotOpenLine;
}

std::string RefusalLineAfterFailedRead(const std::string& FileName) {
    const std::string line = RefusalLine(CheckOESFile(FileName));
    return line.empty() ? kNotOESLine : line;
}

}  // namespace korimo
