// Regions of an image (circle, ellipse, box, polygon, and the point and text marks) and DS9's
// region files, in which astronomers pass them between DS9, astropy-regions, photutils and their
// scripts.
//
// The one mapping between Korimo's coordinates and DS9's image coordinates: Korimo counts rows
// from the file's first row (raw_image.h), DS9 counts the rows of a FITS image from its first
// row, which FITS viewers draw at the bottom, and Korimo's FITS export writes the file's rows
// last to first (so that the picture stands the right way up). So on the FITS export of a file of
// height rows
//     x_ds9 = x,   y_ds9 = height + 1 - y,
// both with the centre of a pixel at whole numbers. Angles are counted counter-clockwise as the
// picture is shown, in both (Korimo draws the file's first row at the top, FITS viewers draw the
// export's last row there), so an angle keeps its value. A region file written here for an OES
// file lands on the same pixels when DS9 or astropy-regions open the file's FITS export.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/errors.h"

namespace korimo::inspect {

// A point in Korimo's image coordinates (x column, y row from the file's first row).
struct TImagePoint {
    double x = 0;
    double y = 0;
    bool operator==(const TImagePoint&) const = default;
};

// Korimo's coordinates to DS9's image coordinates on the FITS export of an image of height rows,
// and back (the mapping is its own inverse).
TImagePoint ToDs9Image(TImagePoint p, int height);
TImagePoint FromDs9Image(TImagePoint p, int height);

enum class TRegionShape { Circle, Ellipse, Box, Polygon, Point, Text };

// DS9's name of the shape: "circle", "ellipse", "box", "polygon", "point", "text".
const char* ShapeName(TRegionShape shape);

struct TRegion {
    TRegionShape shape = TRegionShape::Circle;
    bool exclude = false;  // DS9's "-": its pixels are taken out of the other regions
    TImagePoint centre;    // every shape but the polygon
    double radius = 0;     // circle
    double radiusX = 0;    // ellipse: the semi-axis along its own x axis,
    double radiusY = 0;    // and along its own y axis
    double width = 0;      // box: the full sides along its own x and y axes
    double height = 0;
    double angle = 0;  // ellipse and box: degrees, counter-clockwise as shown, from the x axis
    std::vector<TImagePoint> vertices;  // polygon
    std::string colour;                 // DS9's "color" ("red", "#ff8000"); empty: the global one
    std::string text;                   // DS9's "text": the label, and a text mark's text
    // The other properties after "#" as the file had them ("width=2 tag={group 1}"), kept so
    // that a file read and written again keeps them.
    std::string properties;
    int line = 0;  // the line of the file it was read from; 0 for a region made here

    // True for the shapes that cover pixels (not the point and text marks).
    bool HasArea() const;
};

struct TRegionFile {
    // The properties of the file's "global" lines, one after the other as the file had them.
    std::string global;
    // The file's comment lines as they stand ("# Filename: m42.fits"), without its
    // "# Region file format" line, which the writer puts first.
    std::vector<std::string> comments;
    std::vector<TRegion> regions;
};

// A region file that cannot be taken: its message names the line and why (German, from
// rtl/messages.h).
class ERegionFile : public rtl::ERtlError {
public:
    using ERtlError::ERtlError;
};

// Reads DS9 region text for an image of height rows. Taken: the coordinate systems image and
// physical (which is image on Korimo's FITS export: it has no LTM/LTV keywords), and a file that
// names none (DS9 then takes physical); circle, ellipse and box (each with or without the angle),
// polygon, point (also DS9's "circle point" and the like) and text (also as DS9 writes it,
// "# text(x,y) text={...}"); "+" or "-" before a shape, and the property include=0 for "-";
// several regions on a line, separated by ";"; parameters in parentheses or after blanks,
// separated by commas or blanks, numbers with or without DS9's "i" for image pixels; comment
// lines. Refused with ERegionFile, naming the line: any other coordinate system (fk5, icrs,
// galactic, wcs, linear, ...), any other shape (annulus, line, vector, panda, composite, ...,
// and the rings that DS9 writes as an ellipse or box with more sizes), angular units and
// sexagesimal numbers, a wrong number of parameters, a size not above 0.
TRegionFile ParseDs9Regions(std::string_view text, int height);

// The same from a file; ERegionFile also when it cannot be read.
TRegionFile ReadDs9RegionFile(const std::string& path, int height);

// The text of a DS9 region file for an image of height rows: "# Region file format: DS9 version
// 4.1", the comment lines, the global line (when there are global properties), "image", then
// one line per region with its properties after "#" (color, text, then the others). Numbers are
// the shortest texts that read back exactly. Text marks are written as DS9 writes them,
// "# text(x,y) text={...}".
std::string FormatDs9Regions(const TRegionFile& file, int height);

// Writes that text to path through an atomic file (rtl::TAtomicFile, on the disk when it
// returns); an existing file is replaced. rtl::EOutputError when it cannot be written.
void WriteDs9RegionFile(const std::string& path, const TRegionFile& file, int height);

}  // namespace korimo::inspect
