// The program's start: the windows in their order and state, the event loop, and its end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ImageUnit.h"
#include "IntroUnit.h"
#include "Korimo.h"
#include "MainUnit.h"
#include "OESUnit.h"
#include "oes_fixture.h"
#include "program_run.h"
#include "qt_test_environment.h"
#include "vcl/application.h"
#include "windows_fixture.h"

namespace korimo {
namespace {

// Uses the full screen, not the area left free by panels, and adds its origin, which need not be
// 0. Integer division drops half pixels: a 638 x 479 window on an 800 x 600 screen at the origin
// belongs at (81, 60).
QPoint Centred(const QWidget& window) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.left() + (screen.width() - window.width()) / 2,
            screen.top() + (screen.height() - window.height()) / 2};
}

// Checks the windows as the start leaves them, while the event loop runs.
void ExpectStartState(const std::string& workingDirectory) {
    // A failed ASSERT leaves this function, so the checks below never dereference a null window.
    // It does not stop the caller, which carries on after the call.
    ASSERT_NE(HauptForm, nullptr);
    ASSERT_NE(OESForm, nullptr);
    ASSERT_NE(Intro, nullptr);
    ASSERT_NE(ImageForm, nullptr);
    // The image window is created with the others but stays hidden in a start without the image
    // option.
    EXPECT_FALSE(ImageForm->isVisible());
    EXPECT_EQ(vcl::Application.MainForm(), HauptForm);
    EXPECT_EQ(vcl::Application.Title(), QStringLiteral("Korimo"));

    EXPECT_TRUE(HauptForm->isVisible());
    EXPECT_EQ(HauptForm->pos(), Centred(*HauptForm));
    EXPECT_FALSE(OESForm->isVisible());
    EXPECT_TRUE(Intro->isVisible());
    EXPECT_EQ(Intro->pos(), Centred(*Intro));

    EXPECT_TRUE(HauptForm->Bild->isVisible());
    EXPECT_TRUE(HauptForm->Bild->Picture().isNull());
    EXPECT_TRUE(HauptForm->Memo->Lines().Strings().isEmpty());
    EXPECT_TRUE(HauptForm->Button1->isEnabled());
    EXPECT_EQ(HauptForm->DirectoryListBox->Directory(), workingDirectory);
    EXPECT_EQ(HauptForm->FileListBox->Directory(), workingDirectory);
    // Fits a working directory with exactly one listed file, which the calling test has to
    // prepare. The next check then shows that the file is listed but not selected.
    EXPECT_EQ(HauptForm->FileListBox->count(), 1);
    EXPECT_TRUE(HauptForm->FileListBox->FileName().empty());
}

// The defaults describe a run in which nothing happened: the code is not 0 and Checked is false,
// so a program that returns before its event loop runs cannot pass for a good one.
struct TRun {
    int Code = -1;
    bool Checked = false;   // whileRunning has run
    bool TimedOut = false;  // the program did not end by itself
};

// Runs the program with arguments, its name first. whileRunning runs once the event loop runs;
// it checks the windows and ends the program.
TRun RunProgramWhile(std::vector<std::string> arguments,
                     const std::function<void()>& whileRunning) {
    TRun run;
    // A timer of 0 ms fires only once an event loop processes events, so this can be set up before
    // the program starts and still runs inside it. The references captured here stay valid because
    // RunProgram is called further down in this same function.
    QTimer::singleShot(0, [&] {
        whileRunning();
        // Set even when a check in whileRunning failed, since a failed ASSERT there returns only
        // from that callable. It tells that the checks were reached, not that they passed.
        run.Checked = true;
    });
    // Should the program not end, the test ends it so that it can fail instead of hanging.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [&run] {
        // Noted before the program is ended, so the caller can tell a forced end from a regular
        // one even if the exit code is 0.
        run.TimedOut = true;
        vcl::Application.Terminate();
    });
    // Ten seconds, counted in milliseconds. The timer is a local object, so it is destroyed on
    // return and cannot end a later run.
    stuck.start(10000);

    // The pointers refer to the strings in arguments, which is this function's own copy and is not
    // changed afterwards, so they last for the whole run. The closing null pointer follows the
    // convention for argv and is not counted: three arguments give argc 3 and four entries.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    run.Code = RunProgram(static_cast<int>(arguments.size()), argv.data());
    return run;
}

// Makes dir the working directory for its lifetime.
class TWorkingDirectory {
public:
    // The old directory is read in the initialiser list, before the body changes it; the other way
    // round the destructor would restore the new one.
    explicit TWorkingDirectory(const std::filesystem::path& dir)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~TWorkingDirectory() { std::filesystem::current_path(previous_); }
    // Each copy would restore the directory again, at a moment of its own.
    TWorkingDirectory(const TWorkingDirectory&) = delete;
    TWorkingDirectory& operator=(const TWorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

TEST(StartTest, WindowsComeUpInOrderAndClosingTheMainWindowEndsTheProgram) {
    const struct {
        const char* Name;
        // Runs inside the event loop after the state checks and has to make the program end;
        // otherwise the ten-second timer does it and TimedOut fails the row.
        std::function<void()> End;
    } endings[] = {
        {"Beenden", [] { QTest::mouseClick(HauptForm->Button2, Qt::LeftButton); }},
        {"main window closed while the dialog and the intro are shown",
         [] {
             // Opens the header dialog first, so that closing the main window has to end the
             // program although two other windows are still visible.
             QTest::mouseClick(HauptForm->Button1, Qt::LeftButton);
             ASSERT_TRUE(OESForm->isVisible());
             ASSERT_TRUE(Intro->isVisible());
             HauptForm->close();
         }},
    };
    testing::TTempDir dir;
    testing::WriteFile(dir.File("notiz.txt"), std::string("x"));
    // Declared after dir and therefore destroyed before it: the process leaves the folder before
    // the object that stands for it goes.
    const TWorkingDirectory working(dir.Path());
    // The temporary path may contain symbolic links, while the system reports the working
    // directory with links resolved. Without this step the string comparison in ExpectStartState
    // could fail for the same folder.
    const std::string canonical = std::filesystem::canonical(dir.Path()).native();

    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.Name);
        const TRun run = RunProgramWhile({"/usr/local/bin/korimo"}, [&] {
            ExpectStartState(canonical);
            ending.End();
        });
        EXPECT_EQ(run.Code, 0);
        EXPECT_TRUE(run.Checked);
        EXPECT_FALSE(run.TimedOut);
        // The global pointers must be null again after each run. The second row starts the program
        // anew in the same process, and its non-null checks would prove nothing if old pointers
        // were left over.
        EXPECT_EQ(HauptForm, nullptr);
        EXPECT_EQ(OESForm, nullptr);
        EXPECT_EQ(Intro, nullptr);
        EXPECT_EQ(ImageForm, nullptr);
    }
}

// korimo --image FILE: the file in the main window and in the image window, from one reading;
// a file the main window's kind detection refuses, or that cannot be opened, the image window
// shows or names itself.
TEST(StartTest, ImageOptionShowsTheFileInBothWindows) {
    testing::TTempDir dir;
    const std::string folder = std::filesystem::canonical(dir.Path()).native();
    // One value per pixel: 30 x 20 needs 600. The smaller files below follow the same rule, with 4
    // values for 2 x 2.
    testing::WriteOESFile(dir, "m42.oes", testing::MakeHeader(30, 20, 9),
                          testing::Bytes16(std::vector<int>(600, 7)));
    auto st4Sized =
        testing::OESFileBytes(testing::MakeHeader(2, 2, 9), testing::Bytes16({1, 2, 3, 4}));
    // The contents stay those of an OES file and only the length changes. The main window then
    // refuses the file, while the image window is expected to show it, as the second row states.
    st4Sized.resize(31872);
    testing::WriteFile(dir.File("st4.oes"), st4Sized);
    const TWorkingDirectory working(dir.Path());
    const struct {
        const char* Name;
        std::string File;
        const char* FirstLine;  // of the main window's memo
        std::string Shown;      // by the image window, empty for none
        const char* Message;    // the image window's, UTF-8
    } cases[] = {
        {"an OES file", "m42.oes", "m42.oes", folder + "/m42.oes", ""},
        {"an OES file of the size of another kind", folder + "/st4.oes", "Dies ist keine OES-Datei",
         folder + "/st4.oes", ""},
        {"a file that does not exist", "fehlt.oes", nullptr, "",
         "fehlt.oes: Die Datei kann nicht geöffnet werden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Ignores both texts, because this test looks at the message inside the image window and
        // not at the message box.
        vcl::Application.SetErrorBox([](const QString&, const QString&) {});
        const TRun run = RunProgramWhile({"korimo", "--image", c.File}, [&] {
            ASSERT_TRUE(ImageForm->isVisible());
            const QStringList memo = HauptForm->Memo->Lines().Strings();
            // value(0) gives an empty string for an empty memo instead of reading out of range,
            // and a null QString compares equal to it. That covers the row without a first line.
            EXPECT_EQ(memo.value(0),
                      c.FirstLine != nullptr ? QString::fromUtf8(c.FirstLine) : QString());
            std::error_code error;
            // Compares the files themselves, not the spelling of their paths, so a relative
            // "m42.oes" matches the absolute path. With the error code a path that cannot be
            // resolved gives false instead of throwing.
            EXPECT_TRUE(c.Shown.empty()
                            ? ImageForm->ShownPath().empty()
                            : std::filesystem::equivalent(ImageForm->ShownPath(), c.Shown, error))
                << ImageForm->ShownPath();
            EXPECT_EQ(ImageForm->Picture->Message(), QString::fromUtf8(c.Message));
            HauptForm->close();
        });
        vcl::Application.SetErrorBox(nullptr);
        EXPECT_TRUE(run.Checked);
        EXPECT_EQ(run.Code, 0);
    }
}

// The version needs no desktop: the program answers it without a window, also where there is
// no display at all (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM).
TEST(StartTest, VersionIsAnsweredWithoutAWindow) {
    const korimo::testing::TTempDir dir;
    // Not the RunProgram that RunProgramWhile calls within this process: this one takes the path
    // of the built viewer and returns its status and output, hence the full qualification.
    const korimo::testing::TProgramRun run =
        korimo::testing::RunProgram({KORIMO_VIEWER, "--version"}, {}, dir.Path().string(), 20);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, std::string("korimo ") + KORIMO_VERSION + "\n");
}

TEST(StartTest, PathOnTheCommandLineIsShownOrRefusedWithAMessage) {
    testing::TTempDir dir;
    const std::string folder = std::filesystem::canonical(dir.Path()).native();
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // "dc" of "dchen" would become part of the number. The byte E4 is "ä" in Latin-1 and not valid
    // UTF-8 here, so the name must survive as bytes while the memo shows it as text.
    const std::string latin1 =
        "M\xE4"
        "dchen.oes";
    for (const std::string& name : {std::string("z-letzte.oes"), latin1}) {
        testing::WriteOESFile(dir, name, testing::MakeHeader(3, 2, 9),
                              testing::Bytes16({1, 2, 3, 4, 5, 6}));
    }
    // Fills the folder beyond what the file list can show at once: at 16 pixels a row, a list 289
    // pixels high has room for about 18 entries. Only then does the InView check below depend on
    // scrolling.
    for (int i = 0; i < 40; ++i) testing::WriteFile(dir.File("notiz" + std::to_string(i)), "x");
    std::filesystem::create_directory(dir.Path() / "unter");
    // A named pipe exists but is neither a regular file nor a directory. If it could not be
    // created, its case would meet a missing path and a different message, so the test stops.
    ASSERT_EQ(::mkfifo(dir.File("rohr").c_str(), 0600), 0);
    // The relative target names the link itself, so following it never ends and the lookup fails
    // with an error other than "not found".
    std::filesystem::create_symlink("schleife", dir.Path() / "schleife");
    const TWorkingDirectory working(dir.Path());

    struct TCase {
        const char* Name;
        std::vector<std::string> Arguments;
        std::string Directory;  // shown by both lists
        std::string Selected;   // the file list's selected entry, empty for none
        const char* FirstLine;  // of the memo, UTF-8; nullptr: the memo stays empty
        const char* Message;    // UTF-8; nullptr: no message box
    };
    std::vector<TCase> cases{
        {"a file: its folder with the file selected and viewed",
         {"korimo", folder + "/z-letzte.oes"},
         folder,
         folder + "/z-letzte.oes",
         "z-letzte.oes",
         nullptr},
        {"a file named in Latin-1, relative to the working directory",
         {"korimo", latin1},
         folder,
         folder + "/" + latin1,
         "Mädchen.oes",
         nullptr},
        {"a directory", {"Korimo", folder + "/unter"}, folder + "/unter", "", nullptr, nullptr},
        {"several paths: the first counts",
         {"korimo", "unter", folder + "/z-letzte.oes"},
         folder + "/unter",
         "",
         nullptr,
         nullptr},
        {"a path that does not exist",
         {"korimo", "fehlt/bild.oes"},
         folder,
         "",
         nullptr,
         "Die Datei oder der Ordner „fehlt/bild.oes“ wurde nicht gefunden."},
        {"neither a file nor a directory",
         {"korimo", "rohr"},
         folder,
         "",
         nullptr,
         "„rohr“ ist weder eine Datei noch ein Ordner."},
        {"a path that cannot be looked up (a symbolic link to itself)",
         {"korimo", "schleife"},
         folder,
         "",
         nullptr,
         "„schleife“ kann nicht gelesen werden."},
    };
    // Whoever may read everything (root) reads a file without read permission all the same.
    if (::geteuid() != 0) {
        std::filesystem::permissions(dir.Path() / "unter", std::filesystem::perms::none);
        cases.push_back({"a directory that cannot be read",
                         {"korimo", "unter"},
                         folder,
                         "",
                         nullptr,
                         "„unter“ kann nicht gelesen werden: keine Berechtigung."});
    }

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList messages;
        // Collects the message texts and drops the titles.
        vcl::Application.SetErrorBox(
            [&messages](const QString&, const QString& text) { messages << text; });
        const TRun run = RunProgramWhile(c.Arguments, [&] {
            EXPECT_TRUE(Intro->isVisible());
            EXPECT_EQ(HauptForm->DirectoryListBox->Directory(), c.Directory);
            EXPECT_EQ(HauptForm->FileListBox->Directory(), c.Directory);
            EXPECT_EQ(HauptForm->FileListBox->FileName(), c.Selected);
            const QStringList memo = HauptForm->Memo->Lines().Strings();
            if (c.FirstLine != nullptr) {
                // Leaves only the callable if it fails, so the close below is skipped and the
                // timer ends the run; such a failure therefore also reports TimedOut. It also
                // guards the access to memo[0].
                ASSERT_EQ(memo.size(), 5);
                EXPECT_EQ(memo[0], QString::fromUtf8(c.FirstLine));
                EXPECT_TRUE(HauptForm->Bild->isVisible());
                const QListWidgetItem* entry = HauptForm->FileListBox->currentItem();
                EXPECT_TRUE(testing::InView(*HauptForm->FileListBox, entry));
            } else {
                EXPECT_TRUE(memo.isEmpty());
            }
            HauptForm->close();
        });
        // The handler refers to messages, which lives only for this pass of the loop, so it must
        // be replaced before the pass ends.
        vcl::Application.SetErrorBox(nullptr);
        EXPECT_TRUE(run.Checked);
        EXPECT_FALSE(run.TimedOut);
        // Compares the whole list: a message that appears twice fails, and so does one where none
        // is expected.
        EXPECT_EQ(messages,
                  c.Message != nullptr ? QStringList{QString::fromUtf8(c.Message)} : QStringList{});
    }
    std::filesystem::permissions(dir.Path() / "unter", std::filesystem::perms::owner_all);
}

using IntroTest = testing::WindowsTest;

TEST_F(IntroTest, ClickOnTheFreeAreaHidesTheIntroButAClickOnALabelDoesNot) {
    // The points match the label rectangles in the layout test. The heading covers x 120 to 276
    // and y 8 to 32, so (130, 15) hits it; the lowest label ends at y 104 + 16 = 120, so (200,
    // 150) is free. Moving a label may require new points.
    const struct {
        const char* Name;
        QPoint Point;
        bool StaysVisible;
    } clicks[] = {
        {"heading KORIMO.EXE", {130, 15}, true},
        {"subtitle", {60, 50}, true},
        {"maker's line", {85, 85}, true},
        {"free area below the labels", {200, 150}, false},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.Name);
        // Shows the intro again for each row, so that no row depends on what the click before it
        // did.
        Intro->setVisible(true);
        testing::ClickAt(*Intro, click.Point);
        EXPECT_EQ(Intro->isVisible(), click.StaysVisible);
        EXPECT_TRUE(HauptForm->isVisible());
    }
}

}  // namespace
}  // namespace korimo
