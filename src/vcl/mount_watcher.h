// Tells when a volume is mounted or unmounted. The kernel tells a change of the mount table
// (/proc/self/mountinfo) to the next poll of the open file, as an exceptional condition.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace korimo::vcl {

class TMountWatcher : public QObject {
public:
    // onChange runs after each change of the mount table. Where the table cannot be opened, no
    // change is told.
    explicit TMountWatcher(std::function<void()> onChange);
    ~TMountWatcher() override;
    TMountWatcher(const TMountWatcher&) = delete;
    TMountWatcher& operator=(const TMountWatcher&) = delete;

private:
    std::function<void()> onChange_;
    int table_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace korimo::vcl
