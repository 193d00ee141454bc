// The Qt application of this test program, on a screen scaled by 2, with a settings folder of its
// own.
#include "qt_test_environment.h"
#include "settings_folder.h"

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new korimo::testing::TQtTestEnvironment([] {
        qputenv("QT_SCALE_FACTOR", "2");
        korimo::testing::UseOwnSettingsFolder();
    }));

}  // namespace
