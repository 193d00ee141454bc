// The messages of the image window's core, German in Windows-1252, and the error that carries
// them. The windows and korimo-cli catch it with the other rtl errors.
#pragma once

#include <string>

#include "rtl/errors.h"

namespace korimo::inspect {

// A measurement that finds nothing to measure.
class EMeasurement : public rtl::ERtlError {
public:
    using ERtlError::ERtlError;
};

// "Kein Stern im Umkreis von R Pixeln (nichts liegt 5 Sigma über dem Hintergrund)".
std::string NoStarText(double radius);
// "Der Punkt liegt außerhalb des Bildes".
inline constexpr const char* kMsgPointOutside =
    "Der Punkt liegt au\xDF"
    "erhalb des Bildes";
// "Zu wenig Hintergrund um den Stern".
inline constexpr const char* kMsgNoBackground = "Zu wenig Hintergrund um den Stern";
// "Das Sternprofil lässt sich nicht anpassen".
inline constexpr const char* kMsgFitFailed = "Das Sternprofil l\xE4sst sich nicht anpassen";

}  // namespace korimo::inspect
