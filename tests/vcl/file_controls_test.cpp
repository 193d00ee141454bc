// The drive, directory and file lists and their chain.
#include "vcl/file_controls.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "oes_fixture.h"
#include "qt_test_environment.h"
#include "vcl/forms.h"

namespace {

using korimo::testing::InView;
using korimo::testing::TTempDir;
using korimo::testing::WriteFile;

std::string Canonical(const std::filesystem::path& path) {
    return std::filesystem::canonical(path).native();
}

// The volume a directory lies on, as the drive list names it: the file system root where Qt
// knows no mounted volume for it (in a chroot, whose root is no mount point).
QString VolumeOf(const std::string& directory) {
    const QString root = QStorageInfo(QString::fromStdString(directory)).rootPath();
    return root.isEmpty() ? QStringLiteral("/") : root;
}

QStringList Texts(const QListWidget& list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        texts << list.item(row)->text();
    }
    return texts;
}

QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int index = 0; index < box.count(); ++index) {
        items << box.itemText(index);
    }
    return items;
}

QStringList Sorted(QStringList texts) {
    std::sort(texts.begin(), texts.end());
    texts.removeDuplicates();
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
        korimo::vcl::SetBounds(*files_, 0, 0, 150, 150);
        files_->OnClick = [this](korimo::vcl::TObject* sender) {
            EXPECT_EQ(sender, files_);
            clicks_.push_back(files_->FileName());
        };
        form_.show();
        files_->SetDirectory(dir_.Path().native());
    }

    std::string PathOf(const std::string& name) const {
        return Canonical(dir_.Path()) + "/" + name;
    }

    TTempDir dir_;
    korimo::vcl::TForm form_;
    korimo::vcl::TFileListBox* files_ = new korimo::vcl::TFileListBox(&form_);
    std::vector<std::string> clicks_;
};

TEST_F(FileListTest, ShowsTheVisibleFilesSortedByNameWithNothingSelected) {
    EXPECT_EQ(Texts(*files_), (QStringList{"A.oes", "b.txt", "c"}));
    EXPECT_TRUE(files_->FileName().empty());
    EXPECT_TRUE(clicks_.empty());
}

TEST_F(FileListTest, EveryChangeOfSelectionByMouseOrKeyRaisesTheClickWithTheFullPath) {
    const struct {
        const char* Name;
        std::function<void(korimo::vcl::TFileListBox&)> Act;
        const char* Selected;
    } steps[] = {
        {"first arrow key after tabbing in selects the entry under the focus frame",
         [](korimo::vcl::TFileListBox& l) {
             l.window()->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(l.window()));
             l.setFocus(Qt::TabFocusReason);
             ASSERT_EQ(l.currentRow(), 0);
             QTest::keyClick(&l, Qt::Key_Down);
         },
         "A.oes"},
        {"mouse on another entry",
         [](korimo::vcl::TFileListBox& l) {
             QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, RowCentre(l, 2));
         },
         "c"},
        {"arrow up", [](korimo::vcl::TFileListBox& l) { QTest::keyClick(&l, Qt::Key_Up); },
         "b.txt"},
        {"mouse on the selected entry",
         [](korimo::vcl::TFileListBox& l) {
             QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, RowCentre(l, 1));
         },
         "b.txt"},
        {"end key", [](korimo::vcl::TFileListBox& l) { QTest::keyClick(&l, Qt::Key_End); }, "c"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        clicks_.clear();
        step.Act(*files_);
        EXPECT_EQ(clicks_, std::vector<std::string>{PathOf(step.Selected)});
    }
}

TEST_F(FileListTest, NewDirectoryRefillsWithoutAClick) {
    QTest::keyClick(files_, Qt::Key_Down);
    clicks_.clear();
    files_->SetDirectory((dir_.Path() / "sub").native());
    EXPECT_TRUE(files_->count() == 0);
    EXPECT_TRUE(files_->FileName().empty());
    EXPECT_TRUE(clicks_.empty());
}

// Names as old DOS and Windows disks wrote them (Latin-1, Windows-1252) beside UTF-8 names.
TEST_F(FileListTest, NamesThatAreNotUtf8AreShownInTheirCodePageAndGivenByTheirBytes) {
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Shown;  // UTF-8
    } names[] = {
        {"Latin-1 a-umlaut",
         "M\xE4"
         "dchen.oes",
         "Mädchen.oes"},
        {"Windows-1252 euro sign", "Preis \x80.oes", "Preis €.oes"},
        {"UTF-8 sharp s", "Gru\xC3\x9F.oes", "Gruß.oes"},
    };
    for (const auto& name : names) WriteFile(dir_.File(name.Bytes), std::string("x"));
    files_->SetDirectory(dir_.Path().native());

    for (const auto& name : names) {
        SCOPED_TRACE(name.Name);
        const auto found = files_->findItems(QString::fromUtf8(name.Shown), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        clicks_.clear();
        QTest::mouseClick(files_->viewport(), Qt::LeftButton, {},
                          files_->visualItemRect(found.front()).center());
        EXPECT_EQ(clicks_, std::vector<std::string>{PathOf(name.Bytes)});
        EXPECT_TRUE(std::filesystem::is_regular_file(files_->FileName()));
    }
}

TEST_F(FileListTest, EntriesShowTheirWholeNameAsTooltip) {
    const std::string name = "ein-sehr-langer-dateiname-einer-aufnahme-vom-9-februar.oes";
    WriteFile(dir_.File(name), std::string("x"));
    files_->SetDirectory(dir_.Path().native());
    const auto found = files_->findItems(QString::fromStdString(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const QRect shown = files_->visualItemRect(found.front());
    ASSERT_GT(files_->fontMetrics().horizontalAdvance(found.front()->text()),
              files_->viewport()->width());

    QHelpEvent help(QEvent::ToolTip, shown.center(),
                    files_->viewport()->mapToGlobal(shown.center()));
    QCoreApplication::sendEvent(files_->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromStdString(name));
    QToolTip::hideText();
}

TEST_F(FileListTest, SelectingAFileByNameScrollsItIntoViewAndRaisesTheClick) {
    for (int i = 0; i < 200; ++i) WriteFile(dir_.File("f" + std::to_string(1000 + i)), "x");
    files_->SetDirectory(dir_.Path().native());
    clicks_.clear();

    ASSERT_TRUE(files_->SelectFile("f1150"));
    EXPECT_EQ(clicks_, std::vector<std::string>{PathOf("f1150")});
    EXPECT_TRUE(InView(*files_, files_->currentItem()));

    EXPECT_FALSE(files_->SelectFile("f9999"));
    EXPECT_FALSE(files_->SelectFile(".hidden"));
    EXPECT_EQ(clicks_.size(), 1u);
}

// The user views a file and it is renamed or removed from a shell: the list keeps the place,
// the focus on the entry that followed it (or, at the end, on the one before), nothing selected,
// so that the main window keeps what it shows. The next arrow key goes on from that place.
TEST_F(FileListTest, WhenTheSelectedFileGoesTheFocusKeepsItsPlaceWithoutASelection) {
    const struct {
        const char* Name;
        const char* Selected;
        std::vector<std::string> Removed;
        const char* Renamed;  // the first of Removed under a new name, if not null
        const char* Focus;
        const char* Down;  // selected by the next Down arrow
        const char* Up;    // selected by the next Up arrow instead
    } cases[] = {
        {"renamed in the middle", "b.txt", {"b.txt"}, "z.txt", "c", "c", "A.oes"},
        {"removed in the middle", "b.txt", {"b.txt"}, nullptr, "c", "c", "A.oes"},
        {"removed at the end", "c", {"c"}, nullptr, "b.txt", "b.txt", "b.txt"},
        {"removed at the top", "A.oes", {"A.oes"}, nullptr, "b.txt", "b.txt", "b.txt"},
        {"removed with the one after it", "A.oes", {"A.oes", "b.txt"}, nullptr, "c", "c", "c"},
    };
    for (const auto& c : cases) {
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
            SCOPED_TRACE(std::string(c.Name) + (key == Qt::Key_Down ? ", down" : ", up"));
            for (const char* name : {"A.oes", "b.txt", "c"}) WriteFile(dir_.File(name), "x");
            std::filesystem::remove(dir_.File("z.txt"));
            files_->SetDirectory(dir_.Path().native());
            ASSERT_TRUE(files_->SelectFile(c.Selected));
            clicks_.clear();

            if (c.Renamed != nullptr) {
                std::filesystem::rename(dir_.File(c.Removed.front()), dir_.File(c.Renamed));
            }
            for (const std::string& name : c.Removed) std::filesystem::remove(dir_.File(name));
            ASSERT_TRUE(korimo::testing::WaitFor(
                [&] { return files_->findItems(c.Selected, Qt::MatchExactly).isEmpty(); }));
            ASSERT_NE(files_->currentItem(), nullptr);
            EXPECT_EQ(files_->currentItem()->text(), QString::fromUtf8(c.Focus));
            EXPECT_TRUE(files_->FileName().empty());
            EXPECT_TRUE(clicks_.empty());

            QTest::keyClick(files_, key);
            EXPECT_EQ(clicks_,
                      std::vector<std::string>{PathOf(key == Qt::Key_Down ? c.Down : c.Up)});
        }
    }
}

// An error that cuts a fill short (here raised by a listener of the list's focus) must not leave
// the list deaf: the user's next click still reaches OnClick.
TEST_F(FileListTest, AFillCutShortByAnErrorLeavesTheClickWorking) {
    bool fail = true;
    const QMetaObject::Connection failing = QObject::connect(
        files_->selectionModel(), &QItemSelectionModel::currentChanged, files_, [&fail] {
            if (std::exchange(fail, false)) throw std::runtime_error("cut short");
        });
    EXPECT_THROW(files_->SetDirectory(dir_.Path().native()), std::runtime_error);
    QObject::disconnect(failing);
    ASSERT_EQ(Texts(*files_), (QStringList{"A.oes", "b.txt", "c"}));

    QTest::mouseClick(files_->viewport(), Qt::LeftButton, {}, RowCentre(*files_, 1));
    EXPECT_EQ(clicks_, std::vector<std::string>{PathOf("b.txt")});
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
        korimo::vcl::SetBounds(*dirs_, 0, 0, 200, 390);
        korimo::vcl::SetBounds(*files_, 200, 0, 200, 390);
        dirs_->SetFileList(files_);
        form_.show();
        dirs_->SetDirectory(root_);
    }

    // The texts the list shows for the path from the volume's root down to directory.
    static QStringList PathTexts(const std::string& directory) {
        const QString path = QString::fromStdString(directory);
        const QString volume = VolumeOf(directory);
        QStringList texts{volume};
        texts += path.mid(volume.size()).split('/', Qt::SkipEmptyParts);
        return texts;
    }

    TTempDir dir_;
    std::string root_ = Canonical(dir_.Path());
    korimo::vcl::TForm form_;
    korimo::vcl::TDirectoryListBox* dirs_ = new korimo::vcl::TDirectoryListBox(&form_);
    korimo::vcl::TFileListBox* files_ = new korimo::vcl::TFileListBox(&form_);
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

TEST_F(DirectoryListTest, DirectoryNamedInLatin1IsShownAndOpened) {
    const std::string latin1 =
        "Gr\xFC\xDF"
        "e";
    std::filesystem::create_directory(dir_.Path() / latin1);
    WriteFile((dir_.Path() / latin1 / "innen.oes").native(), std::string("x"));
    dirs_->SetDirectory(root_);
    const int row = static_cast<int>(Texts(*dirs_).indexOf(QString::fromUtf8("Grüße")));
    ASSERT_GE(row, 0) << Texts(*dirs_).join(' ').toStdString();

    dirs_->setCurrentRow(row);
    QTest::keyClick(dirs_, Qt::Key_Return);

    EXPECT_EQ(dirs_->Directory(), root_ + "/" + latin1);
    EXPECT_EQ(Texts(*dirs_).last(), QString::fromUtf8("Grüße"));
    EXPECT_EQ(files_->Directory(), root_ + "/" + latin1);
    EXPECT_EQ(Texts(*files_), QStringList{"innen.oes"});
}

// A folder that opened scrolled down would hide its first entries, and the first arrow key would
// select an entry out of sight.
TEST_F(DirectoryListTest, ListsStartAtTheirTopAfterEveryChangeOfDirectory) {
    // Alpha and beta, side by side, both with more entries than the lists show.
    const std::string alpha = root_ + "/Alpha";
    const std::string beta = root_ + "/beta";
    for (const std::string& full : {alpha, beta}) {
        for (int i = 0; i < 200; ++i) {
            WriteFile(full + "/f" + std::to_string(1000 + i), std::string("x"));
            std::filesystem::create_directory(full + "/d" + std::to_string(1000 + i));
        }
    }
    const QList<QListWidget*> lists{dirs_, files_};
    const struct {
        const char* Name;
        std::string Directory;
    } changes[] = {{"Alpha", alpha},
                   {"beside it, beta", beta},
                   {"up to the parent", root_},
                   {"back to Alpha", alpha},
                   {"Alpha once more", alpha}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        for (QListWidget* list : lists) list->scrollToBottom();
        dirs_->SetDirectory(change.Directory);
        QTest::qWait(50);  // the lists lay out their entries anew
        for (QListWidget* list : lists) {
            EXPECT_EQ(list->verticalScrollBar()->value(), 0);
            EXPECT_TRUE(InView(*list, list->item(0)));
        }
    }
    // Scrolled away by hand: the first arrow key selects the entry under the focus frame, the
    // first, and brings it into view.
    files_->scrollToBottom();
    files_->setFocus();
    QTest::keyClick(files_, Qt::Key_Down);
    EXPECT_EQ(files_->FileName(), alpha + "/f.txt");
    EXPECT_TRUE(InView(*files_, files_->currentItem()));
}

TEST_F(DirectoryListTest, BothListsFollowTheChangesOfTheShownDirectoryKeepingTheSelection) {
    int clicks = 0;
    files_->OnClick = [&clicks](korimo::vcl::TObject*) { ++clicks; };
    ASSERT_TRUE(files_->SelectFile("top.txt"));
    ASSERT_EQ(clicks, 1);

    WriteFile(dir_.File("neu.oes"), std::string("x"));
    std::filesystem::create_directory(dir_.Path() / "gamma");
    EXPECT_TRUE(korimo::testing::WaitFor([&] {
        return Texts(*files_) == QStringList({"neu.oes", "top.txt"});
    }));
    EXPECT_TRUE(korimo::testing::WaitFor([&] { return Texts(*dirs_).contains("gamma"); }));
    EXPECT_EQ(files_->FileName(), root_ + "/top.txt");
    EXPECT_EQ(dirs_->currentItem()->text(), PathTexts(root_).last());
    EXPECT_EQ(clicks, 1);

    std::filesystem::remove(dir_.Path() / "top.txt");
    std::filesystem::remove(dir_.Path() / "beta");
    EXPECT_TRUE(korimo::testing::WaitFor([&] { return Texts(*files_) == QStringList{"neu.oes"}; }));
    EXPECT_TRUE(korimo::testing::WaitFor([&] { return !Texts(*dirs_).contains("beta"); }));
    EXPECT_TRUE(files_->FileName().empty());
    EXPECT_EQ(clicks, 1);
}

// The shown directory goes from under the lists: they open the nearest directory that still
// exists, as if the user had opened it (the file list follows, the change is told, no file is
// selected), and watch it, so that new files in it appear.
TEST_F(DirectoryListTest, AShownDirectoryThatGoesGivesWayToTheNearestThatStillExists) {
    namespace fs = std::filesystem;
    const std::string alpha = root_ + "/Alpha";
    const std::string inner = root_ + "/beta/inner";
    const struct {
        const char* Name;
        std::string Shown;
        std::function<void()> Change;
        std::string Opened;
    } cases[] = {
        {"removed", alpha, [&] { fs::remove_all(alpha); }, root_},
        {"removed with the directory above it", inner, [&] { fs::remove_all(root_ + "/beta"); },
         root_},
        {"renamed", alpha, [&] { fs::rename(alpha, root_ + "/Gamma"); }, root_},
        {"removed and made again at once", alpha,
         [&] {
             fs::remove_all(alpha);
             fs::create_directory(alpha);
         },
         alpha},
    };
    std::vector<std::string> shown;
    dirs_->OnDirectoryShown = [&shown](const std::string& directory) {
        shown.push_back(directory);
    };
    int clicks = 0;
    files_->OnClick = [&clicks](korimo::vcl::TObject*) { ++clicks; };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(root_ + "/Gamma");
        fs::create_directories(inner);
        fs::create_directories(alpha);
        WriteFile(alpha + "/f.txt", std::string("x"));
        WriteFile(inner + "/g.txt", std::string("x"));
        dirs_->SetDirectory(c.Shown);
        ASSERT_EQ(files_->count(), 1);
        ASSERT_TRUE(files_->SelectFile(files_->item(0)->text().toStdString()));
        clicks = 0;
        shown.clear();

        c.Change();
        const std::string name = "neu-" + std::to_string(++number) + ".oes";
        ASSERT_TRUE(korimo::testing::WaitFor([&] { return dirs_->Directory() == c.Opened; }));
        WriteFile(c.Opened + "/" + name, std::string("x"));
        EXPECT_TRUE(korimo::testing::WaitFor([&] {
            return !files_->findItems(QString::fromStdString(name), Qt::MatchExactly).isEmpty();
        }));
        EXPECT_EQ(files_->Directory(), c.Opened);
        EXPECT_EQ(Texts(*dirs_).mid(0, PathTexts(c.Opened).size()), PathTexts(c.Opened));
        EXPECT_EQ(dirs_->currentItem()->text(), PathTexts(c.Opened).last());
        EXPECT_EQ(shown, std::vector<std::string>{c.Opened});
        EXPECT_TRUE(files_->FileName().empty());
        EXPECT_EQ(clicks, 0);
    }
}

TEST_F(DirectoryListTest, ADirectoryNamedInLatin1IsWatchedToo) {
    const std::string latin1 = root_ +
                               "/K\xE4"
                               "fig";
    std::filesystem::create_directory(latin1);
    dirs_->SetDirectory(latin1);
    WriteFile(latin1 + "/neu.oes", std::string("x"));
    EXPECT_TRUE(korimo::testing::WaitFor([&] { return Texts(*files_) == QStringList{"neu.oes"}; }));
}

TEST(DriveComboBoxTest, StartsWithTheWorkingDirectoryAndRemembersTheDirectoryOfEachDrive) {
    korimo::vcl::TForm form;
    auto* drives = new korimo::vcl::TDriveComboBox(&form);
    auto* dirs = new korimo::vcl::TDirectoryListBox(&form);
    auto* files = new korimo::vcl::TFileListBox(&form);
    drives->SetDirList(dirs);
    dirs->SetFileList(files);

    const std::string working = Canonical(std::filesystem::current_path());
    EXPECT_EQ(drives->Drive(), VolumeOf(working));
    EXPECT_EQ(dirs->Directory(), working);
    EXPECT_EQ(files->Directory(), working);

    // Another drive, where there is one, shows its root, and coming back shows the directory
    // left there.
    const int home = drives->currentIndex();
    if (drives->count() > 1) {
        const int other = home == 0 ? 1 : 0;
        SCOPED_TRACE(drives->itemText(other).toStdString());
        drives->setCurrentIndex(other);
        EXPECT_EQ(dirs->Directory(), Canonical(drives->itemText(other).toStdString()));
        EXPECT_EQ(files->Directory(), dirs->Directory());
        drives->setCurrentIndex(home);
        EXPECT_EQ(dirs->Directory(), working);
    }
}

TEST(DriveComboBoxTest, FollowsTheDirectoryListOntoAnotherVolume) {
    korimo::vcl::TForm form;
    auto* drives = new korimo::vcl::TDriveComboBox(&form);
    auto* dirs = new korimo::vcl::TDirectoryListBox(&form);
    drives->SetDirList(dirs);
    TTempDir dir;
    const std::string target = Canonical(dir.Path());
    dirs->SetDirectory(target);
    EXPECT_EQ(drives->Drive(), VolumeOf(target));
}

// The drive list takes the volumes it is told of; the watch of the mount table tells it, and the
// test below mounts for real where it can.
TEST(DriveComboBoxTest, ListsTheVolumesItIsToldOfAndTheShownOneWithoutChoosingAny) {
    TTempDir dir;
    const QString a = QString::fromStdString(Canonical(dir.Path())) + "/usb-a";
    const QString b = QString::fromStdString(Canonical(dir.Path())) + "/usb-b";
    std::filesystem::create_directory(a.toStdString());
    std::filesystem::create_directory(b.toStdString());
    korimo::vcl::TForm form;
    auto* drives = new korimo::vcl::TDriveComboBox(&form);
    auto* dirs = new korimo::vcl::TDirectoryListBox(&form);
    drives->SetDirList(dirs);
    const QString shown = drives->Drive();
    const std::string working = dirs->Directory();

    const struct {
        const char* Name;
        QStringList Volumes;
    } steps[] = {
        {"two mounted", {b, "/", a}},
        {"one of them unmounted", {"/", b}},
        {"the shown one no longer among them", {b}},
        {"no change", {b}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        drives->SetVolumes(step.Volumes);
        EXPECT_EQ(Items(*drives), Sorted(step.Volumes + QStringList{shown}));
        EXPECT_EQ(drives->Drive(), shown);
        EXPECT_EQ(dirs->Directory(), working);
    }

    // A volume that came is chosen as any other: the directory list opens its root.
    drives->setCurrentIndex(drives->findText(b));
    EXPECT_EQ(dirs->Directory(), b.toStdString());
}

// A mount table of the test program's own, so that nothing mounted here is seen outside: empty
// when there is one, otherwise why not.
std::string OwnMountTable() {
    static const std::string why = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) {
            return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("making / private: ") + std::strerror(errno);
        }
        return {};
    }();
    return why;
}

// A small memory file system mounted on path for as long as it lives.
class TMemoryVolume {
public:
    explicit TMemoryVolume(std::string path) : path_(std::move(path)) {
        if (::mount("korimo-test", path_.c_str(), "tmpfs", 0, "size=1m") != 0) {
            error_ = std::string("mount -t tmpfs: ") + std::strerror(errno);
        }
    }
    ~TMemoryVolume() { Unmount(); }
    TMemoryVolume(const TMemoryVolume&) = delete;
    TMemoryVolume& operator=(const TMemoryVolume&) = delete;

    const std::string& Error() const { return error_; }
    void Unmount() {
        if (error_.empty() && !unmounted_) {
            unmounted_ =
                ::umount2(path_.c_str(), 0) == 0 || ::umount2(path_.c_str(), MNT_DETACH) == 0;
        }
    }

private:
    std::string path_;
    std::string error_;
    bool unmounted_ = false;
};

TEST(DriveComboBoxTest, AVolumeMountedOrUnmountedWhileShownComesAndGoesWithTheLists) {
    namespace fs = std::filesystem;
    if (const std::string why = OwnMountTable(); !why.empty()) {
        GTEST_SKIP() << "no mount table of its own, so nothing is mounted: " << why;
    }
    TTempDir dir;
    const std::string top = Canonical(dir.Path());
    const std::string usb = top + "/usb";
    fs::create_directory(usb);

    korimo::vcl::TForm form;
    auto* drives = new korimo::vcl::TDriveComboBox(&form);
    auto* dirs = new korimo::vcl::TDirectoryListBox(&form);
    auto* files = new korimo::vcl::TFileListBox(&form);
    drives->SetDirList(dirs);
    dirs->SetFileList(files);
    dirs->SetDirectory(top);
    const QString home = drives->Drive();
    int clicks = 0;
    files->OnClick = [&clicks](korimo::vcl::TObject*) { ++clicks; };
    const auto listed = [&] { return drives->findText(QString::fromStdString(usb)) >= 0; };

    // Mounted: listed, and nothing else changes.
    auto volume = std::make_unique<TMemoryVolume>(usb);
    if (!volume->Error().empty()) GTEST_SKIP() << "cannot mount here: " << volume->Error();
    ASSERT_TRUE(korimo::testing::WaitFor(listed));
    EXPECT_EQ(drives->Drive(), home);
    EXPECT_EQ(dirs->Directory(), top);

    // Chosen: its root is opened; left and chosen again after the directory last shown on it
    // went: the nearest that is still there is opened.
    WriteFile(usb + "/stern.oes", std::string("x"));
    fs::create_directory(usb + "/nacht");
    drives->setCurrentIndex(drives->findText(QString::fromStdString(usb)));
    EXPECT_EQ(dirs->Directory(), usb);
    EXPECT_EQ(Texts(*files), QStringList{"stern.oes"});
    dirs->SetDirectory(usb + "/nacht");
    drives->setCurrentIndex(drives->findText(home));
    EXPECT_EQ(dirs->Directory(), top);
    fs::remove(usb + "/nacht");
    drives->setCurrentIndex(drives->findText(QString::fromStdString(usb)));
    EXPECT_EQ(dirs->Directory(), usb);

    // Unmounted while a file on it is selected: it goes from the list, and the lists open the
    // directory it was mounted on, now empty, without a click.
    fs::create_directory(usb + "/nacht");
    WriteFile(usb + "/nacht/mond.oes", std::string("x"));
    dirs->SetDirectory(usb + "/nacht");
    ASSERT_TRUE(files->SelectFile("mond.oes"));
    clicks = 0;
    volume->Unmount();
    ASSERT_TRUE(korimo::testing::WaitFor([&] { return !listed(); }));
    EXPECT_TRUE(korimo::testing::WaitFor([&] { return dirs->Directory() == usb; }));
    EXPECT_EQ(drives->Drive(), home);
    EXPECT_EQ(files->Directory(), usb);
    EXPECT_EQ(files->count(), 0);
    EXPECT_EQ(clicks, 0);

    // Mounted over the directory shown: the lists show the volume, and follow its changes.
    volume = std::make_unique<TMemoryVolume>(usb);
    ASSERT_TRUE(volume->Error().empty()) << volume->Error();
    EXPECT_TRUE(
        korimo::testing::WaitFor([&] { return drives->Drive() == QString::fromStdString(usb); }));
    WriteFile(usb + "/komet.oes", std::string("x"));
    EXPECT_TRUE(
        korimo::testing::WaitFor([&] { return Texts(*files) == QStringList{"komet.oes"}; }));
    EXPECT_EQ(clicks, 0);
}

}  // namespace
