#include "vcl/style.h"

#include <QPainter>
#include <QStyleOption>

namespace korimo::vcl {

TPlainStyle::TPlainStyle() : QProxyStyle(QStringLiteral("Windows")) {}

void TPlainStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The Windows style draws the frame in the inverse of the background, pink on the teal
    // window; here every other pixel of the frame's edge is painted in the colour of the text
    // inside it.
    if (!option->state.testFlag(State_KeyboardFocusChange) &&
        proxy()->styleHint(SH_UnderlineShortcut, option, widget) == 0) {
        return;
    }
    const QColor colour = option->palette.color(
        option->state.testFlag(State_Selected) ? QPalette::HighlightedText : QPalette::Text);
    const QRect r = option->rect;
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setBrush(QBrush(colour, Qt::Dense4Pattern));
    painter->setBrushOrigin(r.topLeft());
    painter->setPen(Qt::NoPen);
    painter->drawRect(r.left(), r.top(), r.width(), 1);
    painter->drawRect(r.left(), r.bottom(), r.width(), 1);
    painter->drawRect(r.left(), r.top(), 1, r.height());
    painter->drawRect(r.right(), r.top(), 1, r.height());
    painter->restore();
}

void TPlainStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element != CE_ScrollBarAddPage && element != CE_ScrollBarSubPage) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The Windows style checks the trough in the light colour and the window's colour, teal and
    // white in the main window; here it is one grey, darker while it is pressed.
    const QPalette::ColorRole role =
        option->state.testFlag(State_Sunken) ? QPalette::Dark : QPalette::Midlight;
    painter->fillRect(option->rect, option->palette.color(QPalette::Active, role));
}

}  // namespace korimo::vcl
