// The three windows created as the program creates them, in a temporary working directory that
// holds an OES file, a text file, an OES file that ends early and one of a single pixel. Errors
// that leave handlers are recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "oes_fixture.h"
#include "qt_test_environment.h"

class QWidget;

namespace korimo::testing {

struct TShownError {
    QString Caption;
    QString Text;
    bool CursorRestored;  // the default cursor was back when the box came up
};

// The names of the files in the working directory, in the file list's order.
inline constexpr const char* kOESFile = "a-m51.oes";
inline constexpr const char* kTextFile = "b-notes.txt";
inline constexpr const char* kShortFile = "c-short.oes";
inline constexpr const char* kTinyFile = "d-tiny.oes";  // 1 x 1: a preview 0 pixels wide

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Scrolls the file list's entry name (as shown, UTF-8) into view and clicks it with the mouse.
    static void ClickFile(const char* name);
    // The path the file list gives for name.
    std::string PathOf(const char* name) const;
    static QStringList MemoLines();

    TTempDir dir_;
    QString previousDirectory_;
    std::vector<TShownError> errors_;
};

// Clicks the window at point (client pixels) through the window system, so that the click
// reaches whatever the mouse would reach there.
void ClickAt(QWidget& window, QPoint point);

}  // namespace korimo::testing
