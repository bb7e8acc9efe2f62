/*
 * Helpers that load a layout fixture by file name and flatten a filled report into its placed text
 * items. Tests use them to compare the texts in order, or to look one up for its page and
 * position. loadLayout aborts the whole run with qFatal when the file cannot be opened.
 */
#pragma once

#include "platform/report/fill/PreparedReport.h"
#include "platform/report/model/LayoutReader.h"

#include <QFile>
#include <QTest>

namespace zvtest {

inline zv::report::Report loadLayout(const QString &name)
{
    QFile f(QStringLiteral(ZV_FIXTURES_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return zv::report::readLayout(f.readAll());
}

struct PlacedText {
    int page;
    QString text;
    double left;
    double top;
    double height;
};

// Every text item of the filled report, page by page, in the order they were placed.
inline QList<PlacedText> placedTexts(const zv::report::PreparedReport &r)
{
    QList<PlacedText> out;
    for (int i = 0; i < r.pageCount(); ++i) {
        const zv::report::PreparedPage p = r.page(i);
        for (const auto &item : p.items)
            if (item.kind == zv::report::PreparedItem::Kind::Text)
                out.append({i, p.text(item), item.left, item.top, item.height});
    }
    return out;
}

inline QStringList textsOf(const QList<PlacedText> &placed)
{
    QStringList out;
    for (const auto &p : placed)
        out.append(p.text);
    return out;
}

// Returns the first match in placement order, or null when there is none; the pointer points into
// placed, so that list must outlive it.
inline const PlacedText *findText(const QList<PlacedText> &placed, const QString &text)
{
    for (const auto &p : placed)
        if (p.text == text)
            return &p;
    return nullptr;
}

} // namespace zvtest
