#include "vcl/controls.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "vcl/text.h"

namespace vcl {

void SetBounds(QWidget& control, int left, int top, int width, int height) {
    control.setGeometry(left, top, width, height);
}

void SetTabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
}

// TLabel

TLabel::TLabel(QWidget* parent) : QWidget(parent) {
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
    FitToText();
    update();
}

void TLabel::FitToText() {
    if (autoSize_) {
        resize(QFontMetrics(font()).horizontalAdvance(caption_), height());
    }
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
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
}

void TButton::SetFont(const TFont& font) {
    ApplyFont(*this, font);
}

// TMemo

void TMemoLines::Clear() {
    memo_.clear();
}

void TMemoLines::Add(std::string_view line) {
    memo_.appendPlainText(ToQString(line));
}

QStringList TMemoLines::Strings() const {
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
    painter.drawImage(QPoint(0, 0), picture_);
}

}  // namespace vcl
