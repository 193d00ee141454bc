#include "Korimo.h"

#include "IntroUnit.h"
#include "MainUnit.h"
#include "OESUnit.h"
#include "StartPath.h"
#include "vcl/application.h"

namespace korimo {

int RunProgram(int argc, char** argv) {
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
