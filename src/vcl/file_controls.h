// The three chained browser controls: drives, the directories of a drive, the files of a
// directory. A drive is a mounted volume.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

#include "vcl/controls.h"

namespace vcl {

class TDirectoryListBox;
class TFileListBox;

// The mounted volumes, each shown by the path of its root. Starts with the volume that holds
// the working directory. Choosing a volume sets the linked directory list to that volume's
// current directory: the one last shown on it, at first its root (or the working directory).
class TDriveComboBox : public QComboBox {
public:
    explicit TDriveComboBox(QWidget* parent);

    // Links the directory list, which from now on follows the drive and tells it its directory.
    void SetDirList(TDirectoryListBox* dirList);
    // The root path of the chosen volume.
    QString Drive() const { return currentText(); }

private:
    void DriveChosen(int index);
    void DirectoryShown(const QString& directory);

    TDirectoryListBox* dirList_ = nullptr;
    std::map<QString, QString> currentDirectories_;  // volume root -> directory
    bool following_ = false;
};

// The path from the volume's root down to the current directory, one entry per level, followed
// by the current directory's subdirectories. A double-click or Enter on an entry opens it.
class TDirectoryListBox : public QListWidget {
public:
    explicit TDirectoryListBox(QWidget* parent);

    // Links the file list, which from now on shows the files of this list's directory.
    void SetFileList(TFileListBox* fileList);
    const QString& Directory() const { return directory_; }
    // Opens directory; a path that is not a directory is ignored.
    void SetDirectory(const QString& directory);
    void SetItemHeight(int height);

    // Told the directory each time one is opened (the drive combo box listens here).
    std::function<void(const QString&)> OnDirectoryShown;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();

    TFileListBox* fileList_ = nullptr;
    QString directory_;
};

// The files of a directory, hidden ones left out, sorted by name. Every change of the selected
// entry, by mouse or keyboard, and a click on the selected entry raise OnClick.
class TFileListBox : public QListWidget {
public:
    explicit TFileListBox(QWidget* parent);

    const QString& Directory() const { return directory_; }
    void SetDirectory(const QString& directory);
    // The full path of the selected entry: the directory and the entry's name joined by "/";
    // empty when no entry is selected.
    QString FileName() const;
    void SetItemHeight(int height);

    TNotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString directory_;
    bool filling_ = false;
};

}  // namespace vcl
