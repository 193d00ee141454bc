// A walk through the viewer as a user takes it, in a folder of many files: a tall image, a name
// written in Latin-1, a long name, and 200 more.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "MainUnit.h"
#include "OESUnit.h"
#include "vcl/directory_listing.h"
#include "vcl/text.h"
#include "windows_fixture.h"

namespace korimo {
namespace {

using WalkThroughTest = testing::WindowsTest;

// The entry's row lies wholly among the list's visible rows (a long name may run past the
// list's right edge).
bool RowInView(const QListWidget& list, const QListWidgetItem* item) {
    if (item == nullptr) return false;
    const QRect row = list.visualItemRect(item);
    return row.top() >= 0 && row.bottom() < list.viewport()->height();
}

TEST_F(WalkThroughTest, ViewingEveryFileOfAFullFolder) {
    const std::string tall = "tall-100x6000.oes";
    const std::string latin1 =
        "M\xE4"
        "dchen.oes";
    const std::string longName = "ein-sehr-langer-dateiname-einer-aufnahme-vom-9-februar.oes";
    demo::WriteNoiseImage(dir_.File(tall), {100, 6000, 9});
    demo::WriteNoiseImage(dir_.File(latin1), {40, 30, 9});
    demo::WriteNoiseImage(dir_.File(longName), {30, 20, 9});
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "serie-%03d.oes", i);
        demo::WriteNoiseImage(dir_.File(name), {8 + i % 50, 6 + i % 40, 9});
    }
    // Made to fail, besides the fixture's short file: a file that ends before its last row.
    std::filesystem::resize_file(dir_.File("serie-077.oes"), 512 + 10);
    const std::set<std::string> failing{testing::kShortFile, "serie-077.oes"};
    std::filesystem::create_directory(dir_.Path() / "unter");
    vcl::TDirectoryListBox& dirs = *HauptForm->DirectoryListBox;
    vcl::TFileListBox& files = *HauptForm->FileListBox;
    // The lists were filled when the window was made; they follow the folder.
    ASSERT_TRUE(testing::WaitFor([&] { return files.count() == 4 + 3 + 200; }));
    ASSERT_TRUE(
        testing::WaitFor([&] { return dirs.findItems("unter", Qt::MatchExactly).size() == 1; }));

    // The tall file: its preview and five lines.
    ClickFile(tall.c_str());
    ASSERT_TRUE(errors_.empty()) << errors_.front().Text.toStdString();
    EXPECT_TRUE(HauptForm->Bild->isVisible());
    EXPECT_EQ(HauptForm->Bild->Picture().size(), QSize(6060, 6001));
    EXPECT_EQ(MemoLines().size(), 5);
    ASSERT_GT(files.verticalScrollBar()->value(), 0);

    // Into a subdirectory and back: the list starts at its top.
    const std::string folder = dirs.Directory();
    dirs.setFocus();
    dirs.setCurrentItem(dirs.findItems("unter", Qt::MatchExactly).front());
    QTest::keyClick(&dirs, Qt::Key_Return);
    ASSERT_EQ(dirs.Directory(), folder + "/unter");
    dirs.setCurrentRow(dirs.currentRow() - 1);
    QTest::keyClick(&dirs, Qt::Key_Return);
    ASSERT_EQ(dirs.Directory(), folder);
    EXPECT_EQ(files.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(RowInView(files, files.item(0)));

    // The arrow keys through every file: each is viewed, in view, and only the files made to
    // fail bring up the error box.
    files.setFocus();
    for (int row = 0; row < files.count(); ++row) {
        const std::size_t errorsBefore = errors_.size();
        HauptForm->Memo->Lines().Clear();
        QTest::keyClick(&files, Qt::Key_Down);
        ASSERT_EQ(files.currentRow(), row);
        const std::string name = std::filesystem::path(files.FileName()).filename().native();
        SCOPED_TRACE(name);
        EXPECT_EQ(files.FileName(), folder + "/" + name);
        EXPECT_EQ(vcl::FileNameText(name), files.item(row)->text());
        EXPECT_TRUE(RowInView(files, files.currentItem()));
        if (failing.count(name) != 0) {
            EXPECT_EQ(errors_.size(), errorsBefore + 1);
            continue;
        }
        EXPECT_EQ(errors_.size(), errorsBefore);
        const QStringList memo = MemoLines();
        if (name == testing::kTextFile) {
            EXPECT_EQ(memo, QStringList{"Dies ist keine OES-Datei"});
        } else {
            ASSERT_EQ(memo.size(), 5);
            EXPECT_EQ(memo[0], vcl::FileNameText(name));
            EXPECT_TRUE(HauptForm->Bild->isVisible());
        }
    }
    EXPECT_EQ(errors_.size(), failing.size());
    ASSERT_EQ(files.FileName(), folder + "/" + tall);

    // A new exposure written into the folder appears; the selection stays.
    demo::WriteNoiseImage(dir_.File("neu-aufnahme.oes"), {20, 20, 9});
    EXPECT_TRUE(testing::WaitFor(
        [&] { return files.findItems("neu-aufnahme.oes", Qt::MatchExactly).size() == 1; }));
    EXPECT_EQ(files.FileName(), folder + "/" + tall);

    // Enter on "Header anzeigen" shows the dialog, Enter on its "OK" hides it.
    HauptForm->activateWindow();
    HauptForm->Button1->setFocus();
    QTest::keyClick(HauptForm->Button1, Qt::Key_Return);
    ASSERT_TRUE(OESForm->isVisible());
    EXPECT_EQ(OESForm->ValueLabels[1]->Caption(), QStringLiteral("6000"));  // dy
    OESForm->activateWindow();
    OESForm->Button1->setFocus();
    QTest::keyClick(OESForm->Button1, Qt::Key_Return);
    EXPECT_FALSE(OESForm->isVisible());
    EXPECT_EQ(errors_.size(), failing.size());
}

// Files and folders changed from a shell while the viewer shows them: the window keeps what it
// shows until the user chooses again, and the lists keep their place.
TEST_F(WalkThroughTest, TheViewedFileAndItsFolderRemovedFromAShell) {
    namespace fs = std::filesystem;
    vcl::TDirectoryListBox& dirs = *HauptForm->DirectoryListBox;
    vcl::TFileListBox& files = *HauptForm->FileListBox;
    const std::string folder = dirs.Directory();
    const std::string night = folder + "/nacht";
    fs::create_directory(night);
    for (const char* name : {"n1.oes", "n2.oes", "n3.oes"}) {
        demo::WriteNoiseImage(night + "/" + name, {24, 16, 9});
    }
    dirs.SetDirectory(night);
    ClickFile("n2.oes");
    const QStringList viewed = MemoLines();
    ASSERT_EQ(viewed.value(0), QStringLiteral("n2.oes"));

    // The viewed file removed: the window keeps it shown; Down views the file that followed it.
    fs::remove(night + "/n2.oes");
    ASSERT_TRUE(
        testing::WaitFor([&] { return files.findItems("n2.oes", Qt::MatchExactly).isEmpty(); }));
    EXPECT_EQ(MemoLines(), viewed);
    EXPECT_TRUE(HauptForm->Bild->isVisible());
    EXPECT_TRUE(HauptForm->Button1->isEnabled());
    QTest::keyClick(&files, Qt::Key_Down);
    EXPECT_EQ(MemoLines().value(0), QStringLiteral("n3.oes"));
    EXPECT_EQ(files.FileName(), night + "/n3.oes");

    // The shown folder removed: the lists open the folder above it, the drive list follows, and
    // the window keeps what it shows.
    const QStringList shown = MemoLines();
    fs::remove_all(night);
    ASSERT_TRUE(testing::WaitFor([&] { return dirs.Directory() == folder; }));
    EXPECT_EQ(files.Directory(), folder);
    EXPECT_EQ(HauptForm->DriveComboBox->Drive(), vcl::VolumeRoot(folder));
    EXPECT_TRUE(files.FileName().empty());
    EXPECT_EQ(MemoLines(), shown);
    EXPECT_TRUE(HauptForm->Bild->isVisible());
    EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace korimo
