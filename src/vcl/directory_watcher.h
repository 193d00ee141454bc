// Tells when the entries of a directory change: an entry made, removed or renamed in it, or the
// directory itself removed, moved or unmounted. It watches the directory by the bytes of its path,
// so that every directory can be watched whatever the encoding of its name.
#pragma once

#include <sys/types.h>

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace korimo::vcl {

class TDirectoryWatcher : public QObject {
public:
    // onChange runs once for the changes that come within a tenth of a second of each other.
    explicit TDirectoryWatcher(std::function<void()> onChange);
    ~TDirectoryWatcher() override;
    TDirectoryWatcher(const TDirectoryWatcher&) = delete;
    TDirectoryWatcher& operator=(const TDirectoryWatcher&) = delete;

    // Watches directory from now on instead of the one before. A directory that cannot be
    // watched is not: its changes go untold.
    void Watch(const std::string& directory);

    // The path watched no longer leads to the directory watched: the directory was removed,
    // moved away or unmounted, a mount covers it, or another directory took its name.
    bool Lost() const;

private:
    void ReadEvents();

    std::function<void()> onChange_;
    int inotify_ = -1;
    int watch_ = -1;
    std::string directory_;
    // The directory watched, as the file system knows it whatever its name.
    bool identified_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool ended_ = false;  // its watch ended: the directory was removed or unmounted
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer settle_;
};

}  // namespace korimo::vcl
