// korimo-screenshot OUTDIR [FILE]: writes the demo files into a temporary folder, creates the
// windows there without a display, views FILE (by default the first file of the list that
// gives a preview) and saves the main window as OUTDIR/main-window.png and the header dialog
// as OUTDIR/header-dialog.png. Then it writes a 4096 x 4096 star field (Typ 9, seed 11), opens
// it in the image window and saves the window with the whole image fitted under the z-scale as
// OUTDIR/image-window.png, and zoomed to 8 on a star measured with Ctrl+click as
// OUTDIR/image-window-star.png.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "ImageUnit.h"
#include "MainUnit.h"
#include "OESUnit.h"
#include "demo/demo_files.h"
#include "vcl/application.h"

namespace {

bool Save(QWidget& window, const QString& path) {
    QCoreApplication::processEvents();  // layouts and scroll bars that wait for the event loop
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "korimo-screenshot: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The brightest pixel of the star field in a part of the sky away from its galaxy: a star to
// measure.
QPointF BrightStar(const korimo::inspect::TRawImage& image) {
    QPointF best(0, 0);
    double brightest = -1;
    for (int y = 400; y <= 1400; ++y) {
        for (int x = 2600; x <= 3600; ++x) {
            if (image.Value(x, y) > brightest) {
                brightest = image.Value(x, y);
                best = QPointF(x, y);
            }
        }
    }
    return best;
}

// The image window with a large star field: fitted under the z-scale, then a star measured.
bool SaveImageWindow(const QString& folder, const QString& outDir) {
    using korimo::ImageForm;
    const QString path = folder + QStringLiteral("/sternfeld-4096.oes");
    korimo::demo::WriteStarField(QFile::encodeName(path).toStdString(), {4096, 4096, 9, 11});
    korimo::vcl::Application.CreateForm(ImageForm);
    ImageForm->resize(1100, 760);
    ImageForm->OpenFile(QFile::encodeName(path).toStdString());
    const int zscale = static_cast<int>(korimo::inspect::TCutRule::ZScale);
    ImageForm->CutRuleBox->setCurrentIndex(zscale);
    emit ImageForm->CutRuleBox->activated(zscale);
    ImageForm->FinishWork();
    ImageForm->Picture->Fit();
    bool saved = Save(*ImageForm, outDir + QStringLiteral("/image-window.png"));

    korimo::inspect::TInspectImage image;
    if (!korimo::inspect::OpenInspectImage(QFile::encodeName(path).toStdString(), image)) {
        return false;
    }
    const QPointF star = BrightStar(image.raw);
    ImageForm->Picture->SetView(8, star);
    QWidget* viewport = ImageForm->Picture->viewport();
    const QPointF at = ImageForm->Picture->ViewportPoint(star);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::ControlModifier);
        QApplication::sendEvent(viewport, &click);
    }
    saved = Save(*ImageForm, outDir + QStringLiteral("/image-window-star.png")) && saved;
    return saved;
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

    // The image window's settings: its own, not the user's, so that every run looks the same.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(temporary.filePath(QStringLiteral("config"))));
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
    saved = SaveImageWindow(temporary.path(), outDir) && saved;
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
