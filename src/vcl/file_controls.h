// The three chained browser controls: drives, the directories of a drive, the files of a
// directory. A drive is a mounted volume. Directories and files are named by the bytes of their
// paths, as the file system gives them; the lists show each name as FileNameText does, with the
// whole name as the entry's tooltip. All three follow the file system: the volumes mounted, the
// entries of the shown directory, and the shown directory itself.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <string>

#include "vcl/controls.h"
#include "vcl/directory_watcher.h"
#include "vcl/mount_watcher.h"

namespace korimo::vcl {

class TDirectoryListBox;
class TFileListBox;

// The mounted volumes, each shown by the path of its root, sorted, and the volume of the shown
// directory besides. Starts with the volume that holds the working directory. A volume mounted
// while the program runs appears, one unmounted goes. Choosing a volume sets the linked directory
// list to that volume's current directory: the one last shown on it (or, where that is gone, the
// nearest directory above it that is still there), at first its root (or the working directory).
class TDriveComboBox : public QComboBox {
public:
    explicit TDriveComboBox(QWidget* parent);

    // Links the directory list, which from now on follows the drive and tells it its directory.
    void SetDirList(TDirectoryListBox* dirList);
    // The root path of the chosen volume.
    QString Drive() const { return currentText(); }
    // Lists the volumes with these root paths, and the volume of the shown directory besides
    // until another directory is shown. The watch of the mount table calls it on every change.
    void SetVolumes(const QStringList& roots);

private:
    void DriveChosen(int index);
    void DirectoryShown(const std::string& directory);
    void MountsChanged();
    // Lists the volumes and current, which becomes the chosen one without being a choice.
    void ShowDrives(const QString& current);

    TDirectoryListBox* dirList_ = nullptr;
    QStringList volumes_;
    std::map<QString, std::string> currentDirectories_;  // volume root -> directory
    TMountWatcher mounts_{[this] { MountsChanged(); }};
};

// The path from the volume's root down to the current directory, one entry per level, followed
// by the current directory's subdirectories. A double-click or Enter on an entry opens it.
class TDirectoryListBox : public QListWidget {
public:
    explicit TDirectoryListBox(QWidget* parent);

    // Links the file list, which from now on shows the files of this list's directory.
    void SetFileList(TFileListBox* fileList);
    const std::string& Directory() const { return directory_; }
    // Opens directory, shown from the list's top; a path that is not a directory is ignored.
    void SetDirectory(const std::string& directory);
    void SetItemHeight(int height);
    // Reads the directory again, as the list does after every change of it, keeping the current
    // entry. Where the path no longer leads to the directory shown (it was removed, moved away or
    // unmounted, or a mount covers it), opens the nearest directory that is still there as
    // SetDirectory does.
    void Reread();

    // Told the directory each time one is opened (the drive combo box listens here).
    std::function<void(const std::string&)> OnDirectoryShown;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QListWidgetItem* Fill();

    TFileListBox* fileList_ = nullptr;
    std::string directory_;
    TDirectoryWatcher watcher_{[this] { Reread(); }};
};

// The files of a directory, hidden ones left out, sorted by name. Every change of the selected
// entry, by mouse or keyboard, and a click on the selected entry raise OnClick; filling the list
// never does. The list follows the changes of its directory. When the entry under the focus goes,
// the focus takes its place: on the entry that followed it, at the end on the one before.
class TFileListBox : public QListWidget {
public:
    explicit TFileListBox(QWidget* parent);

    const std::string& Directory() const { return directory_; }
    // Shows the files of directory from the list's top, none selected.
    void SetDirectory(const std::string& directory);
    // The full path of the selected entry: the directory and the entry's name joined by "/";
    // empty when no entry is selected.
    std::string FileName() const;
    // Selects the entry of the file name (a name without directory) and scrolls it into view,
    // which raises OnClick as every change of selection does. False when the list has no such
    // entry.
    bool SelectFile(const std::string& name);
    void SetItemHeight(int height);

    TNotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QListWidgetItem* Fill();
    void Refresh();

    std::string directory_;
    // The entry that took the place of the entry under the focus when that went: Up goes to the
    // entry above it, since the place lies between the two.
    QPersistentModelIndex tookThePlace_;
    TDirectoryWatcher watcher_{[this] { Refresh(); }};
};

}  // namespace korimo::vcl
