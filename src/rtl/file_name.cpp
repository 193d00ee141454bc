/*
 * Splits name and extension off a path by searching from its end, and upper-cases ASCII letters
 * independently of the locale.
 */
#include "rtl/file_name.h"

namespace korimo::rtl {

namespace {
constexpr const char* kPathDelimiters = "\\:/";

std::string::size_type NameStart(const std::string& path) {
    const auto lastDelimiter = path.find_last_of(kPathDelimiters);
    return lastDelimiter == std::string::npos ? 0 : lastDelimiter + 1;
}
}  // namespace

std::string ExtractFileName(const std::string& path) {
    return path.substr(NameStart(path));
}

std::string ExtractFileExt(const std::string& path) {
    const auto dot = path.find_last_of('.');
    // A dot in a folder name does not count: in "a.b/c" it stands at 1 and the name starts at 4.
    if (dot == std::string::npos || dot < NameStart(path)) return {};
    return path.substr(dot);
}

std::string UpperCaseAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace korimo::rtl
