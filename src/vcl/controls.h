// The simple controls: label, button, memo and image, and what all controls share.
#pragma once

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "vcl/graphics.h"

namespace korimo::vcl {

using TObject = QObject;
// An event handler: takes the control that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Runs handler for sender, if there is one. An error that leaves the handler goes to the
// application's default error handler and stops here: it never reaches Qt's event loop.
void CallEvent(const TNotifyEvent& handler, TObject* sender);

// Places control at left, top in its parent's client area with the given size.
void SetBounds(QWidget& control, int left, int top, int width, int height);

// Tells a click from a widget's mouse events: a left press followed by a left release inside it.
// Both events are taken, so they never reach the widget beneath.
class TClickTracker {
public:
    void Press(QMouseEvent* event);
    // True when this release completes a click on widget.
    bool Release(const QWidget* widget, QMouseEvent* event);

private:
    bool pressed_ = false;
};

// Sets the tab order: controls in the order given, the first one first.
void SetTabOrder(std::initializer_list<QWidget*> controls);

// A line of text drawn on its parent's background. It takes the mouse clicks that fall on it,
// so they never reach the window beneath; with no OnClick they do nothing.
class TLabel : public QWidget {
public:
    explicit TLabel(QWidget* parent);

    // The text, Windows-1252.
    void SetCaption(std::string_view caption);
    const QString& Caption() const { return caption_; }
    // With AutoSize the label's width follows its text; the height stays as set. A text that
    // would run past the right edge of the label's window is drawn condensed so that it ends
    // there, to be read whole.
    void SetAutoSize(bool autoSize);
    void SetFont(const TFont& font);
    // The font the text is drawn in: the label's font, condensed where the text is fitted.
    const QFont& DrawnFont() const { return drawnFont_; }

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FitToText();

    QString caption_;
    bool autoSize_ = false;
    QFont drawnFont_;
    TClickTracker click_;
};

// A push button. Space and Enter press it when it has the focus.
class TButton : public QPushButton {
public:
    explicit TButton(QWidget* parent);

    void SetCaption(std::string_view caption);
    // The hint is shown whenever the mouse rests on the button, also while its window is not the
    // active one.
    void SetHint(std::string_view hint);
    void SetFont(const TFont& font);

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TMemo;

// The lines of a memo.
class TMemoLines {
public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}
    void Clear();
    // Adds line (Windows-1252) at the end.
    void Add(std::string_view line);
    // The lines as shown.
    QStringList Strings() const;

private:
    TMemo& memo_;
};

// A multi-line text box: editable, wrapping its lines at the right edge, without scroll bars.
class TMemo : public QPlainTextEdit {
public:
    explicit TMemo(QWidget* parent);

    TMemoLines& Lines() { return lines_; }
    void SetColor(TColor color);
    void SetFont(const TFont& font);

private:
    TMemoLines lines_;
};

// Shows a picture at its natural size from the top-left corner; what does not fit is cut off.
class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);

    // Takes its own copy of bitmap's picture, replacing the previous one.
    void SetPicture(const TBitmap& bitmap);
    const QImage& Picture() const { return picture_; }

    // A double click with the left button on the picture.
    TNotifyEvent OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};

}  // namespace korimo::vcl
