// The form: a top-level window laid out in client pixels, and the screen cursor.
#pragma once

#include <QWidget>
#include <string_view>

#include "vcl/controls.h"
#include "vcl/graphics.h"

namespace korimo::vcl {

class TForm : public QWidget {
public:
    TForm();

    // The window's caption, Windows-1252.
    void SetCaption(std::string_view caption);
    // No border and no title bar: the user can neither move, size nor close the window.
    void SetBorderStyleNone();
    // Keeps the window above the other windows of the desktop.
    void SetStayOnTop();
    // Centres the window on the screen whenever it goes from hidden to shown.
    void SetScreenCenter(bool screenCenter) { screenCenter_ = screenCenter; }
    void SetClientSize(int width, int height);
    void SetColor(TColor color);
    // The form's font, which its controls take unless they have their own.
    void SetFont(const TFont& font);
    void SetHelpContext(int helpContext) { helpContext_ = helpContext; }
    int HelpContext() const { return helpContext_; }

    bool Visible() const { return isVisible(); }
    void setVisible(bool visible) override;

    // Raised by a click on the form's own area, not on one of its controls.
    TNotifyEvent OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CenterOnScreen();

    bool screenCenter_ = false;
    TClickTracker click_;
    int helpContext_ = 0;
};

enum class TCursor { crDefault = 0, crHourGlass = -11 };

// The screen cursor, which applies to all the program's windows.
class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

private:
    TCursor cursor_ = TCursor::crDefault;
};

extern TScreen Screen;

// Shows the hourglass for its lifetime and the default cursor afterwards, on every path.
class TBusyCursor {
public:
    TBusyCursor() { Screen.SetCursor(TCursor::crHourGlass); }
    ~TBusyCursor() { Screen.SetCursor(TCursor::crDefault); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace korimo::vcl
