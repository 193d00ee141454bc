// The program's start.
#pragma once

namespace korimo {

// Sets up the application with the title "Korimo", creates the main window, the header dialog
// and the intro in this order, shows the intro, opens the path of the first argument, if any
// (OpenStartPath), and runs the event loop until the main window is closed; then destroys the
// windows. Returns the program's exit code, 0. The one argument --version prints the version
// ("korimo 1.0") instead, without a window.
int RunProgram(int argc, char** argv);

}  // namespace korimo
