#pragma once

#include <QProxyStyle>

namespace zv {

// The platform style with a focus frame that can be seen: the focused button, check box or radio
// button gets a solid two-pixel frame in the highlight colour instead of a faint line, so the
// user knows which control Enter or Space will press.
class VisibleFocusStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

// Puts the visible focus frame over the application's current style.
void useVisibleFocus();

} // namespace zv
