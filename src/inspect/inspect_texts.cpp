/*
 * Words the message for a star search without result; the cap of 1e9 keeps a huge radius within
 * int.
 */
#include "inspect/inspect_texts.h"

#include <algorithm>
#include <cmath>

#include "rtl/number_text.h"

namespace korimo::inspect {

std::string NoStarText(double radius) {
    // The literal breaks after \xFC, or the escape would take the b as another hex digit.
    return "Kein Stern im Umkreis von " +
           rtl::FormatInt(static_cast<int>(std::lround(std::min(radius, 1e9)))) +
           " Pixeln (nichts liegt 5 Sigma \xFC"
           "ber dem Hintergrund)";
}

}  // namespace korimo::inspect
