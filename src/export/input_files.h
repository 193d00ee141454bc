// Which files the paths given to a batch stand for: korimo-cli fits, png and catalog, and the
// Python package's catalogue, walk the folders by this one rule.
#pragma once

#include <string>
#include <vector>

namespace korimo::exporter {

struct TInputFile {
    std::string Path;      // as given, or the listed folder's path joined with the entry's name
    std::string Relative;  // below the folder given; a named file's name
    bool Named = false;    // named by the caller, so never passed over
    int ListingError = 0;  // not 0: Path is a folder that cannot be listed (an errno), no file
};

// The inputs that paths stand for, sorted by path byte by byte, each path once (as it came
// first). A path that is no folder is taken as given (Named); a folder stands for the files in it
// (and the symbolic links in it whose target is missing), with recursive for those of its whole
// tree (symbolic links to folders are not followed inside it). When onlyOES, a listed file is
// passed over when it was read and holds no OES header (CheckOESFile); one that cannot be opened
// is taken, for its job to report. A folder that cannot be listed, or whose listing breaks off,
// is an input with its ListingError.
std::vector<TInputFile> CollectInputs(const std::vector<std::string>& paths, bool recursive,
                                      bool onlyOES);

// folder and name joined by one "/" (none after a folder that ends in one; name alone after an
// empty folder), as the listing joins a folder's path and an entry's name.
std::string JoinPath(const std::string& folder, const std::string& name);

// Why the folder of an input with a ListingError cannot be listed (Windows-1252): "Der Ordner
// kann nicht gelesen werden: Zugriff verweigert".
std::string ListingProblem(const TInputFile& input);

}  // namespace korimo::exporter
