/*
 * Provides lookups over the report model and the band print order. Every name lookup compares
 * case-insensitively and returns the first match in list order, or null; the const overloads of
 * findObject and findDataSet forward to the non-const ones. printableWidth converts millimetres to
 * pixels at 96 per inch.
 */
#include "platform/report/model/Report.h"

#include <algorithm>

namespace zv::report {

namespace {

// 96 / 25.4 ≈ 3.7795 pixels per millimetre.
constexpr double kPixelsPerMillimetre = 96.0 / 25.4;

bool sameName(const QString &a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Pages are searched in order, and on each page its direct objects come before the objects in its
// bands.
template<typename PageT, typename ObjectT>
ObjectT *findIn(QList<PageT> &pages, QStringView name)
{
    for (auto &page : pages) {
        for (auto &o : page.objects)
            if (sameName(o.name, name))
                return &o;
        for (auto &band : page.bands)
            for (auto &o : band.objects)
                if (sameName(o.name, name))
                    return &o;
    }
    return nullptr;
}

} // namespace

double Page::printableWidth() const
{
    // In landscape the longer side is the width, whichever field stores it. An A4 page of 210 ×
    // 297 mm in landscape with 10 mm margins gives (297 − 20) × 3.7795 ≈ 1046.9 px; in portrait it
    // gives 190 × 3.7795 ≈ 718.1 px.
    const double paper = landscape ? std::max(paperWidth, paperHeight) : paperWidth;
    return (paper - leftMargin - rightMargin) * kPixelsPerMillimetre;
}

const ReportObject *Report::findObject(QStringView name) const
{
    return const_cast<Report *>(this)->findObject(name);
}

ReportObject *Report::findObject(QStringView name)
{
    if (auto *o = findIn<Page, ReportObject>(pages, name))
        return o;
    // The data page's other objects are searched only after every page.
    for (auto &o : dataPage.otherObjects)
        if (sameName(o.name, name))
            return &o;
    return nullptr;
}

const Band *Report::findBand(QStringView name) const
{
    for (const auto &page : pages)
        for (const auto &band : page.bands)
            if (sameName(band.name, name))
                return &band;
    return nullptr;
}

const Page *Report::findPage(QStringView name) const
{
    for (const auto &page : pages)
        if (sameName(page.name, name))
            return &page;
    return nullptr;
}

const DataSetDefinition *Report::findDataSet(QStringView name) const
{
    return const_cast<Report *>(this)->findDataSet(name);
}

DataSetDefinition *Report::findDataSet(QStringView name)
{
    // Expressions use the user name; code uses the component name.
    for (auto &d : dataPage.dataSets)
        if (sameName(d.userName, name))
            return &d;
    // User names take priority, so a dataset whose userName matches is found before another whose
    // component name matches.
    for (auto &d : dataPage.dataSets)
        if (sameName(d.name, name))
            return &d;
    return nullptr;
}

const Variable *Report::findVariable(QStringView name) const
{
    // Category headings are skipped, even when their name matches.
    for (const auto &v : variables)
        if (!v.isCategory() && sameName(v.name, name))
            return &v;
    return nullptr;
}

void sortBands(QList<Band> &bands)
{
    // Kinds sort in their declaration order, and Tops within a kind. The stable sort keeps bands
    // with the same kind and Top in their loaded order.
    std::stable_sort(bands.begin(), bands.end(), [](const Band &a, const Band &b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.geometry.top < b.geometry.top;
    });
}

} // namespace zv::report
