// The image window offscreen: opened from the main window, fitted, zoomed about the mouse, panned,
// the value under the mouse, the stretch, blinking, stepping through the folder with the main
// window following, saving, files it cannot show, the star and the statistics, its remembered
// settings, its keys in the help and in the manual page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ExportMenu.h"
#include "ImageTexts.h"
#include "ImageUnit.h"
#include "MainUnit.h"
#include "inspect/inspect_image.h"
#include "inspect/star.h"
#include "inspect/statistics.h"
#include "oes_fixture.h"
#include "preview_check.h"
#include "rtl/messages.h"
#include "vcl/application.h"
#include "vcl/text.h"
#include "windows_fixture.h"

namespace korimo {
namespace {

// Beside the fixture's files: a second exposure of the same size, which sorts right after the
// first.
constexpr const char* kSecondFile = "a-m51b.oes";

// Lines as one text, as a panel shows them.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

class ImageWindowTest : public testing::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        WriteSecond();
        HauptForm->FileListBox->SetDirectory(HauptForm->FileListBox->Directory());
        QSettings(QStringLiteral("Korimo"), QStringLiteral("Korimo")).clear();
        vcl::Application.CreateForm(ImageForm);
        SetAskForOutput([this](QWidget*, const QString&, const QString& proposed, const QString&) {
            proposed_.push_back(proposed);
            return answer_;
        });
    }
    void TearDown() override {
        SetAskForOutput(nullptr);
        WindowsTest::TearDown();
    }

    void WriteSecond() {
        std::vector<int> samples;
        for (int row = 0; row < 256; ++row)
            for (int column = 0; column < 384; ++column)
                samples.push_back(SecondValue(column + 1, row + 1));
        testing::WriteOESFile(dir_, kSecondFile, testing::MakeExampleHeader(384, 256),
                              testing::Bytes16(samples));
    }

    // The fixture's example (kOESFile) at pixel (x, y), and the second exposure's.
    static int ExampleValue(int x, int y) {
        const int row = y - 1;
        const int column = x - 1;
        return (row * 97 + column * 31) % 4096 + ((row / 32 + column / 48) % 2) * 8000;
    }
    static int SecondValue(int x, int y) { return 5000 + (x * 13 + y * 7) % 900; }

    // Views the example in the main window and opens it in the image window with a double click
    // on the preview.
    void OpenExample() {
        ClickFile(testing::kOESFile);
        QTest::mouseDClick(HauptForm->Bild, Qt::LeftButton);
        ASSERT_TRUE(ImageForm->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ImageForm));
        ImageForm->FinishWork();
    }

    static vcl::TPictureView& Picture() { return *ImageForm->Picture; }
    static QPointF At(double x, double y) { return Picture().ViewportPoint({x, y}); }

    static void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* viewport = Picture().viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    static void Wheel(QPointF at, int delta) {
        QWidget* viewport = Picture().viewport();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }
    static void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
        ImageForm->activateWindow();
        QTest::keyClick(ImageForm, static_cast<Qt::Key>(key), modifiers);
    }
    static void Choose(vcl::TComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    // The colour the window's stretch and palette give a raw value.
    static QRgb Colour(double value,
                       inspect::TPaletteKind palette = inspect::TPaletteKind::Tinted) {
        const auto entry =
            inspect::MakePalette(palette)[inspect::GreyIndex(ImageForm->Stretch(), value)];
        return qRgb(entry[0], entry[1], entry[2]);
    }
    // The colour shown at the centre of image pixel (x, y).
    static QRgb ShownAt(int x, int y) {
        const QImage shown = Picture().Shown();
        const QPointF device = At(x, y) * Picture().DeviceRatio();
        return shown.pixel(static_cast<int>(device.x()), static_cast<int>(device.y()));
    }
    static inspect::TInspectImage Opened(const std::string& path) {
        inspect::TInspectImage image;
        EXPECT_TRUE(inspect::OpenInspectImage(path, image));
        return image;
    }
    static QString Text(const std::string& cp1252) { return vcl::ToQString(cp1252); }

    QString answer_;
    std::vector<QString> proposed_;
};

TEST_F(ImageWindowTest, OpensFromThePreviewFittedWithTheMainWindowsCuts) {
    EXPECT_FALSE(ImageForm->isVisible()) << "hidden until opened";
    OpenExample();
    EXPECT_EQ(ImageForm->windowTitle(), QStringLiteral("Bildfenster"));
    EXPECT_EQ(ImageForm->ShownPath(), PathOf(testing::kOESFile));
    EXPECT_EQ(Picture().PictureWidth(), 384);
    EXPECT_EQ(Picture().PictureHeight(), 256);
    EXPECT_TRUE(Picture().Message().isEmpty());
    // Fitted: the whole image, as large as it fits, square pixels.
    EXPECT_TRUE(Picture().Fitted());
    const double width = Picture().viewport()->width() * Picture().DeviceRatio();
    const double height = Picture().viewport()->height() * Picture().DeviceRatio();
    EXPECT_DOUBLE_EQ(Picture().Zoom(), std::min(width / 384, height / 256));
    // "Vorschau": the main window's display range.
    EXPECT_EQ(ImageForm->CutRule(), inspect::TCutRule::Preview);
    const inspect::TCuts first = Opened(PathOf(testing::kOESFile)).FirstCuts();
    EXPECT_EQ(ImageForm->Stretch().cuts.low, first.low);
    EXPECT_EQ(ImageForm->Stretch().cuts.high, first.high);
    EXPECT_EQ(ImageForm->LowEdit->text(), QString::number(first.low));
    // One image pixel per device pixel: every pixel its own colour.
    Key(Qt::Key_1);
    EXPECT_DOUBLE_EQ(Picture().Zoom(), 1);
    for (const auto& [x, y] : {std::pair{192, 128}, {193, 128}, {192, 129}, {150, 100}}) {
        EXPECT_EQ(ShownAt(x, y), Colour(ExampleValue(x, y))) << x << ", " << y;
    }
    // The statistics of the whole image, made beside.
    EXPECT_EQ(ImageForm->StatisticsPanel->Lines().value(0), QStringLiteral("Ganzes Bild"));
    EXPECT_EQ(ImageForm->StatisticsPanel->Lines().value(1),
              QStringLiteral("Anzahl          98304"));
}

// The statistics and the histogram follow the picture by themselves, as the event loop runs.
TEST_F(ImageWindowTest, TheStatisticsAndTheHistogramFollowThePicture) {
    ImageForm->OpenFile(PathOf(testing::kOESFile));
    EXPECT_EQ(ImageForm->StatisticsPanel->Lines(),
              QStringList{QString::fromUtf8("Wird berechnet …")});
    EXPECT_TRUE(testing::WaitFor(
        [] {
            return ImageForm->StatisticsPanel->Lines().value(0) == QStringLiteral("Ganzes Bild");
        },
        5000));
    EXPECT_TRUE(testing::WaitFor([] { return !ImageForm->Histogram->Counts().empty(); }, 5000));
}

// The first entry of the file list's menu opens the window; the window then follows the main
// window's selection, from the same reading.
TEST_F(ImageWindowTest, TheFileMenuOpensItAndItFollowsTheSelection) {
    ClickFile(testing::kOESFile);
    QMenu* menu = HauptForm->FileListBox->findChild<QMenu*>("ExportMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().at(0)->text(), Text(rtl::kMenuOpenInImageWindow));
    menu->actions().at(0)->trigger();
    EXPECT_TRUE(ImageForm->isVisible());
    EXPECT_EQ(ImageForm->ShownPath(), PathOf(testing::kOESFile));
    ClickFile(kSecondFile);
    EXPECT_EQ(ImageForm->ShownPath(), PathOf(kSecondFile));
    Key(Qt::Key_1);
    EXPECT_EQ(ShownAt(20, 30), Colour(SecondValue(20, 30)));
    // Closed, it follows no more and holds no image.
    ImageForm->close();
    ClickFile(testing::kOESFile);
    EXPECT_EQ(ImageForm->ShownPath(), "");
}

// The wheel zooms about the mouse (the pixel under it stays under it); + and - go to the next
// power of two, 0 fits, 1 is one image pixel per device pixel; arrows and drags pan.
TEST_F(ImageWindowTest, ZoomsAboutTheMouseAndPans) {
    OpenExample();
    for (const auto& [x, y] : {std::pair{100.0, 80.0}, {17.0, 240.0}, {380.0, 5.0}}) {
        Key(Qt::Key_0);
        const QPointF at = At(x, y);
        for (const int delta : {120, 360, -240, 600}) {
            const QPointF before = Picture().ImagePoint(at);
            Wheel(at, delta);
            const QPointF after = Picture().ImagePoint(at);
            EXPECT_NEAR(after.x(), before.x(), 1e-9);
            EXPECT_NEAR(after.y(), before.y(), 1e-9);
        }
    }
    Key(Qt::Key_0);
    EXPECT_TRUE(Picture().Fitted());
    const double fitted = Picture().Zoom();
    Key(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(Picture().Zoom(), std::exp2(std::floor(std::log2(fitted)) + 1));
    Key(Qt::Key_1);
    Key(Qt::Key_Plus);
    Key(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(Picture().Zoom(), 4);
    // The scroll bars show where the view stands, and move it.
    QScrollBar& across = *Picture().horizontalScrollBar();
    QCoreApplication::processEvents();  // the scroll area shows its bars a moment later
    EXPECT_TRUE(across.isVisible());
    EXPECT_EQ(across.maximum(), 384 * 4);
    EXPECT_EQ(across.value(), std::lround((Picture().Centre().x() - 0.5) * 4));
    across.setValue(400);
    EXPECT_DOUBLE_EQ(Picture().Centre().x(), 100.5);
    Key(Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(Picture().Zoom(), 2);

    const QPointF centre = Picture().Centre();
    Key(Qt::Key_Right);
    EXPECT_GT(Picture().Centre().x(), centre.x());
    Key(Qt::Key_Down);
    EXPECT_GT(Picture().Centre().y(), centre.y());
    Key(Qt::Key_Left);
    Key(Qt::Key_Up);
    EXPECT_NEAR(Picture().Centre().x(), centre.x(), 1e-9);

    // A drag takes the pixel under the mouse along.
    const QPointF from = At(190, 130);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, from + QPointF(-40, 25), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, from + QPointF(-40, 25), Qt::LeftButton, Qt::NoButton);
    const QPointF moved = Picture().ImagePoint(from + QPointF(-40, 25));
    EXPECT_NEAR(moved.x(), 190, 1e-9);
    EXPECT_NEAR(moved.y(), 130, 1e-9);
    EXPECT_EQ(ImageForm->ZoomLabel->text(), QStringLiteral("Zoom 200 %"));
}

TEST_F(ImageWindowTest, ReadsThePixelUnderTheMouse) {
    OpenExample();
    Key(Qt::Key_Plus);
    Mouse(QEvent::MouseMove, At(37, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(ImageForm->PixelLabel->text(),
              QString("x 37   y 20   Wert %1").arg(ExampleValue(37, 20)));
    // Half a pixel off is still that pixel; the next one begins beyond.
    Mouse(QEvent::MouseMove, At(37.45, 19.55), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(ImageForm->PixelLabel->text(),
              QString("x 37   y 20   Wert %1").arg(ExampleValue(37, 20)));
    Mouse(QEvent::MouseMove, At(37.55, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(ImageForm->PixelLabel->text().startsWith("x 38   y 20   Wert "));

    // A float image: the float itself, with the regional decimal separator; not a number named.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string floats =
        testing::WriteOESFile(dir_, "f.oes", testing::MakeHeader(3, 2, 32),
                              testing::BytesFloat({-2.75f, 1e-7f, 3, nan, 5, 6}));
    ImageForm->OpenFile(floats);
    vcl::FormatSettings.DecimalSeparator = ',';
    const struct {
        int x, y;
        const char* text;
    } cases[] = {{1, 1, "x 1   y 1   Wert -2,75"},
                 {2, 1, "x 2   y 1   Wert 1e-07"},
                 {1, 2, "x 1   y 2   Wert keine Zahl"}};
    for (const auto& c : cases) {
        Mouse(QEvent::MouseMove, At(c.x, c.y), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(ImageForm->PixelLabel->text(), QString::fromUtf8(c.text));
    }
}

TEST_F(ImageWindowTest, AStretchChangeShowsTheNewCutsCurveAndPalette) {
    OpenExample();
    Key(Qt::Key_1);
    const inspect::TInspectImage image = Opened(PathOf(testing::kOESFile));
    Choose(ImageForm->CutRuleBox, static_cast<int>(inspect::TCutRule::ZScale));
    const inspect::TCuts z = inspect::ZScaleCuts(image.raw, image.raw.Whole());
    EXPECT_EQ(ImageForm->Stretch().cuts.low, z.low);
    EXPECT_EQ(ImageForm->Stretch().cuts.high, z.high);
    EXPECT_EQ(ShownAt(200, 100), Colour(ExampleValue(200, 100)));

    Choose(ImageForm->CutRuleBox, static_cast<int>(inspect::TCutRule::Percent995));
    const inspect::TCuts p =
        inspect::PercentileCuts(inspect::TOrderedValues(image.raw, image.raw.Whole()), 99.5);
    EXPECT_EQ(ImageForm->Stretch().cuts.low, p.low);
    EXPECT_EQ(ImageForm->Stretch().cuts.high, p.high);

    Choose(ImageForm->CurveBox, static_cast<int>(inspect::TCurve::Log));
    QTest::mouseClick(ImageForm->InvertBox, Qt::LeftButton);
    Choose(ImageForm->PaletteBox, static_cast<int>(inspect::TPaletteKind::Grey));
    EXPECT_EQ(ImageForm->Stretch().curve, inspect::TCurve::Log);
    EXPECT_TRUE(ImageForm->Stretch().invert);
    for (const auto& [x, y] : {std::pair{200, 100}, {10, 250}, {300, 40}}) {
        EXPECT_EQ(ShownAt(x, y), Colour(ExampleValue(x, y), inspect::TPaletteKind::Grey));
    }

    // Cuts typed by hand, with either decimal separator.
    ImageForm->LowEdit->selectAll();
    QTest::keyClicks(ImageForm->LowEdit, "1000,5");
    QTest::keyClick(ImageForm->LowEdit, Qt::Key_Return);
    EXPECT_EQ(ImageForm->CutRule(), inspect::TCutRule::Manual);
    EXPECT_EQ(ImageForm->CutRuleBox->currentText(), QStringLiteral("Manuell"));
    EXPECT_EQ(ImageForm->Stretch().cuts.low, 1000.5);
    EXPECT_EQ(ImageForm->Stretch().cuts.high, p.high);
    EXPECT_EQ(ShownAt(200, 100), Colour(ExampleValue(200, 100), inspect::TPaletteKind::Grey));
    // Something that is no number changes nothing.
    ImageForm->HighEdit->selectAll();
    QTest::keyClicks(ImageForm->HighEdit, "hell");
    QTest::keyClick(ImageForm->HighEdit, Qt::Key_Return);
    EXPECT_EQ(ImageForm->Stretch().cuts.high, p.high);

    // A cut marker dragged on the histogram.
    vcl::THistogramView& histogram = *ImageForm->Histogram;
    const int x = static_cast<int>(histogram.XOf(1000.5));
    QTest::mousePress(&histogram, Qt::LeftButton, {}, QPoint(x, 30));
    QTest::mouseRelease(&histogram, Qt::LeftButton, {}, QPoint(x + 20, 30));
    EXPECT_DOUBLE_EQ(ImageForm->Stretch().cuts.low, histogram.ValueAt(x + 20));
}

// M marks a frame, B shows it in place of the current one at the same zoom, place and cuts.
TEST_F(ImageWindowTest, BlinksBetweenTheMarkedAndTheCurrentFrame) {
    OpenExample();
    Key(Qt::Key_1);
    Key(Qt::Key_Plus);
    Key(Qt::Key_Right);
    Key(Qt::Key_M);
    ClickFile(kSecondFile);
    ASSERT_EQ(ImageForm->ShownPath(), PathOf(kSecondFile));
    const double zoom = Picture().Zoom();
    const QPointF centre = Picture().Centre();
    const inspect::TStretch stretch = ImageForm->Stretch();
    EXPECT_EQ(ShownAt(200, 120), Colour(SecondValue(200, 120)));

    Key(Qt::Key_B);
    EXPECT_TRUE(ImageForm->ShowsMarkedFrame());
    EXPECT_EQ(ImageForm->ShownPath(), PathOf(testing::kOESFile));
    EXPECT_EQ(Picture().Zoom(), zoom);
    EXPECT_EQ(Picture().Centre(), centre);
    EXPECT_EQ(ImageForm->Stretch().cuts.low, stretch.cuts.low);
    EXPECT_EQ(ImageForm->Stretch().cuts.high, stretch.cuts.high);
    EXPECT_EQ(ShownAt(200, 120), Colour(ExampleValue(200, 120)));
    EXPECT_TRUE(ImageForm->FrameLabel->text().startsWith("a-m51.oes (markiertes Bild"));

    Key(Qt::Key_B);
    EXPECT_FALSE(ImageForm->ShowsMarkedFrame());
    EXPECT_EQ(ImageForm->ShownPath(), PathOf(kSecondFile));
    EXPECT_EQ(ShownAt(200, 120), Colour(SecondValue(200, 120)));
}

// Page Down and Page Up go to the next and the previous OES file of the folder, passing files that
// are none; the main window's selection follows. A damaged OES file gets its message.
TEST_F(ImageWindowTest, PageDownAndUpStepThroughTheFolderAndTheMainWindowFollows) {
    OpenExample();
    const struct {
        int key;
        const char* file;
        const char* message;  // UTF-8; null when the picture is shown
    } steps[] = {
        {Qt::Key_PageDown, kSecondFile, nullptr},
        {Qt::Key_PageDown, testing::kShortFile, "c-short.oes: Lesen nach Dateiende (EOF)"},
        {Qt::Key_PageDown, testing::kTinyFile, nullptr},
        {Qt::Key_PageUp, testing::kShortFile, "c-short.oes: Lesen nach Dateiende (EOF)"},
        {Qt::Key_PageUp, kSecondFile, nullptr},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.file);
        Key(step.key);
        EXPECT_EQ(HauptForm->FileListBox->FileName(), PathOf(step.file));
        if (step.message == nullptr) {
            EXPECT_EQ(ImageForm->ShownPath(), PathOf(step.file));
            EXPECT_TRUE(Picture().Message().isEmpty());
        } else {
            EXPECT_EQ(ImageForm->ShownPath(), "");
            EXPECT_EQ(Picture().Message(), QString::fromUtf8(step.message));
            EXPECT_EQ(Picture().PictureWidth(), 0) << "no stale picture";
        }
    }
    // The main window has shown its own error box for the damaged file, twice.
    EXPECT_EQ(errors_.size(), 2u);
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(ImageForm->ShownPath(), PathOf(testing::kOESFile));
    EXPECT_EQ(ImageForm->FrameLabel->text(), Text(rtl::kMsgNoOtherFile));
}

// A file the window cannot show leaves its message, never the picture before; it takes every OES
// file, also one the main window's kind detection gives to another kind.
TEST_F(ImageWindowTest, AFileItCannotShowLeavesAMessageNotAPicture) {
    OpenExample();
    ClickFile(testing::kTextFile);
    EXPECT_EQ(ImageForm->ShownPath(), "");
    EXPECT_EQ(Picture().Message(), QStringLiteral("b-notes.txt: Dies ist keine OES-Datei"));
    EXPECT_EQ(Picture().PictureWidth(), 0);
    EXPECT_TRUE(ImageForm->StatisticsPanel->Lines().isEmpty());
    EXPECT_EQ(Picture().Shown().pixel(10, 10), qRgb(48, 48, 48));

    ImageForm->OpenFile(testing::WriteOESFile(dir_, "t16.oes", testing::MakeHeader(2, 2, 16),
                                              testing::Bytes16({1, 2, 3, 4})));
    EXPECT_EQ(Picture().Message(),
              QString::fromUtf8("t16.oes: Pixeltyp 16 wird nicht unterstützt"));

    auto st4Sized =
        testing::OESFileBytes(testing::MakeHeader(2, 2, 9), testing::Bytes16({1, 2, 3, 4}));
    st4Sized.resize(31872);
    testing::WriteFile(dir_.File("e-st4.oes"), st4Sized);
    HauptForm->FileListBox->SetDirectory(HauptForm->FileListBox->Directory());
    ClickFile("e-st4.oes");
    EXPECT_EQ(MemoLines(), QStringList{"Dies ist keine OES-Datei"});
    EXPECT_EQ(ImageForm->ShownPath(), PathOf("e-st4.oes"));
    EXPECT_EQ(Picture().PictureWidth(), 2);
}

// Ctrl+S writes the view as shown, Ctrl+Shift+S the whole image at full resolution in grey with
// the stretch; both proposed beside the file.
TEST_F(ImageWindowTest, SavesTheViewAndTheWholeImage) {
    OpenExample();
    Key(Qt::Key_Plus);
    answer_ = QString::fromStdString(dir_.File("view.png"));
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(proposed_.size(), 1u);
    const std::string path = PathOf(testing::kOESFile);
    EXPECT_EQ(proposed_[0].toStdString(), path.substr(0, path.rfind('/')) + "/a-m51-ansicht.png");
    const testing::TDecodedPng view = testing::ReadPng(dir_.File("view.png"));
    const QImage shown = Picture().Shown();
    ASSERT_EQ(view.Picture.Width, shown.width());
    ASSERT_EQ(view.Picture.Height, shown.height());
    for (const auto& [x, y] : {std::pair{0, 0},
                               {shown.width() / 2, shown.height() / 3},
                               {shown.width() - 1, shown.height() - 1}}) {
        const QRgb expected = shown.pixel(x, y);
        EXPECT_EQ(view.Picture.At(x, y),
                  (testing::TColour{static_cast<std::uint8_t>(qRed(expected)),
                                    static_cast<std::uint8_t>(qGreen(expected)),
                                    static_cast<std::uint8_t>(qBlue(expected))}));
    }

    Choose(ImageForm->CurveBox, static_cast<int>(inspect::TCurve::Sqrt));
    answer_ = QString::fromStdString(dir_.File("whole.png"));
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(proposed_.back().toStdString(), path.substr(0, path.rfind('/')) + "/a-m51.png");
    const testing::TDecodedPng whole = testing::ReadPng(dir_.File("whole.png"));
    EXPECT_EQ(whole.ColourType, 0) << "grey";
    ASSERT_EQ(whole.Picture.Width, 384);
    ASSERT_EQ(whole.Picture.Height, 256);
    int wrong = 0;
    for (int y = 1; y <= 256; ++y)
        for (int x = 1; x <= 384; ++x) {
            const int level = inspect::GreyIndex(ImageForm->Stretch(), ExampleValue(x, y));
            const auto grey = static_cast<std::uint8_t>((255 * level + 127) / 254);
            wrong += whole.Picture.At(x - 1, y - 1) == testing::TColour{grey, grey, grey} ? 0 : 1;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(ImageForm->FrameLabel->text(),
              "Gespeichert: " + QString::fromStdString(dir_.File("whole.png")));
}

// Ctrl+click measures the star near the mouse, Shift+drag gives the statistics of a rectangle, Esc
// clears both; the numbers are the core's.
TEST_F(ImageWindowTest, MeasuresAStarAndTheStatisticsOfARectangle) {
    std::vector<float> sky(80 * 60);
    for (std::size_t i = 0; i < sky.size(); ++i)
        sky[i] = 100 + static_cast<float>(i * 7919 % 11) - 5;
    for (int y = 1; y <= 60; ++y)
        for (int x = 1; x <= 80; ++x) {
            const double r2 = (x - 30.3) * (x - 30.3) + (y - 20.7) * (y - 20.7);
            sky[static_cast<std::size_t>((y - 1) * 80 + x - 1)] +=
                static_cast<float>(900 * std::exp(-r2 / (2 * 1.3 * 1.3)));
        }
    const std::string path = testing::WriteOESFile(
        dir_, "star.oes", testing::MakeHeader(80, 60, 32), testing::BytesFloat(sky));
    ImageForm->OpenFile(path);
    ImageForm->FinishWork();
    const inspect::TInspectImage image = Opened(path);
    const char separator = vcl::FormatSettings.DecimalSeparator;
    EXPECT_EQ(ImageForm->StatisticsPanel->Lines().join('\n'),
              Text(Join(StatisticsLines(inspect::ComputeStatistics(image.raw, image.raw.Whole()),
                                        true, image.raw.Whole(), true, separator))));

    Mouse(QEvent::MouseButtonPress, At(31, 21), Qt::LeftButton, Qt::LeftButton,
          Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, At(31, 21), Qt::LeftButton, Qt::NoButton,
          Qt::ControlModifier);
    const inspect::TStarResult star = inspect::MeasureStar(
        image.raw, Picture().ImagePoint(At(31, 21)).x(), Picture().ImagePoint(At(31, 21)).y());
    EXPECT_NEAR(star.x, 30.3, 0.05);
    EXPECT_EQ(ImageForm->StarPanel->Lines().join('\n'), Text(Join(StarLines(star, separator))));
    EXPECT_EQ(Picture().Marks().size(), 2u);

    Mouse(QEvent::MouseButtonPress, At(5, 6), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseMove, At(12, 9), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, At(20, 10), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    const inspect::TPixelRect rect{5, 6, 20, 10};
    EXPECT_EQ(ImageForm->StatisticsPanel->Lines().join('\n'),
              Text(Join(StatisticsLines(inspect::ComputeStatistics(image.raw, rect), false, rect,
                                        true, separator))));
    EXPECT_EQ(Picture().Marks().size(), 3u);

    // Far from any star: the core's message.
    Mouse(QEvent::MouseButtonPress, At(70, 50), Qt::LeftButton, Qt::LeftButton,
          Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, At(70, 50), Qt::LeftButton, Qt::NoButton,
          Qt::ControlModifier);
    EXPECT_EQ(ImageForm->StarPanel->Lines(),
              QStringList{Text(rtl::NoStarText(inspect::kDefaultStarRadius))});

    Key(Qt::Key_Escape);
    EXPECT_TRUE(Picture().Marks().empty());
    EXPECT_TRUE(ImageForm->StarPanel->Lines().isEmpty());
    EXPECT_EQ(ImageForm->StatisticsPanel->Lines().value(0), QStringLiteral("Ganzes Bild"));
}

// The cut rule, the curve, the inversion, the palette and the window's place are kept for the
// next start.
TEST_F(ImageWindowTest, RemembersItsStretchAndPlace) {
    OpenExample();
    Choose(ImageForm->CutRuleBox, static_cast<int>(inspect::TCutRule::ZScale));
    Choose(ImageForm->CurveBox, static_cast<int>(inspect::TCurve::Asinh));
    QTest::mouseClick(ImageForm->InvertBox, Qt::LeftButton);
    Choose(ImageForm->PaletteBox, static_cast<int>(inspect::TPaletteKind::Grey));
    ImageForm->resize(900, 640);
    ImageForm->close();

    const QSettings settings(QStringLiteral("Korimo"), QStringLiteral("Korimo"));
    EXPECT_EQ(settings.value("Bildfenster/Schnittregel").toString(), QStringLiteral("ZScale"));
    EXPECT_EQ(settings.value("Bildfenster/Kurve").toString(), QStringLiteral("asinh"));

    TImageForm next;
    EXPECT_EQ(next.CutRule(), inspect::TCutRule::ZScale);
    EXPECT_EQ(next.CutRuleBox->currentText(), QStringLiteral("ZScale"));
    EXPECT_EQ(next.Stretch().curve, inspect::TCurve::Asinh);
    EXPECT_EQ(next.CurveBox->currentText(), QStringLiteral("Asinh"));
    EXPECT_TRUE(next.Stretch().invert);
    EXPECT_TRUE(next.InvertBox->isChecked());
    EXPECT_EQ(next.PaletteBox->currentIndex(), static_cast<int>(inspect::TPaletteKind::Grey));
    EXPECT_EQ(next.size(), QSize(900, 640));
    next.OpenFile(PathOf(testing::kOESFile));
    const inspect::TInspectImage image = Opened(PathOf(testing::kOESFile));
    EXPECT_EQ(next.Stretch().cuts.low, inspect::ZScaleCuts(image.raw, image.raw.Whole()).low);
    next.close();
}

// F1 shows every key and gesture of the table; F11 switches to full screen and back.
TEST_F(ImageWindowTest, F1ShowsTheKeysAndF11FullScreen) {
    OpenExample();
    Key(Qt::Key_F1);
    auto* help = ImageForm->findChild<QMessageBox*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), Text(rtl::kImageHelpCaption));
    for (const TImageKey& key : ImageKeys()) {
        EXPECT_TRUE(help->text().contains(Text(key.German).toHtmlEscaped())) << key.English;
    }
    EXPECT_TRUE(help->text().contains(
        QKeySequence(QStringLiteral("Ctrl+Shift+S")).toString(QKeySequence::NativeText)));
    help->close();
    Key(Qt::Key_F11);
    EXPECT_TRUE(ImageForm->isFullScreen());
    Key(Qt::Key_F11);
    EXPECT_FALSE(ImageForm->isFullScreen());
}

// The manual page lists the keys of the table, in its order, with their English texts.
TEST(ImageWindowKeys, TheManualPageListsTheTable) {
    std::ifstream file(KORIMO_MANUAL_PAGE);
    ASSERT_TRUE(file) << KORIMO_MANUAL_PAGE;
    std::stringstream text;
    text << file.rdbuf();
    const std::string page = text.str();
    const std::string heading = ".SS Keys and mouse of the image window\n";
    const auto start = page.find(heading);
    ASSERT_NE(start, std::string::npos);
    const auto end = page.find("\n.S", start + heading.size());
    const std::string listed =
        page.substr(start + heading.size(), end + 1 - start - heading.size());
    std::string expected;
    for (const TImageKey& key : ImageKeys()) {
        std::string keys;
        if (key.GestureEnglish != nullptr) {
            keys = key.GestureEnglish;
        } else {
            for (const QKeySequence& sequence :
                 QKeySequence::listFromString(QString::fromLatin1(key.Keys))) {
                if (!keys.empty()) keys += ", ";
                keys += sequence.toString(QKeySequence::PortableText).toStdString();
            }
        }
        std::string escaped;
        for (const char c : keys) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        expected += ".TP\n.B " + escaped + "\n" + key.English + "\n";
    }
    EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace korimo
