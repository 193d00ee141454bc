/*
 * Prepares the two views around the cursor. The magnifier becomes a viewport handed to
 * RenderViewport, while the table is gathered first as numbers with an inside flag for each cell,
 * and turned into text in a separate step that no longer needs the image.
 */
#include "inspect/cursor_tools.h"

#include <stdexcept>

#include "rtl/number_text.h"

namespace korimo::inspect {

void RenderMagnifier(const TRawImage& image, const TPyramid& pyramid, const TGreyMapping& mapping,
                     TImagePoint point, int factor, int size, std::uint8_t outsideIndex,
                     TRendered& out) {
    if (factor < kMinMagnification || factor > kMaxMagnification || size < 0)
        throw std::logic_error("RenderMagnifier: factor outside 4..16 or negative size");
    // Half the view in image pixels: size 200 at factor 8 spans 25 pixels, so the viewport starts
    // 12.5 before the point.
    const double half = size / (2.0 * factor);
    RenderViewport(image, pyramid, mapping,
                   {point.x - half, point.y - half, double(factor), size, size, outsideIndex}, out);
}

TPixelTable MakePixelTable(const TRawImage& image, int x, int y, int n) {
    if (n < kMinPixelTable || n > kMaxPixelTable || n % 2 == 0)
        throw std::logic_error("MakePixelTable: size not odd 3..9");
    TPixelTable t;
    t.x = x;
    t.y = y;
    t.n = n;
    t.isFloat = image.IsFloat();
    t.values.assign(static_cast<std::size_t>(n * n), 0.0);
    t.inside.assign(static_cast<std::size_t>(n * n), false);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int px = t.X0() + i, py = t.Y0() + j;
            // Pixel numbers start at 1. A skipped cell keeps the value 0.0, so inside alone tells
            // it from a real zero.
            if (px < 1 || py < 1 || px > image.Width() || py > image.Height()) continue;
            const auto at = static_cast<std::size_t>(j * n + i);
            t.values[at] = image.Value(px, py);
            t.inside[at] = true;
        }
    }
    return t;
}

std::string PixelTableText(const TPixelTable& t) {
    std::string text = "y \\ x";
    for (int i = 0; i < t.n; ++i) text += "\t" + rtl::FormatInt(t.X0() + i);
    text += "\n";
    for (int j = 0; j < t.n; ++j) {
        text += rtl::FormatInt(t.Y0() + j);
        for (int i = 0; i < t.n; ++i) {
            const auto at = static_cast<std::size_t>(j * t.n + i);
            text += "\t";
            // The tab is already written, so an empty cell still holds its column.
            if (!t.inside[at]) continue;
            const double v = t.values[at];
            // Narrowing to float first gives 0.1 rather than the longer digits of the widened
            // double.
            const std::string value = t.isFloat ? rtl::ShortestText(static_cast<float>(v))
                                                : rtl::FormatInt(static_cast<std::int64_t>(v));
            text += i == t.n / 2 && j == t.n / 2 ? "[" + value + "]" : value;
        }
        text += "\n";
    }
    return text;
}

}  // namespace korimo::inspect
