// The renderer at any viewport (any origin, up to 320 x 320 device pixels) and any zoom from 1/32
// to 32, whole, a power of two or any fraction, with any cuts, curve and inversion, on any image:
// the picture has the viewport's size; every device pixel outside the part said to show the image
// has the outside index; at zoom 1 and above each shown pixel is the grey of the image pixel under
// its centre; below 1:1 each is the grey of a mean of the pixels of the cells it covers, so it lies
// between the greys of the smallest and the largest finite of them (to the rounding of a float
// mean), or is the non-finite index where none of them is finite. A zoom outside 1/32..32 is a
// std::logic_error, as documented. The whole image as grey (RenderWholeGrey) is each pixel's
// level as plain grey.
//
// Input: originX, originY, the zoom and the cuts (8 bytes each, DoubleOf), the width and height
// (16 bits each, modulo 321), a byte of kind (bits 0-1 the curve, bit 2 inverted, bit 3 the zoom
// as it is rather than brought into 1/32..32, bit 4 the origin as it is rather than brought near
// the image), the outside index; then the image (image_input.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_image.h"
#include "inspect/pyramid.h"
#include "inspect/renderer.h"
#include "inspect/stretch.h"

namespace {

using namespace korimo::fuzz;
namespace inspect = korimo::inspect;

// A number brought into low..high (a non-finite one to low).
double Into(double v, double low, double high) {
    if (!std::isfinite(v)) return low;
    return low + std::fmod(std::fabs(v), high - low);
}

// The levels of v and the values next to it, the largest and the smallest: the grey of a mean
// that rounding may have put a little beside v.
void Widen(const inspect::TGreyMapping& mapping, double v, int& least, int& most) {
    const double slack = std::fabs(v) * 1e-5 + 1e-30;
    for (const double w : {v - slack, v, v + slack}) {
        const int level = mapping.Index(w);
        least = std::min(least, level);
        most = std::max(most, level);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TRenderParameters p = ParametersOf<TRenderParameters>(data, size);
    const inspect::TRawImage image = ImageOf(data, size);
    const inspect::TPyramid pyramid(image);
    const inspect::TStretch stretch{{DoubleOf(p.low), DoubleOf(p.high)},
                                    static_cast<inspect::TCurve>(p.kind & 3),
                                    (p.kind & 4) != 0};
    inspect::TGreyMapping mapping(stretch);
    mapping.BuildRawTable(image.Typ());

    inspect::TViewport view;
    view.width = p.width % 321;
    view.height = p.height % 321;
    view.outsideIndex = p.outsideIndex;
    view.zoom = DoubleOf(p.zoom);
    if ((p.kind & 8) == 0) {
        // 2^e for e in -5..5: every fraction between, and the powers of two themselves.
        view.zoom = std::exp2(std::round(Into(view.zoom, -5, 5) * 64) / 64);
    }
    view.originX = DoubleOf(p.originX);
    view.originY = DoubleOf(p.originY);
    if ((p.kind & 16) == 0) {
        view.originX = Into(view.originX, -image.Width() - 8.0, 2.0 * image.Width() + 8);
        view.originY = Into(view.originY, -image.Height() - 8.0, 2.0 * image.Height() + 8);
    }

    inspect::TRendered out;
    const bool zoomValid = view.zoom >= inspect::kMinZoom && view.zoom <= inspect::kMaxZoom;
    try {
        inspect::RenderViewport(image, pyramid, mapping, view, out);
    } catch (const std::logic_error& e) {
        Check(!zoomValid, std::string("render: ") + e.what());
        return 0;
    }
    Check(zoomValid, "a zoom outside 1/32..32 was drawn");
    Check(out.width == view.width && out.height == view.height &&
              out.indices.size() ==
                  static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height),
          "the picture's size");
    Check(0 <= out.shownX0 && out.shownX0 <= out.shownX1 && out.shownX1 <= out.width &&
              0 <= out.shownY0 && out.shownY0 <= out.shownY1 && out.shownY1 <= out.height,
          "the part shown lies outside the picture");

    const double zoom = view.zoom;
    const int level =
        zoom >= 1 ? 0 : std::clamp(static_cast<int>(std::floor(std::log2(1 / zoom) + 1e-9)), 0, 5);
    const double block = std::exp2(level);
    for (int j = 0; j < out.height; ++j) {
        for (int i = 0; i < out.width; ++i) {
            const int got = out.indices[static_cast<std::size_t>(j) * out.width + i];
            const bool shown =
                i >= out.shownX0 && i < out.shownX1 && j >= out.shownY0 && j < out.shownY1;
            const std::string where = " at device pixel " + std::to_string(i) + ", " +
                                      std::to_string(j) + ", zoom " + std::to_string(zoom);
            if (!shown) {
                Check(got == view.outsideIndex, "outside the image" + where);
                continue;
            }
            if (zoom >= 1) {
                const double x = std::floor(view.originX + (i + 0.5) / zoom + 0.5);
                const double y = std::floor(view.originY + (j + 0.5) / zoom + 0.5);
                Check(x >= 1 && x <= image.Width() && y >= 1 && y <= image.Height(),
                      "a pixel shown off the image" + where);
                const double v = image.Value(static_cast<int>(x), static_cast<int>(y));
                Check(got == inspect::GreyIndex(stretch, v), "not the grey of its pixel" + where);
                continue;
            }
            // The pixels of the cells that the device pixel touches, one cell more each side
            // (outer), and of those it covers whole (inner, maybe none).
            const auto span = [&](double origin, int k, int extent, int& first, int& last,
                                  int& innerFirst, int& innerLast) {
                const double a = (origin + k / zoom - 0.5) / block;  // in cells from 0
                const double b = (origin + (k + 1) / zoom - 0.5) / block;
                const auto pixel = [&](double cellEdge, double plus) {
                    return static_cast<int>(
                        std::clamp(cellEdge * block + plus, 0.0, static_cast<double>(extent + 1)));
                };
                first = std::max(1, pixel(std::floor(a) - 1, 1));
                last = std::min(extent, pixel(std::floor(b) + 2, 0));
                innerFirst = std::max(1, pixel(std::ceil(a), 1));
                innerLast = std::min(extent, pixel(std::floor(b), 0));
            };
            int x0, x1, y0, y1, ix0, ix1, iy0, iy1;
            span(view.originX, i, image.Width(), x0, x1, ix0, ix1);
            span(view.originY, j, image.Height(), y0, y1, iy0, iy1);
            Check(x0 <= x1 && y0 <= y1, "a pixel shown where no cell is" + where);
            int least = 255, most = -1;
            bool anyFinite = false;
            bool innerFinite = false;
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const double v = image.Value(x, y);
                    if (!std::isfinite(v)) continue;
                    anyFinite = true;
                    innerFinite = innerFinite || (x >= ix0 && x <= ix1 && y >= iy0 && y <= iy1);
                    Widen(mapping, v, least, most);
                }
            }
            if (got == inspect::kNonFiniteIndex) {
                Check(!innerFinite, "the non-finite index over finite pixels" + where);
                continue;
            }
            Check(anyFinite, "a grey where nothing is finite" + where);
            Check(got >= least && got <= most, "the grey " + std::to_string(got) + " not between " +
                                                   std::to_string(least) + " and " +
                                                   std::to_string(most) + where);
        }
    }

    if (image.Pixels() > 0 && image.Pixels() <= 4096) {
        std::vector<std::uint8_t> grey;
        inspect::RenderWholeGrey(image, pyramid, mapping, grey);
        Check(grey.size() == static_cast<std::size_t>(image.Pixels()), "whole grey: size");
        for (int y = 1; y <= image.Height(); ++y) {
            for (int x = 1; x <= image.Width(); ++x) {
                const int index = inspect::GreyIndex(stretch, image.Value(x, y));
                const int want = index == inspect::kNonFiniteIndex ? 0 : (255 * index + 127) / 254;
                Check(grey[static_cast<std::size_t>(y - 1) * image.Width() + (x - 1)] == want,
                      "whole grey at " + std::to_string(x) + ", " + std::to_string(y));
            }
        }
    }
    return 0;
}
