// The header's values decoded into the units people search by and FITS expects: the time of the
// exposure, its length, the CCD temperature, the pointing and the site. Each value is either
// there or comes with the reason why not (a value out of any sensible range gives none). The FITS
// writer and the catalogue both take their decoded values from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "korimolib/oes_header.h"

namespace korimo {

// Sidereal time and longitude agree when they differ by at most this, in seconds of time.
inline constexpr long double kSiderealTolerance = 120.0L;

// The start of the exposure by the camera system's clock.
struct TObservationStart {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    std::int64_t Milliseconds = 0;  // into the day, 0..86399999

    // "YYYY-MM-DDThh:mm:ss.sss".
    std::string IsoText() const;
    // The Modified Julian Date of the day at 0h.
    std::int64_t Day0Mjd() const;
    // The Modified Julian Date of the instant.
    long double Mjd() const;
};

// An angle in degrees and as the sexagesimal text of its FITS keyword.
struct TAngle {
    double Degrees = 0;
    std::string Sexagesimal;  // "HH MM SS.sss" for a right ascension, "+DD MM SS.ss" else
};

// The site's longitude, east positive, with the sign that the stored value turned out to have.
struct TSiteLongitude {
    double EastDegrees = 0;
    bool StoredWestPositive = false;
    bool BothSignsAgree = false;  // the site lies so near Greenwich that both signs agree
    double Difference = 0;        // local sidereal time minus StarTime, seconds
};

template <typename T>
struct TDecoded {
    std::optional<T> Value;
    std::string Problem;  // why there is no value, printable ASCII; empty when there is one
};

struct THeaderValues {
    TDecoded<TObservationStart> Start;  // YeMoDa and HoMiSe
    TDecoded<float> Exposure;           // Integration, seconds
    TDecoded<float> Temperature;        // degrees Celsius
    TDecoded<TAngle> RightAscension;    // Rektas
    TDecoded<TAngle> Declination;       // Deklin
    TDecoded<double> Latitude;          // degrees, north positive
    TDecoded<TSiteLongitude> Longitude;
};

// Decodes header. Never raises: a value that cannot be decoded is reported in its Problem.
THeaderValues DecodeHeader(const TOESHeader& header);

}  // namespace korimo
