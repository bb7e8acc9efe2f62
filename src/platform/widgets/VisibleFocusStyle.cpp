/*
 * A proxy over the platform style that draws a solid frame, in a darker shade of the highlight
 * colour, around the focused control. Push buttons and tool buttons get this frame after their
 * normal painting. Other buttons, such as check boxes and radio buttons, get it in place of the
 * base style's focus rectangle. useVisibleFocus installs the proxy once over the current style.
 */
#include "platform/widgets/VisibleFocusStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

namespace zv {

namespace {

void drawFrame(QPainter *painter, const QRect &rect, const QPalette &palette)
{
    // Saved and restored so the pen, brush and hint set here do not leak into the rest of the
    // control's painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The Active group keeps the colour the same in an inactive window; darker(120) divides the
    // brightness by 1.2, so 240 becomes 200.
    QPen pen(palette.color(QPalette::Active, QPalette::Highlight).darker(120), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // With antialiasing off and the rectangle inset by 1, the two-pixel pen is centred one pixel
    // in, so its stroke covers exactly the outer two pixels of rect.
    painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
    painter->restore();
}

bool isButton(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) != nullptr;
}

} // namespace

void VisibleFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const
{
    // Buttons get the strong frame from drawControl; the base style's faint one is left out.
    if (element == PE_FrameFocusRect && isButton(widget) && !qobject_cast<const QPushButton *>(widget)
        && !qobject_cast<const QToolButton *>(widget)) {
        // Push and tool buttons are not handled here; for any other button the frame replaces the
        // focus rectangle at the rect the style gave.
        drawFrame(painter, option->rect, option->palette);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void VisibleFocusStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && (option->state & State_HasFocus))
        drawFrame(painter, option->rect.adjusted(2, 2, -2, -2), option->palette);
}

void VisibleFocusStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                           QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ToolButton && (option->state & State_HasFocus))
        drawFrame(painter, option->rect.adjusted(1, 1, -1, -1), option->palette);
}

void useVisibleFocus()
{
    // Already installed, and wrapping again would stack one proxy on another.
    if (dynamic_cast<VisibleFocusStyle *>(QApplication::style()))
        return;
    // A new style of the same name is wrapped rather than the current object, which the
    // application deletes when it is replaced; the proxy owns the new base.
    QApplication::setStyle(new VisibleFocusStyle(QStyleFactory::create(QApplication::style()->name())));
}

} // namespace zv
