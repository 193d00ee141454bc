// The drive, directory and file lists and their chain.
#include "vcl/file_controls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QStorageInfo>
#include <QTest>
#include <filesystem>
#include <functional>

#include "oes_fixture.h"
#include "qt_test_environment.h"
#include "vcl/forms.h"

namespace {

using korimo::testing::TTempDir;
using korimo::testing::WriteFile;

QString Canonical(const std::filesystem::path& path) {
    return QFileInfo(QString::fromStdString(path.string())).canonicalFilePath();
}

QStringList Texts(const QListWidget& list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        texts << list.item(row)->text();
    }
    return texts;
}

QPoint RowCentre(const QListWidget& list, int row) {
    return list.visualItemRect(list.item(row)).center();
}

class FileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.txt", "A.oes", "c", ".hidden"}) {
            WriteFile(dir_.File(name), std::string("x"));
        }
        std::filesystem::create_directory(dir_.Path() / "sub");
        form_.SetClientSize(200, 200);
        vcl::SetBounds(*files_, 0, 0, 150, 150);
        files_->OnClick = [this](vcl::TObject* sender) {
            EXPECT_EQ(sender, files_);
            clicks_ << files_->FileName();
        };
        form_.show();
        files_->SetDirectory(QString::fromStdString(dir_.Path().string()));
    }

    QString PathOf(const char* name) const { return Canonical(dir_.Path()) + "/" + name; }

    TTempDir dir_;
    vcl::TForm form_;
    vcl::TFileListBox* files_ = new vcl::TFileListBox(&form_);
    QStringList clicks_;
};

TEST_F(FileListTest, ShowsTheVisibleFilesSortedByNameWithNothingSelected) {
    EXPECT_EQ(Texts(*files_), (QStringList{"A.oes", "b.txt", "c"}));
    EXPECT_TRUE(files_->FileName().isEmpty());
    EXPECT_TRUE(clicks_.isEmpty());
}

TEST_F(FileListTest, EveryChangeOfSelectionByMouseOrKeyRaisesTheClickWithTheFullPath) {
    const struct {
        const char* Name;
        std::function<void(vcl::TFileListBox&)> Act;
        const char* Selected;
    } steps[] = {
        {"first arrow key after tabbing in selects the entry under the focus frame",
         [](vcl::TFileListBox& l) {
             l.window()->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(l.window()));
             l.setFocus(Qt::TabFocusReason);
             ASSERT_EQ(l.currentRow(), 0);
             QTest::keyClick(&l, Qt::Key_Down);
         },
         "A.oes"},
        {"mouse on another entry",
         [](vcl::TFileListBox& l) {
             QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, RowCentre(l, 2));
         },
         "c"},
        {"arrow up", [](vcl::TFileListBox& l) { QTest::keyClick(&l, Qt::Key_Up); }, "b.txt"},
        {"mouse on the selected entry",
         [](vcl::TFileListBox& l) {
             QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, RowCentre(l, 1));
         },
         "b.txt"},
        {"end key", [](vcl::TFileListBox& l) { QTest::keyClick(&l, Qt::Key_End); }, "c"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        clicks_.clear();
        step.Act(*files_);
        EXPECT_EQ(clicks_, QStringList{PathOf(step.Selected)});
    }
}

TEST_F(FileListTest, NewDirectoryRefillsWithoutAClick) {
    QTest::keyClick(files_, Qt::Key_Down);
    clicks_.clear();
    files_->SetDirectory(QString::fromStdString((dir_.Path() / "sub").string()));
    EXPECT_TRUE(files_->count() == 0);
    EXPECT_TRUE(files_->FileName().isEmpty());
    EXPECT_TRUE(clicks_.isEmpty());
}

class DirectoryListTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"beta", "Alpha", ".dot"}) {
            std::filesystem::create_directory(dir_.Path() / name);
        }
        WriteFile((dir_.Path() / "Alpha" / "f.txt").string(), std::string("x"));
        WriteFile(dir_.File("top.txt"), std::string("x"));
        form_.SetClientSize(400, 400);
        vcl::SetBounds(*dirs_, 0, 0, 200, 390);
        vcl::SetBounds(*files_, 200, 0, 200, 390);
        dirs_->SetFileList(files_);
        form_.show();
        dirs_->SetDirectory(root_);
    }

    // The texts the list shows for the path from the volume's root down to directory.
    static QStringList PathTexts(const QString& directory) {
        const QString volume = QStorageInfo(directory).rootPath();
        QStringList texts{volume};
        texts += directory.mid(volume.size()).split('/', Qt::SkipEmptyParts);
        return texts;
    }

    TTempDir dir_;
    QString root_ = Canonical(dir_.Path());
    vcl::TForm form_;
    vcl::TDirectoryListBox* dirs_ = new vcl::TDirectoryListBox(&form_);
    vcl::TFileListBox* files_ = new vcl::TFileListBox(&form_);
};

TEST_F(DirectoryListTest, ShowsThePathFromTheVolumeRootAndTheSubdirectories) {
    EXPECT_EQ(Texts(*dirs_), PathTexts(root_) + QStringList({"Alpha", "beta"}));
    EXPECT_EQ(dirs_->currentRow(), PathTexts(root_).size() - 1);
    EXPECT_EQ(files_->Directory(), root_);
    EXPECT_EQ(Texts(*files_), QStringList{"top.txt"});
}

TEST_F(DirectoryListTest, DoubleClickOrEnterOpensAnEntryAndTheFileListFollows) {
    const int alpha = static_cast<int>(Texts(*dirs_).indexOf("Alpha"));
    // A double-click comes after the click of its first press.
    QTest::mouseClick(dirs_->viewport(), Qt::LeftButton, {}, RowCentre(*dirs_, alpha));
    QTest::mouseDClick(dirs_->viewport(), Qt::LeftButton, {}, RowCentre(*dirs_, alpha));
    EXPECT_EQ(dirs_->Directory(), root_ + "/Alpha");
    EXPECT_EQ(Texts(*dirs_), PathTexts(root_ + "/Alpha"));
    EXPECT_EQ(Texts(*files_), QStringList{"f.txt"});

    // Enter on the entry above: back to the temporary folder.
    dirs_->setCurrentRow(dirs_->count() - 2);
    QTest::keyClick(dirs_, Qt::Key_Return);
    EXPECT_EQ(dirs_->Directory(), root_);
    EXPECT_EQ(Texts(*files_), QStringList{"top.txt"});
}

TEST(DriveComboBoxTest, StartsWithTheWorkingDirectoryAndRemembersTheDirectoryOfEachDrive) {
    vcl::TForm form;
    auto* drives = new vcl::TDriveComboBox(&form);
    auto* dirs = new vcl::TDirectoryListBox(&form);
    auto* files = new vcl::TFileListBox(&form);
    drives->SetDirList(dirs);
    dirs->SetFileList(files);

    const QString working = QFileInfo(QDir::currentPath()).canonicalFilePath();
    const QString volume = QStorageInfo(working).rootPath();
    EXPECT_EQ(drives->Drive(), volume);
    EXPECT_EQ(dirs->Directory(), working);
    EXPECT_EQ(files->Directory(), working);

    // Another drive, where there is one, shows its root, and coming back shows the directory
    // left there.
    const int home = drives->currentIndex();
    if (drives->count() > 1) {
        const int other = home == 0 ? 1 : 0;
        SCOPED_TRACE(drives->itemText(other).toStdString());
        drives->setCurrentIndex(other);
        EXPECT_EQ(dirs->Directory(), QFileInfo(drives->itemText(other)).canonicalFilePath());
        EXPECT_EQ(files->Directory(), dirs->Directory());
        drives->setCurrentIndex(home);
        EXPECT_EQ(dirs->Directory(), working);
    }
}

TEST(DriveComboBoxTest, FollowsTheDirectoryListOntoAnotherVolume) {
    vcl::TForm form;
    auto* drives = new vcl::TDriveComboBox(&form);
    auto* dirs = new vcl::TDirectoryListBox(&form);
    drives->SetDirList(dirs);
    TTempDir dir;
    const QString target = Canonical(dir.Path());
    dirs->SetDirectory(target);
    EXPECT_EQ(drives->Drive(), QStorageInfo(target).rootPath());
}

}  // namespace
