#include "shared/ui/YUXCheckBox.h"

#include <algorithm>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kMaroon(128, 0, 0);
const QColor kRed(255, 0, 0);

} // namespace

TYUXCheckBox::TYUXCheckBox(QWidget *parent) : QCheckBox(QStringLiteral("Sim"), parent)
{
    // 43 pixels, or what "Sim" and "Não" need with the fonts at hand.
    const int sim = sizeHint().width();
    setText(QStringLiteral("Não"));
    setFixedWidth(std::max({43, sim, sizeHint().width()}));
    setCursor(Qt::PointingHandCursor);
    pintar(kMaroon);
    // Ticking by code or by the user both relabel; the colour is the unfocused one until focus
    // leaves and comes back.
    connect(this, &QCheckBox::toggled, this, [this] { aplicarEstado(); });
}

void TYUXCheckBox::aplicarEstado()
{
    setText(isChecked() ? QStringLiteral("Sim") : QStringLiteral("Não"));
    pintar(isChecked() ? kNavy : kMaroon);
}

void TYUXCheckBox::focusInEvent(QFocusEvent *event)
{
    QCheckBox::focusInEvent(event);
    pintar(isChecked() ? kBlue : kRed);
}

void TYUXCheckBox::focusOutEvent(QFocusEvent *event)
{
    QCheckBox::focusOutEvent(event);
    pintar(isChecked() ? kNavy : kMaroon);
}

void TYUXCheckBox::pintar(const QColor &cor)
{
    // The disabled colours stay the platform's grey: a disabled box must look disabled.
    QPalette p = palette();
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole papel : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            p.setColor(grupo, papel, cor);
    setPalette(p);
}
