/*
 * Paints a panel as bands of colour stepped evenly from a start colour to an end colour, with an
 * optional caption drawn on top. Each setter stores its value and schedules a repaint;
 * setBaseColor also writes the colour into the palette's Window role so child widgets take it as
 * background. paintEvent first fills the whole panel with the base colour, then splits its length
 * along the orientation into m_steps bands and asks stepColor for each band's colour.
 */
#include "platform/widgets/GradientPanel.h"

#include <QPainter>

#include <algorithm>

namespace zv {

GradientPanel::GradientPanel(QWidget *parent)
    : QWidget(parent)
{
    // paintEvent fills every pixel with the base colour before the bands, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Puts the default base colour into the palette at once, so children see it before any setter
    // is called.
    setBaseColor(m_base);
}

void GradientPanel::setStartColor(const QColor &color)
{
    m_start = color;
    update();
}

void GradientPanel::setEndColor(const QColor &color)
{
    m_end = color;
    update();
}

void GradientPanel::setBaseColor(const QColor &color)
{
    m_base = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    update();
}

void GradientPanel::setColorSteps(int steps)
{
    // Zero or negative counts become 1, so paintEvent never divides by zero.
    m_steps = std::max(1, steps);
    update();
}

void GradientPanel::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    update();
}

void GradientPanel::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void GradientPanel::setCaptionColor(const QColor &color)
{
    m_captionColor = color;
    update();
}

void GradientPanel::setCaptionAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QColor GradientPanel::stepColor(int step) const
{
    if (m_steps <= 1)
        return m_start;
    step = std::clamp(step, 0, m_steps - 1);
    // Integer linear mix that truncates and reaches the end colour exactly at the last step; e.g.
    // 16 steps from red 0 to 255 gives step 5 = 0 + 255*5/15 = 85. Only red, green and blue are
    // mixed, so the result is opaque.
    const auto mix = [&](int a, int b) { return a + (b - a) * step / (m_steps - 1); };
    return QColor(mix(m_start.red(), m_end.red()), mix(m_start.green(), m_end.green()),
                  mix(m_start.blue(), m_end.blue()));
}

void GradientPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_base);
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    // Band edges at i * length / steps, so the bands cover the panel exactly.
    for (int i = 0; i < m_steps; ++i) {
        // qint64 keeps i * length from overflowing on long panels; e.g. 100 px in 16 steps gives
        // edges 0, 6, 12, 18, 25…, so bands are 6 or 7 px wide and the last ends at 100.
        const int from = int(qint64(i) * length / m_steps);
        const int to = int(qint64(i + 1) * length / m_steps);
        // With more steps than pixels some bands come out empty; e.g. 10 px in 16 steps, where
        // band 0 runs from 0 to 0.
        if (to <= from)
            continue;
        const QRect band = horizontal ? QRect(r.left() + from, r.top(), to - from, r.height())
                                      : QRect(r.left(), r.top() + from, r.width(), to - from);
        p.fillRect(band, stepColor(i));
    }
    if (!m_caption.isEmpty()) {
        p.setFont(font());
        p.setPen(m_captionColor);
        // The caption is inset 4 px on each side, and TextSingleLine keeps it on one line even if
        // it holds line breaks.
        p.drawText(r.adjusted(4, 0, -4, 0), int(m_alignment) | Qt::TextSingleLine, m_caption);
    }
}

} // namespace zv
