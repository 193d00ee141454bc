// The push button: the keys that press it and its hint.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolTip>
#include <functional>

#include "qt_test_environment.h"
#include "vcl/controls.h"
#include "vcl/forms.h"

namespace {

using korimo::testing::WaitFor;

// Drives a button with simulated keys and mouse moves, in windows that are really shown and
// activated. The key test counts calls of OnClick; the hint test reads Qt's application-wide
// tooltip. Both wait for window activation first, since focus and the tooltip rule depend on it.
TEST(ButtonTest, SpaceAndEnterPressTheFocusedButton) {
    korimo::vcl::TForm form;
    form.SetClientSize(200, 100);
    auto* button = new korimo::vcl::TButton(&form);
    korimo::vcl::SetBounds(*button, 10, 10, 120, 40);
    int clicks = 0;
    button->OnClick = [&clicks](korimo::vcl::TObject*) { ++clicks; };
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    button->setFocus(Qt::TabFocusReason);

    const struct {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        // A running total, not reset between rows: the three pressing keys bring it to 3, and the
        // last two rows must leave it there.
        int Clicks;  // after the key
    } keys[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, 1},
        {"Enter of the number pad", Qt::Key_Enter, Qt::KeypadModifier, 2},
        {"Space", Qt::Key_Space, Qt::NoModifier, 3},
        {"Ctrl+Return is no press", Qt::Key_Return, Qt::ControlModifier, 3},
        {"a letter", Qt::Key_A, Qt::NoModifier, 3},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.Name);
        QTest::keyClick(button, key.Key, key.Modifiers);
        EXPECT_EQ(clicks, key.Clicks);
    }
}

// Qt shows the tooltips of the active window only; the hint shows whenever the mouse rests on
// the button.
TEST(ButtonTest, HintShowsWhenTheMouseRestsOnTheButtonAlsoWhileItsWindowIsNotActive) {
    korimo::vcl::TForm dialog;
    dialog.SetClientSize(200, 100);
    auto* ok = new korimo::vcl::TButton(&dialog);
    korimo::vcl::SetBounds(*ok, 10, 10, 97, 33);
    ok->SetCaption("OK");
    ok->SetHint("Anzeige beenden");
    korimo::vcl::TForm main;
    main.SetClientSize(200, 100);
    dialog.show();
    main.show();
    // Activating the second window makes the dialog with the button the inactive one, which the
    // two assertions confirm before the mouse moves.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_FALSE(dialog.isActiveWindow());

    QTest::mouseMove(ok, QPoint(40, 15));
    // The tooltip appears only after a delay, so its visibility is polled for up to three seconds.
    EXPECT_TRUE(WaitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Anzeige beenden"));
    // The tooltip is shared by the whole program and would otherwise stay visible for later tests.
    QToolTip::hideText();
}

}  // namespace
