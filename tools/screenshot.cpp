// korimo-screenshot OUTDIR [FILE]: writes the demo files into a temporary folder, creates the
// windows there without a display, views FILE (by default the first file of the list that
// gives a preview) and saves the main window as OUTDIR/main-window.png and the header dialog
// as OUTDIR/header-dialog.png.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "MainUnit.h"
#include "OESUnit.h"
#include "demo/demo_files.h"
#include "vcl/application.h"

namespace {

bool Save(QWidget& window, const QString& path) {
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "korimo-screenshot: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

int Run(int argc, char** argv) {
    using korimo::HauptForm;
    using korimo::OESForm;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: korimo-screenshot OUTDIR [FILE]\n");
        return 2;
    }
    const QString outDir = QDir(QFile::decodeName(argv[1])).absolutePath();
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/korimo-XXXXXX"));
    if (!temporary.isValid()) {
        std::fprintf(stderr, "korimo-screenshot: no temporary folder\n");
        return 1;
    }
    const QString demoDir = temporary.filePath(QStringLiteral("samples"));
    korimo::demo::WriteDemoSet(QFile::encodeName(demoDir).toStdString());
    QDir::setCurrent(demoDir);

    korimo::vcl::Application.Initialize(argc, argv);
    bool failed = false;
    korimo::vcl::Application.SetErrorBox([&failed](const QString& caption, const QString& text) {
        std::fprintf(stderr, "korimo-screenshot: %s: %s\n", qPrintable(caption), qPrintable(text));
        failed = true;
    });
    korimo::vcl::Application.CreateForm(HauptForm);
    korimo::vcl::Application.CreateForm(OESForm);

    korimo::vcl::TFileListBox& files = *HauptForm->FileListBox;
    bool shown = false;
    for (int row = 0; row < files.count() && !shown; ++row) {
        if (argc == 3 && files.item(row)->text() != QFile::decodeName(argv[2])) {
            continue;
        }
        files.setCurrentRow(row);
        shown = HauptForm->Bild->isVisible() && !failed;
    }
    if (!shown) {
        std::fprintf(stderr, "korimo-screenshot: no file gave a preview\n");
        return 1;
    }
    QDir().mkpath(outDir);
    bool saved = Save(*HauptForm, outDir + QStringLiteral("/main-window.png"));
    HauptForm->Button1->click();
    saved = Save(*OESForm, outDir + QStringLiteral("/header-dialog.png")) && saved;
    korimo::vcl::Application.DestroyForms();
    return saved && !failed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int code = Run(argc, argv);
    korimo::vcl::Application.Shutdown();
    return code;
}
