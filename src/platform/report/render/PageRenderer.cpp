/*
 * Draws the items of prepared report pages with QPainter, in pixels at 96 per inch. paint walks a
 * page's items and picks a drawing by each item's kind, taking pen, fill, frame and font from that
 * item's style in the report. Text goes through paintText, and barcodes go through paintBarcode,
 * which uses zint. image paints one page onto a white image for a preview. paintAll paints a range
 * of pages onto a paged device, giving each page its own paper size and scaling to the device's
 * resolution.
 */
#include "platform/report/render/PageRenderer.h"

#include "platform/report/fill/TextMeasure.h"

#include <QLinearGradient>
#include <QPagedPaintDevice>
#include <QPainter>

#include <zint.h>

namespace zv::report {

namespace {

// Draws only the sides whose bits are set in frame.sides, each as one line along that edge of the
// rectangle. With no side set, it returns before touching the painter's pen.
void paintFrame(QPainter &p, const QRectF &r, const ItemStyle &s)
{
    if (s.frame.sides == 0)
        return;
    QPen pen(s.frame.color.toQColor());
    pen.setWidthF(s.frame.width);
    p.setPen(pen);
    if (s.frame.sides & Frame::Left) p.drawLine(r.topLeft(), r.bottomLeft());
    if (s.frame.sides & Frame::Right) p.drawLine(r.topRight(), r.bottomRight());
    if (s.frame.sides & Frame::Top) p.drawLine(r.topLeft(), r.topRight());
    if (s.frame.sides & Frame::Bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Compares the type name without regard to case. Any name not in the table gives Code 128.
int zintSymbology(const QString &type)
{
    static const std::pair<const char16_t *, int> kinds[] = {
        {u"bcCode39", BARCODE_CODE39}, {u"bcCode39Extended", BARCODE_EXCODE39},
        {u"bcCode128", BARCODE_CODE128}, {u"bcCode128A", BARCODE_CODE128}, {u"bcCode128B", BARCODE_CODE128B},
        {u"bcCode128C", BARCODE_CODE128}, {u"bcCode93", BARCODE_CODE93}, {u"bcCode93Extended", BARCODE_CODE93},
        {u"bcCodeEAN8", BARCODE_EANX}, {u"bcCodeEAN13", BARCODE_EANX}, {u"bcCodeUPC_A", BARCODE_UPCA},
        {u"bcCodeUPC_E0", BARCODE_UPCE}, {u"bcCode_2_5_interleaved", BARCODE_C25INTER},
        {u"bcCode_2_5_industrial", BARCODE_C25IND}, {u"bcCode_2_5_matrix", BARCODE_C25STANDARD},
        {u"bcCodeCodabar", BARCODE_CODABAR}, {u"bcCodeMSI", BARCODE_MSI_PLESSEY},
        {u"bcCodePostNet", BARCODE_POSTNET}, {u"bcCodeEAN128", BARCODE_GS1_128},
        {u"bcQR", BARCODE_QRCODE}, {u"bcDataMatrix", BARCODE_DATAMATRIX}, {u"bcPDF417", BARCODE_PDF417},
    };
    for (const auto &[name, symbology] : kinds)
        if (type.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return symbology;
    return BARCODE_CODE128;
}

} // namespace

void PageRenderer::paint(QPainter &p, const PreparedPage &page) const
{
    // The save/restore pair hands the caller back its own pen, brush and font after the items have
    // changed them.
    p.save();
    for (const PreparedItem &item : page.items) {
        const ItemStyle &s = m_report.style(item.style);
        const QRectF r(item.left, item.top, item.width, item.height);
        switch (item.kind) {
        case PreparedItem::Kind::Text:
            paintText(p, page, item, s);
            break;
        case PreparedItem::Kind::Line: {
            QPen pen(s.frame.color.toQColor());
            pen.setWidthF(s.frame.width);
            p.setPen(pen);
            // With diagonal set, the line runs from corner to corner. Otherwise it follows the
            // longer side: a 100 by 1 item gives a line along the top edge, and a 1 by 100 item
            // gives one down the left edge.
            p.drawLine(r.topLeft(), s.diagonal ? r.bottomRight() : (item.width > item.height ? r.topRight() : r.bottomLeft()));
            break;
        }
        case PreparedItem::Kind::Shape: {
            QPen pen(s.frame.color.toQColor());
            pen.setWidthF(s.frame.width);
            p.setPen(pen);
            p.setBrush(s.fill.isNone() ? QBrush(Qt::NoBrush) : QBrush(s.fill.toQColor()));
            // Any shapeKind not named here draws a plain rectangle.
            if (s.shapeKind == u"skEllipse")
                p.drawEllipse(r);
            else if (s.shapeKind == u"skRoundRectangle")
                p.drawRoundedRect(r, 8, 8);
            else if (s.shapeKind == u"skDiagonal1")
                p.drawLine(r.bottomLeft(), r.topRight());
            else if (s.shapeKind == u"skDiagonal2")
                p.drawLine(r.topLeft(), r.bottomRight());
            else
                p.drawRect(r);
            // The brush is reset so that a later check box's drawRect is not filled with this
            // shape's colour.
            p.setBrush(Qt::NoBrush);
            break;
        }
        case PreparedItem::Kind::Picture: {
            QImage image;
            // A negative index means no picture. Bytes that fail to decode leave only the frame.
            // The image is stretched to the item's rectangle.
            if (item.picture >= 0 && image.loadFromData(m_report.picture(item.picture)))
                p.drawImage(r, image);
            paintFrame(p, r, s);
            break;
        }
        case PreparedItem::Kind::Gradient: {
            // Any gradientStyle other than gsHorizontal runs from top to bottom.
            const bool horizontal = s.gradientStyle == u"gsHorizontal";
            QLinearGradient g(r.topLeft(), horizontal ? r.topRight() : r.bottomLeft());
            g.setColorAt(0, s.startColor.toQColor());
            g.setColorAt(1, s.endColor.toQColor());
            p.fillRect(r, g);
            paintFrame(p, r, s);
            break;
        }
        case PreparedItem::Kind::CheckBox: {
            // The box is a square on the smaller side, centred in the item. A 30 by 20 item gets a
            // 20 by 20 box, 5 in from the left, and a tick drawn with a 2.5 wide pen.
            const double side = qMin(r.width(), r.height());
            const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
            QPen pen(s.frame.color.toQColor());
            pen.setWidthF(1);
            p.setPen(pen);
            p.drawRect(box);
            if (item.checked) {
                pen.setWidthF(qMax(1.0, side / 8));
                p.setPen(pen);
                p.drawLine(QPointF(box.left() + side * 0.2, box.top() + side * 0.55), QPointF(box.left() + side * 0.42, box.bottom() - side * 0.2));
                p.drawLine(QPointF(box.left() + side * 0.42, box.bottom() - side * 0.2), QPointF(box.right() - side * 0.15, box.top() + side * 0.2));
            }
            break;
        }
        case PreparedItem::Kind::Barcode:
            paintBarcode(p, page.text(item), r, s);
            break;
        }
    }
    p.restore();
}

void PageRenderer::paintText(QPainter &p, const PreparedPage &page, const PreparedItem &item, const ItemStyle &s) const
{
    const QRectF r(item.left, item.top, item.width, item.height);
    // The fill goes first so that text and frame land on top of it. The frame is drawn even when
    // the text is empty.
    if (!s.fill.isNone())
        p.fillRect(r, s.fill.toQColor());
    const QString text = page.text(item);
    if (!text.isEmpty()) {
        p.setFont(font(item.style));
        p.setPen(s.font.color.toQColor());
        const QRectF inner = r.adjusted(s.gapX, s.gapY, -s.gapX, -s.gapY);
        if (s.rotation != 0) {
            p.save();
            p.translate(r.center());
            // Rotation is counterclockwise about the item's centre. Any angle that is not a
            // multiple of 180 swaps the box's sides. An inner box 20 wide and 100 high, turned 90
            // degrees, lays its text out in a 100 by 20 box, which then covers the item once
            // rotated.
            p.rotate(-s.rotation);
            const bool upright = s.rotation % 180 != 0;
            const QSizeF size = upright ? QSizeF(inner.height(), inner.width()) : inner.size();
            p.drawText(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), textFlags(s), text);
            p.restore();
        } else {
            p.drawText(inner, textFlags(s), text);
        }
    }
    paintFrame(p, r, s);
}

const QFont &PageRenderer::font(int style) const
{
    // The cache grows to style + 1 entries, and each font is built on its first request. The
    // unique_ptr keeps returned references valid when the vector reallocates.
    if (m_fonts.size() <= size_t(style))
        m_fonts.resize(size_t(style) + 1);
    auto &f = m_fonts[size_t(style)];
    if (!f)
        f = std::make_unique<QFont>(toQFont(m_report.style(style).font));
    return *f;
}

void PageRenderer::paintBarcode(QPainter &p, const QString &data, const QRectF &r, const ItemStyle &s) const
{
    if (data.isEmpty())
        return;
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = zintSymbology(s.shapeKind);
    // No human-readable text is drawn under the bars.
    symbol->show_hrt = 0;
    const QByteArray bytes = data.toUtf8();
    // Results below ZINT_ERROR are accepted, warnings included.
    if (ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()), 0) < ZINT_ERROR
        && symbol->vector && symbol->vector->width > 0 && symbol->vector->height > 0) {
        // Vector units are stretched to the rectangle. With a symbol 50 wide in a rectangle 100
        // wide, sx is 2, so a bar at x 10 that is 1 wide is painted 20 from the left and 2 wide.
        const double sx = r.width() / symbol->vector->width;
        const double sy = r.height() / symbol->vector->height;
        for (zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
            p.fillRect(QRectF(r.left() + rect->x * sx, r.top() + rect->y * sy, rect->width * sx, rect->height * sy), Qt::black);
    }
    // The symbol is freed on every path after ZBarcode_Create, drawn or not.
    ZBarcode_Delete(symbol);
}

QImage PageRenderer::image(int pageIndex, double zoom) const
{
    const PreparedPage page = m_report.page(pageIndex);
    // Zoom scales pixels: a page 800 pixels wide at zoom 1.5 gives an image 1200 wide. The dots
    // per metre, about 3780 at zoom 1, keep the image's physical size equal to the page's.
    QImage image(QSize(qRound(page.widthPx() * zoom), qRound(page.heightPx() * zoom)), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(96 / 0.0254 * zoom));
    image.setDotsPerMeterY(qRound(96 / 0.0254 * zoom));
    // The white fill gives the page a background, since a new QImage's pixels are not initialised.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(zoom, zoom);
    paint(painter, page);
    return image;
}

bool PageRenderer::paintAll(QPagedPaintDevice &device, const std::function<bool(int, int)> &progress, int first,
                            int last) const
{
    // A negative first becomes 0. A last of -1, or one past the end, becomes the last page. With
    // no pages, last is -1, the loop never runs, and the call returns true without starting the
    // painter.
    first = qMax(first, 0);
    last = last < 0 ? m_report.pageCount() - 1 : qMin(last, m_report.pageCount() - 1);
    const int total = last - first + 1;
    QPainter painter;
    for (int i = first; i <= last; ++i) {
        const PreparedPage page = m_report.page(i);
        const QPageLayout layout(QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter),
                                 QPageLayout::Portrait, QMarginsF());
        // The layout is set before begin for the first page and before newPage for each later one,
        // so every page opens in its own paper size.
        device.setPageLayout(layout);
        if (i == first) {
            if (!painter.begin(&device))
                return false;
        } else {
            device.newPage();
        }
        // The device may have its own resolution: paint in pixels at 96 per inch.
        painter.resetTransform();
        // The transform is reset on each page so the scale does not compound. A 600 dpi device
        // gives 6.25, making 96 pixels one inch of paper.
        const double scale = device.logicalDpiX() / 96.0;
        painter.scale(scale, scale);
        paint(painter, page);
        // For pages 2 to 4, progress receives (1, 3), (2, 3) and (3, 3). A false return ends the
        // painter after the page already drawn.
        if (progress && !progress(i - first + 1, total)) {
            painter.end();
            return false;
        }
    }
    if (painter.isActive())
        painter.end();
    return true;
}

} // namespace zv::report
