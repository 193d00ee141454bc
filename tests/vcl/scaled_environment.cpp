// The Qt application of this test program, on a screen scaled by 1.5: a device pixel is two
// thirds of a logical one, so logical and device edges meet only every third device pixel.
#include "qt_test_environment.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new korimo::testing::TQtTestEnvironment([] { qputenv("QT_SCALE_FACTOR", "1.5"); }));

}  // namespace
