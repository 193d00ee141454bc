#include "OESUnit.h"

#include <string_view>

#include "vcl/text.h"

namespace korimo {

TOESForm* OESForm = nullptr;

namespace {

constexpr int kLabelHeight = 13;
constexpr int kDialogFontWidth = 90;

// The y of a row of labels: rows 20 pixels apart, the first at 4.
constexpr int RowY(int row) {
    return 4 + 20 * row;
}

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
    for (std::size_t index = 0; index < view::kHeaderFields.size(); ++index) {
        const view::THeaderField& field = view::kHeaderFields[index];
        const int y = RowY(field.Place.Row);

        auto* caption = new vcl::TLabel(this);
        caption->setObjectName(vcl::ToQString(field.CaptionLabel));
        vcl::SetBounds(*caption, field.Place.CaptionX, y, 0, kLabelHeight);
        caption->SetAutoSize(true);
        caption->SetCaption(field.Caption);
        CaptionLabels[index] = caption;

        auto* value = new vcl::TLabel(this);
        value->setObjectName(vcl::ToQString(field.ValueLabel));
        vcl::SetBounds(*value, field.Place.ValueX, y, 0, kLabelHeight);
        value->SetFont(valueFont);
        value->SetAutoSize(true);
        ValueLabels[index] = value;

        // In the form's order the button follows the labels of PxLen.
        if (std::string_view(field.ValueLabel) == "LpxLen") {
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

}  // namespace korimo
