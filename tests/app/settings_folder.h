// A settings folder of the test program's own, removed at its end: the image window keeps its
// settings there, not in the user's. Called before Qt starts.
#pragma once

namespace korimo::testing {

void UseOwnSettingsFolder();

}  // namespace korimo::testing
