#include "ExportMenu.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>

#include "export/export_errors.h"
#include "export/fits_writer.h"
#include "export/preview_png.h"
#include "rtl/atomic_file.h"
#include "rtl/messages.h"
#include "vcl/application.h"
#include "vcl/directory_listing.h"
#include "vcl/file_controls.h"
#include "vcl/forms.h"
#include "vcl/text.h"

namespace korimo {

namespace {

TAskForOutput askForOutput;

QString AskWithDialog(QWidget* parent, const QString& caption, const QString& proposed,
                      const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

// One entry of the menu: its text, the dialog's caption and filter, the output's extension and
// the exporter, which replaces an existing file when overwrite is set.
struct TExport {
    const char* Entry;    // Windows-1252
    const char* Caption;  // Windows-1252
    const char* Filter;   // Windows-1252
    const char* Extension;
    void (*Write)(const std::string& input, const std::string& output, bool overwrite);
};

const TExport kExports[] = {
    {rtl::kMenuExportFits, rtl::kCaptionExportFits, rtl::kFilterFits, ".fits",
     [](const std::string& input, const std::string& output, bool overwrite) {
         exporter::WriteFits(input, output, overwrite, std::time(nullptr));
     }},
    {rtl::kMenuPreviewPng, rtl::kCaptionPreviewPng, rtl::kFilterPng, ".png",
     [](const std::string& input, const std::string& output, bool overwrite) {
         exporter::WritePreviewPng(input, output, 0, overwrite);
     }},
};

// A path as the save dialog gets it and gives it back: Qt holds paths as text and turns bytes that
// are not UTF-8 into U+FFFD, so a folder or a name that is not UTF-8 cannot travel through it as
// it is. The dialog opens in the input's folder under the folder's own path where Qt holds that
// unchanged, else under /proc/PID/fd/N of the folder opened here, a name Qt can hold that leads to
// the same folder. The name proposed is the input's name (its bytes) with the new extension, shown
// as the file list shows names.
class TDialogPath {
public:
    TDialogPath(const std::string& folder, const std::string& name) : folder_(folder), name_(name) {
        folderText_ = QFile::decodeName(QByteArray::fromStdString(folder));
        if (vcl::PathBytes(folderText_) != folder) {
            fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (fd_ >= 0) folderText_ = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(fd_);
        }
        proposed_ = folderText_ + "/" + vcl::FileNameText(name);
    }
    ~TDialogPath() {
        if (fd_ >= 0) ::close(fd_);
    }
    TDialogPath(const TDialogPath&) = delete;
    TDialogPath& operator=(const TDialogPath&) = delete;

    const QString& Proposed() const { return proposed_; }

    struct TChosen {
        std::string Bytes;   // the path to write; empty when it cannot be told exactly
        bool Asked = false;  // the dialog named this very file, so it asked before replacing it
    };

    // The file chosen in the dialog: the proposed name's bytes when it was taken unchanged; else
    // the chosen text as UTF-8, below the input's folder when the dialog stayed under its /proc
    // name. None when that text holds U+FFFD: it may stand for bytes that are not UTF-8, and
    // writing it as U+FFFD would write another file.
    TChosen Map(const QString& chosen) const {
        // The file that the dialog itself names, and has checked for existence.
        QString rest = chosen;
        std::string named;
        if (fd_ >= 0 && chosen.startsWith(folderText_ + "/")) {
            rest = chosen.mid(folderText_.size());
            named = folder_;
        }
        named += vcl::PathBytes(rest);
        if (chosen == proposed_) {
            std::string bytes = folder_ + "/" + name_;
            const bool asked = bytes == named;
            return {std::move(bytes), asked};
        }
        if (rest.contains(QChar::ReplacementCharacter)) return {};
        return {std::move(named), true};
    }

private:
    std::string folder_;
    std::string name_;
    QString folderText_;
    QString proposed_;
    int fd_ = -1;
};

void Export(vcl::TFileListBox& fileList, const TExport& how) {
    const std::string input = fileList.FileName();  // the bytes as the file system names it
    if (input.empty()) return;
    // The input's name with the new extension in place of its own, in the input's folder.
    const std::filesystem::path inputPath(input);
    const TDialogPath dialogPath(
        inputPath.parent_path().native(),
        std::filesystem::path(inputPath.filename()).replace_extension(how.Extension).native());
    const TAskForOutput& ask = askForOutput ? askForOutput : AskWithDialog;
    const QString chosen = ask(fileList.window(), vcl::ToQString(how.Caption),
                               dialogPath.Proposed(), vcl::ToQString(how.Filter));
    if (chosen.isEmpty()) return;
    std::exception_ptr error;
    {
        vcl::TBusyCursor hourglass;
        try {
            const TDialogPath::TChosen output = dialogPath.Map(chosen);
            if (output.Bytes.empty()) throw rtl::EOutputError(rtl::kMsgPathNotExact);
            // A file that the dialog did not name is never replaced: it has not asked.
            if (!output.Asked && rtl::PathExists(output.Bytes)) {
                throw rtl::EOutputError(rtl::kMsgOutputExists, rtl::TErrorKind::OutputExists);
            }
            how.Write(input, output.Bytes, output.Asked);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) vcl::Application.HandleException(error);
}

}  // namespace

void AttachExportMenu(vcl::TFileListBox& fileList,
                      std::function<void(const std::string& path)> openInImageWindow) {
    auto* menu = new QMenu(&fileList);
    menu->setObjectName("ExportMenu");
    if (openInImageWindow) {
        QAction* open = menu->addAction(vcl::ToQString(rtl::kMenuOpenInImageWindow));
        QObject::connect(open, &QAction::triggered, &fileList,
                         [&fileList, openInImageWindow = std::move(openInImageWindow)] {
                             const std::string path = fileList.FileName();
                             if (!path.empty()) openInImageWindow(path);
                         });
    }
    for (const TExport& how : kExports) {
        QAction* action = menu->addAction(vcl::ToQString(how.Entry));
        QObject::connect(action, &QAction::triggered, &fileList,
                         [&fileList, &how] { Export(fileList, how); });
    }
    fileList.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&fileList, &QWidget::customContextMenuRequested, menu,
                     [&fileList, menu](const QPoint& at) {
                         if (fileList.itemAt(at) == nullptr || fileList.FileName().empty()) {
                             return;
                         }
                         menu->popup(fileList.viewport()->mapToGlobal(at));
                     });
}

QString AskForOutput(QWidget* parent, const QString& caption, const QString& proposed,
                     const QString& filter) {
    return (askForOutput ? askForOutput : AskWithDialog)(parent, caption, proposed, filter);
}

void SetAskForOutput(TAskForOutput ask) {
    askForOutput = std::move(ask);
}

}  // namespace korimo
