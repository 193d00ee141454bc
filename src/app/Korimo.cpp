#include "Korimo.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "ImageUnit.h"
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
    vcl::Application.CreateForm(ImageForm);
    Intro->setVisible(true);
    // Qt has taken its own options out of the arguments; of the paths a file manager may pass,
    // the first counts. "--image FILE" shows the file in the image window too.
    const bool image = argc > 2 && std::string_view(argv[1]) == "--image";
    if (image) {
        ImageForm->show();
        OpenStartPath(argv[2]);
        // The main window hands over what it views; a file its kind detection refuses, or a path
        // it cannot show, the image window opens itself, to show it or to tell why not.
        const std::string path = std::filesystem::absolute(argv[2]).lexically_normal().native();
        std::error_code error;
        if (!std::filesystem::equivalent(ImageForm->ShownPath(), path, error)) {
            ImageForm->OpenFile(path);
        }
    } else if (argc > 1) {
        OpenStartPath(argv[1]);
    }
    vcl::Application.Run();
    vcl::Application.Shutdown();
    return 0;
}

}  // namespace korimo
