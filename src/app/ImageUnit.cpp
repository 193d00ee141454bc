/*
 * Runs the image window: loads a file into a frame, draws it through a grey mapping and shows its
 * figures, marks and histogram. Load and ShowViewed make a frame and pass it to Show, which sets
 * the cuts and refreshes the panels; changes of the stretch go through StretchChanged, which
 * rebuilds the mapping that Render and SaveImage use. Counting and histograms run on worker
 * threads that post back to the window's thread, where a result is checked against the frame now
 * shown. ShownFrame picks current_ or marked_, and showsMarked_ is true only while both exist.
 */
#include "ImageUnit.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>

#include "ExportMenu.h"
#include "MainUnit.h"
#include "export/png_file.h"
#include "inspect/inspect_texts.h"
#include "korimolib/oes_check.h"
#include "rtl/atomic_file.h"
#include "rtl/cp1252.h"
#include "rtl/errors.h"
#include "rtl/messages.h"
#include "vcl/application.h"
#include "vcl/directory_listing.h"
#include "vcl/file_controls.h"
#include "vcl/text.h"

namespace korimo {

TImageForm* ImageForm = nullptr;

// The whole image's values counted once, and their statistics.
struct TCounted {
    // Members are initialised in the order of their declaration, so values must stay declared
    // before statistics, which is computed from it.
    explicit TCounted(const inspect::TRawImage& raw)
        : values(raw, raw.Whole()), statistics(inspect::ComputeStatistics(values)) {}
    inspect::TOrderedValues values;
    inspect::TStatistics statistics;
};

// A file shown in the window, with what is made of it on worker threads: these refer to the
// image, so the frame waits for them before it goes (its members go in reverse order).
struct TImageFrame {
    std::string path;  // bytes, as the file system names it
    // Must stay declared before counted and jobs: their futures come from std::async and block on
    // destruction until the work is done, so the image is freed only after the last worker has
    // read it.
    inspect::TInspectImage image;
    // Not valid until StartCounting has run, which thereby marks the count as asked for. It is
    // shared because each histogram job keeps a copy of its own.
    std::shared_future<std::shared_ptr<const TCounted>> counted;
    // The histogram jobs; RequestHistogram removes the finished ones before it adds another.
    std::vector<std::future<void>> jobs;

    std::string Name() const {
        return rtl::FileNameToCp1252(std::filesystem::path(path).filename().native());
    }
    bool CountedReady() const {
        // The test for validity comes first because waiting on a future without a shared state is
        // undefined. A wait of zero seconds only asks for the state, so the window's thread does
        // not block here.
        return counted.valid() &&
               counted.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
};

namespace {

using inspect::TCurve;
using inspect::TCutRule;
using inspect::TPaletteKind;

// The settings, under "Bildfenster/", and the names their values are kept by, in the order of
// the choices.
constexpr const char* kGeometryKey = "Bildfenster/Geometrie";
constexpr const char* kCutRuleKey = "Bildfenster/Schnittregel";
constexpr const char* kCurveKey = "Bildfenster/Kurve";
constexpr const char* kInvertKey = "Bildfenster/Invertiert";
constexpr const char* kPaletteKey = "Bildfenster/Palette";
// The index into these lists is the enumeration's value and also the position in the combo box, so
// ids, enumeration and shown names must keep one order. A rule whose value is 2 is stored as
// "ZScale". Storing words keeps the settings readable by name rather than by number.
constexpr const char* kCutRuleIds[] = {"Vorschau", "MinMax", "ZScale", "99.5", "99.9", "Manuell"};
constexpr const char* kCurveIds[] = {"linear", "wurzel", "log", "asinh"};
constexpr const char* kPaletteIds[] = {"getoent", "grau"};

// The hourglass while the window works, unless a handler that called it shows it already (its
// end restores the cursor).
class TBusyIfIdle {
public:
    TBusyIfIdle() {
        if (vcl::Screen.Cursor() == vcl::TCursor::crDefault) busy_.emplace();
    }

private:
    // Empty when another hourglass was up already; the destructor then changes nothing.
    std::optional<vcl::TBusyCursor> busy_;
};

// A pan by a key: a tenth of the view.
constexpr double kPanStep = 0.1;

// A text that is not in the list, such as that of a setting never written, gives the fallback, so
// the casts in ReadSettings get an index within the list.
template <std::size_t N>
int IndexOf(const char* const (&ids)[N], const QString& id, int fallback) {
    for (std::size_t i = 0; i < N; ++i) {
        if (id == QLatin1String(ids[i])) return static_cast<int>(i);
    }
    return fallback;
}

QSettings Settings() {
    // QSettings cannot be copied; the object returned is built directly in the caller's place, so
    // this must stay a single return of a temporary.
    return QSettings(QStringLiteral("Korimo"), QStringLiteral("Korimo"));
}

char Separator() {
    return vcl::FormatSettings.DecimalSeparator;
}

QLabel* Caption(const char* text) {
    // Made without a parent: the layout it is added to gives it one as soon as it belongs to a
    // widget, and that widget then owns the label.
    auto* label = new QLabel(vcl::ToQString(text));
    return label;
}

// A number typed by the user, with "," or "." as its decimal separator.
bool ParseNumber(std::string text, double& value) {
    // std::from_chars knows only the point, whatever the locale. "1,5" gives 1.5; "1.234,5"
    // becomes "1.234.5", where parsing stops after 1.234 and the test for the end refuses the
    // text.
    std::replace(text.begin(), text.end(), ',', '.');
    // std::from_chars does not skip leading blanks, and trailing ones would fail the test for the
    // end, so both are cut off. A text of blanks alone returns before its positions are used.
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first == std::string::npos) return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto [ptr, error] = std::from_chars(begin, end, value);
    // std::from_chars also reads "inf" and "nan", which the last test refuses. value may have
    // changed although the result is false ("12x" leaves 12 in it), so a caller must not use it
    // then.
    return error == std::errc() && ptr == end && std::isfinite(value);
}

QList<QRgb> ColourTable(TPaletteKind kind) {
    const inspect::TRgbPalette palette = inspect::MakePalette(kind);
    QList<QRgb> colours;
    // The position in the table is the index that Render writes for a pixel, so the palette's
    // order must be kept.
    for (const auto& c : palette) colours.append(qRgb(c[0], c[1], c[2]));
    return colours;
}

bool Finite(const inspect::TCuts& cuts) {
    return std::isfinite(cuts.low) && std::isfinite(cuts.high);
}

// The path's folder and name; the folder as the file list names it.
std::string FolderOf(const std::string& path) {
    return vcl::CanonicalDirectory(std::filesystem::path(path).parent_path().native());
}

// The name's own bytes, so that Step can compare them with those of a directory entry.
std::string NameOf(const std::string& path) {
    return std::filesystem::path(path).filename().native();
}

}  // namespace

// The order matters: the timer must exist before the widgets whose handlers start it, and
// BuildLayout must come before ReadSettings, which sets the boxes, and ShowMessage, which writes
// to the picture and the panels.
TImageForm::TImageForm() {
    SetCaption(rtl::kImageWindowCaption);
    setObjectName(QStringLiteral("Bildfenster"));
    // The settings are written a moment after a change (writing costs a file's sync), and when
    // the window is hidden or closed or the program ends.
    saveSoon_ = new QTimer(this);
    saveSoon_->setSingleShot(true);
    saveSoon_->setInterval(1000);
    QObject::connect(saveSoon_, &QTimer::timeout, this, [this] { SaveSettings(); });
    BuildLayout();
    ConnectKeys();
    ReadSettings();
    ShowMessage(rtl::kMsgNoImageOpen);
}

TImageForm::~TImageForm() {
    // A window that was hidden or closed has saved its settings then, and one never shown has no
    // change of its own to keep.
    if (isVisible()) SaveSettings();
    // The frames wait for their workers, whose results are posted to this window and dropped
    // with it.
    DropFrames();
}

// Makes the widgets and ties them to the methods. The handlers for curve, inversion and palette
// share one pattern: store the choice in a member, let StretchChanged redraw, then ask for a
// delayed save.
void TImageForm::BuildLayout() {
    CutRuleBox = new vcl::TComboBox(this);
    // The entries must stand in the order of the enumeration, because RuleChosen casts the
    // position chosen to the rule.
    CutRuleBox->SetItems({rtl::kCutRuleNames[0], rtl::kCutRuleNames[1], rtl::kCutRuleNames[2],
                          rtl::kCutRuleNames[3], rtl::kCutRuleNames[4], rtl::kCutRuleNames[5]});
    LowEdit = new vcl::TEdit(this);
    HighEdit = new vcl::TEdit(this);
    for (vcl::TEdit* edit : {LowEdit, HighEdit}) {
        edit->setMaximumWidth(120);
        // Both fields share one handler, which reads low and high together whichever of them was
        // accepted.
        edit->OnAccept = [this](vcl::TObject*) { CutsTyped(); };
    }
    CurveBox = new vcl::TComboBox(this);
    CurveBox->SetItems(
        {rtl::kCurveNames[0], rtl::kCurveNames[1], rtl::kCurveNames[2], rtl::kCurveNames[3]});
    InvertBox = new vcl::TCheckBox(this);
    InvertBox->SetCaption(rtl::kImageInvertCaption);
    PaletteBox = new vcl::TComboBox(this);
    PaletteBox->SetItems({rtl::kPaletteNames[0], rtl::kPaletteNames[1]});
    CutRuleBox->OnChange = [this](vcl::TObject*) { RuleChosen(); };
    CurveBox->OnChange = [this](vcl::TObject*) {
        stretch_.curve = static_cast<TCurve>(CurveBox->ItemIndex());
        StretchChanged();
        SettingsChanged();
    };
    InvertBox->OnClick = [this](vcl::TObject*) {
        stretch_.invert = InvertBox->Checked();
        StretchChanged();
        SettingsChanged();
    };
    PaletteBox->OnChange = [this](vcl::TObject*) {
        palette_ = static_cast<TPaletteKind>(PaletteBox->ItemIndex());
        // A palette changes no grey index, but StretchChanged is also what sets the colour table
        // and redraws.
        StretchChanged();
        SettingsChanged();
    };

    Picture = new vcl::TPictureView(this);
    Picture->OnRender = [this](const vcl::TPictureRequest& request,
                               std::vector<std::uint8_t>& indices) {
        return Render(request, indices);
    };
    Picture->OnPointerMoved = [this](QPointF image) { PointerMoved(image); };
    Picture->OnPointerLeft = [this] {
        // pointer_ keeps its last place; the flag alone makes ShowPixel empty its label.
        pointerInside_ = false;
        ShowPixel();
    };
    Picture->OnPointClicked = [this](QPointF image) { MeasureStarAt(image); };
    Picture->OnRectangleDragged = [this](QPointF from, QPointF to, bool finished) {
        RectangleDragged(from, to, finished);
    };
    Picture->OnViewChanged = [this] { UpdateStatusLine(); };

    Histogram = new vcl::THistogramView(this);
    Histogram->setFixedHeight(110);
    Histogram->OnCutsDragged = [this](double low, double high, bool finished) {
        // Dragging a cut turns the rule to manual, so the next file keeps the cuts. During the
        // drag the fields and the picture follow; the new histogram and the save wait until it is
        // finished.
        rule_ = TCutRule::Manual;
        CutRuleBox->SetItemIndex(static_cast<int>(rule_));
        SetCuts({low, high}, finished);
        if (finished) SettingsChanged();
    };
    StatisticsPanel = new vcl::TTextPanel(this);
    StarPanel = new vcl::TTextPanel(this);
    FrameLabel = new QLabel(this);
    PixelLabel = new QLabel(this);
    PixelLabel->setMinimumWidth(260);
    ZoomLabel = new QLabel(this);
    ZoomLabel->setMinimumWidth(110);

    auto* top = new QHBoxLayout;
    top->addWidget(Caption(rtl::kImageCutsCaption));
    top->addWidget(CutRuleBox);
    top->addSpacing(8);
    top->addWidget(Caption(rtl::kImageLowCaption));
    top->addWidget(LowEdit);
    top->addWidget(Caption(rtl::kImageHighCaption));
    top->addWidget(HighEdit);
    top->addSpacing(16);
    top->addWidget(Caption(rtl::kImageCurveCaption));
    top->addWidget(CurveBox);
    top->addWidget(InvertBox);
    top->addSpacing(16);
    top->addWidget(Caption(rtl::kImagePaletteCaption));
    top->addWidget(PaletteBox);
    top->addStretch(1);

    auto* sideWidget = new QWidget(this);
    sideWidget->setFixedWidth(270);
    auto* side = new QVBoxLayout(sideWidget);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(Caption(rtl::kImageHistogramCaption));
    side->addWidget(Histogram);
    side->addSpacing(8);
    side->addWidget(Caption(rtl::kImageStatisticsCaption));
    side->addWidget(StatisticsPanel);
    side->addSpacing(8);
    side->addWidget(Caption(rtl::kImageStarCaption));
    side->addWidget(StarPanel);
    side->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(Picture, 1);
    middle->addWidget(sideWidget);

    auto* status = new QHBoxLayout;
    status->addWidget(FrameLabel, 1);
    status->addWidget(PixelLabel);
    status->addWidget(ZoomLabel);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(top);
    outer->addLayout(middle, 1);
    outer->addLayout(status);
    Picture->setFocus();
    resize(1100, 760);
}

// Rows without keys are mouse gestures and get no shortcut. Each sequence gets its own QShortcut,
// so a command with three sequences has three, all leading to the same Run.
void TImageForm::ConnectKeys() {
    for (const TImageKey& key : ImageKeys()) {
        if (key.Keys[0] == '\0') continue;
        for (const QKeySequence& sequence :
             QKeySequence::listFromString(QString::fromLatin1(key.Keys))) {
            auto* shortcut = new QShortcut(sequence, this);
            const TImageCommand command = key.Command;
            QObject::connect(shortcut, &QShortcut::activated, this, [this, command] {
                // An exception must not travel through Qt's event loop, which calls this handler,
                // so it ends here.
                try {
                    Run(command);
                } catch (...) {
                    vcl::Application.HandleException(std::current_exception());
                }
            });
        }
    }
}

// Fills the members first and then sets the boxes from them, so that both agree from the start.
// The cuts themselves are not stored, only the rule.
void TImageForm::ReadSettings() {
    QSettings settings = Settings();
    const QByteArray geometry = settings.value(QLatin1String(kGeometryKey)).toByteArray();
    // Without stored geometry the size set in BuildLayout stays.
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    rule_ = static_cast<TCutRule>(
        IndexOf(kCutRuleIds, settings.value(QLatin1String(kCutRuleKey)).toString(), 0));
    stretch_.curve = static_cast<TCurve>(
        IndexOf(kCurveIds, settings.value(QLatin1String(kCurveKey)).toString(), 0));
    stretch_.invert = settings.value(QLatin1String(kInvertKey), false).toBool();
    palette_ = static_cast<TPaletteKind>(
        IndexOf(kPaletteIds, settings.value(QLatin1String(kPaletteKey)).toString(), 0));
    CutRuleBox->SetItemIndex(static_cast<int>(rule_));
    CurveBox->SetItemIndex(static_cast<int>(stretch_.curve));
    InvertBox->SetChecked(stretch_.invert);
    PaletteBox->SetItemIndex(static_cast<int>(palette_));
    // Set here directly because no frame is shown yet and the picture needs no new mapping.
    Picture->SetColourTable(ColourTable(palette_));
}

// The members index the id lists directly, so a new rule, curve or palette needs its id at the
// same position.
void TImageForm::SaveSettings() const {
    QSettings settings = Settings();
    settings.setValue(QLatin1String(kGeometryKey), saveGeometry());
    settings.setValue(QLatin1String(kCutRuleKey),
                      QLatin1String(kCutRuleIds[static_cast<int>(rule_)]));
    settings.setValue(QLatin1String(kCurveKey),
                      QLatin1String(kCurveIds[static_cast<int>(stretch_.curve)]));
    settings.setValue(QLatin1String(kInvertKey), stretch_.invert);
    settings.setValue(QLatin1String(kPaletteKey),
                      QLatin1String(kPaletteIds[static_cast<int>(palette_)]));
}

void TImageForm::SettingsChanged() {
    // Starting a running timer begins its second anew, so a burst of changes, such as a window
    // being resized, ends in one write 1000 ms after the last of them.
    saveSoon_->start();
}

void TImageForm::resizeEvent(QResizeEvent* event) {
    vcl::TForm::resizeEvent(event);
    // Sizes set before the window is visible, as by BuildLayout or the restored geometry, are no
    // changes by the user and start no save.
    if (isVisible()) SettingsChanged();
}

void TImageForm::moveEvent(QMoveEvent* event) {
    vcl::TForm::moveEvent(event);
    if (isVisible()) SettingsChanged();
}

void TImageForm::closeEvent(QCloseEvent* event) {
    SaveSettings();
    // A closed window holds no image: its memory goes back.
    DropFrames();
    // DropFrames only lets go of the frames; this empties the picture and the panels, which still
    // show them.
    ShowMessage(rtl::kMsgNoImageOpen);
    vcl::TForm::closeEvent(event);
}

void TImageForm::hideEvent(QHideEvent* event) {
    SaveSettings();
    vcl::TForm::hideEvent(event);
}

// Frames

std::shared_ptr<TImageFrame> TImageForm::ShownFrame() const {
    // Drawing, measuring and saving take their frame from here, so a blink switches them together.
    // The copy returned keeps the frame alive while the caller works with it.
    return showsMarked_ ? marked_ : current_;
}

std::string TImageForm::ShownPath() const {
    const auto frame = ShownFrame();
    return frame ? frame->path : std::string();
}

// A file already shown is not read again. While the marked frame is shown the current file is
// loaded anew, which ends the blink.
void TImageForm::OpenFile(const std::string& path) {
    if (!isVisible()) show();
    raise();
    activateWindow();
    if (current_ && current_->path == path && !showsMarked_) return;
    Load(path);
}

// Takes what the caller has read, which spares a second reading of the file; when loaded holds
// nothing read, Load fetches the file itself.
void TImageForm::ShowViewed(const std::string& path, view::TLoadedFile& loaded) {
    // Kept even if the file cannot be shown, so that Step can go on from it.
    lastPath_ = path;
    if (!loaded.Read) {
        Load(path);
        return;
    }
    // The frame shown so far goes before the next one is made, unless it is marked.
    current_.reset();
    // Must be false before Show, which stores the new frame in current_ only then.
    showsMarked_ = false;
    auto frame = std::make_shared<TImageFrame>();
    frame->path = path;
    // Only a lack of memory becomes a message in the window here; other exceptions go on to the
    // caller.
    try {
        inspect::MakeInspectImage(loaded, frame->image);
    } catch (const std::bad_alloc&) {
        ShowMessage(rtl::CannotShowText(frame->Name(), rtl::kMsgOutOfMemory));
        return;
    }
    Show(std::move(frame), false);
}

void TImageForm::Load(const std::string& path) {
    lastPath_ = path;
    // Let go before the next file is read, so that two unmarked images are not held at once. A
    // marked one stays, since marked_ holds it too.
    current_.reset();
    showsMarked_ = false;
    auto frame = std::make_shared<TImageFrame>();
    frame->path = path;
    std::string refusal;
    try {
        const TBusyIfIdle hourglass;
        // There are two ways to fail: a false result with its reason in refusal, and an exception.
        // Both end in ShowMessage, which leaves no current frame.
        if (!inspect::OpenInspectImage(path, frame->image, &refusal)) {
            ShowMessage(rtl::CannotShowText(frame->Name(), refusal));
            return;
        }
    } catch (...) {
        ShowMessage(
            rtl::CannotShowText(frame->Name(), rtl::ErrorMessage(std::current_exception())));
        return;
    }
    Show(std::move(frame), false);
}

// Brings a frame into the window. keepMarks is true for a blink, which leaves star, rectangle and
// cuts in place so that two frames can be compared; a newly loaded frame starts without marks. The
// cuts are set before the panels are refreshed, as the mapping must fit the frame when it is
// drawn.
void TImageForm::Show(std::shared_ptr<TImageFrame> frame, bool keepMarks) {
    // The values are counted for the statistics and the histogram once the picture is shown.
    if (!frame->counted.valid()) {
        // Holds the frame weakly: one that is replaced before the timer fires is freed and not
        // counted, so paging quickly through files does not pile up work.
        QTimer::singleShot(0, this, [this, later = std::weak_ptr<TImageFrame>(frame)] {
            if (const auto f = later.lock()) StartCounting(f);
        });
    }
    // During a blink current_ must keep the unmarked frame, to which the next press returns.
    if (!showsMarked_) current_ = frame;
    message_.clear();
    if (!keepMarks) {
        hasStar_ = false;
        hasRectangle_ = false;
        StarPanel->SetLines({});
    }
    const inspect::TRawImage& raw = frame->image.raw;
    if (raw.Pixels() == 0) {
        // Such a frame still becomes the current one, with this message in place of its picture.
        message_ = rtl::CannotShowText(frame->Name(), rtl::kMsgNoPixels);
    }
    Picture->SetMessage(vcl::ToQString(message_));
    Picture->SetPictureSize(raw.Width(), raw.Height());
    // A blink keeps the cuts; a new frame takes those of the rule (the manual ones stay).
    if (!keepMarks && (rule_ != TCutRule::Manual || !cutsSet_)) {
        SetCuts(RuleCuts(frame, rule_), false);
    } else {
        // Needed even when the cuts stay the same, because the mapping's raw table depends on the
        // type of the image now shown.
        StretchChanged();
    }
    // True for a frame counted earlier, as in a blink, or when the rule had to wait for the count.
    // Otherwise WorkDone asks for the histogram once the count is done.
    if (frame->CountedReady()) RequestHistogram();
    UpdateMarks();
    UpdateStatistics();
    UpdateStatusLine();
    ShowPixel();
}

// Puts a text in place of the picture and empties the panels. Unlike DropFrames it keeps marked_
// and lastPath_, so after a refused file the user can still step on, and the marked frame waits
// for the next one.
void TImageForm::ShowMessage(const std::string& text) {
    current_.reset();
    showsMarked_ = false;
    message_ = text;
    hasStar_ = false;
    hasRectangle_ = false;
    Picture->SetMessage(vcl::ToQString(text));
    Picture->SetPictureSize(0, 0);
    Picture->SetMarks({});
    Histogram->SetHistogram({}, 0, 1);
    StatisticsPanel->SetLines({});
    StarPanel->SetLines({});
    UpdateStatusLine();
    ShowPixel();
}

// With lastPath_ empty, Step does nothing until a file is opened again. Letting go of the last
// reference to a frame waits for its running workers.
void TImageForm::DropFrames() {
    lastPath_.clear();
    current_.reset();
    marked_.reset();
    showsMarked_ = false;
}

void TImageForm::StartCounting(const std::shared_ptr<TImageFrame>& frame) {
    // A frame is counted once at most; later calls return here even while the count is still
    // running.
    if (frame->counted.valid()) return;
    // The worker gets a plain pointer, not a share in the frame: if it were the last owner, the
    // frame's destructor would wait on the very thread it runs in. The frame outlives the worker
    // because its future blocks on destruction.
    const inspect::TRawImage* raw = &frame->image.raw;
    // std::launch::async is needed: a deferred task would not start by itself, and CountedReady
    // would stay false.
    frame->counted = std::async(std::launch::async, [this, raw] {
                         auto counted = std::make_shared<const TCounted>(*raw);
                         // Widgets may be touched only on the window's thread, so the queued call
                         // carries the news over there.
                         QMetaObject::invokeMethod(
                             this, [this, raw] { WorkDone(raw); }, Qt::QueuedConnection);
                         return counted;
                     }).share();
}

void TImageForm::WorkDone(const inspect::TRawImage* raw) {
    const auto frame = ShownFrame();
    // Only the address is compared; raw may belong to a frame already gone and must not be
    // followed.
    if (!frame || &frame->image.raw != raw) return;
    // Posted as the last step of the work: its result follows at once.
    frame->counted.wait();
    UpdateStatistics();
    RequestHistogram();
}

// Brings all outstanding work to its end in two rounds. The first waits for the counts and the
// jobs known so far, and its events run WorkDone, which may start a histogram job; the second
// waits for that job and delivers its result to the widget.
void TImageForm::FinishWork() {
    for (const auto& frame : {current_, marked_}) {
        if (!frame) continue;
        StartCounting(frame);
        frame->counted.wait();
        for (auto& job : frame->jobs) job.wait();
    }
    QCoreApplication::processEvents();
    for (const auto& frame : {current_, marked_}) {
        if (!frame) continue;
        for (auto& job : frame->jobs) job.wait();
    }
    QCoreApplication::processEvents();
}

// Looks from lastPath_ in the given direction, -1 or 1, for the next file that passes the OES
// test. It stops at either end of the listing without wrapping round and then says so in the
// status line.
void TImageForm::Step(int direction) {
    if (lastPath_.empty()) return;
    const std::string folder = FolderOf(lastPath_);
    const std::string name = NameOf(lastPath_);
    const std::vector<vcl::TShownName> files = vcl::ListDirectory(folder, vcl::TEntryKind::Files);
    const auto here = std::find_if(files.begin(), files.end(),
                                   [&](const vcl::TShownName& f) { return f.Bytes == name; });
    auto i = static_cast<std::ptrdiff_t>(here - files.begin());
    // A file gone from the folder has no place in the listing, so the walk starts just outside it.
    // With 5 files, forward starts at -1 and tries 0 first; backward starts at 5 and tries 4
    // first.
    if (here == files.end()) i = direction > 0 ? -1 : std::ssize(files);
    for (i += direction; i >= 0 && i < std::ssize(files); i += direction) {
        const std::string& candidate = files[static_cast<std::size_t>(i)].Bytes;
        const std::string path = folder + "/" + candidate;
        if (!CheckOESFile(path).IsOESFile()) continue;
        // The main window follows: it views the file, and hands over what it has read.
        if (HauptForm != nullptr) {
            if (HauptForm->FileListBox->Directory() != folder) {
                HauptForm->DirectoryListBox->SetDirectory(folder);
            }
            // Selecting the file can bring it here through ShowViewed already; the comparison with
            // ShownPath below avoids reading it a second time.
            HauptForm->FileListBox->SelectFile(candidate);
        }
        // Its kind detection may refuse what the window takes.
        if (ShownPath() != path) Load(path);
        return;
    }
    FrameLabel->setText(vcl::ToQString(rtl::kMsgNoOtherFile));
}

// The stretch

inspect::TCuts TImageForm::RuleCuts(const std::shared_ptr<TImageFrame>& frame, TCutRule rule) {
    // The preview rule keeps these, and so does the manual rule while no cuts have been set.
    inspect::TCuts cuts = frame->image.FirstCuts();
    const inspect::TRawImage& raw = frame->image.raw;
    // Called only by the rules that need the counted values, which then wait for the whole count;
    // the others return without it.
    const auto counted = [&]() -> const inspect::TOrderedValues& {
        StartCounting(frame);
        // Blocks until the count is done and passes on an exception thrown by it. The reference
        // stays valid because the frame holds the future.
        return frame->counted.get()->values;
    };
    switch (rule) {
        case TCutRule::Preview:
            break;
        case TCutRule::MinMax:
            cuts = inspect::MinMaxCuts(counted());
            break;
        case TCutRule::ZScale:
            cuts = inspect::ZScaleCuts(raw, raw.Whole());
            break;
        case TCutRule::Percent995:
            cuts = inspect::PercentileCuts(counted(), 99.5);
            break;
        case TCutRule::Percent999:
            cuts = inspect::PercentileCuts(counted(), 99.9);
            break;
        case TCutRule::Manual:
            if (cutsSet_) cuts = stretch_.cuts;
            break;
    }
    // Without a counted value the rules find none: the first cuts are always finite.
    return Finite(cuts) ? cuts : frame->image.FirstCuts();
}

void TImageForm::RuleChosen() {
    rule_ = static_cast<TCutRule>(CutRuleBox->ItemIndex());
    // Without a frame only the rule is remembered, and the next Show applies it.
    if (const auto frame = ShownFrame()) {
        const TBusyIfIdle hourglass;
        SetCuts(RuleCuts(frame, rule_), true);
    }
    SettingsChanged();
}

// Both fields must hold a number before anything changes; if one does not, rule and cuts stay as
// they were.
void TImageForm::CutsTyped() {
    double low = 0;
    double high = 0;
    if (!ParseNumber(LowEdit->Text(), low) || !ParseNumber(HighEdit->Text(), high)) {
        FrameLabel->setText(vcl::ToQString(rtl::kMsgNotANumber));
        SetCuts(stretch_.cuts, false);  // the fields show the cuts again
        return;
    }
    rule_ = TCutRule::Manual;
    CutRuleBox->SetItemIndex(static_cast<int>(rule_));
    SetCuts({low, high}, true);
    SettingsChanged();
}

// The one place where the cuts change, so that stretch, fields, histogram and picture stay in
// step. histogramAgain is false where a new histogram would be too early: during a drag, or for a
// frame whose count may not have begun.
void TImageForm::SetCuts(inspect::TCuts cuts, bool histogramAgain) {
    stretch_.cuts = cuts;
    cutsSet_ = true;
    // The field shows 8 significant digits while stretch_ keeps the full value: a cut of
    // 1234.56789 appears as 1234.5679, and accepting the field as it stands makes that the cut.
    LowEdit->SetText(NumberText(cuts.low, 8, Separator()));
    HighEdit->SetText(NumberText(cuts.high, 8, Separator()));
    Histogram->SetCuts(cuts.low, cuts.high);
    StretchChanged();
    if (histogramAgain) RequestHistogram();
}

void TImageForm::StretchChanged() {
    const auto frame = ShownFrame();
    // A mapping belongs to one stretch, so each change builds a new one. It must be complete
    // before the picture is told to redraw.
    mapping_ = std::make_unique<inspect::TGreyMapping>(stretch_);
    mappingTyp_ = frame ? frame->image.raw.Typ() : 0;
    // Only images of type 4 or 9 get a raw table; without a frame the type is 0 and none is built.
    if (mappingTyp_ == 4 || mappingTyp_ == 9) mapping_->BuildRawTable(mappingTyp_);
    Picture->SetColourTable(ColourTable(palette_));
    Picture->Redraw();
}

void TImageForm::RequestHistogram() {
    const auto frame = ShownFrame();
    // The count must have been started but need not be done, since the job waits for it on its own
    // thread.
    if (!frame || !frame->counted.valid()) return;
    // Numbers the requests so that only the newest counts. If 5, 6 and 7 run at once, the results
    // of 5 and 6 are dropped on arrival, in whatever order they finish.
    const int request = ++histogramRequest_;
    const inspect::TCuts cuts = stretch_.cuts;
    // One bin per pixel of the widget's width, but at least 16: a width of 270 gives 270 bins, a
    // width of 5 gives 16.
    const int bins = std::max(16, Histogram->width());
    const TImageFrame* shown = frame.get();
    // Finished jobs can go without delay; erasing a running one would block in its future's
    // destructor.
    std::erase_if(frame->jobs, [](std::future<void>& job) {
        return job.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // The future must be kept: a discarded one from std::async would wait for the job right here.
    // Cuts and counts are captured as copies, so later changes on the window's thread do not reach
    // the job.
    frame->jobs.push_back(std::async(
        std::launch::async, [this, counted = frame->counted, cuts, bins, request, shown] {
            const TCounted& c = *counted.get();
            const inspect::TCuts range = inspect::HistogramRange(c.values, cuts);
            auto histogram = std::make_shared<const inspect::THistogram>(
                inspect::ComputeHistogram(c.values, range, bins));
            QMetaObject::invokeMethod(
                this,
                [this, histogram, request, shown] {
                    // Runs on the window's thread, so histogramRequest_ needs no lock. shown
                    // serves only for the comparison, as its frame may be gone by now.
                    if (request != histogramRequest_ || ShownFrame().get() != shown) return;
                    Histogram->SetHistogram(histogram->counts, histogram->low, histogram->High());
                },
                Qt::QueuedConnection);
        }));
}

// The picture

QRect TImageForm::Render(const vcl::TPictureRequest& request, std::vector<std::uint8_t>& indices) {
    const auto frame = ShownFrame();
    // The empty rectangle tells the view that no part of the image was drawn.
    if (!frame || !mapping_ || frame->image.raw.Pixels() == 0) return {};
    const inspect::TViewport viewport{request.originX, request.originY, request.zoom,
                                      request.width,   request.height,  0};
    // Lends the view's buffer to rendered_ and swaps it back after drawing, so that the indices
    // are not copied and the memory serves one drawing after the other.
    rendered_.indices.swap(indices);
    inspect::RenderViewport(frame->image.raw, frame->image.pyramid, *mapping_, viewport, rendered_);
    indices.swap(rendered_.indices);
    if (rendered_.shownX1 <= rendered_.shownX0 || rendered_.shownY1 <= rendered_.shownY0) return {};
    // shownX1 and shownY1 lie one past the last pixel, while a QRect made from two points includes
    // both corners. From 10 to 15 the columns are 10 to 14, hence the minus one.
    return QRect(QPoint(rendered_.shownX0, rendered_.shownY0),
                 QPoint(rendered_.shownX1 - 1, rendered_.shownY1 - 1));
}

void TImageForm::PointerMoved(QPointF image) {
    pointerInside_ = true;
    pointer_ = image;
    ShowPixel();
}

void TImageForm::ShowPixel() {
    const auto frame = ShownFrame();
    // Show and ShowMessage call this too, so the label follows a change of the frame while the
    // pointer rests.
    if (!pointerInside_ || !frame || frame->image.raw.Pixels() == 0) {
        PixelLabel->clear();
        return;
    }
    const inspect::TRawImage& raw = frame->image.raw;
    // Pixels count from 1 and pixel n reaches from n - 0.5 up to n + 0.5: 1.49 gives 1 and 1.5
    // gives 2. A bare cast would round towards zero and turn -0.7 into 0, where floor gives -1.
    const int x = static_cast<int>(std::floor(pointer_.x() + 0.5));
    const int y = static_cast<int>(std::floor(pointer_.y() + 0.5));
    std::string value;
    // Outside the image the value stays empty, but the place is still passed on for display.
    if (x >= 1 && x <= raw.Width() && y >= 1 && y <= raw.Height()) {
        value = RawValueText(raw.Value(x, y), raw.IsFloat(), Separator());
    }
    PixelLabel->setText(vcl::ToQString(rtl::PixelText(x, y, value)));
}

void TImageForm::MeasureStarAt(QPointF image) {
    const auto frame = ShownFrame();
    if (!frame) return;
    try {
        star_ = inspect::MeasureStar(frame->image.raw, image.x(), image.y());
        hasStar_ = true;
        StarPanel->SetLines(StarLines(star_, Separator()));
    } catch (const inspect::EMeasurement& e) {
        hasStar_ = false;
        StarPanel->SetLines({e.Message()});
    }
    UpdateMarks();
}

void TImageForm::RectangleDragged(QPointF from, QPointF to, bool finished) {
    const auto frame = ShownFrame();
    if (!frame) return;
    // Rounds as ShowPixel does. A drag from x 20.2 back to 9.6 gives 20 and 10, so the corners are
    // put in order before the rectangle is clipped to the image.
    const auto pixel = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    const inspect::TPixelRect rect = frame->image.raw.Clip(
        inspect::TPixelRect{pixel(from.x()), pixel(from.y()), pixel(to.x()), pixel(to.y())}
            .Ordered());
    // A drag wholly beside the image leaves the former rectangle as it was.
    if (rect.Empty()) return;
    rectangle_ = rect;
    hasRectangle_ = true;
    // The statistics are computed once, at the end of the drag; until then only the outline moves
    // and the panel keeps its lines.
    if (finished) {
        const TBusyIfIdle hourglass;
        rectangleStatistics_ = inspect::ComputeStatistics(frame->image.raw, rect);
    }
    UpdateMarks();
    if (finished) UpdateStatistics();
}

void TImageForm::ClearMarks() {
    hasStar_ = false;
    hasRectangle_ = false;
    StarPanel->SetLines({});
    UpdateMarks();
    // With the rectangle gone, the panel returns to the whole image's figures.
    UpdateStatistics();
}

// Builds the full list from the current state each time, so a mark that is no longer set
// disappears without being removed singly.
void TImageForm::UpdateMarks() {
    std::vector<vcl::TPictureMark> marks;
    if (hasRectangle_) {
        // Whole coordinates are pixel centres, so the outline lies half a pixel further out:
        // columns 3 to 5 are drawn from 2.5 to 5.5, three pixels wide.
        marks.push_back({vcl::TPictureMark::TShape::Rectangle,
                         QRectF(QPointF(rectangle_.x0 - 0.5, rectangle_.y0 - 0.5),
                                QPointF(rectangle_.x1 + 0.5, rectangle_.y1 + 0.5)),
                         QColor(255, 210, 0)});
    }
    if (hasStar_) {
        const QPointF centre(star_.x, star_.y);
        // At least one pixel, so that the marks of a very narrow star do not shrink to a point. A
        // width of 3.2 gives a circle of radius 3.2 and a cross reaching 6.4 from the centre.
        const double r = std::max(star_.fwhm, 1.0);
        marks.push_back({vcl::TPictureMark::TShape::Circle,
                         QRectF(centre - QPointF(r, r), centre + QPointF(r, r)),
                         QColor(0, 230, 120)});
        marks.push_back({vcl::TPictureMark::TShape::Cross,
                         QRectF(centre - QPointF(2 * r, 2 * r), centre + QPointF(2 * r, 2 * r)),
                         QColor(0, 230, 120)});
    }
    Picture->SetMarks(std::move(marks));
}

void TImageForm::UpdateStatistics() {
    const auto frame = ShownFrame();
    if (!frame) {
        StatisticsPanel->SetLines({});
        return;
    }
    const bool isFloat = frame->image.raw.IsFloat();
    // A rectangle takes precedence over the whole image. While the count still runs a short text
    // stands in, and WorkDone calls this again when it ends.
    if (hasRectangle_) {
        StatisticsPanel->SetLines(
            StatisticsLines(rectangleStatistics_, false, rectangle_, isFloat, Separator()));
    } else if (frame->CountedReady()) {
        StatisticsPanel->SetLines(StatisticsLines(frame->counted.get()->statistics, true,
                                                  frame->image.raw.Whole(), isFloat, Separator()));
    } else {
        StatisticsPanel->SetLines({rtl::kMsgCounting});
    }
}

// FrameLabel also carries passing messages, such as the name of a saved file; this call replaces
// them, for instance at the next change of the view.
void TImageForm::UpdateStatusLine() {
    const auto frame = ShownFrame();
    if (frame) {
        // True only if a frame other than the current one is marked, which is also what Blink
        // needs.
        const bool marked = marked_ && marked_ != current_;
        FrameLabel->setText(vcl::ToQString(rtl::FrameText(frame->Name(), marked, showsMarked_)));
    } else {
        FrameLabel->clear();
    }
    // The zoom is a factor and is shown in percent: 0.5 becomes 50.
    ZoomLabel->setText(
        frame ? vcl::ToQString(rtl::ZoomText(NumberText(Picture->Zoom() * 100, 4, Separator())))
              : QString());
}

// The commands

void TImageForm::Run(TImageCommand command) {
    // Measured on the viewport, so the step follows the window's size: 800 pixels give 80. Left
    // and up pass positive steps to Pan, right and down negative ones.
    const double stepX = Picture->viewport()->width() * kPanStep;
    const double stepY = Picture->viewport()->height() * kPanStep;
    switch (command) {
        case TImageCommand::ZoomIn:
            Picture->ZoomIn();
            break;
        case TImageCommand::ZoomOut:
            Picture->ZoomOut();
            break;
        case TImageCommand::Fit:
            Picture->Fit();
            break;
        case TImageCommand::OneToOne:
            Picture->SetZoom(1);
            break;
        case TImageCommand::PanLeft:
            Picture->Pan(stepX, 0);
            break;
        case TImageCommand::PanRight:
            Picture->Pan(-stepX, 0);
            break;
        case TImageCommand::PanUp:
            Picture->Pan(0, stepY);
            break;
        case TImageCommand::PanDown:
            Picture->Pan(0, -stepY);
            break;
        case TImageCommand::FullScreen:
            if (isFullScreen()) {
                showNormal();
            } else {
                showFullScreen();
            }
            break;
        case TImageCommand::ClearMarks:
            ClearMarks();
            break;
        case TImageCommand::MarkFrame:
            // The frame shown while blinking is marked already.
            if (current_ && !showsMarked_) {
                // Both pointers now name the same frame, so Blink reports that nothing is marked
                // until another file is loaded. A frame marked before is let go here.
                marked_ = current_;
                FrameLabel->setText(vcl::ToQString(rtl::MarkedText(current_->Name())));
            }
            break;
        case TImageCommand::Blink:
            if (!marked_ || !current_ || marked_ == current_) {
                FrameLabel->setText(vcl::ToQString(rtl::kMsgNothingMarked));
                break;
            }
            showsMarked_ = !showsMarked_;
            // The flag has just been turned, so ShownFrame gives the other frame; true keeps the
            // cuts and marks.
            Show(ShownFrame(), true);
            break;
        case TImageCommand::PreviousFile:
            Step(-1);
            break;
        case TImageCommand::NextFile:
            Step(1);
            break;
        case TImageCommand::CopyView:
            CopyView();
            break;
        case TImageCommand::SaveView:
            SaveView();
            break;
        case TImageCommand::SaveImage:
            SaveImage();
            break;
        case TImageCommand::Help:
            ShowHelp();
            break;
        case TImageCommand::WheelZoom:
        case TImageCommand::DragPan:
        case TImageCommand::DragRectangle:
        case TImageCommand::MeasureStar:
            break;  // the mouse's, done by the picture
    }
}

void TImageForm::CopyView() {
    if (!ShownFrame()) return;
    QGuiApplication::clipboard()->setImage(Picture->Shown());
}

namespace {

// Asks for a PNG's path, proposing name in the folder of path; empty when cancelled.
std::string AskForPng(QWidget* parent, const char* caption, const std::string& path,
                      const std::string& suffix) {
    const std::filesystem::path input(path);
    // stem drops only the last extension: "a/m.b.oes" with the suffix "-ansicht" gives
    // "a/m.b-ansicht.png".
    const std::string proposed =
        (input.parent_path() / (input.stem().native() + suffix + ".png")).native();
    const QString chosen = AskForOutput(parent, vcl::ToQString(caption),
                                        QFile::decodeName(QByteArray::fromStdString(proposed)),
                                        vcl::ToQString(rtl::kFilterPng));
    return chosen.isEmpty() ? std::string() : vcl::PathBytes(chosen);
}

// Commit is reached only when write has returned, so an exception from it leaves the file
// uncommitted.
template <class Write>
void WriteOutput(const std::string& path, Write&& write) {
    rtl::TAtomicFile file(path);
    file.Open();
    write(file);
    file.Commit(true);  // the dialog has asked before an existing file is replaced
}

}  // namespace

void TImageForm::SaveView() {
    // Held for the whole method, since events may be handled while the dialog is open and the
    // frame must outlast it.
    const auto frame = ShownFrame();
    if (!frame) return;
    const std::string output = AskForPng(this, rtl::kCaptionSaveView, frame->path, "-ansicht");
    if (output.empty()) return;
    try {
        const TBusyIfIdle hourglass;
        // RGB888 has three bytes per pixel in the order red, green, blue, which the sizes below
        // rely on.
        const QImage shown = Picture->Shown().convertToFormat(QImage::Format_RGB888);
        exporter::TRgbImage rgb;
        rgb.Width = shown.width();
        rgb.Height = shown.height();
        rgb.Pixels.resize(static_cast<std::size_t>(rgb.Width) * rgb.Height * 3);
        // Copied row by row because QImage pads its lines to a multiple of 4 bytes: at a width of
        // 5 a line has 15 bytes of colour but takes 16, while Pixels holds the rows without gaps.
        for (int y = 0; y < rgb.Height; ++y) {
            std::copy_n(shown.constScanLine(y), static_cast<std::size_t>(rgb.Width) * 3,
                        rgb.Pixels.data() + static_cast<std::size_t>(y) * rgb.Width * 3);
        }
        WriteOutput(output, [&](rtl::TAtomicFile& file) { exporter::WriteRgbPng(file, rgb); });
        // Reached only after the commit, so the name appears for a file that was written in full.
        FrameLabel->setText(vcl::ToQString(rtl::SavedText(rtl::FileNameToCp1252(output))));
    } catch (...) {
        vcl::Application.HandleException(std::current_exception());
    }
}

void TImageForm::SaveImage() {
    const auto frame = ShownFrame();
    if (!frame || frame->image.raw.Pixels() == 0) return;
    const std::string output = AskForPng(this, rtl::kCaptionSaveImage, frame->path, "");
    if (output.empty()) return;
    try {
        const TBusyIfIdle hourglass;
        std::vector<std::uint8_t> grey;
        // mapping_ is there for a frame shown, because both paths through Show end in
        // StretchChanged, either directly or by way of SetCuts.
        inspect::RenderWholeGrey(frame->image.raw, frame->image.pyramid, *mapping_, grey);
        // Only points at the pixels, so grey must live until the file is written.
        const exporter::TGreyImage image{frame->image.raw.Width(), frame->image.raw.Height(),
                                         grey.data()};
        WriteOutput(output, [&](rtl::TAtomicFile& file) { exporter::WriteGreyPng(file, image); });
        FrameLabel->setText(vcl::ToQString(rtl::SavedText(rtl::FileNameToCp1252(output))));
    } catch (...) {
        vcl::Application.HandleException(std::current_exception());
    }
}

void TImageForm::ShowHelp() {
    // Made at the first call and kept for later ones; the window owns it as its parent. It is not
    // modal, so the keys can be tried while it is open.
    if (help_ == nullptr) {
        help_ = new QMessageBox(QMessageBox::NoIcon, vcl::ToQString(rtl::kImageHelpCaption),
                                QString(), QMessageBox::Ok, this);
        help_->setModal(false);
        QString rows;
        for (const QString& line : vcl::ToQString(ImageHelpText()).split(QChar('\n'))) {
            const qsizetype tab = line.indexOf(QChar('\t'));
            // The help text ends with a line feed, so the split yields an empty last piece, which
            // has no tab and is skipped.
            if (tab < 0) continue;
            // The box shows rich text, so "<" or "&" in a key or a description must be escaped.
            // Both texts go into one call of arg, which does not search the inserted text for
            // place markers.
            rows += QStringLiteral("<tr><td><b>%1</b></td><td>&nbsp;&nbsp;%2</td></tr>")
                        .arg(line.left(tab).toHtmlEscaped(), line.mid(tab + 1).toHtmlEscaped());
        }
        help_->setTextFormat(Qt::RichText);
        help_->setText(QStringLiteral("<table>%1</table>").arg(rows));
    }
    help_->show();
    help_->raise();
}

}  // namespace korimo
