#include "shared/YUXCheckBox.h"

namespace {

const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kMaroon(128, 0, 0);
const QColor kRed(255, 0, 0);

} // namespace

TYUXCheckBox::TYUXCheckBox(QWidget *parent) : QCheckBox(QStringLiteral("Não"), parent)
{
    setFixedWidth(43);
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
    QPalette p = palette();
    p.setColor(QPalette::WindowText, cor);
    p.setColor(QPalette::ButtonText, cor);
    p.setColor(QPalette::Text, cor);
    setPalette(p);
}
