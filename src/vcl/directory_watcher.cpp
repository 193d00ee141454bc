#include "vcl/directory_watcher.h"

#include <sys/inotify.h>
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
    if (inotify_ < 0) {
        return;
    }
    if (watch_ >= 0) {
        inotify_rm_watch(inotify_, watch_);
    }
    watch_ = inotify_add_watch(inotify_, directory.c_str(), kEntryEvents);
    settle_.stop();
}

void TDirectoryWatcher::ReadEvents() {
    // The events only say that something changed; the lists read the directory again. Events
    // left over from a directory watched before, and the end of its watch, do not count.
    bool changed = false;
    alignas(inotify_event) std::array<char, 4096> buffer;
    ssize_t length = 0;
    while ((length = ::read(inotify_, buffer.data(), buffer.size())) > 0) {
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            changed = changed || (event.wd == watch_ && (event.mask & IN_IGNORED) == 0);
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    if (changed && !settle_.isActive()) {
        settle_.start();
    }
}

}  // namespace korimo::vcl
