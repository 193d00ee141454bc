// Viewing files from the main window's file list.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MainUnit.h"
#include "preview_check.h"
#include "windows_fixture.h"

namespace korimo {
namespace {

using FileViewTest = testing::WindowsTest;

// qRgb sets alpha to 255, as QImage::pixel does for Format_RGB32, so the values compare directly.
QRgb Rgb(const testing::TColour& colour) {
    return qRgb(colour.Red, colour.Green, colour.Blue);
}

// What the file view makes of the file: the colours of its preview bitmap.
QImage ExpectedPreview(const std::string& path) {
    const testing::TPicture colours = testing::PreviewPicture(path);
    // QImage equality also compares formats, so a shown picture has to be converted to this one
    // first.
    QImage image(colours.Width, colours.Height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, Rgb(colours.At(x, y)));
    }
    return image;
}

// The time of day has no leading zeros, hence 21:5:7. Hours and minutes of the integration are
// padded to two places, so the double spaces are part of the expected text.
const QStringList kSummary{
    "a-m51.oes",
    "Bildgrösse: 384 x 256",
    "Aufnahmezeitpunkt: 9.2.2000 21:5:7",
    "Integrationszeit:  0h  1' 30.500\"",
    "Temperatur:  -25.3°C",
};

TEST_F(FileViewTest, SelectingAnOESFileByMouseOrArrowKeyShowsItsPreviewAndSummary) {
    const struct {
        const char* Name;
        std::function<void()> Select;
    } selections[] = {
        {"mouse", [] { ClickFile(testing::kOESFile); }},
        {"arrow key", [] { QTest::keyClick(HauptForm->FileListBox, Qt::Key_Down); }},
    };
    const QImage expected = ExpectedPreview(PathOf(testing::kOESFile));
    // The clipping check below needs this: it compares 361 x 289 pixels, so 59 columns and 28 rows
    // of the preview must be cut off.
    ASSERT_EQ(expected.size(), QSize(420, 317));  // larger than the image control

    for (const auto& selection : selections) {
        SCOPED_TRACE(selection.Name);
        // Clears selection, picture and memo, so that the second round cannot pass on what the
        // first one left.
        HauptForm->FileListBox->clearSelection();
        HauptForm->Bild->SetPicture(vcl::TBitmap());
        HauptForm->Memo->Lines().Clear();

        selection.Select();

        EXPECT_EQ(HauptForm->FileListBox->FileName(), PathOf(testing::kOESFile));
        EXPECT_TRUE(HauptForm->Bild->isVisible());
        EXPECT_TRUE(HauptForm->Button1->isEnabled());
        EXPECT_EQ(MemoLines(), kSummary);
        EXPECT_TRUE(errors_.empty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

        EXPECT_EQ(HauptForm->Bild->Picture().convertToFormat(QImage::Format_RGB32), expected);
        // On the screen: unscaled from the control's top-left corner, cut at its edges.
        const QImage screen = HauptForm->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(screen.copy(272, 40, 361, 289), expected.copy(0, 0, 361, 289));
    }
}

TEST_F(FileViewTest, FileThatIsNoOESFileHidesThePreviewAndDisablesTheHeaderButton) {
    ClickFile(testing::kOESFile);
    ASSERT_TRUE(HauptForm->Bild->isVisible());
    // A QImage copy shares its pixels until one side changes, so this one keeps the picture as it
    // is now.
    const QImage shown = HauptForm->Bild->Picture();

    // Relies on the text file being the entry that Down reaches from the OES file.
    QTest::keyClick(HauptForm->FileListBox, Qt::Key_Down);

    EXPECT_EQ(HauptForm->FileListBox->FileName(), PathOf(testing::kTextFile));
    EXPECT_FALSE(HauptForm->Bild->isVisible());
    EXPECT_EQ(HauptForm->Bild->Picture(), shown);  // kept while hidden
    EXPECT_FALSE(HauptForm->Button1->isEnabled());
    EXPECT_EQ(MemoLines(), QStringList{"Dies ist keine OES-Datei"});
    EXPECT_TRUE(errors_.empty());
}

TEST_F(FileViewTest, PreviewWithoutPixelsIsAnEmptyPictureNotAnError) {
    // Puts a picture into the control first, so that the null picture below proves it was
    // replaced.
    ClickFile(testing::kOESFile);
    ClickFile(testing::kTinyFile);

    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(HauptForm->Bild->isVisible());
    EXPECT_TRUE(HauptForm->Bild->Picture().isNull());
    EXPECT_TRUE(HauptForm->Button1->isEnabled());
    ASSERT_EQ(MemoLines().size(), 5);
    // The size line counts the file's samples, not preview pixels, so it reads 1 x 1 beside an
    // empty picture.
    EXPECT_EQ(MemoLines()[1], QStringLiteral("Bildgrösse: 1 x 1"));
}

TEST_F(FileViewTest, ErrorDuringTheViewIsShownInTheBoxWithTheCursorRestored) {
    ClickFile(testing::kOESFile);
    ASSERT_EQ(MemoLines(), kSummary);

    ClickFile(testing::kShortFile);

    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].Caption, QStringLiteral("Korimo"));
    EXPECT_EQ(errors_[0].Text, QStringLiteral("Lesen nach Dateiende (EOF)."));
    EXPECT_TRUE(errors_[0].CursorRestored);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(HauptForm->Bild->isVisible());
    EXPECT_FALSE(HauptForm->Button1->isEnabled());
    EXPECT_EQ(MemoLines(), kSummary);  // the run ended before the memo

    // The program goes on: the next file is viewed as usual.
    ClickFile(testing::kOESFile);
    EXPECT_TRUE(HauptForm->Bild->isVisible());
    // The errors add up over the test, so a count still at one means that this view raised none.
    EXPECT_EQ(errors_.size(), 1u);
}

// Qt's image reader refuses pictures above 128 MiB counted at 4 bytes a pixel: the 4:3 cells make
// a 6060 x 6001 preview of 100 x 6000 samples. Such previews were refused as invalid bitmaps.
TEST_F(FileViewTest, LargePreviewsAreShown) {
    // The first preview takes 6060 x 6001 x 4 = 145,464,240 bytes, above the limit of 134,217,728.
    // The second takes 36,000,000 and stays below it, but covers a large input shown at half size.
    const struct {
        const char* Name;
        int Dx, Dy;
        const char* SizeLine;  // UTF-8
        QSize Preview;
    } files[] = {
        {"tall-100x6000.oes", 100, 6000, "Bildgrösse: 100 x 6000", {6060, 6001}},
        {"wide-6000x6000.oes", 6000, 6000, "Bildgrösse: 6000 x 6000", {3000, 3000}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.Name);
        demo::WriteNoiseImage(dir_.File(file.Name), {file.Dx, file.Dy, 9});
        // Setting the same folder again makes the list pick up the file just written, which the
        // click needs to find.
        HauptForm->FileListBox->SetDirectory(HauptForm->FileListBox->Directory());
        ClickFile(testing::kOESFile);
        ClickFile(file.Name);

        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty vector.
        EXPECT_TRUE(errors_.empty()) << errors_.front().Text.toStdString();
        ASSERT_TRUE(HauptForm->Bild->isVisible());
        ASSERT_EQ(MemoLines().size(), 5);
        EXPECT_EQ(MemoLines()[1], QString::fromUtf8(file.SizeLine));
        const QImage& picture = HauptForm->Bild->Picture();
        ASSERT_EQ(picture.size(), file.Preview);
        const testing::TPicture expected = testing::PreviewPicture(PathOf(file.Name));
        // Samples a grid to keep the run short: for the 6060 x 6001 preview, 62 rows of 69 points,
        // 4278 in place of over 36 million.
        for (int y = 0; y < picture.height(); y += 97) {
            for (int x = 0; x < picture.width(); x += 89) {
                ASSERT_EQ(picture.pixel(x, y), Rgb(expected.At(x, y))) << x << "," << y;
            }
        }
        // The grid can miss the far edges: in the tall preview it ends at column 6052 and row
        // 5917, while the corner is at 6059, 6000.
        const int right = picture.width() - 1;
        const int bottom = picture.height() - 1;
        EXPECT_EQ(picture.pixel(right, bottom), Rgb(expected.At(right, bottom)));
    }
}

// A name written in Latin-1 beside the UTF-8 names: it is listed and viewed under its bytes.
TEST_F(FileViewTest, FileNamedInLatin1IsListedAndViewed) {
    // The literal is split because a hex escape takes in every hex digit after it, and the d and c
    // of the name would count as such.
    const std::string latin1 =
        "M\xE4"
        "dchen.oes";
    std::filesystem::copy_file(PathOf(testing::kOESFile), dir_.File(latin1));
    HauptForm->FileListBox->SetDirectory(HauptForm->FileListBox->Directory());

    ClickFile("Mädchen.oes");

    EXPECT_EQ(HauptForm->FileListBox->FileName(), PathOf(latin1.c_str()));
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(HauptForm->Bild->isVisible());
    // The file is a copy, so its summary differs from the original's in the name line alone.
    QStringList summary = kSummary;
    summary[0] = QStringLiteral("Mädchen.oes");
    EXPECT_EQ(MemoLines(), summary);
}

}  // namespace
}  // namespace korimo
