// The application object: sets up Qt, owns the forms, runs the event loop and reports the
// errors that leave event handlers. Also the regional settings that number texts use.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QApplication;
class QObject;
class QTranslator;
class QWidget;

namespace korimo::vcl {

class TForm;

// Regional settings, read when the program starts and again when the desktop reports a change.
struct TFormatSettings {
    // The decimal separator of general number texts; "." where the settings give none that the
    // program's code page can hold.
    char DecimalSeparator = '.';
};

extern TFormatSettings FormatSettings;

// Reads FormatSettings from the system's regional settings.
void ReadRegionalSettings();

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Sets up Qt (a QApplication that already exists is used as it is), Qt's German texts, the
    // style, the font faces, the regional settings and the title, which is the program file's
    // name without its directory. Sizes are logical pixels: on a screen that the desktop (or
    // QT_SCALE_FACTOR) scales by 2, every pixel of a form is 2 x 2 pixels of the screen.
    void Initialize(int& argc, char** argv);

    // Creates a form of class T and stores it in reference. The first form created is the main
    // form: closing it ends Run.
    template <class T>
    void CreateForm(T*& reference) {
        auto* form = new T();
        Adopt(form, [&reference] { reference = nullptr; });
        reference = form;
    }

    // Runs the event loop until the main form is closed or Terminate is called.
    int Run();
    void Terminate();
    // Destroys the forms, the last one created first, and resets their references.
    void DestroyForms();
    // Destroys the forms and then Qt's application object, if Initialize made it. The end of a
    // program, before the C++ run time tears down Qt's own globals.
    void Shutdown();

    TForm* MainForm() const { return mainForm_; }
    const QString& Title() const { return title_; }
    // The title, Windows-1252.
    void SetTitle(std::string_view title);

    // The default error handler: shows the error's message with a full stop added in a message
    // box with an error icon and the title as caption.
    void HandleException(std::exception_ptr error) noexcept;
    // Shows text in the same message box.
    void ShowError(const QString& text) { ShowErrorBox(title_, text); }

    // Replaces the message box, for instance to record what it would show.
    using TErrorBox = std::function<void(const QString& caption, const QString& text)>;
    void SetErrorBox(TErrorBox box) { errorBox_ = std::move(box); }

private:
    void Adopt(TForm* form, std::function<void()> resetReference);
    void ShowErrorBox(const QString& caption, const QString& text);

    struct TOwnedForm {
        TForm* Form;
        std::function<void()> ResetReference;
    };

    std::unique_ptr<QApplication> qtApplication_;
    std::unique_ptr<QObject> settingsWatcher_;
    std::unique_ptr<QTranslator> qtTranslator_;
    std::vector<TOwnedForm> forms_;
    TForm* mainForm_ = nullptr;
    QString title_;
    TErrorBox errorBox_;
};

extern TApplication Application;

}  // namespace korimo::vcl
