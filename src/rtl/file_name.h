// File name parts of a path. Path delimiters are "\", ":" and "/": besides the delimiter of
// paths here, the drive and folder delimiters of DOS-style paths, so that such a path splits
// into the same name and extension.
#pragma once

#include <string>

namespace korimo::rtl {

// The characters after the last path delimiter.
std::string ExtractFileName(const std::string& path);

// The characters from the last "." after the last path delimiter to the end, the dot included;
// empty when there is no such dot.
std::string ExtractFileExt(const std::string& path);

// Each letter a..z upper-cased; every other byte unchanged.
std::string UpperCaseAscii(std::string text);

}  // namespace korimo::rtl
