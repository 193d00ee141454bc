// The file list's context menu: "Im Bildfenster öffnen", then "Als FITS exportieren…" and "Vorschau
// als PNG speichern…" for the selected file (a click with the right mouse button selects the entry
// under it first). Each asks for the output's name with a save dialog and then runs the same
// exporter as korimo-cli, which takes every file that passes the OES test; an error goes to the
// program's error box. The dialog opens in the file's folder and proposes the file's name with the
// new extension, and a proposal taken unchanged is written under the name's own bytes, whether or
// not the folder's and the file's names are UTF-8 (which Qt's texts cannot carry).
#pragma once

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace korimo {

namespace vcl {
class TFileListBox;
}

// Gives fileList its context menu; openInImageWindow, when given, is its first entry
// "Im Bildfenster öffnen", called with the selected file's path.
void AttachExportMenu(vcl::TFileListBox& fileList,
                      std::function<void(const std::string& path)> openInImageWindow = {});

// Asks for the output's path: the dialog's parent, caption, proposed path and file filter; an
// empty result means the user cancelled. The default is Qt's save dialog, which asks before an
// existing file is replaced. The proposed path is valid only while the question is asked (its
// folder may be named through /proc/PID/fd/N of the open folder).
using TAskForOutput = std::function<QString(QWidget* parent, const QString& caption,
                                            const QString& proposed, const QString& filter)>;
// Replaces the dialog (for tests); an empty function brings the dialog back.
void SetAskForOutput(TAskForOutput ask);

// Asks for an output's path with the dialog, or with what replaces it.
QString AskForOutput(QWidget* parent, const QString& caption, const QString& proposed,
                     const QString& filter);

}  // namespace korimo
