// The Qt application of this test program. It runs with German regional settings, to show that
// the decimal separator comes from the system.
#include "qt_test_environment.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new korimo::testing::TQtTestEnvironment([] { qputenv("LC_ALL", "de_DE.UTF-8"); }));

}  // namespace
