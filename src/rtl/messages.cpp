/*
 * Builds the program's German messages that have variable parts, by joining fixed wording with the
 * caller's names, numbers and reasons. The functions keep no state and need no order of calls;
 * each returns a new string. Text typed by the user mostly goes through Quoted, which converts it
 * to Windows-1252 to match the umlaut bytes in the literals. Other names and paths are joined byte
 * for byte, so their encoding is the caller's concern.
 */
#include "rtl/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rtl/cp1252.h"
#include "rtl/number_text.h"
#include "rtl/version.h"

namespace korimo::rtl {

// The parentheses are added even for an empty detail, which would give "lead ()".
std::string WithDetail(const std::string& lead, const std::string& detail) {
    return lead + " (" + detail + ")";
}

std::string UnsupportedTypLine(std::int32_t Typ) {
    return "Pixeltyp " + FormatInt(Typ) + " wird nicht unterst\xFCtzt";
}

// Capping at 1e9 before rounding keeps a huge radius within a 32-bit int. lround rounds halves
// away from zero, so 2.5 is shown as 3. The literal is split after \xFC because a hex escape takes
// in every hex digit that follows, and the b and e of "ber" are such digits.
std::string NoStarText(double radius) {
    return "Kein Stern im Umkreis von " +
           FormatInt(static_cast<int>(std::lround(std::min(radius, 1e9)))) +
           " Pixeln (nichts liegt 5 Sigma \xFC"
           "ber dem Hintergrund)";
}

// The size is tested first, since a width of 0 would otherwise give the range "1 bis 0".
std::string OutsideTheImage(const std::string& message, int width, int height) {
    if (width <= 0 || height <= 0) return message + " (das Bild hat keine Pixel)";
    return message + " (Spalten 1 bis " + FormatInt(width) + ", Zeilen 1 bis " + FormatInt(height) +
           ")";
}

std::string NoPixelsText(std::int32_t dx, std::int32_t dy) {
    return std::string(kMsgNoPixels) + " (dx " + FormatInt(dx) + ", dy " + FormatInt(dy) + ")";
}

// The name is not converted and the words around it are ASCII, so a UTF-8 name leaves the whole
// text valid UTF-8.
std::string ArgumentMissing(const std::string& name) {
    return "Das Argument " + name + " fehlt";
}

// The hint explains that an argument such as -5 has to follow "--" to be taken as a value.
std::string NotAnOption(const std::string& given, const std::string& command, bool looksNegative) {
    std::string text = Quoted(given) + " ist keine Option von " + command;
    if (looksNegative) {
        text += std::string(" (ein Argument, das mit ") + kOpeningQuote + "-" + kClosingQuote +
                " beginnt, steht nach " + kOpeningQuote + "--" + kClosingQuote + ")";
    }
    return text;
}

std::string ArgumentTooMany(const std::string& given) {
    return Quoted(given) + " ist ein Argument zu viel";
}

std::string OptionNeedsValue(const std::string& name) {
    return "Die Option " + name + " braucht einen Wert";
}

std::string OptionTwice(const std::string& name) {
    return "Die Option " + name + " darf nur einmal stehen";
}

std::string RadiusTooSmall(const std::string& value, double smallest) {
    return Quoted(value) + " ist zu klein: der Stern l\xE4sst sich erst ab einem Umkreis von " +
           SignificantText(smallest, 7) + " Pixel anpassen";
}

// The quotation marks are single Windows-1252 bytes, so given is converted before they are put
// around it. Pass the raw text: a result of this function must not be converted again.
std::string Quoted(const std::string& given) {
    return kOpeningQuote + FileNameToCp1252(given) + kClosingQuote;
}

std::string BadSourceDateEpoch(const std::string& value, long long latest) {
    return "SOURCE_DATE_EPOCH muss eine ganze Zahl von Sekunden seit 1970 sein, von 0 bis " +
           std::to_string(latest) + " (Ende des Jahres 9999), nicht " + Quoted(value);
}

std::string NotAWholeNumber(const std::string& value, int lowest, int highest) {
    return Quoted(value) + " ist keine ganze Zahl von " + std::to_string(lowest) + " bis " +
           std::to_string(highest);
}

std::string NotANumber(const std::string& value) {
    return Quoted(value) + " ist keine Zahl";
}

// The range leaves out 0 but includes highest.
std::string NotAPositiveNumber(const std::string& value, int highest) {
    return Quoted(value) + " ist keine Zahl \xFC" + "ber 0 bis " + FormatInt(highest);
}

std::string NotARegion(const std::string& value) {
    return Quoted(value) + " ist kein Bereich X0,Y0,X1,Y1 aus vier ganzen Zahlen";
}

std::string SameOutput(const std::string& output, const std::string& first) {
    return "dieselbe Zieldatei " + output + " wie " + first;
}

std::string VersionLine(const std::string& program) {
    return program + " " + kKorimoVersion;
}

// Two 20-digit counts and the fixed words take 65 characters, which leaves 30 for the rate.
// snprintf cuts off anything longer and still ends the line with a null. A rate of 3.46 is printed
// as 3.5.
std::string BatchProgress(std::size_t done, std::size_t total, double perSecond) {
    char line[96];
    std::snprintf(line, sizeof line, "%zu von %zu Dateien, %.1f Dateien/s", done, total, perSecond);
    return line;
}

std::string CannotShowText(const std::string& fileName, const std::string& reason) {
    return fileName + ": " + reason;
}

std::string PixelText(int x, int y, const std::string& value) {
    std::string text = "x " + FormatInt(x) + "   y " + FormatInt(y);
    if (!value.empty()) text += "   Wert " + value;
    return text;
}

std::string ZoomText(const std::string& percent) {
    return "Zoom " + percent + " %";
}

// showsMarked takes precedence over marked, so with both set the text offers the way back.
// fileName is joined to a Windows-1252 literal unconverted, so it should already be in that
// encoding.
std::string FrameText(const std::string& fileName, bool marked, bool showsMarked) {
    if (showsMarked) {
        return fileName +
               " (markiertes Bild, B kehrt zur\xFC"
               "ck)";
    }
    if (marked) return fileName + " (B zeigt das markierte Bild)";
    return fileName;
}

std::string MarkedText(const std::string& fileName) {
    return "Markiert: " + fileName;
}

std::string SavedText(const std::string& path) {
    return "Gespeichert: " + path;
}

// Both x bounds come before the y bounds, unlike the X0,Y0,X1,Y1 order the user types. All four
// are ints, so the compiler does not notice a swap.
std::string RectangleText(int x0, int x1, int y0, int y1) {
    return "Rechteck x " + FormatInt(x0) + ".." + FormatInt(x1) + ", y " + FormatInt(y0) + ".." +
           FormatInt(y1);
}

// ---- Regions, colour maps, smoothing and contours of the image window ----

std::string RegionFileLine(int line, const std::string& what) {
    return "Zeile " + FormatInt(line) + " der Regionsdatei: " + what;
}

std::string RegionSystemUnsupported(const std::string& system) {
    return "Das Koordinatensystem " + Quoted(system) +
           " wird nicht unterst\xFCtzt (nur image und physical)";
}

std::string RegionShapeUnsupported(const std::string& shape) {
    return "Die Form " + Quoted(shape) +
           " wird nicht unterst\xFCtzt (nur circle, ellipse, box, polygon, point und text)";
}

std::string RegionNotANumber(const std::string& text) {
    return Quoted(text) + " ist keine Zahl in Bildkoordinaten";
}

// needs must not be null, as it is appended as a C string. Only a count of 1 takes the singular: 0
// gives "0 Werte", 1 gives "1 Wert".
std::string RegionParameterCount(const std::string& shape, const char* needs, std::size_t count) {
    return Quoted(shape) + " braucht " + needs + ", nicht " +
           FormatInt(static_cast<std::int64_t>(count)) + (count == 1 ? " Wert" : " Werte");
}

}  // namespace korimo::rtl
