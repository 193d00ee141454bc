// Directories read by the bytes of their names, so that every name the file system holds can be
// shown and opened, whatever its encoding.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace korimo::vcl {

enum class TEntryKind {
    Files,        // regular files, or links to them
    Directories,  // directories, or links to them
};

// An entry's name as shown (FileNameText) and as the file system holds it.
struct TShownName {
    QString Text;
    std::string Bytes;
};

// The entries of one kind in directory, hidden ones (starting with ".") left out, sorted by
// the names as shown, letter case ignored. A directory that cannot be read has none.
std::vector<TShownName> ListDirectory(const std::string& directory, TEntryKind kind);

// The directory as an absolute path with symbolic links resolved, so that it lies below the root
// of the volume that holds it; where it cannot be resolved, the absolute path made plain.
std::string CanonicalDirectory(const std::string& directory);

bool IsDirectory(const std::string& path);

// The directory itself where it is one, otherwise the nearest directory above it that is: where
// the lists go when the directory they show is gone.
std::string NearestExistingDirectory(const std::string& directory);

// The root path of the mounted volume that holds directory, "/" where none is known.
QString VolumeRoot(const std::string& directory);

// The root paths of the mounted volumes that can be read, sorted, "/" always among them.
QStringList MountedVolumeRoots();

// A path as Qt names it, and back: the bytes of a QString path from the file system's encoding.
std::string PathBytes(const QString& path);

}  // namespace korimo::vcl
