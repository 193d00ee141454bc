// The image window's one table of keys and mouse gestures, from which the window takes its
// shortcuts, F1 its help and the manual page its list (the test of the manual page compares the
// two), and the texts it puts together from its figures; the German words come from the
// catalogue (rtl/messages.h).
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
    // A gesture's name in German (Windows-1252, from the catalogue) and English; null for keys.
    const char* GestureGerman;
    const char* GestureEnglish;
    const char* German;   // what it does, for the help (Windows-1252, from the catalogue)
    const char* English;  // the same for the manual page
};

// Every key and gesture, in the order of the help.
std::span<const TImageKey> ImageKeys();

// The help's text: a line per key or gesture, its keys in the desktop's own names.
std::string ImageHelpText();

// A number as the window shows it: at most `digits` significant digits, the regional decimal
// separator; the catalogue's words for the values that are not finite.
std::string NumberText(double value, int digits, char decimalSeparator);

// A raw value: whole for the integer types, the float's shortest exact text for the float types.
std::string RawValueText(double value, bool isFloat, char decimalSeparator);

// The statistics panel: what it covers (the whole image, or the rectangle x0..x1, y0..y1) and
// its figures, one per line.
std::vector<std::string> StatisticsLines(const inspect::TStatistics& statistics, bool wholeImage,
                                         const inspect::TPixelRect& rect, bool isFloat,
                                         char decimalSeparator);

// The star panel's lines.
std::vector<std::string> StarLines(const inspect::TStarResult& star, char decimalSeparator);

}  // namespace korimo
