/*
 * Gives each test a directory of sample files and a new set of the three forms, and takes the
 * forms down again afterwards. SetUp writes the files and makes their directory current before it
 * creates the forms, because the lists fill at creation. The error box it installs appends to
 * errors_, which tests read after driving a window through ClickFile or ClickAt.
 */
#include "windows_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <vector>

#include "IntroUnit.h"
#include "MainUnit.h"
#include "OESUnit.h"
#include "korimodef/korimodef.h"
#include "vcl/application.h"

namespace korimo::testing {

namespace {

// The summary example: 384 x 256, 9 February 2000 21:05:07, 90.5 s, -25.3 degrees.
void WriteOESExample(const TTempDir& dir) {
    std::vector<int> samples;
    for (int row = 0; row < 256; ++row) {
        for (int column = 0; column < 384; ++column) {
            // A pattern below 4096 plus a chessboard of fields 48 wide and 32 high raised by 8000:
            // row 40, column 0 gives 3880 + 8000 = 11880.
            samples.push_back((row * 97 + column * 31) % 4096 +
                              ((row / 32 + column / 48) % 2) * 8000);
        }
    }
    WriteOESFile(dir, kOESFile, MakeExampleHeader(384, 256), Bytes16(samples));
}

}  // namespace

void WindowsTest::SetUp() {
    WriteOESExample(dir_);
    WriteFile(dir_.File(kTextFile), std::string("Beobachtungsnotizen\n"));
    WriteOESFile(dir_, kShortFile, MakeHeader(100, 100, 9), Bytes16({1, 2, 3, 4, 5}));
    WriteOESFile(dir_, kTinyFile, MakeHeader(1, 1, 9), Bytes16({1234}));

    previousDirectory_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.Path().string()));
    // Header outlives a single test, so it is cleared lest values from an earlier one carry over.
    std::memset(&Header, 0, sizeof Header);

    vcl::Application.SetErrorBox([this](const QString& caption, const QString& text) {
        errors_.push_back({caption, text,
                           QGuiApplication::overrideCursor() == nullptr &&
                               vcl::Screen.Cursor() == vcl::TCursor::crDefault});
    });
    vcl::Application.CreateForm(HauptForm);
    vcl::Application.CreateForm(OESForm);
    vcl::Application.CreateForm(Intro);
}

void WindowsTest::TearDown() {
    vcl::Application.DestroyForms();
    // The handler captured this fixture's pointer, so it must be gone before the fixture is
    // destroyed.
    vcl::Application.SetErrorBox(nullptr);
    vcl::ReadRegionalSettings();
    QDir::setCurrent(previousDirectory_);
}

void WindowsTest::ClickFile(const char* name) {
    vcl::TFileListBox& files = *HauptForm->FileListBox;
    const auto found = files.findItems(QString::fromUtf8(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    // The click goes to viewport coordinates, so the row has to be scrolled into view first.
    files.scrollToItem(found.front());
    QTest::mouseClick(files.viewport(), Qt::LeftButton, {},
                      files.visualItemRect(found.front()).center());
}

std::string WindowsTest::PathOf(const char* name) const {
    return std::filesystem::canonical(dir_.Path()).native() + "/" + name;
}

QStringList WindowsTest::MemoLines() {
    return HauptForm->Memo->Lines().Strings();
}

void ClickAt(QWidget& window, QPoint point) {
    ASSERT_NE(window.windowHandle(), nullptr) << "the window is not shown";
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
}

}  // namespace korimo::testing
