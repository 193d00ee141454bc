/*
 * Finds the kind of a file by its extension, size, header, name and first line. DetectFileKind
 * starts with the upper-cased extension as the label, then tries the tests in a fixed order; the
 * first that passes sets the label and clears NotRecognised, while a program extension or a file
 * that cannot be opened ends the search. IsOESFile runs the same chain and accepts one label only.
 */
#include "korimolib/file_kind.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "korimolib/oes_header.h"
#include "rtl/byte_file.h"
#include "rtl/file_name.h"

namespace korimo {

namespace {

// Compared with an upper-cased extension, so an entry needs capitals and its dot.
constexpr std::array<std::string_view, 7> kProgramExtensions = {".EXE", ".COM", ".BAT", ".DLL",
                                                                ".INI", ".SYS", ".CFG"};

struct TSizeLabel {
    std::int64_t size;
    const char* label;
};
constexpr std::array<TSizeLabel, 4> kSizeLabels = {
    {{31872, ".ST4"}, {63007, ".PX"}, {63367, ".PIX"}, {261120, ".SLX"}}};

// The first-line tests, in their order: the line's first characters (after upper-casing the
// first six) and the label.
struct TLineLabel {
    std::string_view start;
    const char* label;
};
// The first match wins. The last entry is written as two literals because "\xFC1" would be read as
// a single, longer hex escape.
constexpr std::array<TLineLabel, 5> kLineLabels = {{{"ST-", ".STX"},
                                                    {"CCDWOR", ".STX"},
                                                    {"SIMPLE", ".FTS"},
                                                    {"CCW", ".CCW"},
                                                    {"\xFC"
                                                     "1",
                                                     ".MPS"}}};

// Tests 2 and 3: the exact size, then the OES header, which is copied to *Header (when not null)
// when it passes. The file is closed on return.
bool RecogniseByContent(const std::string& FileName, std::string& Kind, bool& Opened,
                        TOESHeader* Header) {
    rtl::TByteFile file;
    // Reported separately, since a false result alone would not tell the caller whether the file
    // failed to open or merely matched nothing.
    Opened = file.Open(FileName);
    if (!Opened) return false;
    for (const auto& [size, label] : kSizeLabels) {
        if (file.Size() == size) {
            Kind = label;
            return true;
        }
    }
    // A file that is exactly as long as the header is not taken for an OES file.
    if (file.Size() > static_cast<std::int64_t>(kOESHeaderSize)) {
        std::array<std::uint8_t, kOESHeaderSize> first{};
        if (file.ReadSome(first.data(), first.size()) == first.size() &&
            IsOESHeader(first.data())) {
            if (Header != nullptr) std::memcpy(Header, first.data(), first.size());
            Kind = kOESKind;
            return true;
        }
    }
    return false;
}

}  // namespace

bool HasProgramExtension(const std::string& FileName) {
    const std::string extension = rtl::UpperCaseAscii(rtl::ExtractFileExt(FileName));
    for (const auto program : kProgramExtensions) {
        if (extension == program) return true;
    }
    return false;
}

void DetectFileKind(const std::string& FileName, std::string& Kind, bool& NotRecognised,
                    TOESHeader* Header) {
    NotRecognised = true;
    // This label remains when no test passes: "a.txt" comes back as ".TXT" with NotRecognised
    // true.
    Kind = rtl::UpperCaseAscii(rtl::ExtractFileExt(FileName));
    if (HasProgramExtension(FileName)) return;

    bool opened = false;
    // If reading throws after the file was opened, opened is already true, so the tests of the
    // name and the first line still run.
    try {
        if (RecogniseByContent(FileName, Kind, opened, Header)) {
            NotRecognised = false;
            return;
        }
    } catch (const std::exception&) {
        // A header that cannot be read (the file shrank or failed) is simply no OES header.
    }
    if (!opened) return;

    // Comes after the content tests, so an OES file whose name starts with '~' keeps its own kind.
    if (rtl::ExtractFileName(FileName).starts_with('~')) {
        Kind = ".SLX";
        NotRecognised = false;
        return;
    }

    std::string line;
    if (!rtl::ReadFirstTextLine(FileName, 6, line)) return;
    line = rtl::UpperCaseAscii(line);
    for (const auto& [start, label] : kLineLabels) {
        if (std::string_view(line).starts_with(start)) {
            Kind = label;
            NotRecognised = false;
            return;
        }
    }
}

bool IsOESFile(const std::string& FileName, TOESHeader* Header) {
    std::string kind;
    bool notRecognised = true;
    DetectFileKind(FileName, kind, notRecognised, Header);
    // Both conditions are needed: an unrecognised file keeps its extension as kind, which could
    // equal kOESKind by name alone.
    return !notRecognised && kind == kOESKind;
}

}  // namespace korimo
