#include "Korimo.h"

#include <cstdio>
#include <string_view>

#include "IntroUnit.h"
#include "MainUnit.h"
#include "OESUnit.h"
#include "StartPath.h"
#include "rtl/cp1252.h"
#include "rtl/messages.h"
#include "vcl/application.h"

namespace korimo {

int RunProgram(int argc, char** argv) {
    // The version, without a window: the desktop need not be there.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::puts(rtl::Cp1252ToUtf8(rtl::VersionLine("korimo")).c_str());
        return 0;
    }
    vcl::Application.Initialize(argc, argv);
    // The title, which captions the error box, is the program's name, whatever its file is
    // called.
    vcl::Application.SetTitle("Korimo");
    vcl::Application.CreateForm(HauptForm);
    vcl::Application.CreateForm(OESForm);
    vcl::Application.CreateForm(Intro);
    Intro->setVisible(true);
    // Qt has taken its own options out of the arguments; of the paths a file manager may pass,
    // the first counts.
    if (argc > 1) {
        OpenStartPath(argv[1]);
    }
    vcl::Application.Run();
    vcl::Application.Shutdown();
    return 0;
}

}  // namespace korimo
