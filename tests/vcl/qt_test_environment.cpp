/*
 * Brings a single QApplication up before the tests of a program and takes it down after them, and
 * helps tests that wait for events or ask what a list shows.
 */
#include "qt_test_environment.h"

#include <QTest>

#include "vcl/application.h"

namespace korimo::testing {

namespace {

// QApplication keeps referring to argc and argv, so both need static storage.
int argc = 1;
char programName[] = "Korimo";
char* argv[] = {programName, nullptr};

}  // namespace

void TQtTestEnvironment::SetUp() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (beforeQt_) {
        beforeQt_();
    }
    application_ = std::make_unique<QApplication>(argc, argv);
    vcl::Application.Initialize(argc, argv);
}

void TQtTestEnvironment::TearDown() {
    vcl::Application.Shutdown();
    application_.reset();
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

bool InView(const QListWidget& list, const QListWidgetItem* item) {
    return item != nullptr && list.viewport()->rect().contains(list.visualItemRect(item));
}

}  // namespace korimo::testing
