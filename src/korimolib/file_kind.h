// Tells what kind of image file a path holds, from the extension, the exact size, the OES header
// and the first characters of the first text line.
#pragma once

#include <string>

#include "korimolib/oes_header.h"

namespace korimo {

inline constexpr const char* kOESKind = ".KRM";

// Kind: the label of a recognised file (".KRM" for an OES file), or else the upper-cased
// extension (empty without one). NotRecognised: true unless one of the tests matched.
void DetectFileKind(const std::string& FileName, std::string& Kind, bool& NotRecognised);

// The same; for an OES file (Kind ".KRM") the 512 header bytes, read by the same open that
// recognised them, are also copied into *Header (when not null).
void DetectFileKind(const std::string& FileName, std::string& Kind, bool& NotRecognised,
                    TOESHeader* Header);

}  // namespace korimo
