// Directories read by the bytes of their names, so that every name the file system holds can be
// shown and opened, whatever its encoding.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace vcl {

struct TDirectoryEntries {
    std::vector<std::string> Files;        // regular files, or links to them
    std::vector<std::string> Directories;  // directories, or links to them
};

// The names of the entries of directory, hidden ones (starting with ".") left out, each list
// sorted by the names as shown (FileNameText), letter case ignored. A directory that cannot be
// read has none.
TDirectoryEntries ListDirectory(const std::string& directory);

// The directory as an absolute path with symbolic links resolved, so that it lies below the root
// of the volume that holds it; where it cannot be resolved, the absolute path made plain.
std::string CanonicalDirectory(const std::string& directory);

bool IsDirectory(const std::string& path);

// The root path of the mounted volume that holds directory, "/" where none is known.
QString VolumeRoot(const std::string& directory);

// A path as Qt names it, and back: the bytes of a QString path from the file system's encoding.
std::string PathBytes(const QString& path);

}  // namespace vcl
