// Forms on the screen, and the screen cursor.
#include "vcl/forms.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

namespace {

// Checks where a form lands on the primary screen as it is shown, moved and shown again, then that
// the busy cursor lasts exactly as long as its scoped object. Both tests compare the vcl state
// with what Qt itself reports.
TEST(FormTest, CentredOnTheScreenEachTimeItIsShownButNotMovedWhileVisible) {
    korimo::vcl::TForm form;
    form.SetBorderStyleNone();
    form.SetStayOnTop();
    form.SetScreenCenter(true);
    form.SetClientSize(200, 100);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // On a 1920 x 1080 screen at the origin this gives (860, 490).
    const QPoint centred(screen.left() + (screen.width() - 200) / 2,
                         screen.top() + (screen.height() - 100) / 2);

    form.setVisible(true);
    EXPECT_EQ(form.geometry(), QRect(centred, QSize(200, 100)));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    form.move(3, 4);
    form.setVisible(true);
    EXPECT_EQ(form.pos(), QPoint(3, 4));

    // Hiding first makes the next call a real showing, which centres the form again and discards
    // (3, 4).
    form.setVisible(false);
    form.setVisible(true);
    EXPECT_EQ(form.pos(), centred);
}

TEST(BusyCursorTest, HourglassWhileBusyAndTheDefaultCursorAfterwardsOnEveryPath) {
    const struct {
        const char* Name;
        bool Fails;
    } cases[] = {{"work that ends", false}, {"work that raises an error", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            // Scoped to the try block, so its destructor has run before the checks below, by
            // normal exit or by unwinding.
            korimo::vcl::TBusyCursor busy;
            EXPECT_EQ(korimo::vcl::Screen.Cursor(), korimo::vcl::TCursor::crHourGlass);
            // Ends the test on null, because the next line dereferences the pointer.
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            if (c.Fails) throw std::runtime_error("failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(korimo::vcl::Screen.Cursor(), korimo::vcl::TCursor::crDefault);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
