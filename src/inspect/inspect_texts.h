// The error of the image window's core: a measurement that finds nothing to measure. Its
// messages are in the catalogue of the program's texts (rtl/messages.h). The windows and
// korimo-cli catch it with the other rtl errors.
#pragma once

#include "rtl/errors.h"

namespace korimo::inspect {

class EMeasurement : public rtl::ERtlError {
public:
    using ERtlError::ERtlError;
};

}  // namespace korimo::inspect
