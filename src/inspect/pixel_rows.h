// Walking the rows of a rectangle of an image with the typed pointer to its values: the one loop
// shape of the statistics, the cut rules and the star measurement.
#pragma once

#include <cmath>
#include <cstddef>
#include <future>
#include <type_traits>

#include "inspect/raw_image.h"

namespace korimo::inspect {

// Calls f(row, n, y) for each row y of rect (already clipped to the image), row pointing at the
// value of (rect.x0, y) and n = rect.x1 - rect.x0 + 1, for an image whose values are of type T.
template <class T, class F>
void ForEachRowOf(const TRawImage& image, const TPixelRect& rect, F&& f) {
    if (rect.Empty()) return;
    const T* values = image.Values<T>();
    const auto width = static_cast<std::size_t>(image.Width());
    const auto n = static_cast<std::size_t>(rect.x1 - rect.x0 + 1);
    for (int y = rect.y0; y <= rect.y1; ++y) {
        f(values + static_cast<std::size_t>(y - 1) * width + (rect.x0 - 1), n, y);
    }
}

// The same for an image of any type: f is a generic lambda, called with
// const std::uint8_t*, const std::int16_t* or const float*.
template <class F>
void ForEachRow(const TRawImage& image, const TPixelRect& rect, F&& f) {
    if (rect.Empty()) return;
    image.Visit([&](const auto* values) {
        ForEachRowOf<std::remove_cvref_t<decltype(*values)>>(image, rect, f);
        return 0;
    });
}

// From this many pixels on, a pass over a rectangle is split between two threads.
inline constexpr std::int64_t kTwoThreadsFrom = std::int64_t{1} << 20;

// Calls f(half, part) for the upper (part 0) and the lower half (part 1) of rect's rows, the
// lower half on a second thread when the rectangle is large; a small rectangle is all part 0 and
// part 1 gets an empty one. Each part works on state of its own, which the caller merges after.
template <class F>
void ForTwoHalves(const TPixelRect& rect, F&& f) {
    if (rect.Pixels() < kTwoThreadsFrom || rect.y0 == rect.y1) {
        f(rect, 0);
        f(TPixelRect{}, 1);
        return;
    }
    const int middle = rect.y0 + (rect.y1 - rect.y0) / 2;
    auto lower = std::async(std::launch::async, [&] {
        f(TPixelRect{rect.x0, middle + 1, rect.x1, rect.y1}, 1);
    });
    try {
        f(TPixelRect{rect.x0, rect.y0, rect.x1, middle}, 0);
    } catch (...) {
        lower.wait();
        throw;
    }
    lower.get();
}

// True for the values that the statistics and cuts count: every integer, a finite float.
template <class T>
inline bool IsCounted(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(v);
    } else {
        (void)v;
        return true;
    }
}

}  // namespace korimo::inspect
