// The header dialog's fields: for each of the 39 shown header fields its caption, the object
// names of its two labels, how its text is made and where it stands, in filling order; and the
// filling of the texts from a header.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "korimolib/oes_header.h"

namespace korimo::view {

inline constexpr std::size_t kHeaderFieldCount = 39;

// The value text of a field, formed from header; decimalSeparator is the regional one of
// general number texts. Raises the field's rtl error when its text cannot be formed.
using THeaderFieldText = std::string (*)(const TOESHeader& header, char decimalSeparator);

// Where the two labels of a field stand in the dialog: on row Row (0 at the top), the caption
// label at x CaptionX and the value label at x ValueX. The dialog turns the row into y.
struct THeaderFieldPlace {
    int Row;
    int CaptionX;
    int ValueX;
};

struct THeaderField {
    const char* Caption;       // "dx", "Temperat.", "Bem(1)", ... (Windows-1252)
    const char* CaptionLabel;  // the caption label's name: "Label1" ... "Label39"
    const char* ValueLabel;    // the value label's name: "Ldx", "LTemperature", "LBem1", ...
    THeaderFieldText Text;
    THeaderFieldPlace Place;
};

// The fields in filling order, which is also the order of reading the dialog: row by row, each
// from left to right.
extern const std::array<THeaderField, kHeaderFieldCount> kHeaderFields;

// Forms the value texts from header in filling order and hands each to setText(index, text)
// (index into kHeaderFields, text in Windows-1252) as soon as it is formed. A value that cannot
// be formed raises its rtl error at that field: the fields before it have been handed over, it
// and those after it have not.
void FillHeaderTexts(const TOESHeader& header, char decimalSeparator,
                     const std::function<void(std::size_t, const std::string&)>& setText);

}  // namespace korimo::view
