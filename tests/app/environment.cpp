// The Qt application of this test program, with the regional settings of the machine and a
// settings folder of its own.
#include "qt_test_environment.h"
#include "settings_folder.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new korimo::testing::TQtTestEnvironment(korimo::testing::UseOwnSettingsFolder));

}  // namespace
