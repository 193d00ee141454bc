// The header dialog: every field of the header of the file last read, decoded, one value label
// per field beside its caption label, and the button "OK" that hides the dialog.
#pragma once

#include <array>

#include "vcl/controls.h"
#include "vcl/forms.h"
#include "view/header_texts.h"

namespace korimo {

class TOESForm : public vcl::TForm {
public:
    TOESForm();

    vcl::TButton* Button1;
    // The labels of the header fields in filling order (view::kHeaderFields): CaptionLabels[0]
    // is Label1 with the caption "dx", ValueLabels[0] is Ldx. Each label's object name is its
    // name ("Label1", "Ldx", "LTemperature", ...), by which it can be found.
    std::array<vcl::TLabel*, view::kHeaderFieldCount> CaptionLabels{};
    std::array<vcl::TLabel*, view::kHeaderFieldCount> ValueLabels{};

    // Hides the dialog.
    void Button1Click(vcl::TObject* Sender);
};

extern TOESForm* OESForm;

}  // namespace korimo
