// The image window's tools in the core: DS9 region files (what is taken, what is refused and
// with which line named, what a file read and written again keeps), the region masks against a
// test of every pixel, the region statistics against the rectangle's, DS9's classic colour maps
// and the colour bar, the smoothed and the magnified viewport against the renderer, the pixel
// table, contour levels and their region file. The comparisons with astropy-regions, DS9,
// matplotlib, astropy's convolution and scikit-image are regions_with_astropy.py and
// tools_with_python.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "images.h"
#include "inspect/colour_maps.h"
#include "inspect/contours.h"
#include "inspect/cursor_tools.h"
#include "inspect/region_mask.h"
#include "inspect/region_statistics.h"
#include "inspect/regions.h"
#include "inspect/renderer.h"
#include "inspect/smoothing.h"
#include "inspect/statistics.h"
#include "rtl/cp1252.h"

namespace {

using namespace korimo::inspect;
namespace it = korimo::inspect::testing;

// Row y of a DS9 file is row 101 - y in Korimo's coordinates at this height, so y 20 is expected
// as 81 and y 40 as 61 in the cases below.
constexpr int kHeight = 100;

// Only EXPECT works here, because gtest's ASSERT macros need a function that returns void. With no
// region parsed, the failure is recorded and a default region goes back, so front() never runs on
// an empty vector.
TRegion ParseOne(const std::string& text) {
    const TRegionFile file = ParseDs9Regions(text, kHeight);
    EXPECT_EQ(file.regions.size(), 1u) << text;
    return file.regions.empty() ? TRegion{} : file.regions.front();
}

// ---- Region files ----

struct TTaken {
    const char* text;
    TRegionShape shape;
    bool exclude;
    TImagePoint centre;  // Korimo's coordinates (the first vertex of a polygon)
    // Not compared for a polygon or for a shape without area; the 0 in those rows only fills the
    // place.
    double size;         // radius, radiusX or width
    double angle;
    const char* colour;
    const char* label;
    const char* properties;
};

// Each text holds one region and varies one habit of the format: a semicolon or a line break after
// the system, no system at all, values split by blanks, the suffix i, a leading sign. Rows are
// flipped (1 becomes 100) but angles stay as written, since they are counted in the frame with y
// up. Colour, label and include=0 go to fields of their own, and what remains of the properties is
// kept as text.
TEST(RegionFile, TakesDs9sFormsOfTheShapes) {
    const TTaken cases[] = {
        {"image; circle(10,20,5)", TRegionShape::Circle, false, {10, 81}, 5, 0, "", "", ""},
        {"circle 10 20 5", TRegionShape::Circle, false, {10, 81}, 5, 0, "", "", ""},
        {"physical\n+circle(10i, 20i, 5i) # color=red",
         TRegionShape::Circle,
         false,
         {10, 81},
         5,
         0,
         "red",
         "",
         ""},
        {"image\n-ellipse(30.5,40,6,3,45) # text={A; B} width=2",
         TRegionShape::Ellipse,
         true,
         {30.5, 61},
         6,
         45,
         "",
         "A; B",
         "width=2"},
        {"image\nellipse(30,40,6,3)", TRegionShape::Ellipse, false, {30, 61}, 6, 0, "", "", ""},
        {"image\nbox(1,1,4,2,-30) # include=0 color=#ff8000",
         TRegionShape::Box,
         true,
         {1, 100},
         4,
         -30,
         "#ff8000",
         "",
         ""},
        {"image\npolygon(1,2,3,4,5,2)", TRegionShape::Polygon, false, {1, 99}, 0, 0, "", "", ""},
        {"image\npoint(5,6) # point=cross",
         TRegionShape::Point,
         false,
         {5, 95},
         0,
         0,
         "",
         "",
         "point=cross"},
        {"image\ncircle point(5,6)",
         TRegionShape::Point,
         false,
         {5, 95},
         0,
         0,
         "",
         "",
         "point=circle"},
        {"image\n# text(7,8) text={Hallo Welt} font=\"helvetica 10\"",
         TRegionShape::Text,
         false,
         {7, 93},
         0,
         0,
         "",
         "Hallo Welt",
         "font=\"helvetica 10\""},
        {"image\ntext(7,8,{Hallo})", TRegionShape::Text, false, {7, 93}, 0, 0, "", "Hallo", ""},
    };
    for (const TTaken& c : cases) {
        SCOPED_TRACE(c.text);
        const TRegion r = ParseOne(c.text);
        EXPECT_EQ(r.shape, c.shape);
        EXPECT_EQ(r.exclude, c.exclude);
        // at(0) throws if the parser gave a polygon without vertices, which gtest reports as a
        // failure; operator[] would be undefined there.
        const TImagePoint at = r.shape == TRegionShape::Polygon ? r.vertices.at(0) : r.centre;
        EXPECT_EQ(at, c.centre);
        const double size = r.shape == TRegionShape::Circle    ? r.radius
                            : r.shape == TRegionShape::Ellipse ? r.radiusX
                                                               : r.width;
        // The choice above falls through to width for every shape but circle and ellipse, so size
        // means nothing for a polygon or a mark and is left out.
        if (r.HasArea() && r.shape != TRegionShape::Polygon) {
            EXPECT_EQ(size, c.size);
        }
        EXPECT_EQ(r.angle, c.angle);
        EXPECT_EQ(r.colour, c.colour);
        EXPECT_EQ(r.text, c.label);
        EXPECT_EQ(r.properties, c.properties);
    }
}

// The byte order mark and the format header are swallowed, and "global " is cut off the stored
// text. Blank lines count: header 1, file name 2, global 3, image 4, empty 5, shapes 6. Two shapes
// parted by a semicolon share that line number.
TEST(RegionFile, KeepsCommentsGlobalsAndLines) {
    const TRegionFile file = ParseDs9Regions(
        "\xEF\xBB\xBF# Region file format: DS9 version 4.1\n# Filename: m42.fits\nglobal "
        "color=green "
        "width=1\nimage\n\ncircle(1,2,3); box(4,5,6,7,0)\n",
        kHeight);
    EXPECT_EQ(file.comments, std::vector<std::string>{"# Filename: m42.fits"});
    EXPECT_EQ(file.global, "color=green width=1");
    ASSERT_EQ(file.regions.size(), 2u);
    EXPECT_EQ(file.regions[0].line, 6);
    EXPECT_EQ(file.regions[1].line, 6);
}

TEST(RegionFile, RefusesWhatItCannotTakeNamingTheLine) {
    const struct {
        const char* text;
        // A hex escape in C++ swallows every hex digit after it, so the literals are split where
        // the next letter is one: "\x84" followed by "fk5" would otherwise run on into the f. Keep
        // such splits when editing a message.
        const char* message;  // Windows-1252
    } cases[] = {
        {"fk5\ncircle(10:00:00,+20:00:00,5\")",
         "Zeile 1 der Regionsdatei: Das Koordinatensystem \x84"
         "fk5\x93 wird nicht unterst\xFCtzt (nur image und physical)"},
        {"image\n\nannulus(1,2,3,4)",
         "Zeile 3 der Regionsdatei: Die Form \x84"
         "annulus\x93 wird nicht unterst\xFCtzt (nur circle, ellipse, box, polygon, point und "
         "text)"},
        {"image\nellipse(1,2,3,4,5,6,7)",
         "Zeile 2 der Regionsdatei: Die Form \x84"
         "ellipse annulus\x93 wird nicht unterst\xFCtzt (nur circle, ellipse, box, polygon, point "
         "und text)"},
        {"image\ncircle(1,2,3d)",
         "Zeile 2 der Regionsdatei: \x84"
         "3d\x93 ist keine Zahl in Bildkoordinaten"},
        {"image\ncircle(1,2)",
         "Zeile 2 der Regionsdatei: \x84"
         "circle\x93 braucht x, y und den Radius, nicht 2 Werte"},
        {"image\npolygon(1,2,3,4)",
         "Zeile 2 der Regionsdatei: \x84"
         "polygon\x93 braucht mindestens drei Punkte x, y, nicht 4 Werte"},
        {"image\nbox(1,2,0,4)",
         "Zeile 2 der Regionsdatei: Radien, Halbachsen und Seiten m\xFCssen gr\xF6\xDF"
         "er als 0 sein"},
        {"image\ncircle(1,2,3) garbage",
         "Zeile 2 der Regionsdatei: Das ist keine Region (erwartet: Form(x,y,...) # "
         "Eigenschaften)"},
        {"image\n# vector(1,2,3,4)",
         "Zeile 2 der Regionsdatei: Die Form \x84vector\x93 wird nicht unterst\xFCtzt (nur circle, "
         "ellipse, box, polygon, point und text)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseDs9Regions(c.text, kHeight);
            // Reached only if the parser returned normally. An exception of another type is not
            // caught here and fails the whole test, so the remaining cases would not run.
            ADD_FAILURE() << "taken";
        } catch (const ERegionFile& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// Checks the exact text first and then the regions parsed from it, so a change to the writer shows
// even if the reader would accept it. The rows are multiples of a half, which makes 101 - y exact
// in both directions and allows plain equality afterwards.
TEST(RegionFile, ReadsBackWhatItWrites) {
    TRegionFile file;
    file.global = "color=green";
    file.comments = {"# Filename: m42.fits"};
    // The shape is left at its default, which the expected text shows to be a circle.
    TRegion circle;
    circle.centre = {10.25, 20.5};
    circle.radius = 3.125;
    circle.colour = "red";
    // Braces inside a label make the writer put it in quotes, whereas the plain label "Nebel"
    // below is written in braces.
    circle.text = "Stern {1}";
    TRegion box;
    box.shape = TRegionShape::Box;
    box.exclude = true;
    // The small x forces the exponent form, 1e-07, which has to parse back to the same double; y
    // 99 is written as 101 - 99 = 2.
    box.centre = {1e-7, 99};
    box.width = 2;
    box.height = 3;
    box.angle = -12.5;
    box.properties = "width=2 tag={a b}";
    TRegion polygon;
    polygon.shape = TRegionShape::Polygon;
    polygon.vertices = {{1, 2}, {3, 4.5}, {5, 2}};
    TRegion text;
    text.shape = TRegionShape::Text;
    text.centre = {4, 5};
    text.text = "Nebel";
    file.regions = {circle, box, polygon, text};
    const std::string written = FormatDs9Regions(file, kHeight);
    // The sign in front marks the excluded box, and the text mark is written in its form behind a
    // #. Flipped rows: 20.5 gives 80.5, 4.5 gives 96.5 and 5 gives 96.
    EXPECT_EQ(written,
              "# Region file format: DS9 version 4.1\n# Filename: m42.fits\nglobal color=green\n"
              "image\ncircle(10.25,80.5,3.125) # color=red text=\"Stern {1}\"\n"
              "-box(1e-07,2,2,3,-12.5) # width=2 tag={a b}\npolygon(1,99,3,96.5,5,99)\n"
              "# text(4,96) text={Nebel}\n");
    const TRegionFile back = ParseDs9Regions(written, kHeight);
    // The loop indexes four regions, so a wrong count has to end the test here.
    ASSERT_EQ(back.regions.size(), 4u);
    EXPECT_EQ(back.global, file.global);
    EXPECT_EQ(back.comments, file.comments);
    for (std::size_t i = 0; i < 4; ++i) {
        const TRegion& a = file.regions[i];
        const TRegion& b = back.regions[i];
        EXPECT_EQ(a.shape, b.shape);
        EXPECT_EQ(a.exclude, b.exclude);
        EXPECT_EQ(a.centre, b.centre);
        EXPECT_EQ(a.vertices, b.vertices);
        EXPECT_EQ(a.radius, b.radius);
        EXPECT_EQ(a.angle, b.angle);
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.properties, b.properties);
    }
}

TEST(RegionFile, MapsRowsOntoTheFitsExport) {
    // Row 1 of the file is the FITS export's last row; the centre of a 100-row image stays.
    EXPECT_EQ(ToDs9Image({3, 1}, 100), (TImagePoint{3, 100}));
    EXPECT_EQ(ToDs9Image({3, 100}, 100), (TImagePoint{3, 1}));
    EXPECT_EQ(ToDs9Image({3, 50.5}, 100), (TImagePoint{3, 50.5}));
    // With the same height the flip undoes itself: 62 - 12.5 = 49.5, and 62 - 49.5 = 12.5.
    EXPECT_EQ(FromDs9Image(ToDs9Image({7.25, 12.5}, 61), 61), (TImagePoint{7.25, 12.5}));
}

// ---- Masks ----

// Whether the centre of Korimo's pixel (x, y) lies inside r, tested directly in the frame of the
// FITS export, y up: strictly inside for circle, ellipse and box.
bool Inside(const TRegion& r, int x, int y, int height) {
    // Pixel centres lie on whole numbers, so no half is added; the row is flipped to y up because
    // the angle is counted in that frame.
    const double px = x, py = height + 1 - y;
    const TImagePoint c = ToDs9Image(r.centre, height);
    const double theta = r.angle * std::numbers::pi / 180;
    const double dx = px - c.x, dy = py - c.y;
    // The offset is turned into the shape's own axes, u along the first radius or the width and v
    // across it. At 90 degrees an offset of (0, 1) gives u = 1 and v = 0.
    const double u = dx * std::cos(theta) + dy * std::sin(theta);
    const double v = -dx * std::sin(theta) + dy * std::cos(theta);
    switch (r.shape) {
        case TRegionShape::Circle:
            // Squares are compared, so no root can blur the edge: pixel (13, 14) against centre
            // (10, 10) and radius 5 gives 9 + 16 = 25, which is not below 25, and it stays out.
            return dx * dx + dy * dy < r.radius * r.radius;
        case TRegionShape::Ellipse:
            return u * u / (r.radiusX * r.radiusX) + v * v / (r.radiusY * r.radiusY) < 1;
        case TRegionShape::Box:
            return std::abs(u) < r.width / 2 && std::abs(v) < r.height / 2;
        // Polygons and marks are not decided here; the polygon rule has a test of its own with the
        // expected pixels written out.
        default:
            return false;
    }
}

// Compares the mask with Inside at each pixel of the image, for ellipses and boxes at four angles
// and for two circles. The centres are mostly off the grid so that a swapped axis, a wrong sign of
// the angle or a half pixel too many changes some pixels.
TEST(RegionMask, TakesThePixelsWhoseCentreLiesInside) {
    const int width = 40, height = 30;
    std::vector<TRegion> regions;
    for (const double angle : {0.0, 17.0, 63.5, 140.0}) {
        TRegion e;
        e.shape = TRegionShape::Ellipse;
        e.centre = {20.3, 14.6};
        e.radiusX = 11.2;
        e.radiusY = 4.7;
        e.angle = angle;
        regions.push_back(e);
        TRegion b;
        b.shape = TRegionShape::Box;
        b.centre = {18.7, 16.2};
        b.width = 17.3;
        b.height = 6.1;
        b.angle = angle;
        regions.push_back(b);
    }
    TRegion c;
    c.centre = {38.2, 2.1};  // at the corner: partly outside
    c.radius = 6.6;
    regions.push_back(c);
    c.centre = {10, 10};  // centres at distance 5 lie on the edge and are out
    c.radius = 5;
    regions.push_back(c);
    for (const TRegion& r : regions) {
        SCOPED_TRACE(std::string(ShapeName(r.shape)) + " angle " + std::to_string(r.angle));
        const TRegionMask mask = RegionMask(r, width, height);
        std::int64_t n = 0;
        for (int y = 1; y <= height; ++y) {
            for (int x = 1; x <= width; ++x) {
                const bool inside = Inside(r, x, y, height);
                n += inside;
                EXPECT_EQ(mask.Contains(x, y), inside) << x << "," << y;
            }
        }
        // Adds what the loop cannot see: spans that overlap or reach outside the image would leave
        // Contains right for the pixels asked but make the total too large.
        EXPECT_EQ(mask.Pixels(), n);
        // Guards against a region that misses the image, for which an empty mask would pass
        // everything above.
        EXPECT_GT(n, 0);
    }
}

TEST(RegionMask, FillsANonConvexPolygonByCrossings) {
    // A "U": two prongs joined at the bottom (of the FITS picture), vertices on pixel centres.
    TRegion u;
    u.shape = TRegionShape::Polygon;
    // The corners are given in DS9's rows and converted for a height of 20, so row 2 becomes 19
    // and row 10 becomes 11.
    for (const TImagePoint p : std::vector<TImagePoint>{
             {2, 2}, {12, 2}, {12, 10}, {9, 10}, {9, 5}, {5, 5}, {5, 10}, {2, 10}})
        u.vertices.push_back(FromDs9Image(p, 20));
    const TRegionMask mask = RegionMask(u, 20, 20);
    // DS9 rows 2..9 (Korimo 19..12); the left and lower edges in, the right and upper out.
    for (int ds9y = 1; ds9y <= 11; ++ds9y) {
        for (int x = 1; x <= 13; ++x) {
            const bool base = ds9y >= 2 && ds9y < 5 && x >= 2 && x < 12;
            // Row 5 already belongs to the prongs, as the floor of the notch lies on it: the
            // outline is met at 2, 5, 9 and 12, which fills columns 2 to 4 and 9 to 11 and leaves
            // 5 to 8 empty.
            const bool prong = ds9y >= 5 && ds9y < 10 && ((x >= 2 && x < 5) || (x >= 9 && x < 12));
            EXPECT_EQ(mask.Contains(x, 21 - ds9y), base || prong) << x << "," << ds9y;
        }
    }
}

// An excluded region acts on all included ones wherever it stands in the list: the cut comes after
// a and before b, and both lose columns 7 to 9. The excluded box and the point give no mask of
// their own.
TEST(RegionMask, ExcludedRegionsCutEveryIncludedOne) {
    TRegion a;
    a.shape = TRegionShape::Box;
    a.centre = {5.5, 5.5};
    // The box spans 0.5 to 10.5 in both directions, so no pixel centre lies on an edge and the
    // count does not hang on the edge rule.
    a.width = a.height = 10;  // pixels 1..10
    TRegion b = a;
    b.centre = {10.5, 5.5};  // pixels 6..15
    TRegion cut;
    cut.shape = TRegionShape::Box;
    cut.exclude = true;
    cut.centre = {8, 5.5};
    cut.width = 2.5;  // columns 7..9
    cut.height = 20;
    TRegion mark;
    mark.shape = TRegionShape::Point;
    const auto masks = IncludedRegionMasks({a, cut, mark, b}, 20, 12);
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[0].region, 0u);
    // The index refers to the list passed in, not to the masks returned, so b keeps its place 3
    // although it is the second mask.
    EXPECT_EQ(masks[1].region, 3u);
    // A span is row, first column and last column, both ends included. Row 1 of the first mask
    // falls into two, 1 to 6 and 10 alone.
    EXPECT_EQ(masks[0].mask.spans.front(), (TPixelSpan{1, 1, 6}));
    EXPECT_EQ(masks[0].mask.spans[1], (TPixelSpan{1, 10, 10}));
    // Ten columns less three, times ten rows, makes 70 for each box.
    EXPECT_EQ(masks[0].mask.Pixels(), 70);
    EXPECT_EQ(masks[1].mask.Pixels(), 70);
    // Shared pixels count once: columns 1 to 15 without 7 to 9 are 12, times 10 rows, where adding
    // the two masks would give 140.
    EXPECT_EQ(Unite(masks[0].mask, masks[1].mask).Pixels(), 120);
}

// ---- Region statistics ----

TEST(RegionStatistics, EqualTheRectanglesOnABox) {
    for (const std::int32_t typ : {4, 9, 32}) {
        SCOPED_TRACE(typ);
        std::vector<double> v = it::Noise(50, 40, typ == 4 ? 100 : 1000, 20, 7);
        if (typ == 32) {
            // The index counts from 0 and the image from 1, so these are pixels (13, 4) and (31,
            // 21). Both lie inside the box, which makes the two ways of counting have to skip and
            // report them alike.
            v[3 * 50 + 12] = std::nan("");
            v[20 * 50 + 30] = INFINITY;
        }
        const TRawImage image = it::ImageOf(typ, 50, 40, v);
        TRegion box;
        box.shape = TRegionShape::Box;
        // 20.5 - 12 = 8.5 and 20.5 + 12 = 32.5 give columns 9 to 32, and 15 - 13.5 = 1.5 and 28.5
        // give rows 2 to 28: just the rectangle passed to ComputeStatistics.
        box.centre = {20.5, 15};
        box.width = 24;   // columns 9..32
        box.height = 27;  // rows 2..28
        const TRegionMask mask = RegionMask(box, 50, 40);
        const TStatistics a = ComputeMaskStatistics(image, mask);
        const TStatistics b = ComputeStatistics(image, {9, 2, 32, 28});
        EXPECT_EQ(a.count, b.count);
        EXPECT_EQ(a.nonfinite, b.nonfinite);
        EXPECT_EQ(a.min, b.min);
        EXPECT_EQ(a.max, b.max);
        EXPECT_EQ(a.median, b.median);
        EXPECT_EQ(a.mad_std, b.mad_std);
        EXPECT_EQ(a.zscale, b.zscale);
        // Floating-point sums can differ in their last digits with the order of adding, so mean
        // and deviation get a relative tolerance, while the values above must agree exactly.
        EXPECT_NEAR(a.mean, b.mean, 1e-12 * std::abs(b.mean));
        EXPECT_NEAR(a.stddev, b.stddev, 1e-9 * b.stddev);
    }
}

// A region that covers no pixel still gets its row, with count 0 and NaN for the values, so rows
// stay matched to regions. isnan is needed because NaN never equals itself.
TEST(RegionStatistics, GiveNaNForARegionOffTheImage) {
    const TRawImage image = it::ImageOf(9, 10, 10, it::Noise(10, 10, 100, 5, 1));
    TRegion far;
    far.centre = {50, 50};
    far.radius = 3;
    const auto rows = ComputeRegionsStatistics(image, {far});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].statistics.count, 0);
    EXPECT_TRUE(std::isnan(rows[0].statistics.median));
    EXPECT_TRUE(std::isnan(rows[0].statistics.zscale[1]));
}

// ---- Colour maps and bar ----

TEST(ColourMaps, FollowDs9sDefinitions) {
    // Entry k stands for x = k / 255. Heat at 51 has x = 0.2, so red is 0.2 / 0.34 * 255 = 150 and
    // green 0.2 * 255 = 51.
    const struct {
        TColourMap map;
        std::size_t entry;
        std::array<std::uint8_t, 3> colour;
    } cases[] = {
        {TColourMap::Heat, 0, {0, 0, 0}},         {TColourMap::Heat, 255, {255, 255, 255}},
        {TColourMap::Heat, 51, {150, 51, 0}},      // x 0.2: red 0.2 / 0.34, blue still 0
        {TColourMap::Heat, 204, {255, 204, 115}},  // x 0.8: blue (0.8 - 0.65) / 0.33
        {TColourMap::Cool, 255, {255, 255, 255}}, {TColourMap::Cool, 102, {5, 62, 192}},  // x 0.4
        {TColourMap::A, 64, {1, 254, 85}},  // x 64/255: blue (x - 0.125) / 0.375
        {TColourMap::A, 255, {255, 255, 0}},      {TColourMap::B, 64, {1, 0, 254}},
        {TColourMap::B, 191, {255, 254, 0}},  // x 191/255: green 0.996
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.map)) + " entry " + std::to_string(c.entry));
        const auto colour = ColourMapTable(c.map)[c.entry];
        // One step of tolerance leaves room for rounding or cutting: Heat's blue at 204 is 0.15 /
        // 0.33 * 255 = 115.9, listed as 115.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(colour[k], c.colour[k], 1);
    }
}

TEST(ColourMaps, KeepTheGreyPalettesAndTheirNames) {
    EXPECT_EQ(ColourMapPalette(TColourMap::Tinted), MakePalette(TPaletteKind::Tinted));
    EXPECT_EQ(ColourMapPalette(TColourMap::Grey), MakePalette(TPaletteKind::Grey));
    const TRgbPalette viridis = ColourMapPalette(TColourMap::Viridis);
    const TColourTable table = ColourMapTable(TColourMap::Viridis);
    EXPECT_EQ(viridis[0], table[0]);
    // The palette has fewer levels than the table has entries, so the table is stretched over
    // indices 0 to 254: 254 takes the last entry, and 127 takes 127 * 255 / 254 = 127.5, rounded
    // up to 128.
    EXPECT_EQ(viridis[254], table[255]);
    EXPECT_EQ(viridis[127], table[128]);
    // Pixels that are not finite keep their own colour in the palette, whichever map is chosen.
    EXPECT_EQ(viridis[kNonFiniteIndex], kNonFiniteColour);
    for (const TColourMapName& n : ColourMapNames()) EXPECT_EQ(FindColourMap(n.name), n.map);
    EXPECT_EQ(FindColourMap("Get\xF6nt"), TColourMap::Tinted);
    EXPECT_FALSE(FindColourMap("jet"));
}

TEST(ColourBar, ShowsTheLevelsAndTicksInRawValues) {
    const TRgbPalette grey = MakePalette(TPaletteKind::Grey);
    // A bar 255 pixels wide gives each grey level one column, so the first must be black and
    // column 254 white.
    const TColourBar bar = MakeColourBar({{0, 1000}, TCurve::Linear, false}, grey, 255, 2);
    EXPECT_EQ(bar.rgb.size(), 255u * 2 * 3);
    EXPECT_EQ(bar.rgb[0], 0);
    EXPECT_EQ(bar.rgb[254 * 3], 255);
    std::vector<double> values;
    for (const auto& t : bar.ticks) {
        values.push_back(t.value);
        // The position is a fraction of the bar's length, so 200 in the range 0 to 1000 sits at
        // 0.2.
        EXPECT_NEAR(t.position, t.value / 1000, 1e-12);
    }
    EXPECT_EQ(values, (std::vector<double>{0, 200, 400, 600, 800, 1000}));
    EXPECT_EQ(bar.ticks[1].label, "200");
    // The log curve: ticks where the curve puts them, round values, in order along the bar.
    const TStretch log{{100, 5100}, TCurve::Log, true};
    const TColourBar logBar = MakeColourBar(log, grey, 300, 1, 5);
    EXPECT_EQ(logBar.rgb[0], 255);  // inverted: white at the low end
    ASSERT_GE(logBar.ticks.size(), 4u);
    for (std::size_t k = 0; k < logBar.ticks.size(); ++k) {
        const auto& t = logBar.ticks[k];
        // The value is first brought to 0..1 over the range 100 to 5100 and then sent through the
        // curve. Inverting swaps the colours only, so the ticks stay where they would be without
        // it.
        EXPECT_NEAR(t.position, CurveValue(TCurve::Log, (t.value - 100) / 5000), 1e-12);
        if (k > 0) {
            EXPECT_GT(t.value, logBar.ticks[k - 1].value);
        }
        // RawValueAt has to undo the curve; the tolerance is scaled by the width of the range,
        // 5000.
        EXPECT_NEAR(RawValueAt(log, t.position), t.value, 1e-9 * 5000);
    }
}

// ---- Smoothing, magnifier, pixel table ----

TEST(Smoothing, DrawsTheViewportAsTheRendererDrawsTheSmoothedImage) {
    const int w = 300, h = 200;
    const TRawImage image = it::ImageOf(9, w, h, it::Noise(w, h, 1000, 50, 3));
    const TPyramid pyramid(image);
    TGreyMapping mapping({{900, 1100}, TCurve::Linear, false});
    mapping.BuildRawTable(9);
    const TSmoothing boxcar{TSmoothingKernel::Boxcar, 2, 1};
    // At 1:1 and above: the renderer's picture of the smoothed image.
    const std::vector<float> smoothed = SmoothImage(image, image.Whole(), boxcar);
    // The floats are handed over as bytes, four to a value. The vector lives to the end of the
    // test, so its memory stays valid for as long as the image is used.
    const TRawImage whole = TRawImage::FromValues(
        32, w, h, {reinterpret_cast<const std::uint8_t*>(smoothed.data()), smoothed.size() * 4});
    const TPyramid wholePyramid(whole);
    for (const TViewport view :
         {TViewport{40.5, 30.5, 2, 120, 90, 7}, TViewport{-10.25, 150.5, 1, 100, 80, 7}}) {
        TRendered a, b;
        // Smooths for the viewport alone, yet must match a picture cut from the wholly smoothed
        // image, so neighbours just outside the view have to count. The second view also starts
        // left of column 1 and ends below the last row.
        RenderSmoothedViewport(image, pyramid, mapping, view, boxcar, a);
        RenderViewport(whole, wholePyramid, mapping, view, b);
        EXPECT_EQ(a.indices, b.indices);
        EXPECT_EQ(a.shownX0, b.shownX0);
        EXPECT_EQ(a.shownY1, b.shownY1);
    }
    // Below 1:1 with a radius smaller than a cell: the picture without smoothing.
    const TViewport reduced{0.5, 0.5, 0.25, 80, 60, 7};
    TRendered a, b;
    // At scale 0.25 a picture pixel covers 4 x 4 image pixels, wider than the radius of 1, so
    // smoothing must leave the picture as it is.
    RenderSmoothedViewport(image, pyramid, mapping, reduced, {TSmoothingKernel::Tophat, 1, 1}, a);
    RenderViewport(image, pyramid, mapping, reduced, b);
    EXPECT_EQ(a.indices, b.indices);
    // A mean of its neighbours: a smoothed flat image stays flat, edges included.
    const TRawImage flat = it::ImageOf(32, 30, 20, std::vector<double>(600, 5.5));
    for (const auto kernel :
         {TSmoothingKernel::Boxcar, TSmoothingKernel::Tophat, TSmoothingKernel::Gaussian}) {
        // The area touches the upper and right edges, where a radius of 10 reaches far beyond the
        // image. The result stays at 5.5 only if the weights are normed over the neighbours that
        // exist; counting missing ones as 0 would darken the edges.
        for (const float v : SmoothImage(flat, {3, 1, 30, 20}, {kernel, 10, 2.5}))
            EXPECT_NEAR(v, 5.5f, 1e-5);
    }
}

TEST(CursorTools, MagnifyAndTabulateThePixelsAroundTheCursor) {
    const TRawImage image = it::ImageOf(9, 20, 10, it::Noise(20, 10, 500, 30, 5));
    const TPyramid pyramid(image);
    TGreyMapping mapping({{400, 600}, TCurve::Sqrt, false});
    mapping.BuildRawTable(9);
    TRendered loupe;
    RenderMagnifier(image, pyramid, mapping, {3, 4}, 8, 64, 200, loupe);
    ASSERT_EQ(loupe.indices.size(), 64u * 64);
    // The pixel under the cursor at the middle, 8 device pixels wide; left of column 1 outside.
    EXPECT_EQ(loupe.indices[32 * 64 + 32], GreyIndex(mapping.Stretch(), image.Value(3, 4)));
    // At 8 device pixels each, the cursor's pixel takes columns 28 to 35 of the 64, so 28 is its
    // first.
    EXPECT_EQ(loupe.indices[32 * 64 + 28], GreyIndex(mapping.Stretch(), image.Value(3, 4)));
    // Column 4 is 24 to the left of 28, three image pixels from column 3, which leads to column 0
    // outside the image and to the index 200 passed in.
    EXPECT_EQ(loupe.indices[32 * 64 + 4], 200);

    // Centred on the lower left pixel of a 20 x 10 image, so column 0 and row 11 fall outside; the
    // cells run row by row, with the cursor at index 4.
    const TPixelTable table = MakePixelTable(image, 1, 10, 3);
    EXPECT_EQ(table.X0(), 0);
    EXPECT_FALSE(table.inside[0]);
    EXPECT_EQ(table.values[4], image.Value(1, 10));
    const auto value = [&](int x, int y) {
        return std::to_string(static_cast<int>(image.Value(x, y)));
    };
    // Outside cells stay empty but keep their tabs, so the columns still line up when pasted into
    // a table; brackets mark the cursor's pixel.
    EXPECT_EQ(PixelTableText(table), "y \\ x\t0\t1\t2\n9\t\t" + value(1, 9) + "\t" + value(2, 9) +
                                         "\n10\t\t[" + value(1, 10) + "]\t" + value(2, 10) +
                                         "\n11\t\t\t\n");
    const TRawImage floats = it::ImageOf(32, 3, 3, {1.5, NAN, 3, 4, 0.1, INFINITY, 7, 8, 9});
    // Floats are printed with as few digits as they need: 0.1, not the longer decimal that the
    // float really holds.
    EXPECT_EQ(PixelTableText(MakePixelTable(floats, 2, 2, 3)),
              "y \\ x\t1\t2\t3\n1\t1.5\tnan\t3\n2\t4\t[0.1]\tinf\n3\t7\t8\t9\n");
    // Only an odd size has a middle cell for the cursor, so 4 is refused.
    EXPECT_THROW(MakePixelTable(image, 1, 1, 4), std::logic_error);
}

// ---- Contours ----

TEST(Contours, LevelsAndLinesAroundAPeak) {
    EXPECT_EQ(ContourLevels({0, 100}, 5, TContourSpacing::Linear),
              (std::vector<double>{0, 25, 50, 75, 100}));
    const std::vector<double> log = ContourLevels({0, 1000}, 4, TContourSpacing::Log);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log.front(), 0);
    EXPECT_EQ(log.back(), 1000);
    // Both ends are levels, and the steps between are even in the logarithm of value + 1: the
    // second of four is the cube root of 1001, less 1, about 9.
    EXPECT_NEAR(log[1], (std::pow(1001.0, 1.0 / 3) - 1), 1e-9);

    // A cone: the line at a level is a closed ring about its tip, at the radius where it meets
    // the level.
    const int n = 41;
    std::vector<float> cone(n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            cone[static_cast<std::size_t>(j * n + i)] =
                static_cast<float>(100 - 5 * std::hypot(i - 20, j - 20));
    // The grid starts at coordinate 1, so the tip at index 20 lies at (21, 21). Level 50 is met at
    // radius 10 and level 80 at radius 4, both well inside the 41 x 41 field, so the rings can
    // close.
    const auto lines = TraceContours({cone.data(), n, n, 1, 1, 1}, std::vector<double>{50, 80});
    ASSERT_EQ(lines.size(), 2u);
    for (const TContourLine& line : lines) {
        EXPECT_TRUE(line.closed);
        EXPECT_EQ(line.points.front(), line.points.back());
        const double radius = (100 - line.level) / 5;
        // The line is made of straight pieces between grid cells and so strays a little from the
        // true circle.
        for (const TImagePoint& p : line.points)
            EXPECT_NEAR(std::hypot(p.x - 21, p.y - 21), radius, 0.15);
    }
    const TRegionFile file = ContourRegions(lines, "cyan");
    ASSERT_EQ(file.regions.size(), 2u);
    EXPECT_EQ(file.regions[0].shape, TRegionShape::Polygon);
    // The closing point and the points repeated where the ring passes through a grid point left
    // out.
    const auto& vertices = file.regions[0].vertices;
    EXPECT_LT(vertices.size(), lines[0].points.size());
    // A lower bound as well, so that dropping repeated points cannot thin the ring out unnoticed.
    EXPECT_GT(vertices.size(), 20u);
    // A polygon closes itself, so the first point must not come again at the end, although the
    // contour line repeats it.
    EXPECT_NE(vertices.front(), vertices.back());
    EXPECT_EQ(std::adjacent_find(vertices.begin(), vertices.end()), vertices.end());
    EXPECT_EQ(file.regions[0].properties, "tag={contour 50}");
    EXPECT_EQ(file.regions[0].colour, "cyan");
}

}  // namespace
