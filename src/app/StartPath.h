// The path on the viewer's command line: korimo [PATH].
#pragma once

#include <string>

namespace korimo {

// Shows path (bytes, as the file system names it) in the main window: a directory is opened; for
// a file its directory is opened and the file selected, which views it. A path that does not
// exist, cannot be read or is neither a file nor a directory leaves the window as it is, and a
// message box says why.
void OpenStartPath(const std::string& path);

}  // namespace korimo
