// Sizes, positions, captions, fonts and colours of the three windows, and the tab order.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QPalette>
#include <optional>
#include <vector>

#include "IntroUnit.h"
#include "MainUnit.h"
#include "OESUnit.h"
#include "windows_fixture.h"

namespace korimo {
namespace {

using LayoutTest = testing::WindowsTest;

const QColor kBlack(0, 0, 0);
const QColor kTeal(0x00, 0x80, 0x80);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);

QString TextOf(const QWidget& widget) {
    if (const auto* label = dynamic_cast<const vcl::TLabel*>(&widget)) return label->Caption();
    if (const auto* button = dynamic_cast<const QPushButton*>(&widget)) return button->text();
    return widget.windowTitle();
}

struct TFormCase {
    const char* Name;
    vcl::TForm* Form;
    QSize ClientSize;
    const char* Caption;  // UTF-8
    bool StaysOnTop;
    std::optional<QColor> Background;  // none: the desktop's colour for dialogs
    int FontHeight;
};

struct TControlCase {
    const char* Name;
    QWidget* Control;
    QRect Bounds;
    const char* Text;  // UTF-8; nullptr: the control shows no caption of its own
    const char* Face;
    int Height;
    bool Bold;
    QColor Color;
};

TEST_F(LayoutTest, WindowsAndControlsStandWhereTheyBelongWithTheirCaptionsFontsAndColours) {
    const std::vector<TFormCase> forms{
        {"main window", HauptForm, {638, 479}, "OES-Fileviewer für Windows", false, kTeal, 13},
        {"header dialog", OESForm, {520, 343}, "", true, std::nullopt, 11},
        {"intro", Intro, {404, 189}, "Intro", true, kSilver, 13},
    };
    for (const TFormCase& c : forms) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Form->size(), c.ClientSize);
        EXPECT_EQ(c.Form->minimumSize(), c.ClientSize);
        EXPECT_EQ(c.Form->maximumSize(), c.ClientSize);
        EXPECT_EQ(c.Form->windowTitle(), QString::fromUtf8(c.Caption));
        EXPECT_TRUE(c.Form->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(c.Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.StaysOnTop);
        if (c.Background) {
            EXPECT_EQ(c.Form->palette().color(QPalette::Window), *c.Background);
        }
        EXPECT_EQ(c.Form->font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(c.Form->font().pixelSize(), c.FontHeight);
        EXPECT_EQ(c.Form->palette().color(QPalette::WindowText), kBlack);
    }
    EXPECT_EQ(OESForm->HelpContext(), 1047);

    const char* sans = "MS Sans Serif";
    const char* serif = "Times New Roman";
    const std::vector<TControlCase> controls{
        {"Bild", HauptForm->Bild, {272, 40, 361, 289}, nullptr, sans, 13, false, kBlack},
        {"heading",
         HauptForm->Label1,
         {272, 8, 360, 20},
         "KORIMO - Der Dateibetrachter für OES-Files",
         serif,
         18,
         true,
         kNavy},
        {"drives", HauptForm->DriveComboBox, {8, 8, 257, 22}, nullptr, sans, 13, false, kBlack},
        {"directories",
         HauptForm->DirectoryListBox,
         {8, 40, 129, 289},
         nullptr,
         sans,
         13,
         false,
         kBlack},
        {"files", HauptForm->FileListBox, {144, 40, 121, 289}, nullptr, sans, 13, false, kBlack},
        {"memo", HauptForm->Memo, {272, 336, 361, 137}, nullptr, sans, 13, false, kYellow},
        {"Header anzeigen",
         HauptForm->Button1,
         {8, 352, 257, 49},
         "Header anzeigen",
         sans,
         23,
         true,
         kNavy},
        {"Beenden", HauptForm->Button2, {8, 424, 257, 49}, "Beenden", sans, 23, true, kNavy},
        {"OK", OESForm->Button1, {208, 304, 97, 33}, "OK", sans, 11, false, kBlack},
        {"intro heading", Intro->Label1, {120, 8, 157, 25}, "KORIMO.EXE", serif, 23, true, kRed},
        {"intro subtitle",
         Intro->Label2,
         {56, 40, 294, 23},
         "Der Dateibetrachter für OES-Files",
         serif,
         20,
         true,
         kBlack},
        {"maker's line",
         Intro->Label3,
         {80, 80, 233, 16},
         "© 2026 Korimo",
         sans,
         13,
         false,
         kBlack},
        {"empty fourth intro label", Intro->Label4, {80, 104, 0, 16}, "", sans, 13, false, kBlack},
    };
    for (const TControlCase& c : controls) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Control->geometry(), c.Bounds);
        if (c.Text != nullptr) {
            EXPECT_EQ(TextOf(*c.Control), QString::fromUtf8(c.Text));
        }
        EXPECT_EQ(c.Control->font().family(), QString::fromUtf8(c.Face));
        EXPECT_EQ(c.Control->font().pixelSize(), c.Height);
        EXPECT_EQ(c.Control->font().bold(), c.Bold);
        const auto role = dynamic_cast<QPushButton*>(c.Control) != nullptr  ? QPalette::ButtonText
                          : dynamic_cast<vcl::TMemo*>(c.Control) != nullptr ? QPalette::Text
                                                                            : QPalette::WindowText;
        EXPECT_EQ(c.Control->palette().color(role), c.Color);
    }
    EXPECT_EQ(HauptForm->Memo->palette().color(QPalette::Base), kTeal);
    EXPECT_EQ(OESForm->Button1->toolTip(), QStringLiteral("Anzeige beenden"));
    for (const QListWidget* list : {static_cast<QListWidget*>(HauptForm->DirectoryListBox),
                                    static_cast<QListWidget*>(HauptForm->FileListBox)}) {
        EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 16);
    }
}

// The header dialog's labels: caption, its place, and the place of the value label on the same
// row. Rows at 4, 24, ... 284; columns of captions at 8, 128, 248, 360, 448 with the values at
// 64, 184, 299, 403, 483; dx and dy share the first cell.
struct TDialogRow {
    vcl::TLabel* TOESForm::*Caption;
    const char* Text;
    vcl::TLabel* TOESForm::*Value;
    int CaptionX;
    int ValueX;
    int Y;
};

const TDialogRow kDialogRows[] = {
    {&TOESForm::Label1, "dx", &TOESForm::Ldx, 8, 32, 4},
    {&TOESForm::Label2, "dy", &TOESForm::Ldy, 72, 88, 4},
    {&TOESForm::Label3, "PxLen", &TOESForm::LpxLen, 128, 184, 4},
    {&TOESForm::Label4, "Sign", &TOESForm::LSign, 248, 299, 4},
    {&TOESForm::Label5, "Typ", &TOESForm::LTyp, 360, 403, 4},
    {&TOESForm::Label6, "Status", &TOESForm::LStatus, 448, 483, 4},
    {&TOESForm::Label7, "YeMoDa", &TOESForm::LYeMoDa, 8, 64, 24},
    {&TOESForm::Label8, "HoMiSe", &TOESForm::LHoMiSe, 128, 184, 24},
    {&TOESForm::Label9, "StarTime", &TOESForm::LStarTime, 248, 299, 24},
    {&TOESForm::Label10, "JulDat", &TOESForm::LJulDat, 360, 403, 24},
    {&TOESForm::Label11, "SeqNum", &TOESForm::LSeqNum, 8, 64, 44},
    {&TOESForm::Label12, "FrameNum", &TOESForm::LFrameNum, 128, 184, 44},
    {&TOESForm::Label13, "ImagStat", &TOESForm::LImagStat, 8, 64, 64},
    {&TOESForm::Label14, "ImagRot", &TOESForm::LImagRot, 128, 184, 64},
    {&TOESForm::Label15, "PxWidth", &TOESForm::LPxWidth, 248, 299, 64},
    {&TOESForm::Label16, "PxRtDiv", &TOESForm::LPxRtDiv, 8, 64, 84},
    {&TOESForm::Label17, "PxRtDis", &TOESForm::LPxRtDis, 128, 184, 84},
    {&TOESForm::Label18, "Rektas", &TOESForm::LRektas, 8, 64, 104},
    {&TOESForm::Label19, "Deklin", &TOESForm::LDeklin, 128, 184, 104},
    {&TOESForm::Label20, "Longitude", &TOESForm::LLongitude, 248, 299, 104},
    {&TOESForm::Label21, "Latitude", &TOESForm::LLatitude, 360, 403, 104},
    {&TOESForm::Label22, "DispStat", &TOESForm::LDispStat, 8, 64, 124},
    {&TOESForm::Label23, "Maximum", &TOESForm::LMaximum, 128, 184, 124},
    {&TOESForm::Label24, "Minimum", &TOESForm::LMinimum, 248, 299, 124},
    {&TOESForm::Label25, "XMax", &TOESForm::LXMax, 8, 64, 144},
    {&TOESForm::Label26, "YMax", &TOESForm::LYMax, 128, 184, 144},
    {&TOESForm::Label27, "XMin", &TOESForm::LXMin, 248, 299, 144},
    {&TOESForm::Label28, "YMin", &TOESForm::LYMin, 360, 403, 144},
    {&TOESForm::Label29, "CamStat", &TOESForm::LCamStat, 8, 64, 164},
    {&TOESForm::Label30, "Camera", &TOESForm::LCamera, 128, 184, 164},
    {&TOESForm::Label31, "Integration", &TOESForm::LIntegration, 8, 64, 184},
    {&TOESForm::Label32, "Transfer", &TOESForm::LTransfer, 128, 184, 184},
    {&TOESForm::Label33, "Temperat.", &TOESForm::LTemperature, 248, 299, 184},
    {&TOESForm::Label34, "FixOffset", &TOESForm::LFixOffset, 8, 64, 204},
    {&TOESForm::Label35, "FixDynamic", &TOESForm::LFixDynamic, 128, 184, 204},
    {&TOESForm::Label36, "Bem(1)", &TOESForm::LBem1, 8, 64, 224},
    {&TOESForm::Label37, "Bem(2)", &TOESForm::LBem2, 8, 64, 244},
    {&TOESForm::Label38, "Bem(3)", &TOESForm::LBem3, 8, 64, 264},
    {&TOESForm::Label39, "Bem(4)", &TOESForm::LBem4, 8, 64, 284},
};

TEST_F(LayoutTest, HeaderDialogLabelsStandInTheirRowsAndColumns) {
    for (const TDialogRow& row : kDialogRows) {
        const vcl::TLabel& caption = *(OESForm->*row.Caption);
        const vcl::TLabel& value = *(OESForm->*row.Value);
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(caption.Caption(), QString::fromUtf8(row.Text));
        EXPECT_EQ(caption.pos(), QPoint(row.CaptionX, row.Y));
        EXPECT_EQ(caption.height(), 13);
        EXPECT_EQ(caption.palette().color(QPalette::WindowText), kBlack);
        EXPECT_EQ(value.pos(), QPoint(row.ValueX, row.Y));
        EXPECT_EQ(value.height(), 13);
        EXPECT_TRUE(value.Caption().isEmpty());
        EXPECT_EQ(value.font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(value.font().pixelSize(), 11);
        EXPECT_EQ(value.palette().color(QPalette::WindowText), kBlue);
    }
}

TEST_F(LayoutTest, TabKeyVisitsTheControlsInTheirOrder) {
    const std::vector<QWidget*> expected{HauptForm->DriveComboBox, HauptForm->DirectoryListBox,
                                         HauptForm->FileListBox,   HauptForm->Memo,
                                         HauptForm->Button1,       HauptForm->Button2};
    std::vector<QWidget*> visited;
    QWidget* widget = expected.front();
    do {
        if (widget->focusPolicy() & Qt::TabFocus) visited.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != expected.front() && visited.size() < 20);
    EXPECT_EQ(visited, expected);

    // The dialog's one control that takes the focus, "OK", comes first.
    widget = OESForm->nextInFocusChain();
    while (widget != OESForm && !(widget->focusPolicy() & Qt::TabFocus)) {
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(widget, OESForm->Button1);
}

}  // namespace
}  // namespace korimo
