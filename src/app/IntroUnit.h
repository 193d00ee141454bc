// The intro window: a small greeting above the main window at start; a click on it hides it.
#pragma once

#include "vcl/controls.h"
#include "vcl/forms.h"

namespace korimo {

class TIntro : public vcl::TForm {
public:
    TIntro();

    vcl::TLabel* Label1;
    vcl::TLabel* Label2;
    vcl::TLabel* Label3;
    vcl::TLabel* Label4;

    // Hides the window.
    void FormClick(vcl::TObject* Sender);
};

extern TIntro* Intro;

}  // namespace korimo
