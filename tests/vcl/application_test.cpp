// The default error handler, the regional settings and Qt's own texts.
#include "vcl/application.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "qt_test_environment.h"
#include "rtl/errors.h"
#include "vcl/controls.h"
#include "vcl/forms.h"

namespace {

// Checks three things the application object and Qt's setup provide. For errors, a button's
// handler throws, the error box installed by the fixture records caption and text in place of a
// dialog, and a second button shows that events still get through. The other tests send a locale
// change event to the application and compare the texts of a standard context menu and a message
// box with their German wording.
struct TShownError {
    QString Caption;
    QString Text;
};

class ErrorHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback captures the fixture, while Application outlives each test, so TearDown has
        // to take it out again before shown_ is destroyed.
        korimo::vcl::Application.SetErrorBox([this](const QString& caption, const QString& text) {
            shown_.push_back({caption, text});
        });
    }
    void TearDown() override { korimo::vcl::Application.SetErrorBox(nullptr); }

    std::vector<TShownError> shown_;
};

struct TErrorCase {
    const char* Name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*Raise)();
    const char* Text;  // UTF-8
};

const TErrorCase kErrorCases[] = {
    {"run-time error", [] { korimo::rtl::RaiseInvalidOp(); }, "Fehler bei Fließkommaoperation."},
    {"read past the end", [] { korimo::rtl::RaiseEndOfFile(); }, "Lesen nach Dateiende (EOF)."},
    {"memory exhausted", [] { throw std::bad_alloc(); }, "Zu wenig Arbeitsspeicher."},
    {"other standard error", [] { throw std::runtime_error("disk full"); },
     "Unbekannter Fehler (disk full)."},
    {"not a standard error", [] { throw 42; }, "Unbekannter Fehler."},
};

TEST_F(ErrorHandlerTest, ErrorLeavingAHandlerIsShownAndTheProgramGoesOn) {
    korimo::vcl::TForm form;
    auto* failing = new korimo::vcl::TButton(&form);
    korimo::vcl::SetBounds(*failing, 0, 0, 80, 30);
    auto* working = new korimo::vcl::TButton(&form);
    korimo::vcl::SetBounds(*working, 0, 40, 80, 30);
    int worked = 0;
    working->OnClick = [&worked](korimo::vcl::TObject*) { ++worked; };
    form.show();

    for (const TErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.Name);
        shown_.clear();
        // The error has to cross Qt's event delivery: c.Raise() throws inside the click that
        // mouseClick sends, and the test itself catches nothing.
        failing->OnClick = [&c](korimo::vcl::TObject*) { c.Raise(); };
        QTest::mouseClick(failing, Qt::LeftButton);
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].Caption, QStringLiteral("Korimo"));
        EXPECT_EQ(shown_[0].Text, QString::fromUtf8(c.Text));

        // Counted relative to the previous round, because worked grows by one with each error case
        // and is not reset.
        const int before = worked;
        QTest::mouseClick(working, Qt::LeftButton);
        EXPECT_EQ(worked, before + 1);
        EXPECT_EQ(shown_.size(), 1u);
    }
}

// The test program runs with German regional settings (see environment.cpp).
TEST(RegionalSettingsTest, SeparatorIsReadAtStartAndAgainWhenTheDesktopReportsAChange) {
    EXPECT_EQ(korimo::vcl::FormatSettings.DecimalSeparator, ',');

    // A value that differs from the German one; without it the last check would pass even if the
    // event did nothing.
    korimo::vcl::FormatSettings.DecimalSeparator = '.';
    QEvent change(QEvent::LocaleChange);
    // sendEvent delivers before it returns, so the separator can be checked at once.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(korimo::vcl::FormatSettings.DecimalSeparator, ',');
}

TEST(QtTextsTest, TheTextsThatQtItselfShowsAreGerman) {
    korimo::vcl::TMemo memo(nullptr);
    // The caller owns the menu that createStandardContextMenu returns.
    const std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) entries << action->text();
    }
    // The ampersand marks the mnemonic, and the shortcut follows the tab, so the key names are
    // checked too.
    EXPECT_EQ(entries, QStringList({"&Rückgängig\tStrg+Z", "Wieder&herstellen\tStrg+Y",
                                    "&Ausschneiden\tStrg+X", "&Kopieren\tStrg+C",
                                    "Einf&ügen\tStrg+V", "Löschen", "Alles auswählen\tStrg+A"}));

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Close);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(box.button(QMessageBox::Close)->text(), QStringLiteral("Schließen"));
}

}  // namespace
