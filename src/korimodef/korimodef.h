// Shared definitions: the globals that the windows and the image routines share, the grey
// palette and the program's identification texts (Windows-1252).
#pragma once

#include "korimolib/grey_table.h"
#include "korimolib/oes_header.h"
#include "korimolib/preview_bitmap.h"

namespace korimo {

// The header of the file most recently read; all zeros at program start.
extern TOESHeader Header;
// The grey lookup table of the file most recently viewed; all zeros at program start.
extern TGreyTable GreyTable;

// Entry i, with k = i div 4 and j = i mod 4: all three components k, plus 1 on green when
// j = 1, on blue when j = 2 and on red when j = 3, each capped at 63.
extern const TPalette GreyPalette;

inline constexpr const char* ProgramName = "Korimo f\xFCr Windows";
inline constexpr const char* ProgramVersion = "1.00";
inline constexpr const char* ProgramDate = "09.02.00";
inline constexpr const char* ProgramEdition = "Erstausgabe          ";
inline constexpr const char* ArticleCode = "KOR-OES-VIEW-01.00";

}  // namespace korimo
