// The Qt application of this test program, on a screen scaled by 2.
#include "qt_test_environment.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new korimo::testing::TQtTestEnvironment([] { qputenv("QT_SCALE_FACTOR", "2"); }));

}  // namespace
