/*
 * Keeps the mount table open and has Qt's event loop watch it, passing what the notifier reports
 * to the callback.
 */
#include "vcl/mount_watcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace korimo::vcl {

TMountWatcher::TMountWatcher(std::function<void()> onChange) : onChange_(std::move(onChange)) {
    table_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (table_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(table_, QSocketNotifier::Exception);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
            if (onChange_) onChange_();
        });
    }
}

TMountWatcher::~TMountWatcher() {
    // The notifier goes first, so that it does not watch a descriptor already closed.
    notifier_.reset();
    if (table_ >= 0) {
        ::close(table_);
    }
}

}  // namespace korimo::vcl
