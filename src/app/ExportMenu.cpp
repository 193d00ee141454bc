#include "ExportMenu.h"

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

#include "export/fits_writer.h"
#include "export/preview_png.h"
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
// the exporter, which replaces an existing file (the dialog asked already).
struct TExport {
    const char* Entry;    // Windows-1252
    const char* Caption;  // Windows-1252
    const char* Filter;   // Windows-1252
    const char* Extension;
    void (*Write)(const std::string& input, const std::string& output);
};

const TExport kExports[] = {
    {"Als FITS exportieren\x85", "Als FITS exportieren", "FITS-Dateien (*.fits *.fit *.fts)",
     ".fits",
     [](const std::string& input, const std::string& output) {
         exporter::WriteFits(input, output, true, std::time(nullptr));
     }},
    {"Vorschau als PNG speichern\x85", "Vorschau als PNG speichern", "PNG-Bilder (*.png)", ".png",
     [](const std::string& input, const std::string& output) {
         exporter::WritePreviewPng(input, output, 0, true);
     }},
};

void Export(vcl::TFileListBox& fileList, const TExport& how) {
    const std::string input = fileList.FileName();  // the bytes as the file system names it
    if (input.empty()) return;
    // The input's name with the new extension in place of its own, in the input's folder.
    const std::string proposed =
        std::filesystem::path(input).replace_extension(how.Extension).string();
    const TAskForOutput& ask = askForOutput ? askForOutput : AskWithDialog;
    const QString output =
        ask(fileList.window(), vcl::ToQString(how.Caption),
            QFile::decodeName(QByteArray::fromStdString(proposed)), vcl::ToQString(how.Filter));
    if (output.isEmpty()) return;
    std::exception_ptr error;
    {
        vcl::TBusyCursor hourglass;
        try {
            how.Write(input, vcl::PathBytes(output));
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) vcl::Application.HandleException(error);
}

}  // namespace

void AttachExportMenu(vcl::TFileListBox& fileList) {
    auto* menu = new QMenu(&fileList);
    menu->setObjectName("ExportMenu");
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

void SetAskForOutput(TAskForOutput ask) {
    askForOutput = std::move(ask);
}

}  // namespace korimo
