// The Qt application of this test program, with the regional settings of the machine.
#include "qt_test_environment.h"

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new korimo::testing::TQtTestEnvironment());

}  // namespace
