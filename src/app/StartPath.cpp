/*
 * Checks the path with stat and access before touching the window, so a refusal shows one message
 * box and returns with both lists as they were. Only a path that passes reaches the list boxes of
 * HauptForm, which must exist by then.
 */
#include "StartPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "MainUnit.h"
#include "rtl/messages.h"
#include "vcl/application.h"
#include "vcl/text.h"

namespace korimo {

namespace {

// The message: the path in German quotation marks, the texts of message around it.
void Refuse(const rtl::TAroundPath& message, const std::string& path) {
    vcl::Application.ShowError(vcl::ToQString(message.Before) + vcl::ToQString(rtl::kOpeningQuote) +
                               vcl::FileNameText(path) + vcl::ToQString(rtl::kClosingQuote) +
                               vcl::ToQString(message.After));
}

}  // namespace

void OpenStartPath(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // ENOTDIR means that a part before the last is no directory, as in "a.oes/b" where a.oes
        // is a file.
        if (errno == ENOENT || errno == ENOTDIR) {
            Refuse(rtl::kStartPathNotFound, path);
        } else {
            Refuse(rtl::kStartPathUnreadable, path);
        }
        return;
    }
    const bool directory = S_ISDIR(status.st_mode);
    if (!directory && !S_ISREG(status.st_mode)) {
        Refuse(rtl::kStartPathNeither, path);
        return;
    }
    // Entering a directory takes execute permission besides read.
    if (::access(path.c_str(), directory ? R_OK | X_OK : R_OK) != 0) {
        Refuse(rtl::kStartPathNoPermission, path);
        return;
    }
    if (directory) {
        HauptForm->DirectoryListBox->SetDirectory(path);
        return;
    }
    // A bare "a.oes" has an empty parent path until it is made absolute.
    const std::filesystem::path file = std::filesystem::absolute(path);
    HauptForm->DirectoryListBox->SetDirectory(file.parent_path().native());
    HauptForm->FileListBox->SelectFile(file.filename().native());
}

}  // namespace korimo
