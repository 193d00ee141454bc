/*
 * Reads directories and finds the volumes that hold them, keeping paths as bytes and making text
 * of them for display or for Qt's volume queries. Failures of the file system come back as error
 * codes and turn into an empty list, false or a fallback path.
 */
#include "vcl/directory_listing.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "vcl/text.h"

namespace korimo::vcl {

namespace fs = std::filesystem;

std::vector<TShownName> ListDirectory(const std::string& directory, TEntryKind kind) {
    std::vector<TShownName> entries;
    std::error_code error;
    fs::directory_iterator entry(directory, error);
    // A directory that cannot be opened skips the loop; an error while stepping ends it, and the
    // entries read so far are returned.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::string name = entry->path().filename().native();
        if (name.empty() || name.front() == '.') {
            continue;
        }
        std::error_code kindError;  // a broken link is neither kind
        const bool wanted = kind == TEntryKind::Files ? entry->is_regular_file(kindError)
                                                      : entry->is_directory(kindError);
        if (wanted) {
            QString text = FileNameText(name);
            entries.push_back({std::move(text), std::move(name)});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const TShownName& a, const TShownName& b) {
        const int order = QString::compare(a.Text, b.Text, Qt::CaseInsensitive);
        // The bytes settle names that compare equal, so the order does not vary between reads:
        // "README" comes before "Readme".
        return order != 0 ? order < 0 : a.Bytes < b.Bytes;
    });
    return entries;
}

std::string CanonicalDirectory(const std::string& directory) {
    std::error_code error;
    const fs::path canonical = fs::canonical(directory, error);
    if (!error) {
        return canonical.native();
    }
    return fs::absolute(directory, error).lexically_normal().native();
}

bool IsDirectory(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string NearestExistingDirectory(const std::string& directory) {
    fs::path path(directory);
    // Climbs one name at a time: with only /a left, /a/b/c goes to /a/b, then /a. The root has no
    // relative part, which ends the loop there; its parent is itself.
    while (!IsDirectory(path.native()) && path.has_relative_path()) {
        path = path.parent_path();
    }
    return path.native();
}

QString VolumeRoot(const std::string& directory) {
    // Qt names paths by text; climb to the nearest directory whose name it can hold unchanged.
    fs::path path(directory);
    // A name survives when decoding and encoding it gives the same bytes; otherwise Qt would look
    // up a different path.
    while (PathBytes(QFile::decodeName(path.c_str())) != path.native() &&
           path.has_relative_path()) {
        path = path.parent_path();
    }
    const QString root = QStorageInfo(QFile::decodeName(path.c_str())).rootPath();
    return root.isEmpty() ? QDir::rootPath() : root;
}

QStringList MountedVolumeRoots() {
    QStringList roots{QDir::rootPath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) {
            roots << volume.rootPath();
        }
    }
    std::sort(roots.begin(), roots.end());
    // The root directory is put in first and is usually reported as a mounted volume too; several
    // mounts can also share one path.
    roots.removeDuplicates();
    return roots;
}

std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace korimo::vcl
