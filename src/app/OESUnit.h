// The header dialog: every field of the header of the file last read, decoded, one value label
// per field beside its caption label, and the button "OK" that hides the dialog.
#pragma once

#include <cstddef>

#include "vcl/controls.h"
#include "vcl/forms.h"

namespace korimo {

class TOESForm : public vcl::TForm {
public:
    TOESForm();

    vcl::TLabel* Label1;
    vcl::TLabel* Ldx;
    vcl::TLabel* Label2;
    vcl::TLabel* Ldy;
    vcl::TLabel* Label3;
    vcl::TLabel* LpxLen;
    vcl::TButton* Button1;
    vcl::TLabel* Label4;
    vcl::TLabel* LSign;
    vcl::TLabel* Label5;
    vcl::TLabel* LTyp;
    vcl::TLabel* Label6;
    vcl::TLabel* LStatus;
    vcl::TLabel* Label7;
    vcl::TLabel* LYeMoDa;
    vcl::TLabel* Label8;
    vcl::TLabel* LHoMiSe;
    vcl::TLabel* Label9;
    vcl::TLabel* LStarTime;
    vcl::TLabel* Label10;
    vcl::TLabel* LJulDat;
    vcl::TLabel* Label11;
    vcl::TLabel* LSeqNum;
    vcl::TLabel* Label12;
    vcl::TLabel* LFrameNum;
    vcl::TLabel* Label13;
    vcl::TLabel* LImagStat;
    vcl::TLabel* Label14;
    vcl::TLabel* LImagRot;
    vcl::TLabel* Label15;
    vcl::TLabel* LPxWidth;
    vcl::TLabel* Label16;
    vcl::TLabel* LPxRtDiv;
    vcl::TLabel* Label17;
    vcl::TLabel* LPxRtDis;
    vcl::TLabel* Label18;
    vcl::TLabel* LRektas;
    vcl::TLabel* Label19;
    vcl::TLabel* LDeklin;
    vcl::TLabel* Label20;
    vcl::TLabel* LLongitude;
    vcl::TLabel* Label21;
    vcl::TLabel* LLatitude;
    vcl::TLabel* Label22;
    vcl::TLabel* LDispStat;
    vcl::TLabel* Label23;
    vcl::TLabel* LMaximum;
    vcl::TLabel* Label24;
    vcl::TLabel* LMinimum;
    vcl::TLabel* Label25;
    vcl::TLabel* LXMax;
    vcl::TLabel* Label26;
    vcl::TLabel* LYMax;
    vcl::TLabel* Label27;
    vcl::TLabel* LXMin;
    vcl::TLabel* Label28;
    vcl::TLabel* LYMin;
    vcl::TLabel* Label29;
    vcl::TLabel* LCamStat;
    vcl::TLabel* Label30;
    vcl::TLabel* LCamera;
    vcl::TLabel* Label31;
    vcl::TLabel* LIntegration;
    vcl::TLabel* Label32;
    vcl::TLabel* LTransfer;
    vcl::TLabel* Label33;
    vcl::TLabel* LTemperature;
    vcl::TLabel* Label34;
    vcl::TLabel* LFixOffset;
    vcl::TLabel* Label35;
    vcl::TLabel* LFixDynamic;
    vcl::TLabel* Label36;
    vcl::TLabel* LBem1;
    vcl::TLabel* Label37;
    vcl::TLabel* LBem2;
    vcl::TLabel* Label38;
    vcl::TLabel* LBem3;
    vcl::TLabel* Label39;
    vcl::TLabel* LBem4;

    // Hides the dialog.
    void Button1Click(vcl::TObject* Sender);

    // The caption and the value label of field index, in filling order (0 is dx, 38 Bem(4)).
    vcl::TLabel& CaptionLabel(std::size_t index);
    vcl::TLabel& ValueLabel(std::size_t index);
};

extern TOESForm* OESForm;

}  // namespace korimo
