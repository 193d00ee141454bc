/*
 * Builds a small borderless greeting window of fixed size, centred and kept above the others, and
 * lets a click hide it. The constructor does not show it; RunProgram does that once the forms have
 * been created.
 */
#include "IntroUnit.h"

namespace korimo {

TIntro* Intro = nullptr;

TIntro::TIntro() {
    SetCaption("Intro");
    SetBorderStyleNone();
    SetClientSize(404, 189);
    SetScreenCenter(true);
    SetStayOnTop();
    SetColor(vcl::clSilver);
    SetFont({"MS Sans Serif", 13, false, vcl::clWindowText});
    OnClick = [this](vcl::TObject* sender) { FormClick(sender); };

    Label1 = new vcl::TLabel(this);
    vcl::SetBounds(*Label1, 120, 8, 157, 25);
    Label1->SetFont({"Times New Roman", 23, true, vcl::clRed});
    Label1->SetCaption("KORIMO.EXE");

    Label2 = new vcl::TLabel(this);
    vcl::SetBounds(*Label2, 56, 40, 294, 23);
    Label2->SetFont({"Times New Roman", 20, true, vcl::clWindowText});
    // The captions are Windows-1252 bytes: \xFC is the u umlaut, and the escape ends there because
    // r is no hex digit.
    Label2->SetCaption("Der Dateibetrachter f\xFCr OES-Files");

    Label3 = new vcl::TLabel(this);
    vcl::SetBounds(*Label3, 80, 80, 233, 16);
    Label3->SetCaption("\xA9 2026 Korimo");

    // Holds no text, so it takes no room and no click.
    Label4 = new vcl::TLabel(this);
    vcl::SetBounds(*Label4, 80, 104, 0, 16);
    Label4->SetAutoSize(true);
}

void TIntro::FormClick(vcl::TObject*) {
    setVisible(false);
}

}  // namespace korimo
