// The look of the controls: Qt's Windows style, with the keyboard focus drawn as a dotted frame
// in the text colour and the troughs of the scroll bars as plain grey areas.
#pragma once

#include <QProxyStyle>

namespace korimo::vcl {

class TPlainStyle : public QProxyStyle {
public:
    TPlainStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

}  // namespace korimo::vcl
