// The program's start: the windows in their order and state, the event loop, and its end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "IntroUnit.h"
#include "Korimo.h"
#include "MainUnit.h"
#include "OESUnit.h"
#include "oes_fixture.h"
#include "qt_test_environment.h"
#include "vcl/application.h"
#include "windows_fixture.h"

namespace korimo {
namespace {

QPoint Centred(const QWidget& window) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.left() + (screen.width() - window.width()) / 2,
            screen.top() + (screen.height() - window.height()) / 2};
}

// Checks the windows as the start leaves them, while the event loop runs.
void ExpectStartState(const QString& workingDirectory) {
    ASSERT_NE(HauptForm, nullptr);
    ASSERT_NE(OESForm, nullptr);
    ASSERT_NE(Intro, nullptr);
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
    EXPECT_EQ(HauptForm->FileListBox->count(), 1);
    EXPECT_TRUE(HauptForm->FileListBox->FileName().isEmpty());
}

TEST(StartTest, WindowsComeUpInOrderAndClosingTheMainWindowEndsTheProgram) {
    const struct {
        const char* Name;
        std::function<void()> End;
    } endings[] = {
        {"Beenden", [] { QTest::mouseClick(HauptForm->Button2, Qt::LeftButton); }},
        {"main window closed while the dialog and the intro are shown",
         [] {
             QTest::mouseClick(HauptForm->Button1, Qt::LeftButton);
             ASSERT_TRUE(OESForm->isVisible());
             ASSERT_TRUE(Intro->isVisible());
             HauptForm->close();
         }},
    };
    testing::TTempDir dir;
    testing::WriteFile(dir.File("notiz.txt"), std::string("x"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.Path().string()));
    const QString working = QFileInfo(QDir::currentPath()).canonicalFilePath();

    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.Name);
        bool checked = false;
        QTimer::singleShot(0, [&] {
            ExpectStartState(working);
            checked = true;
            ending.End();
        });
        // Should the program not end, the test ends it so that it can fail instead of hanging.
        QTimer stuck;
        stuck.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&stuck, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            vcl::Application.Terminate();
        });
        stuck.start(10000);

        char name[] = "/usr/local/bin/korimo";
        char* argv[] = {name, nullptr};
        const int code = RunProgram(1, argv);

        EXPECT_EQ(code, 0);
        EXPECT_TRUE(checked);
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(HauptForm, nullptr);
        EXPECT_EQ(OESForm, nullptr);
        EXPECT_EQ(Intro, nullptr);
    }
    QDir::setCurrent(previous);
}

using IntroTest = testing::WindowsTest;

TEST_F(IntroTest, ClickOnTheFreeAreaHidesTheIntroButAClickOnALabelDoesNot) {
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
        Intro->setVisible(true);
        testing::ClickAt(*Intro, click.Point);
        EXPECT_EQ(Intro->isVisible(), click.StaysVisible);
        EXPECT_TRUE(HauptForm->isVisible());
    }
}

}  // namespace
}  // namespace korimo
