// korimo-cli stats FILE --regions FILE.reg: the statistics of each region of a DS9 region file,
// one row per region, as CSV or as a JSON array.
#pragma once

#include <functional>
#include <string>

#include "inspect/raw_image.h"

namespace korimo::cli {

// Loads the image of file with load (which raises the rtl errors of a file refused or cut
// short), reads the region file for its height and prints a row per region that covers pixels
// and is not excluded. Returns the exit status: 0, or 1 with the message on standard error.
int PrintRegionStatistics(const std::string& file, const std::string& regionFile, bool json,
                          const std::function<inspect::TRawImage(const std::string&)>& load);

}  // namespace korimo::cli
