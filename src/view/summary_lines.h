// The five summary lines that the main window writes for a viewed OES file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korimolib/oes_header.h"

namespace korimo::view {

// Adds the lines one by one to lines (Windows-1252): file name, image size, time of exposure,
// integration time and temperature. A date or time that cannot be split raises EInvalidOp while
// its line is formed; the lines before it stay added.
void AddSummaryLines(const std::string& path, std::int16_t dx, std::int16_t dy, float integration,
                     float temperature, const TOESHeader& header, std::vector<std::string>& lines);

}  // namespace korimo::view
