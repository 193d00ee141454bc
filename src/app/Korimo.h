// The program's start.
#pragma once

namespace korimo {

// Sets up the application with the title "Korimo", creates the main window, the header dialog,
// the intro and the image window (hidden) in this order, shows the intro, opens the path of the
// first argument, if any (OpenStartPath), and runs the event loop until the main window is
// closed; then destroys the windows. "--image FILE" as the first two arguments shows the image
// window too, with FILE in both windows. Returns the program's exit code, 0. The one argument
// --version prints the version ("korimo 1.0") instead, without a window.
int RunProgram(int argc, char** argv);

}  // namespace korimo
