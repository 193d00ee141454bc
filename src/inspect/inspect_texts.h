// The errors of the image window's core: a measurement that finds nothing to measure, and one
// asked for outside the image. Its
// messages are in the catalogue of the program's texts (rtl/messages.h). The windows and
// korimo-cli catch it with the other rtl errors.
#pragma once

#include "rtl/errors.h"

namespace korimo::inspect {

class EMeasurement : public rtl::ERtlError {
public:
    explicit EMeasurement(std::string message,
                          rtl::TErrorKind kind = rtl::TErrorKind::NothingToMeasure)
        : ERtlError(std::move(message), kind) {}
};

// A point or a region given outside the image: wrong input rather than nothing found, so that
// korimo-cli calls it wrong usage and Python a ValueError.
class EOutsideImage : public EMeasurement {
public:
    explicit EOutsideImage(std::string message)
        : EMeasurement(std::move(message), rtl::TErrorKind::OutsideImage) {}
};

}  // namespace korimo::inspect
