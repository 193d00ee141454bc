#include "vcl/directory_listing.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "vcl/text.h"

namespace vcl {

namespace fs = std::filesystem;

namespace {

struct TShownName {
    QString Text;
    std::string Bytes;
};

void SortByShownName(std::vector<std::string>& names) {
    std::vector<TShownName> shown;
    shown.reserve(names.size());
    for (std::string& name : names) {
        shown.push_back({FileNameText(name), std::move(name)});
    }
    std::sort(shown.begin(), shown.end(), [](const TShownName& a, const TShownName& b) {
        const int order = QString::compare(a.Text, b.Text, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.Bytes < b.Bytes;
    });
    names.clear();
    for (TShownName& name : shown) {
        names.push_back(std::move(name.Bytes));
    }
}

}  // namespace

TDirectoryEntries ListDirectory(const std::string& directory) {
    TDirectoryEntries entries;
    std::error_code error;
    fs::directory_iterator entry(directory, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::string name = entry->path().filename().native();
        if (name.empty() || name.front() == '.') {
            continue;
        }
        std::error_code kindError;  // a broken link is neither kind
        if (entry->is_regular_file(kindError)) {
            entries.Files.push_back(std::move(name));
        } else if (entry->is_directory(kindError)) {
            entries.Directories.push_back(std::move(name));
        }
    }
    SortByShownName(entries.Files);
    SortByShownName(entries.Directories);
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

QString VolumeRoot(const std::string& directory) {
    // Qt names paths by text; climb to the nearest directory whose name it can hold unchanged.
    fs::path path(directory);
    while (PathBytes(QFile::decodeName(path.c_str())) != path.native() &&
           path.has_relative_path()) {
        path = path.parent_path();
    }
    const QString root = QStorageInfo(QFile::decodeName(path.c_str())).rootPath();
    return root.isEmpty() ? QDir::rootPath() : root;
}

std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace vcl
