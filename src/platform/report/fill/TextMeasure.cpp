/*
 * Turns a report style into a Qt font and alignment flags, and measures text the way the painter
 * will lay it out. The filler uses measureTextHeight to size stretched items and fittingLength to
 * decide how much text stays on a page. Both subtract the style's gaps from the given box before
 * measuring.
 */
#include "platform/report/fill/TextMeasure.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace zv::report {

QFont toQFont(const Font &font)
{
    QFont f(font.name);
    // The magnitude of the height is used, so a negative height gives the same size; QFont accepts
    // only pixel sizes of at least 1, so 0 becomes 1.
    f.setPixelSize(qMax(1, qAbs(font.height)));
    f.setBold(font.style & Font::Bold);
    f.setItalic(font.style & Font::Italic);
    f.setUnderline(font.style & Font::Underline);
    f.setStrikeOut(font.style & Font::StrikeOut);
    return f;
}

int textFlags(const ItemStyle &style)
{
    int flags = 0;
    switch (style.hAlign) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Block: flags |= Qt::AlignJustify; break;
    }
    switch (style.vAlign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    if (style.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

double measureTextHeight(const QString &text, const QFont &font, const ItemStyle &style, double width)
{
    const QFontMetricsF fm(font);
    const double inner = qMax(1.0, width - 2 * style.gapX);
    // The rectangle is 1e7 pixels tall so the text is never cut short by it. Vertical flags are
    // dropped so that only the width and wrapping decide the box.
    const QRectF r = fm.boundingRect(QRectF(0, 0, inner, 1e7), textFlags(style) & ~Qt::AlignVertical_Mask, text);
    return r.height() + 2 * style.gapY;
}

int fittingLength(const QString &text, const QFont &font, const ItemStyle &style, double width, double height)
{
    // Line breaks as the painter takes them.
    QString lines = text;
    // A newline is replaced by one line separator, so the text keeps its length and the index
    // returned still fits the original string.
    lines.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(lines, font);
    QTextOption option;
    option.setWrapMode(style.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const double inner = qMax(1.0, width - 2 * style.gapX);
    const double room = height - 2 * style.gapY;
    double y = 0;
    int end = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(inner);
        if (y + line.height() > room)
            break;
        y += line.height();
        end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    return end;
}

} // namespace zv::report
