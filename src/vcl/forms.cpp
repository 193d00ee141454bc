/*
 * Gives a top-level window its look and its click event, and keeps the program's busy cursor.
 * Showing passes through setVisible, which places the window first; presses and releases go to
 * click_, whose answer on release decides whether OnClick is raised. Closing the main form ends
 * the application.
 */
#include "vcl/forms.h"

#include <qguiapplication_platform.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLibrary>
#include <QMouseEvent>
#include <QScreen>

#include "vcl/application.h"
#include "vcl/text.h"

namespace korimo::vcl {

TForm::TForm() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void TForm::SetCaption(std::string_view caption) {
    setWindowTitle(ToQString(caption));
}

// Changing a window flag hides a window that is already on the screen, so this belongs before the
// form is shown.
void TForm::SetBorderStyleNone() {
    setWindowFlag(Qt::FramelessWindowHint, true);
}

void TForm::SetStayOnTop() {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void TForm::SetClientSize(int width, int height) {
    setFixedSize(width, height);
}

void TForm::SetColor(TColor color) {
    ApplyColor(*this, color, QPalette::Window);
}

void TForm::SetFont(const TFont& font) {
    ApplyFont(*this, font);
}

void TForm::setVisible(bool visible) {
    // Only the step from hidden to shown centres the form; a further call while it is visible
    // leaves it where the user has moved it.
    if (visible && !isVisible() && screenCenter_) {
        CenterOnScreen();
    }
    QWidget::setVisible(visible);
}

void TForm::CenterOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The whole screen counts, desktop panels included. On a screen 1920 pixels wide that starts
    // at 0, a form 400 wide gets its left edge at (1920 - 400) / 2 = 760.
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void TForm::mousePressEvent(QMouseEvent* event) {
    click_.Press(event);
}

void TForm::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.Release(this, event)) CallEvent(OnClick, this);
}

void TForm::closeEvent(QCloseEvent* event) {
    event->accept();
    if (Application.MainForm() == this) {
        Application.Terminate();
    }
}

// TScreen

TScreen Screen;

namespace {

// The cursor reaches an X display only when Qt sends its buffered requests, which happens when
// control returns to the event loop. A handler that works for a while without returning would
// never show its hourglass, so the requests are sent at once.
void SendPendingRequests() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    using TFlush = int (*)(xcb_connection_t*);
    // Found by name at run time and kept for later calls; where the lookup fails, nothing is sent.
    static const auto flush = reinterpret_cast<TFlush>(QLibrary::resolve("xcb", 1, "xcb_flush"));
    if (flush != nullptr) {
        flush(x11->connection());
    }
}

}  // namespace

void TScreen::SetCursor(TCursor cursor) {
    if (cursor == cursor_) {
        return;
    }
    // Qt keeps override cursors on a stack. One of ours lies there exactly while cursor_ is not
    // the default, so it is taken off before another is put on.
    if (cursor_ != TCursor::crDefault) {
        QGuiApplication::restoreOverrideCursor();
    }
    if (cursor == TCursor::crHourGlass) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    cursor_ = cursor;
    SendPendingRequests();
}

}  // namespace korimo::vcl
