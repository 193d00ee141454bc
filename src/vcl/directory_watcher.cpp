#include "vcl/directory_watcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cstring>

namespace korimo::vcl {

namespace {

constexpr int kSettleMs = 100;
constexpr std::uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                       IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

TDirectoryWatcher::TDirectoryWatcher(std::function<void()> onChange)
    : onChange_(std::move(onChange)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (onChange_) onChange_();
    });
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { ReadEvents(); });
    }
}

TDirectoryWatcher::~TDirectoryWatcher() {
    notifier_.reset();
    if (inotify_ >= 0) {
        ::close(inotify_);
    }
}

void TDirectoryWatcher::Watch(const std::string& directory) {
    directory_ = directory;
    ended_ = false;
    settle_.stop();
    if (inotify_ >= 0) {
        if (watch_ >= 0) {
            inotify_rm_watch(inotify_, watch_);
        }
        watch_ = inotify_add_watch(inotify_, directory.c_str(), kEntryEvents);
    }
    // Known after the watch is set, so that a directory that takes the name in between is lost.
    struct stat status {};
    identified_ = ::stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    device_ = status.st_dev;
    inode_ = status.st_ino;
}

bool TDirectoryWatcher::Lost() const {
    struct stat status {};
    const bool same = identified_ && ::stat(directory_.c_str(), &status) == 0 &&
                      S_ISDIR(status.st_mode) && status.st_dev == device_ &&
                      status.st_ino == inode_;
    return ended_ || !same;
}

void TDirectoryWatcher::ReadEvents() {
    // The events only say that something changed; the lists read the directory again. Events
    // left over from a directory watched before do not count. The end of the watch does: the
    // directory was removed or unmounted. A queue that overflowed may have lost any event.
    bool changed = false;
    alignas(inotify_event) std::array<char, 4096> buffer;
    ssize_t length = 0;
    while ((length = ::read(inotify_, buffer.data(), buffer.size())) > 0) {
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            changed = changed || (event.mask & IN_Q_OVERFLOW) != 0;
            if (event.wd == watch_ && watch_ >= 0) {
                changed = true;
                ended_ = ended_ || (event.mask & IN_IGNORED) != 0;
            }
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    if (ended_) {
        watch_ = -1;  // the kernel has dropped it
    }
    if (changed && !settle_.isActive()) {
        settle_.start();
    }
}

}  // namespace korimo::vcl
