#include "OESUnit.h"

#include <array>

#include "vcl/text.h"
#include "view/header_texts.h"

namespace korimo {

TOESForm* OESForm = nullptr;

namespace {

using TLabelField = vcl::TLabel* TOESForm::*;

// Where a field's two labels stand: the caption at CaptionX, the value at ValueX, both on the
// row at Y.
struct TFieldPlace {
    TLabelField Caption;
    TLabelField Value;
    int CaptionX;
    int ValueX;
    int Y;
};

constexpr int Row(int row) {
    return 4 + 20 * row;
}

// In filling order. The columns of a row: caption 8, 128, 248, 360, 448 and value 64, 184, 299,
// 403, 483; the first row's first column holds two fields.
constexpr std::array<TFieldPlace, view::kHeaderLabelCount> kPlaces{{
    {&TOESForm::Label1, &TOESForm::Ldx, 8, 32, Row(0)},
    {&TOESForm::Label2, &TOESForm::Ldy, 72, 88, Row(0)},
    {&TOESForm::Label3, &TOESForm::LpxLen, 128, 184, Row(0)},
    {&TOESForm::Label4, &TOESForm::LSign, 248, 299, Row(0)},
    {&TOESForm::Label5, &TOESForm::LTyp, 360, 403, Row(0)},
    {&TOESForm::Label6, &TOESForm::LStatus, 448, 483, Row(0)},
    {&TOESForm::Label7, &TOESForm::LYeMoDa, 8, 64, Row(1)},
    {&TOESForm::Label8, &TOESForm::LHoMiSe, 128, 184, Row(1)},
    {&TOESForm::Label9, &TOESForm::LStarTime, 248, 299, Row(1)},
    {&TOESForm::Label10, &TOESForm::LJulDat, 360, 403, Row(1)},
    {&TOESForm::Label11, &TOESForm::LSeqNum, 8, 64, Row(2)},
    {&TOESForm::Label12, &TOESForm::LFrameNum, 128, 184, Row(2)},
    {&TOESForm::Label13, &TOESForm::LImagStat, 8, 64, Row(3)},
    {&TOESForm::Label14, &TOESForm::LImagRot, 128, 184, Row(3)},
    {&TOESForm::Label15, &TOESForm::LPxWidth, 248, 299, Row(3)},
    {&TOESForm::Label16, &TOESForm::LPxRtDiv, 8, 64, Row(4)},
    {&TOESForm::Label17, &TOESForm::LPxRtDis, 128, 184, Row(4)},
    {&TOESForm::Label18, &TOESForm::LRektas, 8, 64, Row(5)},
    {&TOESForm::Label19, &TOESForm::LDeklin, 128, 184, Row(5)},
    {&TOESForm::Label20, &TOESForm::LLongitude, 248, 299, Row(5)},
    {&TOESForm::Label21, &TOESForm::LLatitude, 360, 403, Row(5)},
    {&TOESForm::Label22, &TOESForm::LDispStat, 8, 64, Row(6)},
    {&TOESForm::Label23, &TOESForm::LMaximum, 128, 184, Row(6)},
    {&TOESForm::Label24, &TOESForm::LMinimum, 248, 299, Row(6)},
    {&TOESForm::Label25, &TOESForm::LXMax, 8, 64, Row(7)},
    {&TOESForm::Label26, &TOESForm::LYMax, 128, 184, Row(7)},
    {&TOESForm::Label27, &TOESForm::LXMin, 248, 299, Row(7)},
    {&TOESForm::Label28, &TOESForm::LYMin, 360, 403, Row(7)},
    {&TOESForm::Label29, &TOESForm::LCamStat, 8, 64, Row(8)},
    {&TOESForm::Label30, &TOESForm::LCamera, 128, 184, Row(8)},
    {&TOESForm::Label31, &TOESForm::LIntegration, 8, 64, Row(9)},
    {&TOESForm::Label32, &TOESForm::LTransfer, 128, 184, Row(9)},
    {&TOESForm::Label33, &TOESForm::LTemperature, 248, 299, Row(9)},
    {&TOESForm::Label34, &TOESForm::LFixOffset, 8, 64, Row(10)},
    {&TOESForm::Label35, &TOESForm::LFixDynamic, 128, 184, Row(10)},
    {&TOESForm::Label36, &TOESForm::LBem1, 8, 64, Row(11)},
    {&TOESForm::Label37, &TOESForm::LBem2, 8, 64, Row(12)},
    {&TOESForm::Label38, &TOESForm::LBem3, 8, 64, Row(13)},
    {&TOESForm::Label39, &TOESForm::LBem4, 8, 64, Row(14)},
}};

constexpr int kLabelHeight = 13;
constexpr int kDialogFontWidth = 90;

}  // namespace

TOESForm::TOESForm() {
    SetBorderStyleNone();
    SetStayOnTop();
    SetScreenCenter(true);
    SetClientSize(520, 343);
    // The face that stands in for "MS Sans Serif" is wider than it: at 90 per cent of its width
    // every caption ends at least 4 pixels before its value ("FixDynamic" is the tightest).
    SetFont({"MS Sans Serif", 11, false, vcl::clWindowText, kDialogFontWidth});
    SetHelpContext(1047);

    const vcl::TFont valueFont{"MS Sans Serif", 11, false, vcl::clBlue, kDialogFontWidth};
    for (std::size_t index = 0; index < kPlaces.size(); ++index) {
        const TFieldPlace& place = kPlaces[index];
        const view::THeaderLabel& texts = view::kHeaderLabels[index];

        auto* caption = new vcl::TLabel(this);
        caption->setObjectName(vcl::ToQString(texts.CaptionLabel));
        vcl::SetBounds(*caption, place.CaptionX, place.Y, 0, kLabelHeight);
        caption->SetAutoSize(true);
        caption->SetCaption(texts.Caption);
        this->*place.Caption = caption;

        auto* value = new vcl::TLabel(this);
        value->setObjectName(vcl::ToQString(texts.ValueLabel));
        vcl::SetBounds(*value, place.ValueX, place.Y, 0, kLabelHeight);
        value->SetFont(valueFont);
        value->SetAutoSize(true);
        this->*place.Value = value;

        if (place.Value == &TOESForm::LpxLen) {
            Button1 = new vcl::TButton(this);
            vcl::SetBounds(*Button1, 208, 304, 97, 33);
            Button1->SetCaption("OK");
            Button1->SetHint("Anzeige beenden");
            Button1->OnClick = [this](vcl::TObject* sender) { Button1Click(sender); };
        }
    }
}

void TOESForm::Button1Click(vcl::TObject*) {
    setVisible(false);
}

vcl::TLabel& TOESForm::CaptionLabel(std::size_t index) {
    return *(this->*kPlaces.at(index).Caption);
}

vcl::TLabel& TOESForm::ValueLabel(std::size_t index) {
    return *(this->*kPlaces.at(index).Value);
}

}  // namespace korimo
