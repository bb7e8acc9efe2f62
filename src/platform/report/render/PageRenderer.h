#pragma once

#include "platform/report/fill/PreparedReport.h"

#include <QImage>

#include <QFont>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace zv::report {

// Paints prepared pages. The painter works in pixels at 96 per inch, the unit of the fill, so
// that texts wrap where the fill measured them.
class PageRenderer {
public:
    explicit PageRenderer(const PreparedReport &report) : m_report(report) {}

    void paint(QPainter &painter, const PreparedPage &page) const;
    // The page as an image for a preview: 1.0 is 96 pixels per inch.
    QImage image(int pageIndex, double zoom) const;
    // Paints every page on a paged device (PDF writer, printer), each in its own paper size.
    // `progress` gets the pages done and the total; false stops after the current page and
    // makes the call return false.
    // Pages `first` to `last` (0-based, inclusive; -1: to the end).
    bool paintAll(QPagedPaintDevice &device, const std::function<bool(int, int)> &progress = {}, int first = 0,
                  int last = -1) const;

private:
    void paintText(QPainter &painter, const PreparedPage &page, const PreparedItem &item, const ItemStyle &style) const;
    void paintBarcode(QPainter &painter, const QString &data, const QRectF &rect, const ItemStyle &style) const;

    const QFont &font(int style) const;

    const PreparedReport &m_report;
    mutable std::vector<std::unique_ptr<QFont>> m_fonts; // by style, made on first use
};

} // namespace zv::report
