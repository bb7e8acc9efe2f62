#include "platform/widgets/PlainItemDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace zv {

namespace {

QPalette::ColorGroup colorGroup(const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

const QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// The margin the style keeps on either side of an item's icon and text.
int itemMargin(const QStyleOptionViewItem &option)
{
    return styleOf(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

// Scripts such as Latin are drawn without the shaper, whose work there (ligatures, kerning
// tables) is cosmetic and most of what laying a short text out costs; scripts that need shaping
// still get it.
QFont itemFont(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QVariant value = index.data(Qt::FontRole);
    QFont font = value.isValid() ? qvariant_cast<QFont>(value).resolve(option.font) : option.font;
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

struct Lines {
    QSizeF size; // of the lines laid out
    bool elided = false;
};

// Lays `text` out in lines of `width` (one line unless wrapping) and elides what does not fit in
// `height`.
Lines layOut(QTextLayout &layout, const QString &text, const QStyleOptionViewItem &option,
             Qt::Alignment alignment, int width, int height)
{
    const bool wrap = option.features & QStyleOptionViewItem::WrapText;
    // Without the cache the layout drops its glyphs at endLayout() and shapes the text again to
    // draw.
    layout.setCacheEnabled(true);
    QTextOption textOption;
    textOption.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(
        QStyle::visualAlignment(option.direction, alignment & Qt::AlignHorizontal_Mask));
    layout.setTextOption(textOption);
    layout.setText(text);

    qreal y = 0, used = 0;
    int lastWhole = -1;
    bool elide = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // A line below the box, or wider than the box, ends the text with an ellipsis.
        if (lastWhole >= 0 && y + line.height() > height) {
            elide = true;
            break;
        }
        y += line.height();
        used = qMax(used, line.naturalTextWidth());
        ++lastWhole;
        if (line.naturalTextWidth() > width) {
            elide = true;
            break;
        }
    }
    layout.endLayout();
    if (!elide || option.textElideMode == Qt::ElideNone)
        return {{qMin<qreal>(used, width), y}, false};

    // Keep the whole lines above the last one and elide the rest of the text into that one.
    const int start = lastWhole >= 0 ? layout.lineAt(lastWhole).textStart() : 0;
    QString kept = text.left(start);
    kept += QFontMetrics(layout.font())
                .elidedText(text.mid(start).simplified(), option.textElideMode, width);
    layout.setText(kept);
    y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return {{qreal(width), y}, true};
}

} // namespace

bool PlainItemDelegate::handles(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return (option.decorationPosition == QStyleOptionViewItem::Left
            || option.decorationPosition == QStyleOptionViewItem::Top)
           && !index.data(Qt::CheckStateRole).isValid();
}

void PlainItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    if (!handles(option, index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget *widget = option.widget;
    const QStyle *style = styleOf(option);
    const int margin = itemMargin(option);
    const bool top = option.decorationPosition == QStyleOptionViewItem::Top;
    const bool selected = option.state & QStyle::State_Selected;

    // The icon's box and the text's box, as the style's item layout makes them.
    QPixmap image;
    QSize slot;
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.userType() == QMetaType::QIcon) {
        const QIcon::Mode mode = !(option.state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : selected                              ? QIcon::Selected
                                                                         : QIcon::Normal;
        const QIcon icon = qvariant_cast<QIcon>(decoration);
        image = pixmap(icon, option.decorationSize, mode, painter->device()->devicePixelRatio());
        // A smaller icon than the view's size takes only its own room, as in the style's layout.
        slot = icon.actualSize(option.decorationSize, mode);
    } else if (decoration.userType() == QMetaType::QPixmap) {
        image = qvariant_cast<QPixmap>(decoration);
        slot = image.deviceIndependentSize().toSize();
    }
    QRect iconBox, textBox = option.rect;
    if (!image.isNull()) {
        if (top) {
            iconBox = QRect(option.rect.left(), option.rect.top(), option.rect.width(),
                            slot.height() + margin);
            textBox.setTop(iconBox.bottom() + 1);
        } else {
            iconBox = QStyle::visualRect(option.direction, option.rect,
                                         QRect(option.rect.left(), option.rect.top(),
                                               slot.width() + 2 * margin, option.rect.height()));
            textBox = QStyle::visualRect(option.direction, option.rect,
                                         option.rect.adjusted(iconBox.width(), 0, 0, 0));
        }
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    const QVariant alignValue = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment alignment =
        alignValue.isValid() ? Qt::Alignment(alignValue.toInt()) : option.displayAlignment;
    QTextLayout layout(QString(), itemFont(option, index), painter->device());
    Lines lines;
    const int textWidth = textBox.width() - 2 * margin;
    if (!text.isEmpty() && textWidth > 0)
        lines = layOut(layout, text, option, alignment, textWidth, textBox.height());
    const QSizeF textSize = lines.size;
    // Where the selection shows when the icon is not part of it: the text and its margins, or the
    // whole box for a text too long for it.
    const QRect textArea = option.showDecorationSelected || lines.elided
                               ? textBox
                               : QStyle::alignedRect(option.direction, alignment,
                                                     QSize(qCeil(textSize.width()) + 2 * margin,
                                                           qCeil(textSize.height()))
                                                         .boundedTo(textBox.size()),
                                                     textBox);

    // The panel: background, selection and hover. Most items have none of them, and the style
    // works its colours out even to paint nothing.
    const QVariant background = index.data(Qt::BackgroundRole);
    const bool hasBackground =
        background.canConvert<QBrush>() && qvariant_cast<QBrush>(background).style() != Qt::NoBrush;
    if (hasBackground || (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))) {
        QStyleOptionViewItem panel(option);
        panel.index = index;
        if (hasBackground)
            panel.backgroundBrush = qvariant_cast<QBrush>(background);
        if (selected && !option.showDecorationSelected) {
            // The style would measure the text again to find this box.
            panel.state &= ~QStyle::State_Selected;
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);
            painter->fillRect(textArea,
                              option.palette.brush(colorGroup(option), QPalette::Highlight));
        } else {
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);
        }
    }

    if (!image.isNull()) {
        // Into the icon's box, as the icon paints itself, should the pixmap be of another size.
        painter->drawPixmap(QStyle::alignedRect(option.direction,
                                                top ? option.decorationAlignment : Qt::AlignCenter,
                                                slot, iconBox),
                            image);
    }

    if (layout.lineCount() > 0) {
        QColor color = option.palette.color(colorGroup(option),
                                            selected ? QPalette::HighlightedText : QPalette::Text);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (!selected && foreground.canConvert<QBrush>())
            color = qvariant_cast<QBrush>(foreground).color();
        const QRect inner = textBox.adjusted(margin, 0, -margin, 0);
        const QRect box =
            QStyle::alignedRect(Qt::LeftToRight, alignment & Qt::AlignVertical_Mask,
                                QSize(inner.width(), qCeil(textSize.height())), inner);
        const QPen pen = painter->pen();
        painter->setPen(color);
        layout.draw(painter, box.topLeft());
        painter->setPen(pen);
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = textArea;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = option.palette.color(
            colorGroup(option), selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

QPixmap PlainItemDelegate::pixmap(const QIcon &icon, QSize size, QIcon::Mode mode,
                                  qreal ratio) const
{
    const PixmapKey key{icon.cacheKey(), size.width(), size.height(), int(mode),
                        qRound(ratio * 100)};
    const auto found = m_pixmaps.constFind(key);
    if (found != m_pixmaps.cend())
        return *found;
    // The few icons a list shows; a model handing out new icons all the time starts afresh.
    if (m_pixmaps.size() >= 64)
        m_pixmaps.clear();
    QPixmap image = icon.pixmap(size, ratio, mode);
    m_pixmaps.insert(key, image);
    return image;
}

} // namespace zv
