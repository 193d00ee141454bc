// The main window: drive, directory and file lists on the left, the heading, the preview and
// the summary on the right, and the buttons "Header anzeigen" and "Beenden".
#pragma once

#include <string>

#include "vcl/controls.h"
#include "vcl/file_controls.h"
#include "vcl/forms.h"

namespace korimo {

class THauptForm : public vcl::TForm {
public:
    THauptForm();

    vcl::TDriveComboBox* DriveComboBox;
    vcl::TDirectoryListBox* DirectoryListBox;
    vcl::TFileListBox* FileListBox;
    vcl::TImage* Bild;
    vcl::TMemo* Memo;
    vcl::TLabel* Label1;
    vcl::TButton* Button1;
    vcl::TButton* Button2;

    // Views the file selected in the file list.
    void FileListBoxClick(vcl::TObject* Sender);
    // Closes the window, which ends the program.
    void Button2Click(vcl::TObject* Sender);
    // Shows the header dialog filled from the header of the file last read.
    void Button1Click(vcl::TObject* Sender);
    // Opens the image window with the file at path (a double click on the preview, the file
    // list's menu).
    void OpenImageWindow(const std::string& path);
};

extern THauptForm* HauptForm;

}  // namespace korimo
