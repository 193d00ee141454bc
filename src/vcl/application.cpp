#include "vcl/application.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <clocale>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "rtl/decimal_separator.h"
#include "rtl/errors.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/style.h"
#include "vcl/text.h"

namespace korimo::vcl {

TFormatSettings FormatSettings;

void ReadRegionalSettings() {
    FormatSettings.DecimalSeparator =
        rtl::DecimalSeparatorOf(QLocale::system().decimalPoint().toStdString());
}

namespace {

// Reads the regional settings again when Qt reports that the desktop changed them.
class TSettingsWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LocaleChange) {
            ReadRegionalSettings();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Fixed allocator thresholds for a program that shows one file after another. With the C
// library's sliding thresholds every preview-sized block (a bitmap, a picture, 0.1 to 4 MiB) came
// as freshly mapped pages whenever the file before had another size, and each page was a fault:
// 160 to 360 faults a selection of a 4096 x 4096 file against 19 for the file view alone, 3 to
// 13 ms on machines with slow faults. Blocks up to 32 MiB now come from the heap and are used
// again, and up to 64 MiB stay with the program when freed; the samples and the file's pixels
// are mapped as before (memory streams map their own memory).
void KeepBlocksForReuse() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace

TApplication Application;

TApplication::TApplication() = default;

TApplication::~TApplication() {
    Shutdown();
}

void TApplication::Shutdown() {
    DestroyForms();
    settingsWatcher_.reset();
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_.get());
        qtTranslator_.reset();
    }
    qtApplication_.reset();
}

void TApplication::Initialize(int& argc, char** argv) {
    KeepBlocksForReuse();
    if (QApplication::instance() == nullptr) {
        qtApplication_ = std::make_unique<QApplication>(argc, argv);
    }
    // Qt sets the C library's locale from the environment; the program's number texts do their
    // own formatting and rely on the C library's "." everywhere.
    std::setlocale(LC_NUMERIC, "C");

    QApplication::setQuitOnLastWindowClosed(false);
    // The application id of the installed menu entry (de.korimo.Korimo.desktop): on Wayland the
    // window's app id, by which the desktop finds the entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.korimo.Korimo"));
    QApplication::setStyle(new TPlainStyle());
    // The faces the forms ask for, or faces of the same metrics.
    QFont::insertSubstitution(ToQString("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(ToQString("Times New Roman"), QStringLiteral("Liberation Serif"));

    // Qt's own texts (the memo's context menu, the buttons of message boxes) in German, as the
    // program's are, whatever the language of the desktop.
    if (!qtTranslator_) {
        qtTranslator_ = std::make_unique<QTranslator>();
        if (qtTranslator_->load(QStringLiteral("qtbase_de"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qtTranslator_.get());
        }
    }

    ReadRegionalSettings();
    if (!settingsWatcher_) {
        settingsWatcher_ = std::make_unique<TSettingsWatcher>();
        QApplication::instance()->installEventFilter(settingsWatcher_.get());
    }
    title_ =
        argc > 0 && argv != nullptr ? QFileInfo(QFile::decodeName(argv[0])).fileName() : QString();
}

void TApplication::Adopt(TForm* form, std::function<void()> resetReference) {
    forms_.push_back({form, std::move(resetReference)});
    if (mainForm_ == nullptr) {
        mainForm_ = form;
    }
}

int TApplication::Run() {
    if (mainForm_ == nullptr) {
        return 0;
    }
    return QApplication::exec();
}

void TApplication::Terminate() {
    QApplication::exit(0);
}

void TApplication::DestroyForms() {
    while (!forms_.empty()) {
        TOwnedForm owned = std::move(forms_.back());
        forms_.pop_back();
        owned.ResetReference();
        delete owned.Form;
    }
    mainForm_ = nullptr;
}

void TApplication::SetTitle(std::string_view title) {
    title_ = ToQString(title);
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
    try {
        ShowErrorBox(title_, ToQString(rtl::ErrorMessage(error) + "."));
    } catch (...) {
        // Reporting must not fail in turn; there is nothing left to tell the user with.
    }
}

void TApplication::ShowErrorBox(const QString& caption, const QString& text) {
    if (errorBox_) {
        errorBox_(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    // Above the windows that stay on top, so that it is never hidden behind them.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}

void CallEvent(const TNotifyEvent& handler, TObject* sender) {
    if (!handler) {
        return;
    }
    try {
        handler(sender);
    } catch (...) {
        Application.HandleException(std::current_exception());
    }
}

}  // namespace korimo::vcl
