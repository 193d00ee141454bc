// The program's German texts: every text that korimo, korimo-cli and korimo-thumbnailer show or
// print, in Windows-1252, grouped by where they appear; small functions put together the texts
// that have parts. Every layer takes its texts from here. What stays elsewhere: the captions of
// the main window's, the header dialog's and the intro's own controls (their forms; the image
// window's are here), the identification texts (korimodef), the header dialog's field captions
// (view/header_texts), and the content of files Korimo writes.
//
// The rule: what a user reads is German and comes from here; a broken invariant is a
// std::logic_error in English; a library's own text (cfitsio, libpng, CLI11, the C library) is
// shown only as detail after a German lead (WithDetail).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace korimo::rtl {

// ---- The run time's errors ----------------------------------------------------------------------

inline constexpr const char* kMsgEndOfFile = "Lesen nach Dateiende (EOF)";
inline constexpr const char* kMsgReadFault = "E/A-Fehler beim Lesen der Datei";
inline constexpr const char* kMsgInvalidOp =
    "Fehler bei Flie\xDF"
    "kommaoperation";
inline constexpr const char* kMsgZeroDivide = "Gleitkommadivision durch Null";
inline constexpr const char* kMsgStreamRead =
    "Lesen \xFC"
    "ber das Ende des Speicherstroms";
inline constexpr const char* kMsgOutOfMemory = "Zu wenig Arbeitsspeicher";
// An error of no known kind, and one of the standard library (its text as detail).
inline constexpr const char* kMsgUnknownError = "Unbekannter Fehler";
// A broken invariant (its English text as detail).
inline constexpr const char* kMsgInternalError = "Interner Fehler";

// lead and a library's own text in parentheses: "Die PNG-Datei kann nicht geschrieben werden
// (Invalid IHDR data)".
std::string WithDetail(const std::string& lead, const std::string& detail);

// ---- Failed system calls ------------------------------------------------------------------------

struct TSystemErrorText {
    int Error;         // errno
    const char* Text;  // the reason
};

// The common reasons in the program's own words.
inline constexpr TSystemErrorText kSystemErrorTexts[] = {
    {ENOSPC, "Kein Platz mehr auf dem Datentr\xE4ger"},
    {EDQUOT, "Das Kontingent auf dem Datentr\xE4ger ist ersch\xF6pft"},
    {EFBIG, "Die Datei wird zu gro\xDF"},
    {EACCES, "Zugriff verweigert"},
    {EPERM, "Zugriff verweigert"},
    {EROFS, "Der Datentr\xE4ger ist schreibgesch\xFCtzt"},
    {ENAMETOOLONG, "Der Name ist zu lang"},
    {EISDIR, "Das ist ein Ordner"},
    {ENOTDIR, "Ein Teil des Pfades ist kein Ordner"},
    {ENOENT, "Datei oder Ordner nicht gefunden"},
    {EEXIST, "Der Name ist bereits vergeben"},
    {ENOTEMPTY, "Der Ordner ist nicht leer"},
    {ELOOP, "Zu viele symbolische Verkn\xFCpfungen"},
    {EXDEV, "Nicht innerhalb desselben Datentr\xE4gers"},
    {EMFILE, "Zu viele offene Dateien"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {EMLINK, "Zu viele Eintr\xE4ge im Ordner"},
    {EBUSY, "Das Ger\xE4t oder die Datei ist belegt"},
    {ETXTBSY, "Die Datei ist belegt"},
    {EIO, "E/A-Fehler"},
    {ENOMEM, kMsgOutOfMemory},
    {EPIPE, "Der Empf\xE4nger hat die Verbindung geschlossen"},
    {EBADF,
     "Die Datei ist nicht ge\xF6"
     "ffnet"},
    {EINVAL, "Ung\xFCltiges Argument"},
};
// The lead of any other reason, with the C library's English text as detail
// ("Systemfehler (Operation not supported)") or the number.
inline constexpr const char* kMsgSystemError = "Systemfehler";

// ---- Output files and folders -------------------------------------------------------------------

inline constexpr const char* kMsgCannotCreate = "Die Datei kann nicht angelegt werden";
inline constexpr const char* kMsgCannotWrite = "Die Datei kann nicht geschrieben werden";
inline constexpr const char* kMsgCannotSyncFile =
    "Die Datei kann nicht auf den Datentr\xE4ger geschrieben werden";
inline constexpr const char* kMsgCannotRename = "Die Datei kann nicht umbenannt werden";
inline constexpr const char* kMsgCannotSyncFolder =
    "Der Ordner kann nicht auf den Datentr\xE4ger geschrieben werden";
inline constexpr const char* kMsgOutputExists = "Die Zieldatei existiert bereits";
inline constexpr const char* kMsgNoSuchFolder = "Der Ordner existiert nicht";
inline constexpr const char* kMsgOutputIsInput = "Die Zieldatei ist eine der Eingabedateien";
inline constexpr const char* kMsgCannotMakeFolder = "Der Ordner kann nicht angelegt werden";
inline constexpr const char* kMsgCannotListFolder = "Der Ordner kann nicht gelesen werden";
inline constexpr const char* kMsgStandardOutputFailed =
    "Die Standardausgabe kann nicht geschrieben werden";

// ---- Files that show no preview: the memo's line, and why a file is refused ---------------------

inline constexpr const char* kNotOESLine = "Dies ist keine OES-Datei";
inline constexpr const char* kCannotOpenLine =
    "Die Datei kann nicht ge\xF6"
    "ffnet werden";
// "Pixeltyp N wird nicht unterstützt".
std::string UnsupportedTypLine(std::int32_t Typ);

// ---- Why a file is no file to read, and the Python package's own texts --------------------------

// The reason a file that is no regular file cannot be opened, after kCannotOpenLine.
inline constexpr const char* kReasonPipe = "Das ist eine Pipe (FIFO)";
inline constexpr const char* kReasonSocket = "Das ist ein Socket";
inline constexpr const char* kReasonDevice = "Das ist ein Ger\xE4t";
inline constexpr const char* kReasonNotAFile = "Das ist keine gew\xF6hnliche Datei";

// ---- The main window's summary lines and the header dialog's units ------------------------------

inline constexpr const char* kSummaryImageSize = "Bildgr\xF6sse: ";
inline constexpr const char* kSummaryTakenAt = "Aufnahmezeitpunkt: ";
inline constexpr const char* kSummaryIntegration = "Integrationszeit: ";
inline constexpr const char* kSummaryTemperature = "Temperatur: ";
inline constexpr const char* kDegreeSign = "\xB0";

// ---- Pictures -----------------------------------------------------------------------------------

inline constexpr const char* kMsgInvalidBitmap = "Bitmap ist ung\xFCltig";
inline constexpr const char* kMsgEmptyPreview = "Die Vorschau ist leer (0 Pixel breit)";
// The scaled rendering of an image without pixels (dx or dy not positive).
inline constexpr const char* kMsgNoPixels = "Das Bild hat keine Pixel";
// Leads of the libraries' own texts.
inline constexpr const char* kMsgCannotWritePng = "Die PNG-Datei kann nicht geschrieben werden";
inline constexpr const char* kMsgCannotWriteFits = "Die FITS-Datei kann nicht geschrieben werden";

// ---- The viewer ---------------------------------------------------------------------------------

// The file list's context menu: each export's entry, and its save dialog's caption and filter.
inline constexpr const char* kMenuExportFits = "Als FITS exportieren\x85";
inline constexpr const char* kCaptionExportFits = "Als FITS exportieren";
inline constexpr const char* kFilterFits = "FITS-Dateien (*.fits *.fit *.fts)";
inline constexpr const char* kMenuPreviewPng = "Vorschau als PNG speichern\x85";
inline constexpr const char* kCaptionPreviewPng = "Vorschau als PNG speichern";
inline constexpr const char* kFilterPng = "PNG-Bilder (*.png)";
inline constexpr const char* kMsgPathNotExact =
    "Der gew\xE4hlte Pfad l\xE4sst sich nicht genau einem Dateinamen zuordnen; bitte einen "
    "anderen Namen oder Ordner w\xE4hlen";

// German quotation marks around a name.
inline constexpr const char* kOpeningQuote = "\x84";
inline constexpr const char* kClosingQuote = "\x93";

// Why the path on the viewer's command line cannot be shown: the text before and after the path,
// which stands between them in quotation marks.
struct TAroundPath {
    const char* Before;
    const char* After;
};
inline constexpr TAroundPath kStartPathNotFound{"Die Datei oder der Ordner ",
                                                " wurde nicht gefunden."};
inline constexpr TAroundPath kStartPathUnreadable{"", " kann nicht gelesen werden."};
inline constexpr TAroundPath kStartPathNeither{"", " ist weder eine Datei noch ein Ordner."};
inline constexpr TAroundPath kStartPathNoPermission{
    "", " kann nicht gelesen werden: keine Berechtigung."};

// ---- The programs -------------------------------------------------------------------------------

// A program's answer to --version: "korimo-cli 1.0".
std::string VersionLine(const std::string& program);

// ---- korimo-cli ---------------------------------------------------------------------------------

// The usage: its first line, the lines of --help and --version, and its last line. The lines of
// the commands come from the command table.
inline constexpr const char* kCliUsageHead = "Aufruf: korimo-cli BEFEHL ARGUMENTE";
inline constexpr const char* kCliUsageHelp =
    "diesen Text ausgeben; BEFEHL --help: die Hilfe des Befehls";
inline constexpr const char* kCliUsageVersion = "die Version ausgeben";
inline constexpr const char* kCliUsageExitStatus =
    "Exit-Status: 0 erledigt, 1 die Aufgabe lie\xDF sich nicht erledigen, 2 falscher Aufruf.";

// The commands' summaries.
inline constexpr const char* kCmdKind = "die Art jeder Datei und ob sie erkannt wird";
inline constexpr const char* kCmdSummary = "DATEI ansehen, die Zeilen des Memos ausgeben";
inline constexpr const char* kCmdHeader = "DATEI ansehen, die 39 Texte des Header-Dialogs ausgeben";
inline constexpr const char* kCmdPreview =
    "DATEI ansehen, ihre Vorschau nach AUSGABE.bmp schreiben";
inline constexpr const char* kCmdSample = "die Demo-Dateien in ORDNER schreiben";
inline constexpr const char* kCmdFits = "OES-Dateien nach FITS umwandeln, je eine .fits-Datei";
inline constexpr const char* kCmdPng = "die Vorschau von OES-Dateien als PNG schreiben";
inline constexpr const char* kCmdCatalog = "die Header der OES-Dateien als CSV oder JSON ausgeben";
inline constexpr const char* kCmdStats = "die Statistik der Werte von DATEI ausgeben";
inline constexpr const char* kCmdStar = "den Stern nahe dem Punkt X Y von DATEI messen";

// The names of the arguments' values, and what they are.
inline constexpr const char* kCliFile = "DATEI";
inline constexpr const char* kCliBitmap = "AUSGABE.bmp";
inline constexpr const char* kCliFolder = "ORDNER";
inline constexpr const char* kCliPath = "PFAD";
inline constexpr const char* kArgFile = "die Datei";
inline constexpr const char* kArgFiles = "die Dateien";
inline constexpr const char* kArgBitmap = "die Bitmap, die geschrieben wird";
inline constexpr const char* kArgFolder = "der Ordner";
inline constexpr const char* kArgPaths = "OES-Dateien und Ordner mit OES-Dateien";
inline constexpr const char* kArgOESFile = "die OES-Datei";
inline constexpr const char* kArgX =
    "die Spalte des Punktes: 1 bis dx vom ersten Pixel der Zeile an, die Mitte eines Pixels bei "
    "ganzen Zahlen";
inline constexpr const char* kArgY =
    "die Zeile des Punktes: 1 bis dy von der ersten Zeile der Datei an";

// The options.
inline constexpr const char* kOptRecursive = "die ganzen B\xE4ume der Ordner nehmen";
inline constexpr const char* kOptOutput =
    "in ORDNER schreiben (mit -r: in denselben Baum von Ordnern) statt neben jede Eingabe; der "
    "Name ist der der Eingabe mit der neuen Endung";
inline constexpr const char* kOptForce = "vorhandene Ausgaben ersetzen";
inline constexpr const char* kOptJobs =
    "so viele Dateien zugleich (vorgegeben: die Zahl der Kerne)";
inline constexpr const char* kOptSize =
    "die Vorschau auf N x N verkleinern, mit ihrem Seitenverh\xE4ltnis (vorgegeben: die eigene "
    "Gr\xF6\xDF"
    "e der Vorschau)";
inline constexpr const char* kOptJson = "ein JSON-Array von Objekten statt CSV";
inline constexpr const char* kOptJsonObject = "ein JSON-Objekt statt beschrifteter Zeilen";
inline constexpr const char* kOptRegion =
    "nur der Bereich von Spalte X0, Zeile Y0 bis Spalte X1, Zeile Y1, die Ecken eingeschlossen";
inline constexpr const char* kOptRadius =
    "der Umkreis in Pixeln, in dem der Stern gesucht wird: 1 bis 100 (vorgegeben: 10)";

// CLI11's labels in a command's help, the group of the options, the help flag.
inline constexpr const char* kCliLabelUsage = "Aufruf";
inline constexpr const char* kCliLabelOptions = "OPTIONEN";
inline constexpr const char* kCliLabelRequired = "(Pflicht)";
inline constexpr const char* kCliGroupArguments = "Argumente";
inline constexpr const char* kCliGroupOptions = "Optionen";
inline constexpr const char* kCliHelpFlag = "diese Hilfe ausgeben";

// The kind command's verdict.
inline constexpr const char* kKindRecognised = "erkannt";
inline constexpr const char* kKindNotRecognised = "nicht erkannt";

inline constexpr const char* kMsgNoCommand = "Kein Befehl angegeben";
inline constexpr const char* kMsgUnknownCommand = "Unbekannter Befehl";
// The lead of CLI11's own text on wrong usage.
inline constexpr const char* kMsgWrongUsage = "Falscher Aufruf";
inline constexpr const char* kMsgEmptyFolderName = "Der Name des Ordners ist leer";

// A text given by the user (bytes, normally UTF-8) in quotation marks.
std::string Quoted(const std::string& given);

// latest: the last second of the year 9999.
std::string BadSourceDateEpoch(const std::string& value, long long latest);

std::string NotAWholeNumber(const std::string& value, int lowest, int highest);
std::string NotANumber(const std::string& value);
std::string NotAPositiveNumber(const std::string& value, int highest);
std::string NotARegion(const std::string& value);

// Two inputs that would give one output: "dieselbe Zieldatei OUTPUT wie FIRST", the paths as
// bytes as the file system names them (the words are ASCII).
std::string SameOutput(const std::string& output, const std::string& first);

// The progress line of a batch: "12 von 40 Dateien, 3.5 Dateien/s".
std::string BatchProgress(std::size_t done, std::size_t total, double perSecond);

// ---- The image window's measurements ------------------------------------------------------------

// "Kein Stern im Umkreis von R Pixeln (nichts liegt 5 Sigma über dem Hintergrund)".
std::string NoStarText(double radius);
inline constexpr const char* kMsgPointOutside =
    "Der Punkt liegt au\xDF"
    "erhalb des Bildes";
inline constexpr const char* kMsgRegionOutside =
    "Der Bereich liegt au\xDF"
    "erhalb des Bildes";
// A point or region outside the image, with the image's extent: "Der Punkt liegt außerhalb des
// Bildes (Spalten 1 bis 40, Zeilen 1 bis 30)", "... (das Bild hat keine Pixel)".
std::string OutsideTheImage(const std::string& message, int width, int height);
inline constexpr const char* kMsgNoBackground = "Zu wenig Hintergrund um den Stern";
inline constexpr const char* kMsgFitFailed = "Das Sternprofil l\xE4sst sich nicht anpassen";

// ---- The image window ---------------------------------------------------------------------------

inline constexpr const char* kImageWindowCaption = "Bildfenster";
// The file list's context menu's first entry.
inline constexpr const char* kMenuOpenInImageWindow =
    "Im Bildfenster \xF6"
    "ffnen";

// The captions of its controls, and the choices of the stretch in the order of their lists (the
// cut rules, the transfer curves, the palettes).
inline constexpr const char* kImageCutsCaption = "Schnitte:";
inline constexpr const char* kImageLowCaption = "Unten:";
inline constexpr const char* kImageHighCaption = "Oben:";
inline constexpr const char* kImageCurveCaption = "Kurve:";
inline constexpr const char* kImageInvertCaption = "Invertiert";
inline constexpr const char* kImagePaletteCaption = "Palette:";
inline constexpr const char* kImageHistogramCaption = "Histogramm (log. H\xE4ufigkeit)";
inline constexpr const char* kImageStatisticsCaption = "Statistik";
inline constexpr const char* kImageStarCaption = "Stern (Strg+Klick)";
inline constexpr const char* kCutRuleNames[] = {"Vorschau", "Min/Max", "ZScale",
                                                "99,5 %",   "99,9 %",  "Manuell"};
inline constexpr const char* kCurveNames[] = {"Linear", "Wurzel", "Logarithmisch", "Asinh"};
inline constexpr const char* kPaletteNames[] = {"Get\xF6nt", "Grau"};

// What the picture shows instead of an image, and the status line's notes.
inline constexpr const char* kMsgNoImageOpen =
    "Kein Bild ge\xF6"
    "ffnet: Doppelklick auf die Vorschau des Hauptfensters oder \x84Im Bildfenster \xF6"
    "ffnen\x93 im Men\xFC der Dateiliste";
inline constexpr const char* kMsgNothingMarked = "Kein Bild markiert: M markiert das gezeigte Bild";
inline constexpr const char* kMsgNoOtherFile = "Keine weitere OES-Datei in diesem Ordner";
inline constexpr const char* kMsgNotANumber = "Bitte eine Zahl eingeben";
// The statistics panel while the whole image is counted.
inline constexpr const char* kMsgCounting = "Wird berechnet \x85";

// The save dialogs: the view as shown, the whole image.
inline constexpr const char* kCaptionSaveView = "Ansicht als PNG speichern";
inline constexpr const char* kCaptionSaveImage = "Ganzes Bild als PNG speichern";

// A value that is no finite number.
inline constexpr const char* kNoNumber = "keine Zahl";
inline constexpr const char* kPlusInfinity = "+unendlich";
inline constexpr const char* kMinusInfinity = "-unendlich";

// "DATEI: Grund", for a file that cannot be shown.
std::string CannotShowText(const std::string& fileName, const std::string& reason);
// The status line: "x 12   y 40   Wert 1234" (no value outside the image), "Zoom 25 %" (the
// figure as given), the frame shown, and the notes after M and a save.
std::string PixelText(int x, int y, const std::string& value);
std::string ZoomText(const std::string& percent);
std::string FrameText(const std::string& fileName, bool marked, bool showsMarked);
std::string MarkedText(const std::string& fileName);
std::string SavedText(const std::string& path);

// The statistics panel: what it covers, then a label per figure.
inline constexpr const char* kStatWholeImage = "Ganzes Bild";
// "Rechteck x X0..X1, y Y0..Y1".
std::string RectangleText(int x0, int x1, int y0, int y1);
inline constexpr const char* kStatCount = "Anzahl";
inline constexpr const char* kStatMinimum = "Minimum";
inline constexpr const char* kStatMaximum = "Maximum";
inline constexpr const char* kStatMean = "Mittelwert";
inline constexpr const char* kStatMedian = "Median";
inline constexpr const char* kStatStddev = "Standardabw.";
inline constexpr const char* kStatRobustSigma = "Robustes Sigma";
inline constexpr const char* kStatNonFinite = "Nicht endlich";
inline constexpr const char* kStatZScale = "ZScale";

// The star panel's labels and units.
inline constexpr const char* kStarCentreX = "Zentrum x";
inline constexpr const char* kStarCentreY = "Zentrum y";
inline constexpr const char* kStarPeak = "Spitze";
inline constexpr const char* kStarAboveBackground =
    " \xFC"
    "ber Grund";
inline constexpr const char* kStarBackground = "Hintergrund";
inline constexpr const char* kStarFwhmX = "FWHM x";
inline constexpr const char* kStarFwhmY = "FWHM y";
inline constexpr const char* kStarFwhm = "FWHM";
inline constexpr const char* kStarFlux = "Fluss";
inline constexpr const char* kStarSnr = "Signal/Rauschen";
inline constexpr const char* kUnitPixels = " Pixel";

// The help (F1): its caption, what each key does, the mouse's gestures and what they do.
inline constexpr const char* kImageHelpCaption = "Tasten des Bildfensters";
inline constexpr const char* kKeyZoomIn =
    "Vergr\xF6\xDF"
    "ern (auf die n\xE4"
    "chste Zweierpotenz)";
inline constexpr const char* kKeyZoomOut =
    "Verkleinern (auf die n\xE4"
    "chste Zweierpotenz)";
inline constexpr const char* kKeyFit = "Ganzes Bild einpassen";
inline constexpr const char* kKeyOneToOne = "Ein Bildpixel je Bildschirmpixel";
inline constexpr const char* kKeyPanLeft = "Ansicht nach links schieben";
inline constexpr const char* kKeyPanRight = "Ansicht nach rechts schieben";
inline constexpr const char* kKeyPanUp = "Ansicht nach oben schieben";
inline constexpr const char* kKeyPanDown = "Ansicht nach unten schieben";
inline constexpr const char* kKeyFullScreen = "Vollbild ein und aus";
inline constexpr const char* kKeyClearMarks =
    "Sternmessung und Rechteck l\xF6"
    "schen";
inline constexpr const char* kKeyMarkFrame = "Gezeigtes Bild zum Blinken markieren";
inline constexpr const char* kKeyBlink =
    "Zwischen markiertem und aktuellem Bild wechseln (gleicher Zoom, Ort und Schnitte)";
inline constexpr const char* kKeyPreviousFile =
    "Vorige OES-Datei des Ordners (das Hauptfenster folgt)";
inline constexpr const char* kKeyNextFile =
    "N\xE4"
    "chste OES-Datei des Ordners (das Hauptfenster folgt)";
inline constexpr const char* kKeyCopyView = "Ansicht kopieren";
inline constexpr const char* kKeySaveView = kCaptionSaveView;
inline constexpr const char* kKeySaveImage =
    "Ganzes Bild in voller Aufl\xF6sung mit der Streckung als Graustufen-PNG speichern";
inline constexpr const char* kKeyHelp =
    "Diese \xDC"
    "bersicht";
inline constexpr const char* kGestureWheel = "Mausrad";
inline constexpr const char* kGestureWheelZoom = "Zoomen um den Mauszeiger";
inline constexpr const char* kGestureDrag = "Ziehen";
inline constexpr const char* kGestureDragPan = "Bild verschieben";
inline constexpr const char* kGestureShiftDrag = "Umschalt+Ziehen";
inline constexpr const char* kGestureRectangle = "Statistik des Rechtecks";
inline constexpr const char* kGestureCtrlClick = "Strg+Klick";
inline constexpr const char* kGestureMeasureStar =
    "Hellsten Stern in der N\xE4"
    "he messen";

// The labels of the statistics' and the star's numbers, as korimo-cli stats and star print them.
inline constexpr const char* kLabelCount = "Gez\xE4hlte Werte";
inline constexpr const char* kLabelNonFinite = "Nicht endliche Werte";
inline constexpr const char* kLabelMin = "Minimum";
inline constexpr const char* kLabelMax = "Maximum";
inline constexpr const char* kLabelMean = "Mittelwert";
inline constexpr const char* kLabelMedian = "Median";
inline constexpr const char* kLabelStdDev = "Standardabweichung";
inline constexpr const char* kLabelMadStd = "Robuste Standardabweichung (MAD)";
inline constexpr const char* kLabelZScale = "ZScale (unten, oben)";
inline constexpr const char* kLabelStarX = "x (Spalte)";
inline constexpr const char* kLabelStarY = "y (Zeile)";
inline constexpr const char* kLabelPeak =
    "Spitze \xFC"
    "ber dem Hintergrund";
inline constexpr const char* kLabelBackground = "Hintergrund";
inline constexpr const char* kLabelFwhm = "Halbwertsbreite (FWHM)";
inline constexpr const char* kLabelFwhmX = "Halbwertsbreite in x";
inline constexpr const char* kLabelFwhmY = "Halbwertsbreite in y";
inline constexpr const char* kLabelFlux = "Fluss";
inline constexpr const char* kLabelSnr = "Signal/Rauschen";

// ---- Regions, colour maps, smoothing and contours of the image window --------------------------

// A region file that Korimo cannot take, naming its line: "Zeile 3 der Regionsdatei: ...".
std::string RegionFileLine(int line, const std::string& what);
// What is wrong with the line (the user's words in quotation marks):
// "Das Koordinatensystem „fk5“ wird nicht unterstützt (nur image und physical)".
std::string RegionSystemUnsupported(const std::string& system);
// "Die Form „annulus“ wird nicht unterstützt (nur circle, ellipse, box, polygon, point und text)".
std::string RegionShapeUnsupported(const std::string& shape);
// "„12:30:00“ ist keine Zahl in Bildkoordinaten".
std::string RegionNotANumber(const std::string& text);
// "„circle“ braucht x, y und den Radius, nicht 4 Werte".
std::string RegionParameterCount(const std::string& shape, const char* needs, std::size_t count);
inline constexpr const char* kRegionNeedsCircle = "x, y und den Radius";
inline constexpr const char* kRegionNeedsEllipse = "x, y, zwei Halbachsen und den Winkel";
inline constexpr const char* kRegionNeedsBox =
    "x, y, Breite, H\xF6"
    "he und den Winkel";
inline constexpr const char* kRegionNeedsPolygon = "mindestens drei Punkte x, y";
inline constexpr const char* kRegionNeedsPoint = "x und y";
inline constexpr const char* kRegionNeedsText = "x, y und den Text";
inline constexpr const char* kMsgRegionSizeNotPositive =
    "Radien, Halbachsen und Seiten m\xFCssen gr\xF6\xDF"
    "er als 0 sein";
inline constexpr const char* kMsgRegionNotARegion =
    "Das ist keine Region (erwartet: Form(x,y,...) # Eigenschaften)";
inline constexpr const char* kMsgRegionFileUnreadable =
    "Die Regionsdatei kann nicht gelesen werden";
// korimo-cli stats --regions.
inline constexpr const char* kOptRegions =
    "die Statistik jeder Region der DS9-Regionsdatei (Bildkoordinaten), eine Zeile je Region "
    "als CSV, mit --json ein JSON-Array";
// ---- The image core and korimo-cli: images without pixels, usage errors, leftover files ---------

// The statistics of an image whose size has no pixels: "Das Bild hat keine Pixel (dx -6, dy 5)",
// the header's size as it stands.
std::string NoPixelsText(std::int32_t dx, std::int32_t dy);

// korimo-cli's usage errors, each naming the argument or option: "Das Argument Y fehlt",
// "„-x“ ist keine Option von stats", with a hint where it looks like a negative number,
// "„3“ ist ein Argument zu viel", "Die Option --radius braucht einen Wert", "Die Option --size
// darf nur einmal stehen". The names of arguments and options are ASCII or UTF-8 as given.
std::string ArgumentMissing(const std::string& name);
std::string NotAnOption(const std::string& given, const std::string& command, bool looksNegative);
std::string ArgumentTooMany(const std::string& given);
std::string OptionNeedsValue(const std::string& name);
std::string OptionTwice(const std::string& name);
// Temporary files that an interrupted run of korimo-cli fits or png left in an output folder: the
// note after each one's path, and what --clean says and does.
inline constexpr const char* kMsgLeftover =
    "tempor\xE4re Datei eines abgebrochenen Laufs (--clean entfernt sie)";
inline constexpr const char* kMsgLeftoverRemoved =
    "tempor\xE4re Datei eines abgebrochenen Laufs entfernt";
inline constexpr const char* kMsgCannotRemove = "Die tempor\xE4re Datei kann nicht entfernt werden";
inline constexpr const char* kOptClean =
    "tempor\xE4re Dateien abgebrochener L\xE4ufe in den Zielordnern entfernen";

// A star's radius below the smallest whose square and annulus hold enough pixels for the fit:
// "„0.5“ ist zu klein: der Stern lässt sich erst ab einem Umkreis von 1 Pixel anpassen".
std::string RadiusTooSmall(const std::string& value, double smallest);

// ---- korimo-thumbnailer -------------------------------------------------------------------------

inline constexpr const char* kThumbnailerUsage =
    "Aufruf: korimo-thumbnailer -s GR\xD6SSE EINGABE AUSGABE\n"
    "\n"
    "Schreibt die Vorschau der OES-Datei EINGABE, verkleinert auf h\xF6"
    "chstens GR\xD6SSE x GR\xD6SSE\n"
    "Pixel, als PNG nach AUSGABE.\n"
    "\n"
    "Exit-Status: 0 geschrieben, 1 kein Vorschaubild f\xFCr EINGABE (nichts geschrieben),\n"
    "2 falscher Aufruf.\n";

}  // namespace korimo::rtl
