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

struct TText {
    vcl::TLabel* TOESForm::*Label;
    const char* Name;
    const char* Text;  // UTF-8
};

void ExpectTexts(std::initializer_list<TText> texts) {
    for (const TText& t : texts) {
        EXPECT_EQ((OESForm->*t.Label)->Caption(), QString::fromUtf8(t.Text)) << t.Name;
    }
}

void ClickHeaderButton() {
    QTest::mouseClick(HauptForm->Button1, Qt::LeftButton);
}

TEST_F(HeaderDialogTest, BeforeAnyFileTheDialogShowsTheAllZeroHeader) {
    ClickHeaderButton();
    ASSERT_TRUE(OESForm->isVisible());
    ExpectTexts({
        {&TOESForm::Ldx, "dx", "0"},
        {&TOESForm::Ldy, "dy", "0"},
        {&TOESForm::LpxLen, "PxLen", "0"},
        {&TOESForm::LSign, "Sign", "0"},
        {&TOESForm::LTyp, "Typ", "0"},
        {&TOESForm::LStatus, "Status", "0"},
        {&TOESForm::LYeMoDa, "YeMoDa", "0.0.0"},
        {&TOESForm::LHoMiSe, "HoMiSe", "0.0.0"},
        {&TOESForm::LStarTime, "StarTime", "0.0.0"},
        {&TOESForm::LJulDat, "JulDat", "0"},
        {&TOESForm::LSeqNum, "SeqNum", "0"},
        {&TOESForm::LFrameNum, "FrameNum", "0"},
        {&TOESForm::LImagStat, "ImagStat", "0"},
        {&TOESForm::LImagRot, "ImagRot", "0"},
        {&TOESForm::LPxWidth, "PxWidth", "0"},
        {&TOESForm::LPxRtDiv, "PxRtDiv", "0"},
        {&TOESForm::LPxRtDis, "PxRtDis", "0"},
        {&TOESForm::LRektas, "Rektas", "0h0'0\""},
        {&TOESForm::LDeklin, "Deklin", "0°0'0\""},
        {&TOESForm::LLongitude, "Longitude", "0°0'0\""},
        {&TOESForm::LLatitude, "Latitude", "0°0'0\""},
        {&TOESForm::LDispStat, "DispStat", "0"},
        {&TOESForm::LMaximum, "Maximum", "0"},
        {&TOESForm::LMinimum, "Minimum", "0"},
        {&TOESForm::LXMax, "XMax", "0"},
        {&TOESForm::LYMax, "YMax", "0"},
        {&TOESForm::LXMin, "XMin", "0"},
        {&TOESForm::LYMin, "YMin", "0"},
        {&TOESForm::LCamStat, "CamStat", "0"},
        {&TOESForm::LCamera, "Camera", "0"},
        {&TOESForm::LIntegration, "Integration", "0' 0.000\""},
        {&TOESForm::LTransfer, "Transfer", "0'0\""},
        {&TOESForm::LTemperature, "Temperature", "0°"},
        {&TOESForm::LFixOffset, "FixOffset", "0"},
        {&TOESForm::LFixDynamic, "FixDynamic", "0"},
        {&TOESForm::LBem1, "Bem1", ""},
        {&TOESForm::LBem2, "Bem2", ""},
        {&TOESForm::LBem3, "Bem3", ""},
        {&TOESForm::LBem4, "Bem4", ""},
    });
    EXPECT_TRUE(errors_.empty());
}

TEST_F(HeaderDialogTest, ShowsTheHeaderOfTheViewedFileWithTheRegionalSeparator) {
    ClickFile(testing::kOESFile);
    Header.JulDat = 2451545.5f;
    Header.Integration = 95.25f;
    testing::SetRemark(Header, 0, "  M51 \xE4 ");  // cp1252 a-umlaut, blanks kept
    vcl::FormatSettings.DecimalSeparator = ',';

    ClickHeaderButton();

    ExpectTexts({
        {&TOESForm::Ldx, "dx", "384"},
        {&TOESForm::Ldy, "dy", "256"},
        {&TOESForm::LYeMoDa, "YeMoDa", "9.2.2000"},
        {&TOESForm::LHoMiSe, "HoMiSe", "21.5.7"},
        {&TOESForm::LJulDat, "JulDat", "2451545,5"},
        {&TOESForm::LIntegration, "Integration", "1'35.250\""},
        {&TOESForm::LBem1, "Bem1", "  M51 ä "},
    });
}

TEST_F(HeaderDialogTest, FailingLabelEndsTheFillingAndItAndTheLaterLabelsKeepTheirTexts) {
    ClickHeaderButton();  // all zero
    Header.dx = 7;
    Header.YeMoDa = 1024073;
    Header.HoMiSe = std::numeric_limits<float>::infinity();
    Header.Camera = 5;
    testing::SetRemark(Header, 3, "neu");

    ClickHeaderButton();

    EXPECT_TRUE(OESForm->isVisible());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].Caption, QStringLiteral("Korimo"));
    EXPECT_EQ(errors_[0].Text, QStringLiteral("Fehler bei Fließkommaoperation."));
    ExpectTexts({
        {&TOESForm::Ldx, "dx", "7"},
        {&TOESForm::LYeMoDa, "YeMoDa", "9.2.2000"},
        {&TOESForm::LHoMiSe, "HoMiSe", "0.0.0"},
        {&TOESForm::LStarTime, "StarTime", "0.0.0"},
        {&TOESForm::LCamera, "Camera", "0"},
        {&TOESForm::LBem4, "Bem4", ""},
    });
}

TEST_F(HeaderDialogTest, OKHidesTheDialogAndAShownDialogStaysWhereItIs) {
    ClickHeaderButton();
    ASSERT_TRUE(OESForm->isVisible());
    OESForm->move(5, 6);
    Header.dx = 12;

    ClickHeaderButton();
    EXPECT_EQ(OESForm->pos(), QPoint(5, 6));
    EXPECT_EQ(OESForm->Ldx->Caption(), QStringLiteral("12"));

    QTest::mouseClick(OESForm->Button1, Qt::LeftButton);
    EXPECT_FALSE(OESForm->isVisible());
    EXPECT_EQ(OESForm->Ldx->Caption(), QStringLiteral("12"));
    EXPECT_TRUE(HauptForm->isVisible());
}

// Measured with the fonts the labels are drawn in: the stand-in face is wider than the face the
// dialog was laid out for, and "FixDynamic" and "FrameNum" touched their values at its full width.
TEST_F(HeaderDialogTest, EveryCaptionEndsBeforeItsValueAndLongRemarksEndInsideTheDialog) {
    for (std::size_t i = 0; i < view::kHeaderLabelCount; ++i) {
        const vcl::TLabel& caption = OESForm->CaptionLabel(i);
        const vcl::TLabel& value = OESForm->ValueLabel(i);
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
    const vcl::TLabel* remarks[] = {OESForm->LBem1, OESForm->LBem2, OESForm->LBem3};
    for (const vcl::TLabel* remark : remarks) {
        SCOPED_TRACE(remark->objectName().toStdString());
        EXPECT_LE(remark->geometry().right() + 1, OESForm->width());
        EXPECT_EQ(remark->width(),
                  QFontMetrics(remark->DrawnFont()).horizontalAdvance(remark->Caption()));
        EXPECT_GE(remark->DrawnFont().stretch(), 60);  // condensed, still readable
    }
    EXPECT_LT(OESForm->LBem1->DrawnFont().stretch(), OESForm->LBem1->font().stretch());
    EXPECT_EQ(OESForm->LBem3->DrawnFont(), OESForm->LBem3->font());

    // The long remark replaced by a short one: drawn in the dialog's font again.
    testing::SetRemark(Header, 0, plain);
    ClickHeaderButton();
    EXPECT_EQ(OESForm->LBem1->DrawnFont(), OESForm->LBem1->font());
}

}  // namespace
}  // namespace korimo
