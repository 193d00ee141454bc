// The commands that take OES files out of Korimo: fits, png and catalog, on the batch driver.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "command_table.h"
#include "rtl/errors.h"

namespace korimo::cli {

TRun DefineFits(CLI::App& command);
TRun DefinePng(CLI::App& command);
TRun DefineCatalog(CLI::App& command);

struct TBatchOptions {
    std::vector<std::string> Paths;
    bool Recursive = false;
    std::optional<std::string> OutputDir;  // -o DIR
    bool Force = false;                    // replace existing outputs
    bool Clean = false;                    // remove leftovers of interrupted runs
    unsigned Threads = 1;
};

// One FITS file per OES input. created is the time written as each file's DATE. Returns the exit
// status: 0 when every file is written and on the disk, or 1 when one failed. Before the files
// are written, each output folder is looked at for temporary files of the outputs' naming that an
// interrupted run left (rtl::LeftoverTemporaryFiles): each is named on standard error, and with
// Clean removed (a leftover that cannot be removed is a failure).
int FitsCommand(const TBatchOptions& options, std::time_t created);

// One PNG of the preview per OES input: the preview bitmap itself (size 0), or scaled down to fit
// size x size. Returns the exit status. Leftovers as for FitsCommand.
int PngCommand(const TBatchOptions& options, int size);

// The header catalogue of the inputs on standard output, CSV or JSON. Returns the exit status.
int CatalogCommand(const TBatchOptions& options, bool json);

}  // namespace korimo::cli
