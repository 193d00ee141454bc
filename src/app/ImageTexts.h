// The image window's texts, German in Windows-1252, and its one table of keys and mouse gestures,
// from which the window takes its shortcuts, F1 its help and the manual page its list (the test
// of the manual page compares the two).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "inspect/cuts.h"
#include "inspect/star.h"
#include "inspect/statistics.h"
#include "inspect/stretch.h"

namespace korimo {

// What a key or a gesture of the image window does.
enum class TImageCommand {
    ZoomIn,
    ZoomOut,
    Fit,
    OneToOne,
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    FullScreen,
    ClearMarks,
    MarkFrame,
    Blink,
    PreviousFile,
    NextFile,
    CopyView,
    SaveView,
    SaveImage,
    Help,
    // Gestures of the mouse, done by the picture itself.
    WheelZoom,
    DragPan,
    DragRectangle,
    MeasureStar,
};

struct TImageKey {
    TImageCommand Command;
    // The keys, in Qt's portable form separated by "; " (QKeySequence::listFromString); empty
    // for a gesture of the mouse.
    const char* Keys;
    // A gesture's name in German (Windows-1252) and English; null for keys.
    const char* GestureGerman;
    const char* GestureEnglish;
    const char* German;   // what it does, for the help (Windows-1252)
    const char* English;  // the same for the manual page
};

// Every key and gesture, in the order of the help.
std::span<const TImageKey> ImageKeys();

// The help's text: a line per key or gesture, its keys in the desktop's own names.
std::string ImageHelpText();

inline constexpr const char* kImageWindowCaption = "Bildfenster";
inline constexpr const char* kImageHelpCaption = "Tasten des Bildfensters";
inline constexpr const char* kOpenInImageWindow =
    "Im Bildfenster \xF6"
    "ffnen";

// The choices of the stretch, in the order of their lists (TCutRule, TCurve, TPaletteKind).
inline constexpr const char* kCutRuleNames[] = {"Vorschau", "Min/Max", "ZScale",
                                                "99,5 %",   "99,9 %",  "Manuell"};
inline constexpr const char* kCurveNames[] = {"Linear", "Wurzel", "Logarithmisch", "Asinh"};
inline constexpr const char* kPaletteNames[] = {"Get\xF6nt", "Grau"};

inline constexpr const char* kCutsCaption = "Schnitte:";
inline constexpr const char* kLowCaption = "Unten:";
inline constexpr const char* kHighCaption = "Oben:";
inline constexpr const char* kCurveCaption = "Kurve:";
inline constexpr const char* kInvertCaption = "Invertiert";
inline constexpr const char* kPaletteCaption = "Palette:";
inline constexpr const char* kHistogramCaption = "Histogramm (log. H\xE4ufigkeit)";
inline constexpr const char* kStatisticsCaption = "Statistik";
inline constexpr const char* kStarCaption = "Stern (Strg+Klick)";

inline constexpr const char* kMsgNoFile =
    "Kein Bild ge\xF6"
    "ffnet: Doppelklick auf die Vorschau des Hauptfensters oder \x84Im Bildfenster \xF6"
    "ffnen\x93 im Men\xFC der Dateiliste";
inline constexpr const char* kMsgNoPixels = "Das Bild hat keine Pixel";
inline constexpr const char* kMsgNothingMarked = "Kein Bild markiert: M markiert das gezeigte Bild";
inline constexpr const char* kMsgNoOtherFile = "Keine weitere OES-Datei in diesem Ordner";
inline constexpr const char* kMsgNotANumber = "Bitte eine Zahl eingeben";
inline constexpr const char* kSaveViewCaption = "Ansicht als PNG speichern";
inline constexpr const char* kSaveImageCaption = "Ganzes Bild als PNG speichern";
inline constexpr const char* kPngFilter = "PNG-Bilder (*.png)";

// The line for a file that cannot be shown: the file's name, then why.
std::string CannotShowText(const std::string& fileName, const std::string& reason);

// A number as the window shows it: at most `digits` significant digits, the regional decimal
// separator; "keine Zahl", "+unendlich", "-unendlich" for the others.
std::string NumberText(double value, int digits, char decimalSeparator);

// A raw value: whole for the integer types, the float's shortest exact text for the float types.
std::string RawValueText(double value, bool isFloat, char decimalSeparator);

// The status line's parts: the pixel under the mouse and its value, the zoom in per cent.
std::string PixelText(int x, int y, const std::string& value);
std::string ZoomText(double zoom, char decimalSeparator);
// The frame shown: its file name, and whether it is the marked one or has one to blink with.
std::string FrameText(const std::string& fileName, bool marked, bool showsMarked);
std::string MarkedText(const std::string& fileName);
std::string SavedText(const std::string& path);

// The statistics panel: what it covers (the whole image, or the rectangle x0..x1, y0..y1) and
// its figures, one per line.
std::vector<std::string> StatisticsLines(const inspect::TStatistics& statistics, bool wholeImage,
                                         const inspect::TPixelRect& rect, bool isFloat,
                                         char decimalSeparator);

// The star panel's lines.
std::vector<std::string> StarLines(const inspect::TStarResult& star, char decimalSeparator);

}  // namespace korimo
