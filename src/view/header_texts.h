// The texts of the header dialog: 39 value labels, each a header field decoded into readable
// units, in filling order.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "korimolib/oes_header.h"

namespace korimo::view {

inline constexpr std::size_t kHeaderLabelCount = 39;

struct THeaderLabel {
    const char* CaptionLabel;  // "Label1" ... "Label39"
    const char* Caption;       // "dx", "Temperat.", "Bem(1)", ... (Windows-1252)
    const char* ValueLabel;    // "Ldx", "LTemperature", "LBem1", ...
};

// The labels in filling order.
extern const std::array<THeaderLabel, kHeaderLabelCount> kHeaderLabels;

// Forms the value texts from header in filling order and hands each to setText(index, text)
// (index into kHeaderLabels, text in Windows-1252) as soon as it is formed. A value that cannot
// be formed raises its rtl error at that label: the labels before it have been handed over, it
// and those after it have not. decimalSeparator is the regional one for general number texts.
void FillHeaderTexts(const TOESHeader& header, char decimalSeparator,
                     const std::function<void(std::size_t, const std::string&)>& setText);

}  // namespace korimo::view
