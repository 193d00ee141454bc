// The commands that give the image window's numbers without a screen: stats (the statistics of
// the image or of a rectangle) and star (the measurement of a star near a point), as labelled
// lines or as a JSON object.
#pragma once

#include "command_table.h"

namespace korimo::cli {

TRun DefineStats(CLI::App& command);
TRun DefineStar(CLI::App& command);

}  // namespace korimo::cli
