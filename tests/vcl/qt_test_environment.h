// One Qt application for a whole test program, made the way the program makes it: offscreen
// unless a platform is set, the application object initialised with the title "Korimo".
// Register it with ::testing::AddGlobalTestEnvironment.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QString>
#include <functional>
#include <memory>
#include <ostream>

// Lets the test runner print texts that differ.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace korimo::testing {

class TQtTestEnvironment : public ::testing::Environment {
public:
    // beforeQt runs first, before Qt reads anything from the environment.
    explicit TQtTestEnvironment(std::function<void()> beforeQt = {})
        : beforeQt_(std::move(beforeQt)) {}

    void SetUp() override;
    void TearDown() override;

private:
    std::function<void()> beforeQt_;
    std::unique_ptr<QApplication> application_;
};

// Runs the event loop until condition holds or timeoutMs has passed; returns condition().
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 2000);

// The entry's row lies wholly inside the list's visible area; false without an entry.
bool InView(const QListWidget& list, const QListWidgetItem* item);

}  // namespace korimo::testing
