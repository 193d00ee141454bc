// What the image window's tools compute, printed as JSON for the Python scripts that compare it
// with astropy-regions, DS9, matplotlib and scikit-image:
//
//   korimo-tools-probe write WIDTH HEIGHT OUT.reg
//                                   regions made here, written as a DS9 file; prints each and
//                                   its pixels as masks does, from the regions in memory
//   korimo-tools-probe masks WIDTH HEIGHT FILE.reg
//                                   each region of the file and its pixels, as row spans
//   korimo-tools-probe colormap NAME              the 256 colours of a colour map
//   korimo-tools-probe smooth OES KERNEL RADIUS SIGMA
//                                   the whole image smoothed (rows from the file's first)
//   korimo-tools-probe contours OES LEVEL [KERNEL RADIUS SIGMA]
//                                   the contour lines at LEVEL, in Korimo's coordinates
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "inspect/colour_maps.h"
#include "inspect/contours.h"
#include "inspect/raw_image.h"
#include "inspect/region_mask.h"
#include "inspect/regions.h"
#include "inspect/smoothing.h"

namespace {

using namespace korimo::inspect;
using nlohmann::json;

// The regions that Korimo writes, in its own coordinates, for an image of about 97 x 61: each
// shape, angles, a non-convex polygon, an excluded circle, the marks, and shapes whose edges
// meet pixel centres (whole and half numbers).
TRegionFile OwnRegions() {
    TRegionFile file;
    file.comments.push_back("# written by korimo-tools-probe");
    const auto add = [&](TRegion r) { file.regions.push_back(std::move(r)); };
    TRegion r;
    r.shape = TRegionShape::Circle;
    r.centre = {20.3, 15.7};
    r.radius = 7.2;
    r.colour = "red";
    r.text = "Stern 1";
    add(r);
    r = {};
    r.shape = TRegionShape::Ellipse;
    r.centre = {50.25, 30.6};
    r.radiusX = 12.5;
    r.radiusY = 5.3;
    r.angle = 30;
    add(r);
    r = {};
    r.shape = TRegionShape::Box;
    r.centre = {70.4, 40.2};
    r.width = 15.3;
    r.height = 8.1;
    r.angle = -20;
    r.properties = "width=2";
    add(r);
    r = {};
    r.shape = TRegionShape::Polygon;
    r.vertices = {{5.2, 40.1}, {30.7, 44.3}, {18.1, 50.2}, {28.9, 58.6}, {3.4, 57.7}};
    add(r);
    r = {};
    r.shape = TRegionShape::Circle;
    r.centre = {52.1, 31.3};
    r.radius = 3.4;
    r.exclude = true;
    add(r);
    r = {};
    r.shape = TRegionShape::Circle;
    r.centre = {80, 12};
    r.radius = 5;
    add(r);
    r = {};
    r.shape = TRegionShape::Box;
    r.centre = {88, 50};
    r.width = 4;
    r.height = 6;
    add(r);
    r = {};
    r.shape = TRegionShape::Box;
    r.centre = {40.5, 12.5};
    r.width = 6;
    r.height = 4;
    r.angle = 90;
    add(r);
    r = {};
    r.shape = TRegionShape::Ellipse;
    r.centre = {60, 52};
    r.radiusX = 5;
    r.radiusY = 3;
    add(r);
    r = {};
    r.shape = TRegionShape::Polygon;
    r.vertices = {{40, 45}, {50, 45}, {50, 55}, {45, 50}, {40, 55}};
    add(r);
    r = {};
    r.shape = TRegionShape::Circle;
    r.centre = {-3, 30};
    r.radius = 6.5;  // partly outside the image
    add(r);
    r = {};
    r.shape = TRegionShape::Point;
    r.centre = {10, 10};
    r.properties = "point=cross";
    add(r);
    r = {};
    r.shape = TRegionShape::Text;
    r.centre = {12, 20};
    r.text = "Nebel";
    add(r);
    return file;
}

json Spans(const TRegionMask& mask) {
    json spans = json::array();
    for (const TPixelSpan& s : mask.spans) spans.push_back({s.y, s.x0, s.x1});
    return spans;
}

TRawImage Load(const std::string& path) {
    TRawImage image;
    if (!LoadRawImage(path, image)) {
        std::cerr << "korimo-tools-probe: not an OES file: " << path << "\n";
        std::exit(1);
    }
    return image;
}

TSmoothing SmoothingOf(char** argv) {
    TSmoothing s;
    const std::string kernel = argv[0];
    s.kernel = kernel == "boxcar"   ? TSmoothingKernel::Boxcar
               : kernel == "tophat" ? TSmoothingKernel::Tophat
                                    : TSmoothingKernel::Gaussian;
    s.radius = std::atoi(argv[1]);
    s.sigma = std::atof(argv[2]);
    return s;
}

json Values(const std::vector<float>& values) {
    json out = json::array();
    for (const float v : values) {
        if (std::isfinite(v)) {
            out.push_back(v);
        } else {
            out.push_back(nullptr);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        const bool write = command == "write" && argc == 5;
        if (write || (command == "masks" && argc == 5)) {
            const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
            TRegionFile file;
            if (write) {
                file = OwnRegions();
                WriteDs9RegionFile(argv[4], file, height);
            } else {
                file = ReadDs9RegionFile(argv[4], height);
            }
            json out = json::array();
            for (const TRegion& r : file.regions) {
                json points = json::array();
                if (r.shape == TRegionShape::Polygon) {
                    for (const TImagePoint& p : r.vertices) points.push_back({p.x, p.y});
                } else {
                    points.push_back({r.centre.x, r.centre.y});
                }
                out.push_back({{"line", r.line},
                               {"shape", ShapeName(r.shape)},
                               {"exclude", r.exclude},
                               {"points", points},
                               {"radius", r.radius},
                               {"radii", {r.radiusX, r.radiusY}},
                               {"sides", {r.width, r.height}},
                               {"angle", r.angle},
                               {"colour", r.colour},
                               {"text", r.text},
                               {"properties", r.properties},
                               {"spans", Spans(RegionMask(r, width, height))}});
            }
            std::cout << out.dump() << "\n";
            return 0;
        }
        if (command == "colormap" && argc == 3) {
            const auto map = FindColourMap(argv[2]);
            if (!map) return 1;
            json out = json::array();
            for (const auto& c : ColourMapTable(*map)) out.push_back({c[0], c[1], c[2]});
            std::cout << out.dump() << "\n";
            return 0;
        }
        if (command == "smooth" && argc == 6) {
            const TRawImage image = Load(argv[2]);
            const std::vector<float> smoothed =
                SmoothImage(image, image.Whole(), SmoothingOf(argv + 3));
            std::cout << json{{"width", image.Width()},
                              {"height", image.Height()},
                              {"values", Values(smoothed)}}
                             .dump()
                      << "\n";
            return 0;
        }
        if (command == "contours" && (argc == 4 || argc == 7)) {
            const TRawImage image = Load(argv[2]);
            std::vector<float> values;
            if (argc == 7) {
                values = SmoothImage(image, image.Whole(), SmoothingOf(argv + 4));
            } else {
                values = SmoothImage(image, image.Whole(), {TSmoothingKernel::None, 0, 0});
            }
            const TContourField field{values.data(), image.Width(), image.Height(), 1, 1};
            json out = json::array();
            for (const TContourLine& line : TraceContours(field, std::atof(argv[3]))) {
                json points = json::array();
                for (const TImagePoint& p : line.points) points.push_back({p.x, p.y});
                out.push_back({{"closed", line.closed}, {"points", points}});
            }
            std::cout << out.dump() << "\n";
            return 0;
        }
    } catch (const korimo::rtl::ERtlError& e) {
        std::cerr << "korimo-tools-probe: " << e.Message() << "\n";
        return 1;
    }
    std::cerr << "usage: see the head of tests/inspect/tools_probe.cpp\n";
    return 2;
}
