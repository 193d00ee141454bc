#include "ImageTexts.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "rtl/number_text.h"
#include "vcl/text.h"

namespace korimo {

namespace {

using C = TImageCommand;

const TImageKey kImageKeys[] = {
    {C::ZoomIn, "+; =; Num++", nullptr, nullptr,
     "Vergr\xF6\xDF"
     "ern (auf die n\xE4"
     "chste Zweierpotenz)",
     "zoom in to the next power of two"},
    {C::ZoomOut, "-; Num+-", nullptr, nullptr,
     "Verkleinern (auf die n\xE4"
     "chste Zweierpotenz)",
     "zoom out to the next power of two"},
    {C::Fit, "0; Num+0", nullptr, nullptr, "Ganzes Bild einpassen",
     "fit the whole image into the window"},
    {C::OneToOne, "1; Num+1", nullptr, nullptr, "Ein Bildpixel je Bildschirmpixel",
     "one image pixel per device pixel"},
    {C::PanLeft, "Left", nullptr, nullptr, "Ansicht nach links schieben", "pan left"},
    {C::PanRight, "Right", nullptr, nullptr, "Ansicht nach rechts schieben", "pan right"},
    {C::PanUp, "Up", nullptr, nullptr, "Ansicht nach oben schieben", "pan up"},
    {C::PanDown, "Down", nullptr, nullptr, "Ansicht nach unten schieben", "pan down"},
    {C::FullScreen, "F11", nullptr, nullptr, "Vollbild ein und aus", "full screen on and off"},
    {C::ClearMarks, "Esc", nullptr, nullptr,
     "Sternmessung und Rechteck l\xF6"
     "schen",
     "clear the star measurement and the rectangle"},
    {C::MarkFrame, "M", nullptr, nullptr, "Gezeigtes Bild zum Blinken markieren",
     "mark the frame shown, for blinking"},
    {C::Blink, "B", nullptr, nullptr,
     "Zwischen markiertem und aktuellem Bild wechseln (gleicher Zoom, Ort und Schnitte)",
     "toggle between the marked and the current frame at the same zoom, place and cuts"},
    {C::PreviousFile, "PgUp", nullptr, nullptr,
     "Vorige OES-Datei des Ordners (das Hauptfenster folgt)",
     "previous OES file of the folder (the main window follows)"},
    {C::NextFile, "PgDown", nullptr, nullptr,
     "N\xE4"
     "chste OES-Datei des Ordners (das Hauptfenster folgt)",
     "next OES file of the folder (the main window follows)"},
    {C::CopyView, "Ctrl+C", nullptr, nullptr, "Ansicht kopieren", "copy the view as shown"},
    {C::SaveView, "Ctrl+S", nullptr, nullptr, "Ansicht als PNG speichern",
     "save the view as shown as PNG"},
    {C::SaveImage, "Ctrl+Shift+S", nullptr, nullptr,
     "Ganzes Bild in voller Aufl\xF6sung mit der Streckung als Graustufen-PNG speichern",
     "save the whole image at full resolution with the current stretch as 8-bit grey PNG"},
    {C::Help, "F1", nullptr, nullptr,
     "Diese \xDC"
     "bersicht",
     "this list of keys"},
    {C::WheelZoom, "", "Mausrad", "mouse wheel", "Zoomen um den Mauszeiger",
     "zoom about the mouse pointer"},
    {C::DragPan, "", "Ziehen", "drag", "Bild verschieben", "pan"},
    {C::DragRectangle, "", "Umschalt+Ziehen", "Shift+drag", "Statistik des Rechtecks",
     "statistics of the rectangle"},
    {C::MeasureStar, "", "Strg+Klick", "Ctrl+click", "Hellsten Stern in der N\xE4he messen",
     "measure the brightest star nearby"},
};

std::string WithSeparator(std::string text, char decimalSeparator) {
    for (char& c : text) {
        if (c == '.') c = decimalSeparator;
    }
    return text;
}

std::string Padded(const char* label, const std::string& value) {
    std::string line = label;
    while (line.size() < 16) line += ' ';
    return line + value;
}

}  // namespace

std::span<const TImageKey> ImageKeys() {
    return kImageKeys;
}

std::string ImageHelpText() {
    std::string text;
    for (const TImageKey& key : kImageKeys) {
        std::string keys;
        if (key.GestureGerman != nullptr) {
            keys = key.GestureGerman;
        } else {
            QStringList names;
            for (const QKeySequence& sequence :
                 QKeySequence::listFromString(QString::fromLatin1(key.Keys))) {
                names.append(sequence.toString(QKeySequence::NativeText));
            }
            keys = vcl::FromQString(names.join(QStringLiteral(", ")));
        }
        text += keys + "\t" + key.German + "\n";
    }
    return text;
}

std::string CannotShowText(const std::string& fileName, const std::string& reason) {
    return fileName + ": " + reason;
}

std::string NumberText(double value, int digits, char decimalSeparator) {
    if (std::isnan(value)) return "keine Zahl";
    if (std::isinf(value)) return value > 0 ? "+unendlich" : "-unendlich";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return WithSeparator(buffer, decimalSeparator);
}

std::string RawValueText(double value, bool isFloat, char decimalSeparator) {
    if (!std::isfinite(value)) return NumberText(value, 1, decimalSeparator);
    if (!isFloat) return rtl::FormatInt(static_cast<std::int64_t>(value));
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value)).ptr;
    return WithSeparator(std::string(buffer, end), decimalSeparator);
}

std::string PixelText(int x, int y, const std::string& value) {
    std::string text = "x " + rtl::FormatInt(x) + "   y " + rtl::FormatInt(y);
    if (!value.empty()) text += "   Wert " + value;
    return text;
}

std::string ZoomText(double zoom, char decimalSeparator) {
    return "Zoom " + NumberText(zoom * 100, 4, decimalSeparator) + " %";
}

std::string FrameText(const std::string& fileName, bool marked, bool showsMarked) {
    if (showsMarked)
        return fileName +
               " (markiertes Bild, B kehrt zur\xFC"
               "ck)";
    if (marked) return fileName + " (B zeigt das markierte Bild)";
    return fileName;
}

std::string MarkedText(const std::string& fileName) {
    return "Markiert: " + fileName;
}

std::string SavedText(const std::string& path) {
    return "Gespeichert: " + path;
}

std::vector<std::string> StatisticsLines(const inspect::TStatistics& s, bool wholeImage,
                                         const inspect::TPixelRect& rect, bool isFloat,
                                         char decimalSeparator) {
    const auto number = [&](double v) { return NumberText(v, 8, decimalSeparator); };
    const auto raw = [&](double v) { return RawValueText(v, isFloat, decimalSeparator); };
    std::vector<std::string> lines;
    lines.push_back(wholeImage
                        ? std::string("Ganzes Bild")
                        : "Rechteck x " + rtl::FormatInt(rect.x0) + ".." + rtl::FormatInt(rect.x1) +
                              ", y " + rtl::FormatInt(rect.y0) + ".." + rtl::FormatInt(rect.y1));
    lines.push_back(Padded("Anzahl", rtl::FormatInt(s.count)));
    lines.push_back(Padded("Minimum", raw(s.min)));
    lines.push_back(Padded("Maximum", raw(s.max)));
    lines.push_back(Padded("Mittelwert", number(s.mean)));
    lines.push_back(Padded("Median", number(s.median)));
    lines.push_back(Padded("Standardabw.", number(s.stddev)));
    lines.push_back(Padded("Robustes Sigma", number(s.mad_std)));
    lines.push_back(Padded("Nicht endlich", rtl::FormatInt(s.nonfinite)));
    const auto cut = [&](double v) { return NumberText(v, 6, decimalSeparator); };
    lines.push_back(Padded("ZScale", cut(s.zscale[0]) + " .. " + cut(s.zscale[1])));
    return lines;
}

std::vector<std::string> StarLines(const inspect::TStarResult& star, char decimalSeparator) {
    const auto fixed = [&](double v, int decimals) {
        if (!std::isfinite(v)) return NumberText(v, 1, decimalSeparator);
        return WithSeparator(rtl::FormatFixed(v, 0, decimals), decimalSeparator);
    };
    return {
        Padded("Zentrum x", fixed(star.x, 3)),
        Padded("Zentrum y", fixed(star.y, 3)),
        Padded("Spitze", fixed(star.peak, 1) + " \xFC"
                                               "ber Grund"),
        Padded("Hintergrund", fixed(star.background, 1)),
        Padded("FWHM x", fixed(star.fwhm_x, 2) + " Pixel"),
        Padded("FWHM y", fixed(star.fwhm_y, 2) + " Pixel"),
        Padded("FWHM", fixed(star.fwhm, 2) + " Pixel"),
        Padded("Fluss", fixed(star.flux, 0)),
        Padded("Signal/Rauschen", fixed(star.snr, 1)),
    };
}

}  // namespace korimo
