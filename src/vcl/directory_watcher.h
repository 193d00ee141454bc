// Tells when the entries of a directory change: an entry made, removed or renamed in it, or the
// directory itself removed or moved. It watches the directory by the bytes of its path, so that
// every directory can be watched whatever the encoding of its name.
#pragma once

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

private:
    void ReadEvents();

    std::function<void()> onChange_;
    int inotify_ = -1;
    int watch_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer settle_;
};

}  // namespace korimo::vcl
