// The file list's context menu: its entries, the save dialog's proposal, the exports it runs and
// the error box when one fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ExportMenu.h"
#include "MainUnit.h"
#include "vcl/directory_listing.h"
#include "windows_fixture.h"

namespace korimo {
namespace {

struct TAsked {
    QString Caption, Proposed, Filter;
};

class ExportMenuTest : public testing::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        SetAskForOutput([this](QWidget*, const QString& caption, const QString& proposed,
                               const QString& filter) {
            asked_.push_back({caption, proposed, filter});
            return answerFor_ ? answerFor_(proposed) : answer_;
        });
    }
    void TearDown() override {
        SetAskForOutput(nullptr);
        WindowsTest::TearDown();
    }

    static QMenu* Menu() { return HauptForm->FileListBox->findChild<QMenu*>("ExportMenu"); }
    // Right-clicks at point of the file list.
    static void RequestMenuAt(QPoint point) {
        emit HauptForm->FileListBox->customContextMenuRequested(point);
    }
    static QPoint PointOf(const char* name) {
        const auto found =
            HauptForm->FileListBox->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        return HauptForm->FileListBox->visualItemRect(found.front()).center();
    }
    // Export entry (0 FITS, 1 PNG), below the first entry, which opens the image window.
    static void Choose(int entry) { Menu()->actions().at(entry + 1)->trigger(); }
    std::string Output(const char* name) const { return dir_.File(name); }
    std::string Start(const std::string& path, std::size_t count) const {
        const auto bytes = korimo::testing::ReadFile(path);
        return std::string(bytes.begin(), bytes.begin() + std::min(count, bytes.size()));
    }

    QString answer_;
    std::function<QString(const QString& proposed)> answerFor_;  // the answer, when set
    std::vector<TAsked> asked_;
};

const QString kCannotOpen = QString::fromUtf8(
    "Die Datei kann nicht ge\xC3\xB6"
    "ffnet werden.");

TEST_F(ExportMenuTest, TheMenuOffersBothExportsForAFile) {
    ClickFile(testing::kOESFile);
    RequestMenuAt(PointOf(testing::kOESFile));
    ASSERT_NE(Menu(), nullptr);
    EXPECT_TRUE(Menu()->isVisible());
    ASSERT_EQ(Menu()->actions().size(), 3);
    EXPECT_EQ(Menu()->actions().at(0)->text(), QString::fromUtf8("Im Bildfenster \u00F6ffnen"));
    EXPECT_EQ(Menu()->actions().at(1)->text(), QString::fromUtf8("Als FITS exportieren\u2026"));
    EXPECT_EQ(Menu()->actions().at(2)->text(),
              QString::fromUtf8("Vorschau als PNG speichern\u2026"));
    Menu()->hide();

    // The right mouse button selects the entry under it, whose file the menu then exports.
    QTest::mouseClick(HauptForm->FileListBox->viewport(), Qt::RightButton, {},
                      PointOf(testing::kTextFile));
    EXPECT_EQ(HauptForm->FileListBox->FileName(), PathOf(testing::kTextFile));

    // Below the last entry there is no file to export.
    RequestMenuAt(QPoint(5, HauptForm->FileListBox->viewport()->height() - 2));
    EXPECT_FALSE(Menu()->isVisible());
}

TEST_F(ExportMenuTest, EachExportProposesTheFileNameAndWritesWhereChosen) {
    ClickFile(testing::kOESFile);
    const QStringList memo = MemoLines();
    answer_ = QString::fromStdString(Output("chosen.fits"));
    Choose(0);
    answer_ = QString::fromStdString(Output("chosen.png"));
    Choose(1);
    ASSERT_EQ(asked_.size(), 2u);
    const std::string path = PathOf(testing::kOESFile);
    const QString folder = QString::fromStdString(path.substr(0, path.rfind('/')));
    EXPECT_EQ(asked_[0].Proposed, folder + "/a-m51.fits");
    EXPECT_EQ(asked_[0].Caption, "Als FITS exportieren");
    EXPECT_EQ(asked_[1].Proposed, folder + "/a-m51.png");
    EXPECT_EQ(Start(Output("chosen.fits"), 30), "SIMPLE  =                    T");
    EXPECT_EQ(Start(Output("chosen.png"), 4), "\x89PNG");
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(MemoLines(), memo);  // the main window is as it was

    // A file that exists is replaced: the dialog has asked.
    Choose(0);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(ExportMenuTest, CancellingWritesNothing) {
    ClickFile(testing::kOESFile);
    answer_.clear();
    Choose(0);
    Choose(1);
    EXPECT_EQ(asked_.size(), 2u);
    EXPECT_EQ(korimo::testing::Entries(dir_.Path()).size(), 4u);  // the four fixtures
    EXPECT_TRUE(errors_.empty());
}

TEST_F(ExportMenuTest, AFailedExportShowsTheErrorBoxAndWritesNothing) {
    ClickFile(testing::kTextFile);
    answer_ = QString::fromStdString(Output("notes.fits"));
    Choose(0);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].Text, "Dies ist keine OES-Datei.");
    EXPECT_TRUE(errors_[0].CursorRestored);
    answer_ = QString::fromStdString(Output("notes.png"));
    Choose(1);
    ASSERT_EQ(errors_.size(), 2u);
    EXPECT_EQ(errors_[1].Text, "Dies ist keine OES-Datei.");
    EXPECT_EQ(korimo::testing::Entries(dir_.Path()).size(), 4u);
}

TEST_F(ExportMenuTest, AFileThatCannotBeOpenedIsReportedSo) {
    // The file is gone by the time the export runs, as a file without read permission cannot be
    // opened either (the tests may run as root, who opens any file).
    ClickFile(testing::kOESFile);
    std::filesystem::remove(PathOf(testing::kOESFile));
    answer_ = QString::fromStdString(Output("gone.fits"));
    Choose(0);
    answer_ = QString::fromStdString(Output("gone.png"));
    Choose(1);
    ASSERT_EQ(errors_.size(), 2u);
    EXPECT_EQ(errors_[0].Text, kCannotOpen);
    EXPECT_EQ(errors_[1].Text, kCannotOpen);
    EXPECT_FALSE(std::filesystem::exists(Output("gone.fits")));
    EXPECT_FALSE(std::filesystem::exists(Output("gone.png")));
}

TEST_F(ExportMenuTest, AnOESFileOfTheSizeOfAnotherKindIsExported) {
    // 196 x 160 Typ 4 is 31872 bytes, the size of .ST4: the main window does not show it, the
    // export takes it as every file whose header passes the OES test.
    testing::WriteOESFile(dir_, "e-m31.oes", testing::MakeHeader(196, 160, 4),
                          std::vector<std::uint8_t>(196 * 160, 9));
    HauptForm->FileListBox->SetDirectory(HauptForm->FileListBox->Directory());
    ClickFile("e-m31.oes");
    EXPECT_EQ(MemoLines(), QStringList{"Dies ist keine OES-Datei"});
    answer_ = QString::fromStdString(Output("m31.fits"));
    Choose(0);
    answer_ = QString::fromStdString(Output("m31.png"));
    Choose(1);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(Start(Output("m31.fits"), 30), "SIMPLE  =                    T");
    EXPECT_EQ(Start(Output("m31.png"), 4), "\x89PNG");
}

// A folder and a file whose names are not UTF-8 (Latin-1, as written on an old system).
class ExportMenuNamesTest : public ExportMenuTest {
protected:
    void SetUp() override {
        ExportMenuTest::SetUp();
        folder_ = std::filesystem::canonical(dir_.Path()).native() + "/M\xE4rz-1998";
        std::filesystem::create_directory(folder_);
        testing::WriteOESFile(dir_,
                              "M\xE4rz-1998/M\xE4"
                              "dchen.oes",
                              testing::MakeHeader(8, 6, 9), std::vector<std::uint8_t>(96, 5));
        HauptForm->DirectoryListBox->SetDirectory(folder_);
        ASSERT_EQ(HauptForm->FileListBox->Directory(), folder_);
        ASSERT_TRUE(
            HauptForm->FileListBox->SelectFile("M\xE4"
                                               "dchen.oes"));
    }

    // The folder's entries, sorted.
    std::vector<std::string> Shown() const { return testing::Entries(folder_); }

    std::string folder_;
};

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

TEST_F(ExportMenuNamesTest, TheProposalIsTheInputsNameInItsOwnFolderAndTakenAsIsItIsWritten) {
    // The proposal's folder, while the dialog is open, is the folder shown, under a name that Qt
    // holds unchanged.
    std::vector<bool> inFolder;
    answerFor_ = [&](const QString& proposed) {
        const QString path = QFileInfo(proposed).path();
        inFolder.push_back(SameFile(vcl::PathBytes(path), folder_) &&
                           QFile::decodeName(QFile::encodeName(path)) == path);
        return proposed;
    };
    Choose(0);
    Choose(1);
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_TRUE(errors_.empty()) << errors_.front().Text.toStdString();
    EXPECT_EQ(inFolder, (std::vector<bool>{true, true}));
    // Shown as the file list shows the name.
    const QFileInfo proposed(asked_[0].Proposed);
    EXPECT_EQ(proposed.fileName(), QString::fromUtf8("M\xC3\xA4"
                                                     "dchen.fits"));
    EXPECT_EQ(QFileInfo(asked_[1].Proposed).fileName(), QString::fromUtf8("M\xC3\xA4"
                                                                          "dchen.png"));
    // Written under the bytes of the input's name, in that folder and nowhere else.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"M\xE4"
                                                 "dchen.fits",
                                                 "M\xE4"
                                                 "dchen.oes",
                                                 "M\xE4"
                                                 "dchen.png"}));
    EXPECT_EQ(Start(folder_ + "/M\xE4"
                              "dchen.fits",
                    30),
              "SIMPLE  =                    T");
    EXPECT_EQ(testing::Entries(dir_.Path()).size(), 5u);  // the four fixtures and the folder
}

TEST_F(ExportMenuNamesTest, ANameTypedInTheProposedFolderIsWrittenThere) {
    answerFor_ = [](const QString& proposed) {
        return QFileInfo(proposed).path() + QString::fromUtf8(
                                                "/Stra\xC3\x9F"
                                                "e.png");
    };
    Choose(1);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(Start(folder_ + "/Stra\xC3\x9F"
                              "e.png",
                    4),
              "\x89PNG");
}

TEST_F(ExportMenuNamesTest, APathThatCannotBeToldExactlyIsRefusedAndNothingIsWritten) {
    // As a dialog gives back a folder whose name is not UTF-8: with U+FFFD in its place.
    answer_ = QFile::decodeName(QByteArray::fromStdString(folder_ + "/x.fits"));
    ASSERT_TRUE(answer_.contains(QChar::ReplacementCharacter));
    Choose(0);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].Text,
              QString::fromUtf8("Der gew\xC3\xA4hlte Pfad l\xC3\xA4sst sich nicht genau einem "
                                "Dateinamen zuordnen; bitte einen anderen Namen oder Ordner "
                                "w\xC3\xA4hlen."));
    EXPECT_EQ(Shown(), std::vector<std::string>{"M\xE4"
                                                "dchen.oes"});
    EXPECT_EQ(testing::Entries(dir_.Path()).size(), 5u);
}

TEST_F(ExportMenuNamesTest, AFileTheDialogDidNotSeeIsNeverReplaced) {
    // The dialog names the file by a text that stands for other bytes, so it cannot have asked
    // before replacing the file that is written.
    testing::WriteFile(folder_ +
                           "/M\xE4"
                           "dchen.fits",
                       std::string("mine"));
    answerFor_ = [](const QString& proposed) { return proposed; };
    Choose(0);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].Text, "Die Zieldatei existiert bereits.");
    EXPECT_EQ(Start(folder_ + "/M\xE4"
                              "dchen.fits",
                    10),
              "mine");
}

TEST_F(ExportMenuNamesTest, QtsOwnSaveDialogOpensInTheShownFolder) {
    SetAskForOutput(nullptr);
    bool inFolder = false;
    QString shownName;
    // Accept the dialog as it comes up, with the name it proposes.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll.stop();
        inFolder = SameFile(vcl::PathBytes(dialog->directory().absolutePath()), folder_);
        const QStringList selected = dialog->selectedFiles();
        shownName = selected.isEmpty() ? QString() : QFileInfo(selected.front()).fileName();
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll.start(20);
    Choose(1);
    EXPECT_TRUE(inFolder);
    EXPECT_EQ(shownName, QString::fromUtf8("M\xC3\xA4"
                                           "dchen.png"));
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(Start(folder_ + "/M\xE4"
                              "dchen.png",
                    4),
              "\x89PNG");
}

}  // namespace
}  // namespace korimo
