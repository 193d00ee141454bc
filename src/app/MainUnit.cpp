/*
 * Builds the main window and turns a click on a file into a picture, memo lines and the state of
 * the header button. The drive box drives the directory list, which drives the file list, and
 * FileListBoxClick passes the chosen path to view::ViewFile. The Header handed over there is the
 * one Button1Click later turns into texts, so the dialog describes the file last clicked. A double
 * click on the picture or the file list's menu leads to the image window through OpenImageWindow.
 */
#include "MainUnit.h"

#include <exception>
#include <string>

#include "ExportMenu.h"
#include "ImageUnit.h"
#include "OESUnit.h"
#include "korimodef/korimodef.h"
#include "vcl/application.h"
#include "view/file_view.h"
#include "view/header_texts.h"

namespace korimo {

THauptForm* HauptForm = nullptr;

namespace {

const vcl::TFont kButtonFont{"MS Sans Serif", 23, true, vcl::clNavy};

}  // namespace

THauptForm::THauptForm() {
    SetCaption("OES-Fileviewer f\xFCr Windows");
    SetBorderStyleNone();
    SetClientSize(638, 479);
    SetScreenCenter(true);
    SetColor(vcl::clTeal);
    SetFont({"MS Sans Serif", 13, false, vcl::clWindowText});

    Bild = new vcl::TImage(this);
    vcl::SetBounds(*Bild, 272, 40, 361, 289);
    // The file name is asked for at the double click, not here, so the current selection counts.
    Bild->OnDblClick = [this](vcl::TObject*) { OpenImageWindow(FileListBox->FileName()); };

    Label1 = new vcl::TLabel(this);
    vcl::SetBounds(*Label1, 272, 8, 360, 20);
    Label1->SetFont({"Times New Roman", 18, true, vcl::clNavy});
    Label1->SetCaption("KORIMO - Der Dateibetrachter f\xFCr OES-Files");

    DriveComboBox = new vcl::TDriveComboBox(this);
    vcl::SetBounds(*DriveComboBox, 8, 8, 257, 22);

    DirectoryListBox = new vcl::TDirectoryListBox(this);
    vcl::SetBounds(*DirectoryListBox, 8, 40, 129, 289);
    DirectoryListBox->SetItemHeight(16);

    FileListBox = new vcl::TFileListBox(this);
    vcl::SetBounds(*FileListBox, 144, 40, 121, 289);
    FileListBox->SetItemHeight(16);
    FileListBox->OnClick = [this](vcl::TObject* sender) { FileListBoxClick(sender); };
    AttachExportMenu(*FileListBox, [this](const std::string& path) { OpenImageWindow(path); });

    Memo = new vcl::TMemo(this);
    vcl::SetBounds(*Memo, 272, 336, 361, 137);
    Memo->SetColor(vcl::clTeal);
    Memo->SetFont({"MS Sans Serif", 13, false, vcl::clYellow});

    Button1 = new vcl::TButton(this);
    vcl::SetBounds(*Button1, 8, 352, 257, 49);
    Button1->SetCaption("Header anzeigen");
    Button1->SetFont(kButtonFont);
    Button1->OnClick = [this](vcl::TObject* sender) { Button1Click(sender); };

    Button2 = new vcl::TButton(this);
    vcl::SetBounds(*Button2, 8, 424, 257, 49);
    Button2->SetCaption("Beenden");
    Button2->SetFont(kButtonFont);
    Button2->OnClick = [this](vcl::TObject* sender) { Button2Click(sender); };

    // Linking needs both ends of each pair to exist, so it follows the creation of all three
    // lists.
    DriveComboBox->SetDirList(DirectoryListBox);
    DirectoryListBox->SetFileList(FileListBox);
    vcl::SetTabOrder({DriveComboBox, DirectoryListBox, FileListBox, Memo, Button1, Button2});

    setVisible(true);
}

// Picture and header button are switched off first, so a file that gives no preview or fails does
// not leave those of the previous file usable.
void THauptForm::FileListBoxClick(vcl::TObject*) {
    Bild->setVisible(false);
    Button1->setEnabled(false);
    // Declared outside the block so that the error outlives the busy cursor and the loaded file,
    // which end with it.
    std::exception_ptr error;
    {
        vcl::TBusyCursor hourglass;
        const std::string path = FileListBox->FileName();
        // The image window, while it is open, shows the same file from the same reading.
        const bool imageWindow = ImageForm != nullptr && ImageForm->Following() && !path.empty();
        view::TLoadedFile loaded;
        view::TFileViewResult result =
            view::ViewFile(path, Header, GreyTable,
                           {nullptr, view::TRecognition::KindDetection, imageWindow}, loaded);
        if (result.PreviewShown) {
            vcl::TBitmap bitmap;
            // The stream is rewound because loading starts at its current position.
            result.Bitmap.SetPosition(0);
            bitmap.LoadFromStream(result.Bitmap);
            Bild->SetPicture(bitmap);
            Bild->setVisible(true);
        }
        Button1->setEnabled(result.HeaderButtonEnabled);
        // Without MemoCleared the lines of the previous file stay, and any MemoLines in the result
        // are not shown.
        if (result.MemoCleared) {
            Memo->Lines().Clear();
            for (const std::string& line : result.MemoLines) {
                Memo->Lines().Add(line);
            }
        }
        error = result.Error;
        if (imageWindow) ImageForm->ShowViewed(path, loaded);
    }
    // Thrown only now, after the image window has had its turn, so it follows to a file that
    // failed here too.
    if (error) {
        std::rethrow_exception(error);
    }
}

void THauptForm::OpenImageWindow(const std::string& path) {
    // ImageForm is still null while this window is being built, as RunProgram creates it later; an
    // empty path means there is no file to open.
    if (ImageForm != nullptr && !path.empty()) ImageForm->OpenFile(path);
}

void THauptForm::Button2Click(vcl::TObject*) {
    close();
}

void THauptForm::Button1Click(vcl::TObject*) {
    OESForm->setVisible(true);
    // Each text goes to the label with the same index, so ValueLabels needs an entry for every
    // index passed here.
    view::FillHeaderTexts(Header, vcl::FormatSettings.DecimalSeparator,
                          [](std::size_t index, const std::string& text) {
                              OESForm->ValueLabels[index]->SetCaption(text);
                          });
}

}  // namespace korimo
