/*
 * Gives two baseline costs for a file: fetching its bytes, and turning its pixels into samples
 * with a histogram. The two share no state; the caller owns the buffers and passes the pixel area,
 * without the header, to the second.
 */
#include "floors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace korimo::bench {

std::size_t ReadWholeFile(const std::string& path, std::uint8_t* buffer, std::size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    // One call may deliver fewer bytes than asked, so the count returned can be below size.
    const ssize_t n = ::read(fd, buffer, size);
    ::close(fd);
    if (n < 0) throw std::runtime_error("cannot read " + path);
    return static_cast<std::size_t>(n);
}

void ConvertAndCount(const TOESHeader& header, const std::uint8_t* pixels, std::size_t count,
                     std::int16_t* samples, std::uint32_t* histogram) {
    // Samples run from 0 to 32766, hence 32767 bins.
    std::memset(histogram, 0, 32767 * sizeof *histogram);
    switch (header.Typ) {
        case 4:
            for (std::size_t i = 0; i < count; ++i) {
                // The largest byte, 255, gives 3825, so no clamp is needed.
                const int s = pixels[i] * 15;
                samples[i] = static_cast<std::int16_t>(s);
                ++histogram[s];
            }
            break;
        case 9:
            for (std::size_t i = 0; i < count; ++i) {
                std::int16_t v;
                // Copying the bytes avoids a misaligned access, since pixels need not be aligned
                // for the type.
                std::memcpy(&v, pixels + 2 * i, 2);
                const int s = v < 0 ? 0 : (v > 32766 ? 32766 : v);
                samples[i] = static_cast<std::int16_t>(s);
                ++histogram[s];
            }
            break;
        default: {
            long double factor = 4096;
            if (header.Typ == 32) {
                const long double d = static_cast<long double>(header.Maximum) - header.Minimum;
                if (std::isnan(d)) throw std::domain_error("value range is not a number");
                // A range within 0.001 of zero keeps 4096, which avoids dividing by zero; Typ 34
                // keeps it too. Otherwise the quotient is rounded to float first: Maximum 1000 and
                // Minimum -20 give about 4.0157.
                if (!(std::fabs(d) <= 0.001L)) factor = static_cast<float>(4096.0L / d);
            }
            const long double offset = std::fabs(static_cast<long double>(header.Minimum));
            for (std::size_t i = 0; i < count; ++i) {
                float v;
                std::memcpy(&v, pixels + 4 * i, 4);
                const long double x = (offset + v) * factor;
                // Written as a negation so that a NaN fails as well. The bounds are those within
                // which truncation fits 32 bits.
                if (!(x > -2147483649.0L && x < 2147483648.0L))
                    throw std::domain_error("sample out of range");
                const auto t = static_cast<std::int32_t>(x);
                // 3 * 10922 is exactly 32766, so larger t are capped there. In the range above, v
                // = 480 gives 500 * 4.0157, t = 2007 and sample 6021.
                const int s = t < 0 ? 0 : (t > 10922 ? 32766 : 3 * t);
                samples[i] = static_cast<std::int16_t>(s);
                ++histogram[s];
            }
            break;
        }
    }
}

}  // namespace korimo::bench
