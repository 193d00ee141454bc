// The Qt application of this test program. It runs with German regional settings and with a
// screen scale of 2 asked for, to show that the decimal separator comes from the system and that
// the forms keep their pixel sizes whatever the scale.
#include "qt_test_environment.h"

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new korimo::testing::TQtTestEnvironment([] {
        qputenv("LC_ALL", "de_DE.UTF-8");
        qputenv("QT_SCALE_FACTOR", "2");
    }));

}  // namespace
