#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace zv {

// Paints items (selection, icon left of or above the text, text) laying each text out once. The
// style's item painting lays a text out two or three times to measure and place it, which is most
// of what drawing a long list costs; text in scripts that need no shaping is not shaped either.
// Items with a check box or the icon right of or below the text go to the base class, as do sizes
// and editing.
class PlainItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    static bool handles(const QStyleOptionViewItem &option, const QModelIndex &index);
    QPixmap pixmap(const QIcon &icon, QSize size, QIcon::Mode mode, qreal ratio) const;

    struct PixmapKey {
        qint64 icon;
        int width, height, mode, ratio;
        friend bool operator==(const PixmapKey &, const PixmapKey &) = default;
        friend size_t qHash(const PixmapKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.icon, k.width, k.height, k.mode, k.ratio);
        }
    };
    // A list shows a handful of icons on every row; rendering them from the icon each time costs
    // a lookup in the global pixmap cache per cell.
    mutable QHash<PixmapKey, QPixmap> m_pixmaps;
};

} // namespace zv
