// The header dialog shown and filled from the main window, and hidden by its "OK".
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <limits>

#include "MainUnit.h"
#include "OESUnit.h"
#include "korimodef/korimodef.h"
#include "vcl/application.h"
#include "view/header_texts.h"
#include "windows_fixture.h"

namespace korimo {
namespace {

using HeaderDialogTest = testing::WindowsTest;

// Checks the header dialog by clicking the main window's button and comparing label captions with
// the expected texts. The tests share the global Header: they change its fields, click the button
// so that the dialog is filled from them, then read the labels back by object name. A change to
// Header is therefore checked only after another click. Error boxes raised while filling are
// collected in the fixture's errors_, and the last test compares label geometry with font metrics
// instead of texts.
struct TText {
    const char* Label;  // the value label's name
    const char* Text;   // UTF-8
};

// The dialog's label of that name.
const vcl::TLabel* DialogLabel(const char* name) {
    // Gives null when the dialog has no TLabel child with this object name, so callers must check
    // before using it.
    return OESForm->findChild<vcl::TLabel*>(QString::fromUtf8(name));
}

void ExpectTexts(std::initializer_list<TText> texts) {
    for (const TText& t : texts) {
        const vcl::TLabel* label = DialogLabel(t.Label);
        // A missing label ends this helper only: the remaining texts go unchecked, but the calling
        // test runs on.
        ASSERT_NE(label, nullptr) << t.Label;
        EXPECT_EQ(label->Caption(), QString::fromUtf8(t.Text)) << t.Label;
    }
}

void ClickHeaderButton() {
    QTest::mouseClick(HauptForm->Button1, Qt::LeftButton);
}

TEST_F(HeaderDialogTest, BeforeAnyFileTheDialogShowsTheAllZeroHeader) {
    // No file has been clicked, so the numbers come from a zero header. They must appear as
    // formatted zeros, while the remarks stay empty.
    ClickHeaderButton();
    ASSERT_TRUE(OESForm->isVisible());
    ExpectTexts({
        {"Ldx", "0"},
        {"Ldy", "0"},
        {"LpxLen", "0"},
        {"LSign", "0"},
        {"LTyp", "0"},
        {"LStatus", "0"},
        {"LYeMoDa", "0.0.0"},
        {"LHoMiSe", "0.0.0"},
        {"LStarTime", "0.0.0"},
        {"LJulDat", "0"},
        {"LSeqNum", "0"},
        {"LFrameNum", "0"},
        {"LImagStat", "0"},
        {"LImagRot", "0"},
        {"LPxWidth", "0"},
        {"LPxRtDiv", "0"},
        {"LPxRtDis", "0"},
        {"LRektas", "0h0'0\""},
        {"LDeklin", "0°0'0\""},
        {"LLongitude", "0°0'0\""},
        {"LLatitude", "0°0'0\""},
        {"LDispStat", "0"},
        {"LMaximum", "0"},
        {"LMinimum", "0"},
        {"LXMax", "0"},
        {"LYMax", "0"},
        {"LXMin", "0"},
        {"LYMin", "0"},
        {"LCamStat", "0"},
        {"LCamera", "0"},
        {"LIntegration", "0' 0.000\""},
        {"LTransfer", "0'0\""},
        {"LTemperature", "0°"},
        {"LFixOffset", "0"},
        {"LFixDynamic", "0"},
        {"LBem1", ""},
        {"LBem2", ""},
        {"LBem3", ""},
        {"LBem4", ""},
    });
    EXPECT_TRUE(errors_.empty());
}

TEST_F(HeaderDialogTest, ShowsTheHeaderOfTheViewedFileWithTheRegionalSeparator) {
    ClickFile(testing::kOESFile);
    // Set after the file click, because viewing the file fills Header and would overwrite these
    // values. The size 384 x 256 below still comes from the file.
    Header.JulDat = 2451545.5f;
    Header.Integration = 95.25f;
    testing::SetRemark(Header, 0, "  M51 \xE4 ");  // cp1252 a-umlaut, blanks kept
    // Affects the Julian date, which shows 2451545,5, but not the integration time: 95.25 s is 1
    // minute and 35.25 s, shown with a point as 1'35.250".
    vcl::FormatSettings.DecimalSeparator = ',';

    ClickHeaderButton();

    ExpectTexts({
        {"Ldx", "384"},
        {"Ldy", "256"},
        {"LYeMoDa", "9.2.2000"},
        {"LHoMiSe", "21.5.7"},
        {"LJulDat", "2451545,5"},
        {"LIntegration", "1'35.250\""},
        {"LBem1", "  M51 ä "},
    });
}

TEST_F(HeaderDialogTest, FailingLabelEndsTheFillingAndItAndTheLaterLabelsKeepTheirTexts) {
    ClickHeaderButton();  // all zero
    Header.dx = 7;
    // Packed as year * 512 + month * 32 + day: 2000 * 512 + 2 * 32 + 9 = 1024073, shown as
    // 9.2.2000.
    Header.YeMoDa = 1024073;
    // Infinity cannot be formatted as a time and raises the floating-point error. The fields set
    // before it reach their labels; Camera and the remark come later and must keep the zero and
    // the empty text of the first click.
    Header.HoMiSe = std::numeric_limits<float>::infinity();
    Header.Camera = 5;
    testing::SetRemark(Header, 3, "neu");

    ClickHeaderButton();

    EXPECT_TRUE(OESForm->isVisible());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].Caption, QStringLiteral("Korimo"));
    EXPECT_EQ(errors_[0].Text, QStringLiteral("Fehler bei Fließkommaoperation."));
    ExpectTexts({
        {"Ldx", "7"},
        {"LYeMoDa", "9.2.2000"},
        {"LHoMiSe", "0.0.0"},
        {"LStarTime", "0.0.0"},
        {"LCamera", "0"},
        {"LBem4", ""},
    });
}

TEST_F(HeaderDialogTest, OKHidesTheDialogAndAShownDialogStaysWhereItIs) {
    ClickHeaderButton();
    ASSERT_TRUE(OESForm->isVisible());
    // A position chosen by hand shows whether the second click moves the open dialog; that click
    // must still refresh the texts.
    OESForm->move(5, 6);
    Header.dx = 12;

    ClickHeaderButton();
    EXPECT_EQ(OESForm->pos(), QPoint(5, 6));
    ExpectTexts({{"Ldx", "12"}});

    QTest::mouseClick(OESForm->Button1, Qt::LeftButton);
    EXPECT_FALSE(OESForm->isVisible());
    // Hiding leaves the captions as they were last filled.
    ExpectTexts({{"Ldx", "12"}});
    EXPECT_TRUE(HauptForm->isVisible());
}

// Measured with the fonts the labels are drawn in: the stand-in face is wider than the face the
// dialog was laid out for, and "FixDynamic" and "FrameNum" touched their values at its full width.
TEST_F(HeaderDialogTest, EveryCaptionEndsBeforeItsValueAndLongRemarksEndInsideTheDialog) {
    for (std::size_t i = 0; i < view::kHeaderFieldCount; ++i) {
        const vcl::TLabel& caption = *OESForm->CaptionLabels[i];
        const vcl::TLabel& value = *OESForm->ValueLabels[i];
        // Measures the text itself in the font it is drawn in, not the label's width, so the gap
        // of at least 2 pixels is the one seen on screen.
        const int advance = QFontMetrics(caption.DrawnFont()).horizontalAdvance(caption.Caption());
        EXPECT_GE(value.x() - (caption.x() + advance), 2) << caption.Caption().toStdString();
    }

    const std::string wide(64, 'W');
    const std::string plain = "M51 Strudelgalaxie, Seeing 2.5\", Wolken im Westen";
    testing::SetRemark(Header, 0, wide);
    testing::SetRemark(Header, 1, std::string(64, '\xC6'));  // AE ligature
    testing::SetRemark(Header, 2, plain);
    testing::SetRemark(Header, 3, plain);
    ClickHeaderButton();
    const vcl::TLabel* remarks[] = {DialogLabel("LBem1"), DialogLabel("LBem2"),
                                    DialogLabel("LBem3")};
    for (const vcl::TLabel* remark : remarks) {
        SCOPED_TRACE(remark->objectName().toStdString());
        // QRect::right() is x + width - 1, so the added 1 gives the true edge: x 10 and width 100
        // end at 110.
        EXPECT_LE(remark->geometry().right() + 1, OESForm->width());
        EXPECT_EQ(remark->width(),
                  QFontMetrics(remark->DrawnFont()).horizontalAdvance(remark->Caption()));
        EXPECT_GE(remark->DrawnFont().stretch(), 60);  // condensed, still readable
    }
    // Only the drawn font is condensed for the wide remark; font() keeps the normal stretch. The
    // plain remark fits, so its two fonts are equal.
    EXPECT_LT(remarks[0]->DrawnFont().stretch(), remarks[0]->font().stretch());
    EXPECT_EQ(remarks[2]->DrawnFont(), remarks[2]->font());

    // The long remark replaced by a short one: drawn in the dialog's font again.
    testing::SetRemark(Header, 0, plain);
    ClickHeaderButton();
    EXPECT_EQ(remarks[0]->DrawnFont(), remarks[0]->font());
}

}  // namespace
}  // namespace korimo
