/*
 * Builds small controls on Qt widgets and turns mouse and key input into calls of handlers that
 * the owner assigns. CallEvent runs the handler, read at the time of the event, so it can be set
 * or replaced after construction. The label keeps a second font, worked out again when its text,
 * sizing or font changes, and paints with that one.
 */
#include "vcl/controls.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "vcl/text.h"

namespace korimo::vcl {

void SetBounds(QWidget& control, int left, int top, int width, int height) {
    control.setGeometry(left, top, width, height);
}

void SetTabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        // Qt links the controls in pairs: a, b, c gives (a, b), then (b, c). The pairs must run
        // front to back, as each call puts the second control after the first.
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
}

// TLabel

TLabel::TLabel(QWidget* parent) : QWidget(parent), drawnFont_(font()) {
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetCaption(std::string_view caption) {
    caption_ = ToQString(caption);
    FitToText();
    update();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitToText();
}

void TLabel::SetFont(const TFont& font) {
    ApplyFont(*this, font);
    update();
}

// Starts again from the widget's own font, so condensing for an earlier text does not add up. The
// room comes from the label's position and its parent's width at the time of the call; moving the
// label later does not refit the text.
void TLabel::FitToText() {
    drawnFont_ = font();
    if (!autoSize_) {
        return;
    }
    int width = QFontMetrics(drawnFont_).horizontalAdvance(caption_);
    const int room = parentWidget() != nullptr ? parentWidget()->width() - x() : width;
    // Condensed in steps of one per cent of the face's width, down to a third of it.
    const int designed = drawnFont_.stretch() == QFont::AnyStretch ? 100 : drawnFont_.stretch();
    // The first guess scales the stretch by room over width: 100 with room 150 and width 200
    // starts at 75. Glyphs need not shrink in exact proportion, so each pass measures again and
    // takes one off while the text is still too wide. The max keeps an empty caption from dividing
    // by zero.
    for (int stretch = designed * room / std::max(width, 1); width > room && stretch >= 33;
         --stretch) {
        drawnFont_.setStretch(stretch);
        width = QFontMetrics(drawnFont_).horizontalAdvance(caption_);
    }
    resize(width, height());
}

void TLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        FitToText();
    }
    QWidget::changeEvent(event);
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(drawnFont_);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs,
                     caption_);
}

void TClickTracker::Press(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

bool TClickTracker::Release(const QWidget* widget, QMouseEvent* event) {
    event->accept();
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       widget->rect().contains(event->position().toPoint());
    // Any release ends the pending press, so a second release needs a new left press to count as a
    // click.
    pressed_ = false;
    return click;
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    click_.Press(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.Release(this, event)) CallEvent(OnClick, this);
}

// TButton

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { CallEvent(OnClick, this); });
}

void TButton::SetCaption(std::string_view caption) {
    setText(ToQString(caption));
}

void TButton::SetHint(std::string_view hint) {
    setToolTip(ToQString(hint));
    // Qt shows tooltips only in the active window unless the window allows them always.
    window()->setAttribute(Qt::WA_AlwaysShowToolTips, true);
}

void TButton::SetFont(const TFont& font) {
    ApplyFont(*this, font);
}

void TButton::keyPressEvent(QKeyEvent* event) {
    // Qt's push button takes Enter only as a dialog's default button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; with Shift or Ctrl
    // held the key goes to the base class. Repeats of a held key are taken without another click.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        if (!event->isAutoRepeat()) {
            click();
        }
        return;
    }
    QPushButton::keyPressEvent(event);
}

// TMemo

void TMemoLines::Clear() {
    memo_.clear();
}

void TMemoLines::Add(std::string_view line) {
    memo_.appendPlainText(ToQString(line));
}

QStringList TMemoLines::Strings() const {
    // Splitting an empty string would give one empty line, so an empty memo is answered here with
    // no lines.
    if (memo_.document()->isEmpty()) {
        return {};
    }
    return memo_.toPlainText().split(QLatin1Char('\n'));
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), lines_(*this) {
    setReadOnly(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

void TMemo::SetColor(TColor color) {
    ApplyColor(*this, color, QPalette::Base);
}

void TMemo::SetFont(const TFont& font) {
    ApplyFont(*this, font);
}

// TImage

TImage::TImage(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(const TBitmap& bitmap) {
    // Assignment shares the pixels until either side changes them (copy on write): the picture
    // is its own copy without copying the bytes now.
    picture_ = bitmap.Image();
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) {
        return;
    }
    QPainter painter(this);
    // On a scaled screen each picture pixel is a block of screen pixels, never smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(0, 0), picture_);
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    CallEvent(OnDblClick, this);
}

}  // namespace korimo::vcl
