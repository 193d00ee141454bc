// The commands that run the main window's file view and kind detection on the command line, and
// write the demo files: kind, summary, header, preview and sample.
#pragma once

#include "command_table.h"

namespace korimo::cli {

TRun DefineKind(CLI::App& command);
TRun DefineSummary(CLI::App& command);
TRun DefineHeader(CLI::App& command);
TRun DefinePreview(CLI::App& command);
TRun DefineSample(CLI::App& command);

}  // namespace korimo::cli
