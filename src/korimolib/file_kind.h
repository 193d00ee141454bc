// Tells what kind of image file a path holds, from the extension, the exact size, the OES header
// and the first characters of the first text line.
#pragma once

#include <string>

#include "korimolib/oes_header.h"

namespace korimo {

inline constexpr const char* kOESKind = ".KRM";

// Kind: the label of a recognised file (".KRM" for an OES file), or else the upper-cased
// extension (empty without one). NotRecognised: true unless one of the tests matched. For an OES
// file the 512 header bytes, read by the same open that recognised them, are also copied into
// *Header when it is not null.
void DetectFileKind(const std::string& FileName, std::string& Kind, bool& NotRecognised,
                    TOESHeader* Header = nullptr);

// True when the extension of FileName is one that DetectFileKind leaves to programs (".EXE",
// ".DLL", ...), whose files it never recognises whatever they hold.
bool HasProgramExtension(const std::string& FileName);

// True when DetectFileKind recognises the file as an OES file (Kind ".KRM"); *Header as there.
bool IsOESFile(const std::string& FileName, TOESHeader* Header = nullptr);

}  // namespace korimo
