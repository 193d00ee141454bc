#include "StartPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "MainUnit.h"
#include "vcl/application.h"
#include "vcl/text.h"

namespace korimo {

namespace {

// The message: before, the path in German quotation marks, after (Windows-1252).
void Refuse(const char* before, const std::string& path, const char* after) {
    vcl::Application.ShowError(vcl::ToQString(before) + vcl::ToQString("\x84") +
                               vcl::FileNameText(path) + vcl::ToQString("\x93") +
                               vcl::ToQString(after));
}

}  // namespace

void OpenStartPath(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            Refuse("Die Datei oder der Ordner ", path, " wurde nicht gefunden.");
        } else {
            Refuse("", path, " kann nicht gelesen werden.");
        }
        return;
    }
    const bool directory = S_ISDIR(status.st_mode);
    if (!directory && !S_ISREG(status.st_mode)) {
        Refuse("", path, " ist weder eine Datei noch ein Ordner.");
        return;
    }
    if (::access(path.c_str(), directory ? R_OK | X_OK : R_OK) != 0) {
        Refuse("", path, " kann nicht gelesen werden: keine Berechtigung.");
        return;
    }
    if (directory) {
        HauptForm->DirectoryListBox->SetDirectory(path);
        return;
    }
    const std::filesystem::path file = std::filesystem::absolute(path);
    HauptForm->DirectoryListBox->SetDirectory(file.parent_path().native());
    HauptForm->FileListBox->SelectFile(file.filename().native());
}

}  // namespace korimo
