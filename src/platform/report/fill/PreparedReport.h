#pragma once

#include "platform/report/model/Report.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace zv::report {

// How an item looks, shared by every item that looks the same: a filled report of many pages
// holds a few dozen styles, not one per item.
struct ItemStyle {
    Font font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    Frame frame;
    Color fill = Color::none();
    bool wordWrap = true;
    double gapX = 2;
    double gapY = 1;
    int rotation = 0;
    QString shapeKind; // shapes; barcodes: their type
    Color startColor = Color::none();
    Color endColor = Color::none();
    QString gradientStyle;
    bool diagonal = false;
    friend bool operator==(const ItemStyle &, const ItemStyle &) = default;
};

// One thing to paint, positioned on its page in pixels at 96 per inch.
struct PreparedItem {
    enum class Kind : quint8 { Text, Line, Shape, Picture, Gradient, CheckBox, Barcode };
    Kind kind = Kind::Text;
    bool checked = false;
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    qint32 style = 0; // into the report's styles
    qint32 text = -1; // into the page's texts (barcodes: their data)
    qint32 picture = -1; // into the report's pictures
};

struct PreparedPage {
    double widthMm = 210;
    double heightMm = 297;
    bool landscape = false;
    std::vector<PreparedItem> items;
    QStringList texts;
    // Texts naming the total page count, finished when the count is known.
    QList<qint32> totalPageTexts;

    QString text(const PreparedItem &item) const { return item.text >= 0 ? texts[item.text] : QString(); }
    double widthPx() const { return widthMm * 96 / 25.4; }
    double heightPx() const { return heightMm * 96 / 25.4; }
};

// An entry of the outline tree: the evaluated outline text of a band or page, and where that
// band was printed (page index, top in pixels).
struct OutlineEntry {
    QString text;
    int page = 0;
    double top = 0;
    int parent = -1; // index of the enclosing entry
};

// The filled report: its pages, kept in memory up to a threshold and in a temporary file after
// it, read back one at a time.
class PreparedReport {
public:
    PreparedReport();
    ~PreparedReport();
    PreparedReport(PreparedReport &&) noexcept;
    PreparedReport &operator=(PreparedReport &&) noexcept;

    // Pages past this many go to the temporary file.
    void setMemoryPageLimit(int pages) { m_memoryLimit = pages; }

    int addStyle(const ItemStyle &style);
    const ItemStyle &style(int index) const { return m_styles[index]; }
    const QList<ItemStyle> &styles() const { return m_styles; }
    int addPicture(const QByteArray &bytes);
    const QByteArray &picture(int index) const { return m_pictures[index]; }

    void appendPage(PreparedPage page);
    int pageCount() const { return m_count; }
    // Throws zv::Error when the temporary file cannot be read back.
    PreparedPage page(int index) const;
    PreparedPage readPage(int index) const;
    int pagesOnDisk() const;
    // Fixes the total page count that texts naming it show.
    void finishTotalPages() { m_totalPages = m_count; }

    // The marker a text holds where the total page count goes.
    static QChar totalPagesMarker() { return QChar(0xFDD0); }

    QString author;
    QString title;
    QString subject;
    // In print order: an entry's parent comes before it.
    QList<OutlineEntry> outline;

private:
    struct Disk;
    QList<ItemStyle> m_styles;
    QHash<QByteArray, int> m_styleIndex;
    QList<QByteArray> m_pictures;
    QList<PreparedPage> m_memory;
    std::unique_ptr<Disk> m_disk;
    int m_count = 0;
    int m_memoryLimit = 64;
    int m_totalPages = 0;
};

} // namespace zv::report
