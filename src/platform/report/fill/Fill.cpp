/*
 * Lays a report layout out into prepared pages. Filler compiles each page's bands, objects,
 * filters, group conditions and aggregates once, binds each field that expressions name to a
 * column slot of its row source, then runs the data bands, placing headers, group headers, rows,
 * details and footers while a vertical cursor moves down columns and pages. A report whose text
 * needs the total page count inside a larger expression, or whose headers show totals of what
 * follows them, is filled twice: a counting pass that places nothing, then the printing pass.
 * Blocks kept together are tracked by marks; one that does not fit is cut from the page and placed
 * again in the next column or page, with page totals adjusted. Filler is also the Environment the
 * expressions read fields, variables, system variables and aggregate results through.
 */
#include "platform/report/fill/Fill.h"

#include "platform/core/DayNumber.h"
#include "platform/report/expr/DisplayFormat.h"
#include "platform/report/expr/Functions.h"
#include "platform/report/expr/TextTemplate.h"
#include "platform/report/fill/TextMeasure.h"
#include "platform/report/model/LayoutReader.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <deque>
#include <optional>

namespace zv::report {

// Thrown by finishPage when the progress callback returns false; it ends the fill in either pass.
FillCancelled::FillCancelled() : Error(QStringLiteral("Relatório cancelado.")) {}

namespace {

// 96 pixels per inch over 25.4 mm per inch, about 3.78 px per mm; layout sizes in millimetres
// become pixels through it.
constexpr double kPxPerMm = 96 / 25.4;
// Dot-matrix pages: 10 characters per inch, 6 lines per inch.
constexpr double kCharWidth = 9.6;
// At 96 px per inch, ten columns per inch give 9.6 px above and six lines per inch give 16 px
// here.
constexpr double kCharHeight = 16;

// Declared ahead because Accumulator and AggregateSlot use them before their definitions.
struct CData;

bool lessThan(const Value &a, const Value &b);

// What an aggregate has gathered so far.
struct Accumulator {
    // Stays true while every summed value is an integer or a decimal, keeping the sum exact in
    // `sum`; the first value of another kind moves the sum to `sumDouble` for good.
    bool exact = true;
    zv::Decimal sum;
    double sumDouble = 0;
    qint64 count = 0;
    Value min, max;

    // `v` is ignored for COUNT.
    void add(Aggregate::Function function, const Value &v)
    {
        // The count rises before nulls are skipped, so nulls count for COUNT and in the divisor of
        // AVG: AVG over 10 and null is 10 / 2 = 5.
        ++count;
        if (function == Aggregate::Function::Count || v.isNull())
            return;
        switch (function) {
        case Aggregate::Function::Sum:
        case Aggregate::Function::Avg:
            if (exact && (v.type() == Value::Type::Integer || v.type() == Value::Type::Decimal)) {
                sum = sum + v.toDecimal();
            } else {
                // Traced: 1, 2.5 and 3 sum 1 exactly, then copy it to sumDouble and add 2.5 and 3
                // as doubles, giving the double 6.5.
                if (exact)
                    sumDouble = sum.toDouble();
                exact = false;
                sumDouble += v.toDouble();
            }
            break;
        case Aggregate::Function::Min:
            // An empty min means nothing seen yet; values of different kinds compare through
            // lessThan.
            if (min.isNull() || lessThan(v, min))
                min = v;
            break;
        case Aggregate::Function::Max:
            if (max.isNull() || lessThan(max, v))
                max = v;
            break;
        default: break;
        }
    }

    Value result(Aggregate::Function function) const
    {
        switch (function) {
        case Aggregate::Function::Count: return Value::fromInteger(count);
        // An exact sum comes back as a decimal, one that met a double as a double; AVG is a double
        // either way.
        case Aggregate::Function::Sum: return exact ? Value::fromDecimal(sum) : Value::fromDouble(sumDouble);
        case Aggregate::Function::Avg:
            // With no rows AVG is the integer 0 instead of a division by zero; MIN and MAX
            // likewise read 0 when they saw no non-null value.
            if (count == 0)
                return Value::fromInteger(0);
            return Value::fromDouble((exact ? sum.toDouble() : sumDouble) / double(count));
        case Aggregate::Function::Min: return min.isNull() ? Value::fromInteger(0) : min;
        case Aggregate::Function::Max: return max.isNull() ? Value::fromInteger(0) : max;
        }
        return Value();
    }
};

// One per aggregate call in a compiled expression; the slots of one expression lie next to each
// other, from the index m_aggregateIndex records for it.
struct AggregateSlot {
    const Expression *expression = nullptr;
    int index = 0;
    Aggregate::Function function = Aggregate::Function::Sum;
    int flags = 0;
    // `over` is the data band whose rows accumulate into it; `resetAfter` clears it each time that
    // band has been shown.
    CData *over = nullptr;
    const Band *resetAfter = nullptr; // group footer, footer or page footer that shows it
    int pageSlot = -1; // among the totals a page footer resets, which a moved block carries along
    Accumulator acc;
    // Headers show the total of what follows them: the counting pass queues each group's
    // result, the printing pass takes them in the same order.
    bool lookAhead = false;
    std::deque<Value> ahead;
    Value shown;

    // Clears only what was gathered; the look-ahead queue and the shown value stay.
    void reset() { acc = Accumulator(); }
};

// A place on the current page that a block of bands can be moved back to: what was placed
// after it moves whole to the next column or page when a band of the block does not fit.
struct Mark {
    int page = 0;
    int column = 0;
    double y = 0;
    // Sizes of the page's item, text and total-pages-text lists at the mark; the entries past them
    // are the block a move cuts and places again.
    size_t items = 0;
    qsizetype texts = 0;
    qsizetype totals = 0;
    qsizetype outline = 0; // outline entries recorded before the mark
    std::vector<Accumulator> before; // page totals at the mark
    std::vector<Accumulator> added; // what the block added to them
};

struct CObject {
    const ReportObject *object = nullptr;
    TextTemplate text;
    std::optional<Expression> check;
    std::optional<Expression> barcode;
    ItemStyle style;
    // compileObject sets 0; run replaces it, before the printing pass, with the index the prepared
    // report gives the style.
    int styleIndex = -1;
    // The text grows with its content (smActualHeight or smMaxHeight) when its band stretches too.
    bool stretches = false;
    // Its text is a bare TotalPages#, written as a marker whose text index placeObject records in
    // totalPageTexts.
    bool bareTotalPages = false;
    bool barePage = false; // its page number is written when the page is finished
    bool literal = false; // brackets are plain text
};

struct CBand {
    const Band *band = nullptr;
    std::vector<CObject> objects;
    // `child` is the band printed right after this one, found by name on the same page; it is null
    // when the name is unknown.
    CBand *child = nullptr;
    // `filter` leaves out rows it reads as false; `condition` is a group header's value, whose
    // change closes and reopens groups.
    std::optional<Expression> filter;
    std::optional<Expression> condition;
    CData *data = nullptr; // the data band it belongs to
    std::optional<TextTemplate> outline;
    int outlineDepth = 0;
    bool stretches = false;
    bool hasAggregates = false;
    // Indexes into m_aggregates of the look-ahead slots this header opens.
    std::vector<size_t> aheadSlots; // headers: aggregates of what follows them
    // Where the band was last placed.
    int placedPage = 0;
    int placedColumn = 0;
    double placedTop = 0;
};

// One per dataset name, shared by every band that names it, so its rows and column slots are bound
// once.
struct Source {
    QString name;
    RowSource *rows = nullptr;
    // `columns[slot]` is a column index of the row source; `current` and `previous` hold that
    // slot's value in the row just read and in the one before, which group footers read.
    std::vector<int> columns; // of the row source, in slot order
    std::vector<Value> current;
    std::vector<Value> previous;
    // The dataset's own parameters: values written in the layout, and expressions evaluated
    // when it opens (a detail's, against its master's current row).
    ParameterValues layoutValues;
    std::vector<std::pair<QString, Expression>> expressions;
    // Set on the first compile, so a source shared by several bands compiles its parameters once.
    bool parametersCompiled = false;
};

// A data band, the bands attached to it and the counters of its run; its details are the data
// bands run once per row of it.
struct CData {
    CBand *band = nullptr;
    Source *source = nullptr;
    CBand *header = nullptr;
    CBand *footer = nullptr;
    std::vector<CBand *> groups; // outer first
    // Same length as groups after compilePage; null where a group has no footer.
    std::vector<CBand *> groupFooters; // paired with groups
    std::vector<CData *> details;
    std::vector<Value> groupValues;
    std::vector<Mark> groupMarks; // groups kept together on one page start here
    // size_t(-1) while no group header is being printed, which lets startPage reprint the headers
    // of every group.
    size_t openingGroup = size_t(-1); // the group whose header is being printed
    int line = 0;
    int lineNumber = 0; // restarts with each group, as Line does
    int rows = 0; // rows printed in this run
    int rowsRead = 0; // bands without a dataset: rows counted so far, filtered ones too
    // A first row already read to learn whether the band has any.
    enum class Peek { None, Row, Empty } peek = Peek::None;
};

// Numbers, booleans included, compare as doubles and two date-times by day number; anything else
// compares as text, so the integer 10 sorts before the text "9" because "10" < "9".
bool lessThan(const Value &a, const Value &b)
{
    if (a.isNumber() && b.isNumber())
        return a.toDouble() < b.toDouble();
    if (a.type() == Value::Type::DateTime && b.type() == Value::Type::DateTime)
        return a.toDayNumber() < b.toDayNumber();
    return a.toString() < b.toString();
}

// Values of one type must be exactly equal; mixed types compare by text, so the integer 5 and the
// text "5" are the same group.
bool sameGroup(const Value &a, const Value &b)
{
    if (a.type() == b.type())
        return a == b;
    return a.toString() == b.toString();
}

ItemStyle styleOf(const ReportObject &o)
{
    ItemStyle s;
    s.font = o.font;
    s.hAlign = o.hAlign;
    s.vAlign = o.vAlign;
    s.frame = o.frame;
    s.fill = o.fill;
    s.wordWrap = o.wordWrap;
    s.gapX = o.gapX;
    s.gapY = o.gapY;
    s.rotation = o.rotation;
    // A barcode keeps its barcode type where other objects keep their shape kind.
    s.shapeKind = o.kind == ReportObject::Kind::Barcode ? o.barcodeType : o.shapeKind;
    s.startColor = o.startColor;
    s.endColor = o.endColor;
    s.gradientStyle = o.gradientStyle;
    s.diagonal = o.diagonal;
    return s;
}

// Compiles the layout, runs the passes and serves as the Environment of every expression it
// evaluates.
class Filler : public Environment {
public:
    // Where a page number goes in a text that is finished with its page; never leaves the fill.
    static QChar pageMarker() { return QChar(0xFDD1); }

    // The report and options are held by reference and must outlive the Filler.
    Filler(const Report &report, const FillOptions &options) : m_report(report), m_options(options) {}

    PreparedReport run()
    {
        // Compiled once; both passes reuse the same bands, expressions and aggregate slots.
        compile();
        // The counting pass places nothing but counts pages and queues look-ahead totals; its page
        // count becomes TotalPages for the printing pass.
        if (m_needsTwoPasses) {
            m_counting = true;
            fillAll();
            m_totalPages = m_pageCount;
            m_counting = false;
        }
        // Drops whatever the counting pass left in the result before styles and pages are added.
        m_result = PreparedReport();
        m_result.setMemoryPageLimit(m_options.memoryPageLimit);
        // Each object's style is added to the result, and the object keeps the index it gets.
        for (auto &b : m_bands)
            for (auto &o : b->objects)
                if (o.styleIndex >= 0)
                    o.styleIndex = m_result.addStyle(o.style);
        fillAll();
        m_result.author = m_report.author;
        m_result.title = m_report.name;
        return std::move(m_result);
    }

    // ---- Environment ----
    Value field(int symbol) override
    {
        // bindFields pushed one (source, slot) pair per symbol in the symbol table's order, so the
        // symbol number indexes m_fieldSlots; inside withPreviousRow this reads the previous row.
        const auto [source, slot] = m_fieldSlots[size_t(symbol)];
        return m_sources[size_t(source)]->current[size_t(slot)];
    }

    Value variable(int symbol) override
    {
        // Names are stored in upper case; an unknown one reads as a null Value.
        return m_variables.value(m_symbols.variables()[symbol].toUpper());
    }

    Value systemVariable(SystemVariable v) override
    {
        switch (v) {
        case SystemVariable::Page:
        case SystemVariable::PageNumber:
            // A bare page number gets a marker instead, which finishPage replaces with the number.
            if (m_pagePlaceholder)
                return Value::fromText(QString(pageMarker()));
            return Value::fromInteger(m_pageCount);
        case SystemVariable::TotalPages:
        case SystemVariable::TotalPagesNumber:
            // The total-pages marker is found later through totalPageTexts; otherwise the count
            // comes from the counting pass, and reads 0 during it.
            if (m_totalPlaceholder)
                return Value::fromText(QString(PreparedReport::totalPagesMarker()));
            return Value::fromInteger(m_totalPages);
        case SystemVariable::Line: return Value::fromInteger(m_currentData ? m_currentData->line : 0);
        case SystemVariable::LineNumber: return Value::fromInteger(m_currentData ? m_currentData->lineNumber : 0);
        // Date and Time are those captured at compile time, the same on every page.
        case SystemVariable::Date: return Value::fromDateTime(m_startDay);
        case SystemVariable::Time: return Value::fromDateTime(m_startTime);
        default: return Environment::systemVariable(v);
        }
    }

    Value aggregate(const Expression &expression, int index) override
    {
        // An expression with no aggregates has no entry and reads null.
        const auto it = m_aggregateIndex.constFind(&expression);
        if (it == m_aggregateIndex.cend())
            return Value();
        const AggregateSlot &s = m_aggregates[size_t(*it + index)];
        // In the printing pass a look-ahead slot shows the total its group had in the counting
        // pass.
        if (s.lookAhead && !m_counting)
            return s.shown;
        return s.acc.result(s.function);
    }

private:
    // ---- compiling ----
    void compile()
    {
        // The day number of today and the fraction of a day since midnight: at noon m_startTime is
        // 0.5.
        const QDateTime now = QDateTime::currentDateTime();
        m_startDay = toDayNumber(now.date());
        m_startTime = toDayNumber(now) - m_startDay;
        for (const Variable &v : m_report.variables)
            if (!v.isCategory()) {
                m_symbols.declareVariable(v.name);
                m_variables.insert(v.name.toUpper(), Value::fromText(v.value));
            }
        // The program's variables come after the layout's, so one with the same upper-case name
        // replaces its value.
        for (auto it = m_options.variables.cbegin(); it != m_options.variables.cend(); ++it) {
            m_symbols.declareVariable(it.key());
            m_variables.insert(it.key().toUpper(), it.value());
        }
        // Pages that subreports print inside other pages' bands, not on their own.
        QSet<QString> inner;
        for (const Page &page : m_report.pages)
            for (const Band &band : page.bands)
                for (const ReportObject &o : band.objects)
                    if (o.kind == ReportObject::Kind::Subreport && !o.subreportPage.isEmpty())
                        inner.insert(o.subreportPage.toUpper());
        // A hidden page still compiles when a subreport prints it; fillAll skips pages marked as
        // subreports.
        for (const Page &page : m_report.pages)
            if (page.visible || inner.contains(page.name.toUpper())) {
                compilePage(page);
                m_pages.back().subreport = inner.contains(page.name.toUpper());
            }
        // Runs after every page, so each field any expression names is known.
        bindFields();
    }

    CompileContext context(const QString &objectName)
    {
        CompileContext c;
        c.symbols = &m_symbols;
        c.functions = m_options.functions;
        c.objectName = objectName;
        return c;
    }

    void compilePage(const Page &page)
    {
        // Grid pages snap objects to character cells and use a fixed font.
        const bool grid = page.kind == Page::Kind::DotMatrix || m_report.dotMatrix;
        auto &pageBands = m_pages.emplace_back();
        pageBands.page = &page;
        pageBands.grid = grid;
        QHash<QString, CBand *> byName;
        // The page's own objects go in a band of their own, kept in a deque so its address stays
        // valid as more are added.
        if (!page.objects.isEmpty()) {
            Band &own = m_pageObjectBands.emplace_back();
            own.kind = Band::Kind::Overlay;
            own.name = page.name;
            own.objects = page.objects;
            auto cb = std::make_unique<CBand>();
            cb->band = &own;
            for (const ReportObject &o : own.objects)
                if (o.visible)
                    cb->objects.push_back(compileObject(o, grid));
            pageBands.onPage = cb.get();
            m_bands.push_back(std::move(cb));
        }
        // The bands of this page are those from this index on.
        const size_t firstBand = m_bands.size();
        for (const Band &band : page.bands) {
            auto cb = std::make_unique<CBand>();
            cb->band = &band;
            cb->stretches = band.stretched;
            for (const ReportObject &o : band.objects)
                if (o.visible)
                    cb->objects.push_back(compileObject(o, grid));
            if (!band.filter.trimmed().isEmpty())
                cb->filter = Expression::compile(band.filter, context(band.name));
            // An empty condition becomes the constant '', so the group opens on the first row and
            // never changes after.
            if (band.kind == Band::Kind::GroupHeader)
                cb->condition = Expression::compile(band.condition.isEmpty() ? QStringLiteral("''") : band.condition,
                                                    context(band.name));
            if (band.kind == Band::Kind::GroupHeader || band.kind == Band::Kind::MasterData)
                cb->outline = compileOutline(band.outlineText, band.name);
            byName.insert(band.name.toUpper(), cb.get());
            m_bands.push_back(std::move(cb));
        }
        // Bands of this page, in print order.
        std::vector<CBand *> bands;
        for (size_t i = firstBand; i < m_bands.size(); ++i)
            bands.push_back(m_bands[i].get());
        for (CBand *b : bands)
            if (!b->band->child.isEmpty())
                b->child = byName.value(b->band->child.toUpper());
        std::vector<CData *> datas;
        for (CBand *b : bands) {
            if (!b->band->isData())
                continue;
            auto d = std::make_unique<CData>();
            d->band = b;
            b->data = d.get();
            // A band with no dataset prints its rowCount rows, counted by readRow.
            if (!b->band->dataSetName.isEmpty() || !b->band->dataSet.isEmpty()) {
                d->source = sourceFor(b->band->dataSetName.isEmpty() ? b->band->dataSet : b->band->dataSetName);
                compileParameters(*d->source);
            }
            datas.push_back(d.get());
            m_datas.push_back(std::move(d));
        }
        // The data band whose top is nearest below `top`, else the page's first data band: a
        // header at 10 with data bands at 50 and 90 attaches to the one at 50.
        auto nearestBelow = [&](double top) -> CData * {
            CData *best = nullptr;
            for (CData *d : datas)
                if (d->band->band->geometry.top > top && (!best || d->band->band->geometry.top < best->band->band->geometry.top))
                    best = d;
            return best ? best : (datas.empty() ? nullptr : datas.front());
        };
        // The same search upwards, for footers.
        auto nearestAbove = [&](double top) -> CData * {
            CData *best = nullptr;
            for (CData *d : datas)
                if (d->band->band->geometry.top < top && (!best || d->band->band->geometry.top > best->band->band->geometry.top))
                    best = d;
            return best ? best : (datas.empty() ? nullptr : datas.front());
        };
        for (CBand *b : bands) {
            const double top = b->band->geometry.top;
            switch (b->band->kind) {
            case Band::Kind::Header: if (auto *d = nearestBelow(top)) { d->header = b; b->data = d; } break;
            case Band::Kind::Footer: if (auto *d = nearestAbove(top)) { d->footer = b; b->data = d; } break;
            case Band::Kind::GroupHeader: if (auto *d = nearestBelow(top)) { d->groups.push_back(b); b->data = d; } break;
            case Band::Kind::GroupFooter: if (auto *d = nearestAbove(top)) { d->groupFooters.push_back(b); b->data = d; } break;
            case Band::Kind::ReportTitle: pageBands.title = b; break;
            case Band::Kind::ReportSummary: pageBands.summary = b; break;
            case Band::Kind::PageHeader: pageBands.pageHeader = b; break;
            case Band::Kind::PageFooter: pageBands.pageFooter = b; break;
            case Band::Kind::ColumnHeader: pageBands.columnHeader = b; break;
            case Band::Kind::ColumnFooter: pageBands.columnFooter = b; break;
            case Band::Kind::Overlay: pageBands.overlay = b; break;
            default: break;
            }
        }
        for (CData *d : datas) {
            // Group footers come innermost first; the innermost groups are the ones with footers.
            const std::vector<CBand *> footers(d->groupFooters.rbegin(), d->groupFooters.rend());
            d->groupFooters.assign(d->groups.size(), nullptr);
            const size_t n = d->groups.size();
            // Footers fill the innermost groups: with three groups and footers F1, F2 in layout
            // order, group 2 gets F1, group 1 gets F2 and group 0 none; with more footers than
            // groups, the extra later ones are dropped.
            for (size_t i = 0; i < footers.size() && i < n; ++i)
                d->groupFooters[n - std::min(footers.size(), n) + i] = footers[i + (footers.size() > n ? footers.size() - n : 0)];
            d->groupValues.resize(d->groups.size());
            d->groupMarks.resize(d->groups.size());
            // Details belong to the nearest band of the kind above them.
            const auto kind = d->band->band->kind;
            if (kind == Band::Kind::MasterData) {
                pageBands.masters.push_back(d);
                continue;
            }
            // A DetailData band looks for a MasterData band; any other non-master kind looks for a
            // DetailData band.
            const auto masterKind = kind == Band::Kind::DetailData ? Band::Kind::MasterData : Band::Kind::DetailData;
            CData *master = nullptr;
            for (CData *m : datas)
                if (m->band->band->kind == masterKind
                    && (!master || m->band->band->geometry.top < d->band->band->geometry.top))
                    master = m;
            // With no band of that kind, the band runs as one of the page's masters.
            if (master)
                master->details.push_back(d);
            else
                pageBands.masters.push_back(d);
        }
        // Outline depths: the page's entry is 0, group headers follow outermost first, and the
        // data band sits one below its innermost group.
        pageBands.outline = compileOutline(page.outlineText, page.name);
        const int outlineBase = pageBands.outline ? 1 : 0;
        for (CData *d : datas) {
            for (size_t g = 0; g < d->groups.size(); ++g)
                d->groups[g]->outlineDepth = outlineBase + int(g);
            d->band->outlineDepth = outlineBase + int(d->groups.size());
        }
        // Registered after every data band is attached, since an aggregate may name any data band
        // of the page.
        for (CBand *b : bands)
            for (CObject &o : b->objects)
                registerAggregates(o, b, datas.empty() ? nullptr : pageBands.masters.front(), datas);
    }

    // An outline text is an expression; one that does not read as an expression is a text with
    // bracketed expressions, plain words included.
    std::optional<TextTemplate> compileOutline(const QString &text, const QString &objectName)
    {
        // An empty text gives no outline.
        if (text.trimmed().isEmpty())
            return std::nullopt;
        try {
            // This compile only tests whether the whole text reads as one expression; its result
            // is discarded.
            Expression::compile(text, context(objectName));
            return TextTemplate::compile(u'[' + text + u']', context(objectName));
        } catch (const Error &) {
            return TextTemplate::compile(text, context(objectName));
        }
    }

    void addOutline(const TextTemplate &text, int depth, double top)
    {
        if (m_counting)
            return;
        // Entries as deep as the new one or deeper are closed, so its parent is the nearest
        // shallower entry: with depths 0, 1 and 2 open, a new entry at 1 gets the depth-0 entry as
        // parent.
        while (!m_outlineStack.empty() && m_outlineStack.back().first >= depth)
            m_outlineStack.pop_back();
        OutlineEntry e;
        e.text = text.evaluate(*this, {});
        // Outline pages count from 0, while m_pageCount starts at 1.
        e.page = m_pageCount - 1;
        e.top = top;
        e.parent = m_outlineStack.empty() ? -1 : m_outlineStack.back().second;
        m_result.outline.append(e);
        m_outlineStack.emplace_back(depth, int(m_result.outline.size()) - 1);
    }

    CObject compileObject(const ReportObject &o, bool grid)
    {
        CObject c;
        c.object = &o;
        c.style = styleOf(o);
        if (grid) {
            // A monospaced face whose advance (0.6 em) is one grid column.
            c.style.font.name = QStringLiteral("Courier New");
            c.style.font.height = -16;
            c.style.gapX = 0;
            c.style.gapY = 0;
        }
        c.styleIndex = 0;
        const auto ctx = context(o.name);
        if (o.isText()) {
            QString text = o.text;
            // A data-bound object with no text shows its field: dataset D and field F give
            // [D."F"].
            if (text.isEmpty() && !o.dataField.isEmpty())
                text = QStringLiteral("[%1.\"%2\"]").arg(o.dataSetName.isEmpty() ? o.dataSet : o.dataSetName, o.dataField);
            // When expressions are off, the text is printed as written, brackets included.
            if (o.allowExpressions)
                c.text = TextTemplate::compile(text, ctx);
            else
                c.literal = true;
            c.stretches = o.stretchMode == u"smActualHeight" || o.stretchMode == u"smMaxHeight";
            // A bare [TotalPages#] is finished when the count is known; any other use of it needs
            // the count while filling, hence a counting pass first.
            bool bareTotal = false;
            // A page number alone is written when its page is finished, so that it follows a
            // block moved to the next page; used in a larger expression it is read at once.
            bool barePage = false;
            bool otherPageUse = false;
            // Page or Page# as a word of its own: not after a word character, a dot or a quote,
            // and not followed by a word character or another #.
            static const QRegularExpression pageWord(QStringLiteral("(?<![\\w.\"])Page#?(?![\\w#])"),
                                                     QRegularExpression::CaseInsensitiveOption);
            for (const Expression &e : c.text.expressions()) {
                QString s = e.source().trimmed();
                // An expression wrapped in angle brackets is judged by what is inside: <Page#>
                // counts as a bare page number.
                if (s.startsWith(u'<') && s.endsWith(u'>'))
                    s = s.mid(1, s.size() - 2).trimmed();
                if (s.compare(u"TotalPages#", Qt::CaseInsensitive) == 0)
                    bareTotal = true;
                else if (s.contains(u"TotalPages", Qt::CaseInsensitive))
                    m_needsTwoPasses = true;
                if (s.compare(u"Page#", Qt::CaseInsensitive) == 0 || s.compare(u"Page", Qt::CaseInsensitive) == 0)
                    barePage = true;
                else if (s.contains(pageWord))
                    otherPageUse = true;
            }
            c.bareTotalPages = bareTotal && !c.stretches;
            // A bare page number becomes a marker only when nothing else in the text reads the
            // page, the object does not stretch, and its display format is text or has no format
            // string.
            c.barePage = barePage && !otherPageUse && !c.stretches && (o.displayFormat.kind == DisplayFormat::Kind::Text || o.displayFormat.formatString.isEmpty());
            // A stretching text gets the real count instead, from the counting pass.
            if (bareTotal && c.stretches)
                m_needsTwoPasses = true;
        } else if (o.kind == ReportObject::Kind::CheckBox && !o.checkExpression.trimmed().isEmpty()) {
            c.check = Expression::compile(o.checkExpression, ctx);
        } else if (o.kind == ReportObject::Kind::Barcode) {
            if (!o.barcodeExpression.trimmed().isEmpty())
                c.barcode = Expression::compile(o.barcodeExpression, ctx);
            else
                c.text = TextTemplate::compile(o.text, ctx);
        }
        return c;
    }

    Source *sourceFor(const QString &name)
    {
        // Sources are shared by name without regard to case.
        for (auto &s : m_sources)
            if (s->name.compare(name, Qt::CaseInsensitive) == 0)
                return s.get();
        RowSource *rows = nullptr;
        for (auto it = m_options.sources.cbegin(); it != m_options.sources.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                rows = it.value();
        // Failing a direct match, the layout's dataset definition offers its user name and its
        // name as keys.
        if (!rows)
            if (const DataSetDefinition *def = definitionOf(name))
                for (auto it = m_options.sources.cbegin(); it != m_options.sources.cend(); ++it)
                    if (it.key().compare(def->userName, Qt::CaseInsensitive) == 0
                        || it.key().compare(def->name, Qt::CaseInsensitive) == 0)
                        rows = it.value();
        if (!rows)
            throw Error(QStringLiteral("O conjunto de dados \"%1\" não está disponível para o relatório.").arg(name));
        auto s = std::make_unique<Source>();
        s->name = name;
        s->rows = rows;
        m_sources.push_back(std::move(s));
        return m_sources.back().get();
    }

    const DataSetDefinition *definitionOf(const QString &name) const
    {
        if (const DataSetDefinition *def = m_report.findDataSet(name))
            return def;
        for (const DataSetDefinition &def : m_report.dataPage.dataSets)
            if (def.userName.compare(name, Qt::CaseInsensitive) == 0)
                return &def;
        return nullptr;
    }

    void compileParameters(Source &s)
    {
        // Once per source, however many bands use it.
        if (s.parametersCompiled)
            return;
        s.parametersCompiled = true;
        const DataSetDefinition *def = definitionOf(s.name);
        if (!def)
            return;
        for (const QueryParameter &p : def->parameters) {
            const QString name = p.name.toUpper();
            if (!p.expression.trimmed().isEmpty()) {
                // The message name is "Definition.Parameter"; the expression is evaluated when
                // openRows opens the source.
                s.expressions.emplace_back(name, Expression::compile(p.expression, context(def->name + u'.' + p.name)));
            } else if (!p.value.isEmpty()) {
                // Numeric parameter types read the layout's text as a number; every other type
                // stays text.
                const bool number = p.dataType == u"ftInteger" || p.dataType == u"ftSmallint" || p.dataType == u"ftLargeint"
                    || p.dataType == u"ftFloat" || p.dataType == u"ftCurrency" || p.dataType == u"ftBCD";
                s.layoutValues.insert(name, number ? Value::fromDouble(parseLayoutNumber(p.value)) : Value::fromText(p.value));
            }
        }
    }

    void registerAggregates(CObject &o, CBand *band, CData *firstMaster, const std::vector<CData *> &datas)
    {
        auto visit = [&](const Expression &e) {
            if (e.aggregates().empty())
                return;
            // The first slot of this expression; aggregate(e, i) reads the slot at that index plus
            // i.
            m_aggregateIndex.insert(&e, int(m_aggregates.size()));
            band->hasAggregates = true;
            for (size_t i = 0; i < e.aggregates().size(); ++i) {
                const Aggregate &a = e.aggregates()[i];
                AggregateSlot s;
                s.expression = &e;
                s.index = int(i);
                s.function = a.function;
                s.flags = a.flags;
                // A band without a data band of its own totals over the page's first master.
                s.over = band->data ? band->data : firstMaster;
                // A named band overrides that, looked up among this page's data bands; an unknown
                // name is an error.
                if (!a.band.isEmpty()) {
                    s.over = nullptr;
                    for (CData *d : datas)
                        if (d->band->band->name.compare(a.band, Qt::CaseInsensitive) == 0)
                            s.over = d;
                    if (!s.over)
                        throw Error(QStringLiteral("Erro em %1: a banda de dados \"%2\" não existe.")
                                        .arg(o.object->name, a.band));
                }
                const auto kind = band->band->kind;
                // Footer kinds clear the aggregate after showing it, through resetAfter.
                if (kind == Band::Kind::GroupFooter || kind == Band::Kind::Footer || kind == Band::Kind::PageFooter
                    || kind == Band::Kind::ColumnFooter)
                    s.resetAfter = band->band;
                // Page and column totals that are not running totals get a page slot, so marks can
                // take back what a moved block added.
                if ((kind == Band::Kind::PageFooter || kind == Band::Kind::ColumnFooter) && !(s.flags & 2)) {
                    s.pageSlot = int(m_pageSlotOf.size());
                    m_pageSlotOf.push_back(m_aggregates.size());
                }
                // A header's aggregate totals what follows it, which only a counting pass can know
                // in advance.
                if ((kind == Band::Kind::GroupHeader || kind == Band::Kind::Header) && band->data && !(s.flags & 2)) {
                    s.lookAhead = true;
                    band->aheadSlots.push_back(m_aggregates.size());
                    m_needsTwoPasses = true;
                }
                m_aggregates.push_back(s);
            }
        };
        // Only the aggregates in an object's text are registered.
        for (const Expression &e : o.text.expressions())
            visit(e);
    }

    void bindFields()
    {
        for (const SymbolTable::Field &f : m_symbols.fields()) {
            Source *s = sourceFor(f.dataSet);
            // Each field must exist in its dataset's row source; the error names both.
            const int column = s->rows->fieldIndex(f.field);
            if (column < 0)
                throw Error(QStringLiteral("O campo \"%1\" não existe no conjunto de dados \"%2\".").arg(f.field, f.dataSet));
            int slot = -1;
            // Two symbols reading one column share its slot.
            for (size_t i = 0; i < s->columns.size(); ++i)
                if (s->columns[i] == column)
                    slot = int(i);
            if (slot < 0) {
                slot = int(s->columns.size());
                s->columns.push_back(column);
            }
            size_t sourceIndex = 0;
            // The index of the source, found by pointer.
            while (m_sources[sourceIndex].get() != s)
                ++sourceIndex;
            m_fieldSlots.push_back({int(sourceIndex), slot});
        }
        for (auto &s : m_sources) {
            // Sized before any row is read, so every slot can be indexed.
            s->current.resize(s->columns.size());
            s->previous.resize(s->columns.size());
        }
    }

    // ---- filling ----
    struct PageBands {
        const Page *page = nullptr;
        bool grid = false;
        CBand *title = nullptr, *summary = nullptr, *pageHeader = nullptr, *pageFooter = nullptr;
        CBand *columnHeader = nullptr, *columnFooter = nullptr;
        CBand *overlay = nullptr;
        CBand *onPage = nullptr; // the objects standing on the page itself
        std::optional<TextTemplate> outline;
        bool subreport = false;
        std::vector<CData *> masters;
    };

    void fillAll()
    {
        // Each pass restarts page numbering and every aggregate.
        m_pageCount = 0;
        for (auto &s : m_aggregates)
            s.reset();
        for (const PageBands &p : m_pages) {
            // Subreport pages print only inside the band that holds them.
            if (p.subreport)
                continue;
            m_pb = &p;
            startPage(true);
            // A page with no bands still gives one page, carrying its own objects and overlay.
            if (p.masters.empty() && !p.title && !p.summary && p.page->bands.isEmpty()) {
                finishPage();
                continue;
            }
            // Masters run one after another with the program's parameters; the summary follows
            // them all.
            for (CData *d : p.masters)
                runData(*d, m_options.parameters);
            if (p.summary)
                showBand(*p.summary);
            finishPage();
        }
    }

    double pageWidthPx() const { return (m_pb->page->landscape ? m_pb->page->paperHeight : m_pb->page->paperWidth) * kPxPerMm; }
    double pageHeightPx() const { return (m_pb->page->landscape ? m_pb->page->paperWidth : m_pb->page->paperHeight) * kPxPerMm; }

    double bandHeight(const CBand *b) const { return b ? b->band->geometry.height : 0; }

    void startPage(bool first)
    {
        const Page &page = *m_pb->page;
        // Page numbers count from 1.
        ++m_pageCount;
        m_page = PreparedPage();
        m_page.widthMm = page.landscape ? page.paperHeight : page.paperWidth;
        m_page.heightMm = page.landscape ? page.paperWidth : page.paperHeight;
        m_page.landscape = page.landscape;
        m_y = page.topMargin * kPxPerMm;
        m_column = 0;
        // One bottom per column, all starting at the top margin.
        m_columnBottoms.assign(size_t(columnCount()), m_y);
        // The footers' room is kept free: for 297 mm paper, a 10 mm bottom margin and 40 px of
        // footers, the limit is 1122.5 - 37.8 - 40 = 1044.7 px.
        m_limit = pageHeightPx() - page.bottomMargin * kPxPerMm - bandHeight(m_pb->pageFooter)
            - bandHeight(m_pb->columnFooter);
        // The page's own objects stand at the top margin without moving the cursor.
        if (m_pb->onPage)
            placeFixed(*m_pb->onPage, m_y);
        if (first && m_pb->title)
            place(*m_pb->title, measure(*m_pb->title));
        if (m_pb->pageHeader)
            place(*m_pb->pageHeader, measure(*m_pb->pageHeader));
        // Later columns start here, below the page header.
        m_columnTop = m_y;
        m_columnFooterDone = false;
        if (m_pb->columnHeader)
            place(*m_pb->columnHeader, measure(*m_pb->columnHeader));
        m_contentTop = m_y;
        // The first page opens the page's outline entry at depth 0 and reprints nothing.
        if (first) {
            if (m_pb->outline) {
                m_outlineStack.clear();
                addOutline(*m_pb->outline, 0, 0);
            }
            return;
        }
        // Headers of the data bands still running, where the layout asks for them again.
        for (CData *d : m_running) {
            if (d->rows == 0)
                continue; // its header is being printed now
            // A header placed in a block being moved arrives with it and is not printed twice.
            if (d->header && d->header->band->reprintOnNewPage && !movesAlong(*d->header))
                place(*d->header, measure(*d->header));
            // Groups from the one opening now inwards print their headers themselves.
            for (size_t g = 0; g < d->groups.size() && g < d->openingGroup; ++g)
                if (d->groups[g]->band->reprintOnNewPage && !movesAlong(*d->groups[g]))
                    place(*d->groups[g], measure(*d->groups[g]));
        }
        // Reprinted headers sit above the content, so a page holding only them still counts as
        // empty.
        m_contentTop = m_y;
    }

    // Whether the band was placed in the block being moved to this page, which brings it along.
    bool movesAlong(const CBand &b) const
    {
        // The band lies at or below the block's start, on the block's page and column; 0.01
        // absorbs rounding.
        return m_moving && b.placedPage == m_moving->page && b.placedColumn == m_moving->column
            && b.placedTop >= m_moving->y - 0.01;
    }

    // Places a band at a fixed height without moving the page's cursor.
    void placeFixed(const CBand &b, double y)
    {
        const double keep = m_y;
        m_y = y;
        place(b, measure(b));
        m_y = keep;
    }

    void finishPage()
    {
        // The overlay goes at the top margin without moving the cursor, before the column and page
        // footers close the page.
        if (m_pb->overlay)
            placeFixed(*m_pb->overlay, m_pb->page->topMargin * kPxPerMm);
        finishColumn();
        if (m_pb->pageFooter) {
            // The page footer stands at a fixed place above the bottom margin, wherever the
            // content ended.
            m_y = pageHeightPx() - m_pb->page->bottomMargin * kPxPerMm - bandHeight(m_pb->pageFooter);
            place(*m_pb->pageFooter, measure(*m_pb->pageFooter));
            // Page-footer totals restart for the next page.
            resetAfter(m_pb->pageFooter->band);
        }
        // The counting pass keeps no pages.
        if (m_counting) {
            m_page = PreparedPage();
        } else {
            // The page's number is final now, so each page-number marker in its texts becomes it.
            const QString number = QString::number(m_pageCount);
            for (QString &text : m_page.texts)
                if (text.contains(pageMarker()))
                    text.replace(pageMarker(), number);
            m_result.appendPage(std::move(m_page));
            if (m_options.pageReady)
                m_options.pageReady(m_result, m_result.pageCount() - 1);
        }
        // Progress is reported in both passes; false cancels the fill.
        if (m_options.progress && !m_options.progress(m_pageCount))
            throw FillCancelled();
    }

    void newPage()
    {
        finishPage();
        startPage(false);
    }

    // Opens a data band's dataset with its parameters: the program's values win over the
    // layout's, expressions over both.
    void openRows(CData &d, const ParameterValues &parameters)
    {
        Source *src = d.source;
        // Program values win over the layout's, and parameter expressions replace both: a program
        // ID of 5 and a layout ID of 7 open with 5, unless an expression gives ID.
        ParameterValues p = parameters;
        for (auto it = src->layoutValues.cbegin(); it != src->layoutValues.cend(); ++it)
            if (!p.contains(it.key()))
                p.insert(it.key(), it.value());
        for (const auto &[name, expression] : src->expressions)
            p.insert(name, expression.evaluate(*this));
        src->rows->open(p);
    }

    bool readRow(CData &d)
    {
        Source *src = d.source;
        // Without a dataset the band reads rowCount empty rows: with 3 it answers true while
        // rowsRead is 0, 1 and 2.
        if (!src)
            return d.rowsRead++ < d.band->band->rowCount;
        if (!src->rows->next())
            return false;
        // Only bound columns are copied, each into its slot.
        for (size_t i = 0; i < src->columns.size(); ++i)
            src->current[i] = src->rows->value(src->columns[i]);
        return true;
    }

    // The next row the band prints, past those its filter leaves out.
    bool nextRow(CData &d)
    {
        // A row already read by detailsHaveRows is used first; `current` already holds it.
        if (d.peek != CData::Peek::None) {
            const bool row = d.peek == CData::Peek::Row;
            d.peek = CData::Peek::None;
            return row;
        }
        // Rows the filter reads as false are skipped; the filter sees the row just read.
        while (readRow(d))
            if (!d.band->filter || d.band->filter->evaluate(*this).toBool())
                return true;
        return false;
    }

    // What a master's details are opened with: the program's parameters and the master's row.
    ParameterValues detailParameters(const CData &d) const
    {
        ParameterValues p = m_options.parameters;
        if (d.source) {
            // Every field of the master's current row goes in, in upper case, over a program
            // parameter of the same name.
            const QStringList names = d.source->rows->fieldNames();
            for (int i = 0; i < names.size(); ++i)
                p.insert(names[i].toUpper(), d.source->rows->value(i));
        }
        return p;
    }

    // Whether any detail of the current row has a row to print. The rows read to find out are
    // kept for the details' own run, so no query runs twice.
    bool detailsHaveRows(CData &d, const ParameterValues &p)
    {
        CData *outer = m_currentData;
        bool any = false;
        for (CData *detail : d.details) {
            if (!detail->source) {
                any = any || detail->band->band->rowCount > 0;
                continue;
            }
            // While a detail opens, it is the current data band for its parameter expressions and
            // filter.
            m_currentData = detail;
            openRows(*detail, p);
            detail->rowsRead = 0;
            detail->peek = CData::Peek::None;
            const bool row = nextRow(*detail);
            // The peek lets runData skip opening the dataset again and lets nextRow return this
            // row.
            detail->peek = row ? CData::Peek::Row : CData::Peek::Empty;
            any = any || row;
        }
        m_currentData = outer;
        return any;
    }

    void runData(CData &d, const ParameterValues &parameters)
    {
        CData *outer = m_currentData;
        m_currentData = &d;
        // Running bands get their headers reprinted on new pages.
        m_running.push_back(&d);
        d.line = 0;
        d.lineNumber = 0;
        d.rows = 0;
        Source *src = d.source;
        // A peek means detailsHaveRows already opened the dataset and read the first row.
        if (d.peek == CData::Peek::None) {
            d.rowsRead = 0;
            if (src)
                openRows(d, parameters);
        }
        // A row is kept with its details when the band keeps together or keeps details, and has
        // details.
        const bool keepRows = (d.band->band->keepTogether || d.band->band->keepDetail) && !d.details.empty();
        const bool keepFooter = d.footer && d.footer->band->keepFooter;
        Mark lastRow;
        // When the footer keeps with the last row, the mark stays registered for the whole run, so
        // moves keep it up to date.
        MarkScope lastRowScope(*this, keepFooter ? &lastRow : nullptr);
        bool any = false;
        while (nextRow(d)) {
            ParameterValues detailValues;
            if (!d.details.empty()) {
                detailValues = detailParameters(d);
                // A row whose details are all empty prints only where the band asks for it.
                // The last printed row stays the previous one, for the group footers.
                if (!d.band->band->printIfDetailEmpty && !detailsHaveRows(d, detailValues))
                    continue;
            }
            // The group whose condition changed first, outermost being 0.
            size_t changed = any ? d.groups.size() : 0;
            std::vector<Value> values(d.groups.size());
            for (size_t g = 0; g < d.groups.size(); ++g) {
                values[g] = d.groups[g]->condition->evaluate(*this);
                if (any && changed == d.groups.size() && !sameGroup(values[g], d.groupValues[g]))
                    changed = g;
            }
            if (any && changed < d.groups.size()) {
                // Group footers read the previous row, the last one of the group they close.
                withPreviousRow(src, [&] { closeGroups(d, changed); });
            }
            // The mark is where the current row's block starts, group headers included, so a kept
            // footer takes this row along.
            if (keepFooter)
                setMark(lastRow);
            if (!any && d.header) {
                openAhead(*d.header);
                // A header kept with its rows needs room for itself and one data band's height.
                showBand(*d.header, {}, 0, d.header->band->keepHeader ? d.band->band->geometry.height : 0);
            }
            for (size_t g = changed; g < d.groups.size(); ++g) {
                d.groupValues[g] = values[g];
                d.openingGroup = g;
                // Only a group opening after the first row starts a new page, and only when the
                // page holds content.
                if (any && d.groups[g]->band->startNewPage && m_y > m_contentTop)
                    newPage();
                if (d.groups[g]->band->keepTogether)
                    beginGroupKeep(d.groupMarks[g]);
                openAhead(*d.groups[g]);
                showBand(*d.groups[g]);
                // Line and LineNumber restart with each group opened.
                d.line = 0;
                d.lineNumber = 0;
            }
            d.openingGroup = size_t(-1);
            any = true;
            ++d.line;
            ++d.lineNumber;
            ++d.rows;
            // The band's own new page applies from its second row on.
            if (d.band->band->startNewPage && d.rows > 1 && m_y > m_contentTop)
                newPage();
            {
                // A row kept with its details moves with them to the next page when they do not fit.
                Mark row;
                MarkScope rowScope(*this, keepRows ? &row : nullptr);
                // Inside a block already kept, the outer block is the one that moves.
                KeepScope keep(*this, keepRows ? &row : nullptr);
                // The row counts on the page it lands on: page totals close before it moves on.
                if (d.band->band->visible)
                    showBand(*d.band, [&] { accumulate(d); });
                else
                    accumulate(d);
                if (!d.details.empty()) {
                    for (CData *detail : d.details)
                        runData(*detail, detailValues);
                    m_currentData = &d;
                }
            }
            // The row just printed becomes previous; readRow overwrites current next.
            if (src)
                std::swap(src->previous, src->current);
        }
        // After the loop, previous holds the last printed row; this swap brings it into current
        // for the closing footers, and the swap below puts it back.
        if (src)
            std::swap(src->previous, src->current);
        // Footers print only when at least one row did.
        if (any) {
            // The footer never starts a page alone: the last row and its group footers go with it.
            {
                KeepScope keep(*this, keepFooter ? &lastRow : nullptr);
                closeGroups(d, 0);
            }
            // In the counting pass this queues the header's totals for the printing pass.
            if (d.header)
                closeAhead(*d.header);
            if (d.footer) {
                KeepScope keep(*this, keepFooter ? &lastRow : nullptr);
                showBand(*d.footer);
                // The footer's totals restart for the next run of this band.
                resetAfter(d.footer->band);
            }
        }
        if (src)
            std::swap(src->previous, src->current);
        m_currentData = outer;
        m_running.pop_back();
    }

    // A group kept together moves whole to the next page when it does not fit, unless it is
    // larger than a page.
    void beginGroupKeep(Mark &mark)
    {
        // The outermost kept block wins; an inner group is still registered, so its mark follows
        // moves.
        setMark(mark);
        m_marks.push_back(&mark);
        if (!m_keep)
            m_keep = &mark;
    }

    void endGroupKeep(Mark &mark)
    {
        if (m_keep == &mark)
            m_keep = nullptr;
        const auto it = std::find(m_marks.begin(), m_marks.end(), &mark);
        if (it != m_marks.end())
            m_marks.erase(it);
    }

    // Headers' aggregates: reset when the header opens its rows; the printing pass shows the
    // result the counting pass found for them.
    void openAhead(CBand &header)
    {
        for (size_t i : header.aheadSlots) {
            AggregateSlot &s = m_aggregates[i];
            // Each opening restarts the total; the printing pass takes the next result the
            // counting pass queued, which needs both passes to meet the headers in the same order.
            s.reset();
            if (!m_counting && !s.ahead.empty()) {
                s.shown = std::move(s.ahead.front());
                s.ahead.pop_front();
            }
        }
    }

    void closeAhead(CBand &header)
    {
        // Only the counting pass queues results.
        if (!m_counting)
            return;
        for (size_t i : header.aheadSlots)
            m_aggregates[i].ahead.push_back(m_aggregates[i].acc.result(m_aggregates[i].function));
    }

    template <class F>
    void withPreviousRow(Source *src, F f)
    {
        // The rows swap around `f`, so field reads see the previous row; a band without a dataset
        // has none to swap.
        if (src)
            std::swap(src->previous, src->current);
        f();
        if (src)
            std::swap(src->previous, src->current);
    }

    void closeGroups(CData &d, size_t from)
    {
        // Innermost first, down to `from`: with three groups and `from` 1, groups 2 then 1 close.
        for (size_t g = d.groups.size(); g-- > from;) {
            closeAhead(*d.groups[g]);
            if (CBand *footer = d.groupFooters[g]) {
                showBand(*footer);
                resetAfter(footer->band);
            }
            if (d.groups[g]->band->keepTogether)
                endGroupKeep(d.groupMarks[g]);
        }
    }

    void accumulate(CData &d)
    {
        const bool hidden = !d.band->band->visible;
        for (AggregateSlot &s : m_aggregates) {
            // Rows of a hidden band count only where the aggregate asks for them (flag 1).
            if (s.over != &d || (hidden && !(s.flags & 1)))
                continue;
            // COUNT needs no argument; other functions evaluate theirs against the current row.
            const Value v = s.function == Aggregate::Function::Count ? Value()
                                                                      : s.expression->evaluateAggregateArgument(s.index, *this);
            s.acc.add(s.function, v);
            // Page and column totals also add into every open mark's share, which moveKept carries
            // to the new page.
            if (s.pageSlot >= 0)
                for (Mark *m : m_marks)
                    m->added[size_t(s.pageSlot)].add(s.function, v);
        }
    }

    void resetAfter(const Band *band)
    {
        for (AggregateSlot &s : m_aggregates)
            if (s.resetAfter == band && !(s.flags & 2)) // flag 2: a running total
                s.reset();
    }

    // A band's objects with their texts, and the height it takes.
    struct Measured {
        // `height` is the band's; `texts` and `heights` hold one entry per object, in band order.
        double height = 0;
        std::vector<QString> texts;
        std::vector<double> heights;
        // Parts of a split band: objects moved up by the part above, and those left out.
        std::vector<double> shifts;
        std::vector<char> left;
    };

    QFont &fontOf(const CObject &o)
    {
        // Fonts are cached by name, height and style.
        QFont &font = m_fonts[o.style.font.name + QString::number(o.style.font.height) + QString::number(o.style.font.style)];
        if (font.family().isEmpty())
            font = toQFont(o.style.font);
        return font;
    }

    // Cuts a band that allows splitting where `room` ends: `m` keeps what fits, stretched
    // texts up to their last whole line; what follows comes back, moved up to the top.
    Measured splitMeasured(const CBand &b, Measured &m, double room)
    {
        // `room` is what is left above the limit; `rest` starts with every object left out and
        // moved up by `room`.
        const size_t n = b.objects.size();
        m.shifts.resize(n, 0);
        m.left.resize(n, 0);
        Measured rest;
        rest.texts = m.texts;
        rest.heights = m.heights;
        rest.shifts.assign(n, -room);
        rest.left.assign(n, 1);
        for (size_t i = 0; i < n; ++i) {
            if (m.left[i])
                continue;
            const CObject &o = b.objects[i];
            const double top = o.object->geometry.top + m.shifts[i];
            rest.shifts[i] = m.shifts[i] - room;
            // An object starting below the cut goes to the next part: top 120 with room 100 is
            // placed at 20 there.
            if (top >= room) {
                m.left[i] = 1;
                rest.left[i] = 0;
            } else if (top + m.heights[i] > room && o.stretches && !m.texts[i].isEmpty()) {
                const QString &text = m.texts[i];
                const int fits = fittingLength(text, fontOf(o), o.style, o.object->geometry.width, room - top);
                rest.texts[i] = text.mid(fits);
                while (!rest.texts[i].isEmpty() && rest.texts[i].front().isSpace())
                    rest.texts[i].remove(0, 1);
                rest.heights[i] = measureTextHeight(rest.texts[i], fontOf(o), o.style, o.object->geometry.width);
                rest.shifts[i] = -o.object->geometry.top;
                rest.left[i] = 0;
                m.texts[i] = text.left(fits);
                m.heights[i] = room - top;
                // Not one character fits: the object prints only in the next part.
                if (fits == 0)
                    m.left[i] = 1;
            } else if (top + m.heights[i] > room) {
                m.heights[i] = room - top;
            }
        }
        // This part fills the room exactly; the rest is as tall as its lowest object.
        m.height = room;
        for (size_t i = 0; i < n; ++i)
            if (!rest.left[i])
                rest.height = qMax(rest.height, b.objects[i].object->geometry.top + rest.shifts[i] + rest.heights[i]);
        return rest;
    }

    Measured measure(const CBand &b)
    {
        Measured m;
        m.height = b.band->geometry.height;
        m.texts.resize(b.objects.size());
        m.heights.resize(b.objects.size());
        for (size_t i = 0; i < b.objects.size(); ++i) {
            const CObject &o = b.objects[i];
            m.heights[i] = o.object->geometry.height;
            if (o.object->isText() || (o.object->kind == ReportObject::Kind::Barcode && !o.barcode)) {
                // The placeholders are on only while this object's text is evaluated, so system
                // variables give markers to no other object.
                m_totalPlaceholder = o.bareTotalPages && !m_counting && !m_needsTwoPasses;
                m_pagePlaceholder = o.barePage && !m_counting;
                m.texts[i] = o.literal ? o.object->text : o.text.evaluate(*this, o.object->displayFormat);
                // Zero texts are blanked after thousand separators are removed: "0,00" under a
                // comma decimal separator reads as 0.
                if (o.object->hideZeros) {
                    const auto number = parseFloatText(m.texts[i].trimmed().remove(zv::RegionalSettings::current().thousandSeparator),
                                                       zv::RegionalSettings::current());
                    if (number && *number == 0)
                        m.texts[i].clear();
                }
                m_totalPlaceholder = false;
                m_pagePlaceholder = false;
            } else if (o.barcode) {
                m.texts[i] = o.barcode->evaluate(*this).toString();
            }
            // Texts grow only when both the object and its band stretch.
            if (o.stretches && b.stretches && !m.texts[i].isEmpty()) {
                double h = measureTextHeight(m.texts[i], fontOf(o), o.style, o.object->geometry.width);
                if (m_pb->grid)
                    h = std::ceil(h / kCharHeight) * kCharHeight;
                m.heights[i] = qMax(m.heights[i], h);
                m.height = qMax(m.height, o.object->geometry.top + m.heights[i]);
            }
        }
        // smMaxHeight objects reach the band's bottom once every stretch is known.
        for (size_t i = 0; i < b.objects.size(); ++i)
            if (b.objects[i].object->stretchMode == u"smMaxHeight")
                m.heights[i] = m.height - b.objects[i].object->geometry.top;
        return m;
    }

    // Prints a band where the page has room, starting a new page when it has not; its child
    // follows. Bands that keep together move with their children.
    // `keepWith`: height of what must follow on the same page (a header kept with its first row).
    void showBand(CBand &b, const std::function<void()> &beforePlace = {}, int depth = 0, double keepWith = 0)
    {
        // A chain of child bands that loops back prints once around.
        if (!b.band->visible || depth > 32)
            return;
        // The summary spans all columns, so it starts below the lowest column.
        const bool fullWidth = b.band->kind == Band::Kind::ReportSummary;
        if (fullWidth && m_column > 0) {
            finishColumn();
            m_column = 0;
            m_y = lowestY();
        }
        Measured m = measure(b);
        // `need` adds what must follow on the same page.
        double need = m.height + keepWith;
        if (b.band->keepTogether) {
            int n = 0;
            // A band kept together counts its children's design heights, at most 32 of them.
            for (CBand *c = b.child; c && n < 32; c = c->child, ++n)
                need += c->band->geometry.height;
        }
        // Group headers and data bands take their new page in runData.
        if (b.band->startNewPage && b.band->kind != Band::Kind::GroupHeader && !b.band->isData() && m_y > m_contentTop)
            newPage();
        // A band that allows splitting goes on over the next pages instead of moving whole.
        const bool split = b.band->allowSplit && !m_pb->grid;
        // A band that does not fit moves on, unless the page or column holds nothing yet; then it
        // is placed and runs past the limit.
        if (!split && m_y + need > m_limit + 0.01 && m_y > m_contentTop) {
            const bool nextColumn = !fullWidth && m_column + 1 < columnCount();
            // A kept block that began on this page and column below the content top moves whole;
            // otherwise the band just advances.
            Mark *keep = m_keep;
            if (keep && keep->page == m_pageCount && keep->column == m_column && keep->y > m_contentTop + 0.01)
                moveKept(*keep, nextColumn);
            else
                advance(nextColumn);
            // A kept block taller than the page splits where it must.
            if (m_y + need > m_limit + 0.01 && m_y > m_contentTop)
                advance(!fullWidth && m_column + 1 < columnCount());
            if (b.band->isData() || b.band->kind == Band::Kind::GroupFooter)
                m = measure(b); // page numbers and page totals may have changed
        }
        // The callback runs after any move, and a band with aggregates is measured again so it
        // shows what the callback just added.
        if (beforePlace) {
            beforePlace();
            if (b.hasAggregates)
                m = measure(b);
        }
        // Each turn places what fits and goes on with the rest in the next column or page, for at
        // most 1000 parts.
        for (int parts = 0; split && m_y + m.height > m_limit + 0.01 && parts < 1000; ++parts) {
            const Measured whole = m;
            Measured rest = splitMeasured(b, m, m_limit - m_y);
            // Nothing fit: the band stays whole, and on an empty page it is placed as it is.
            if (std::all_of(m.left.begin(), m.left.end(), [](char c) { return c != 0; })) {
                m = whole;
                if (m_y <= m_contentTop)
                    break; // not one line fits on an empty page
            } else {
                place(b, m, columnOffset());
                m = std::move(rest);
            }
            advance(!fullWidth && m_column + 1 < columnCount());
        }
        // Recorded for movesAlong before the band is placed.
        const double top = m_y;
        b.placedPage = m_pageCount;
        b.placedColumn = m_column;
        b.placedTop = top;
        if (b.outline)
            addOutline(*b.outline, b.outlineDepth, top);
        place(b, m, columnOffset());
        for (const CObject &o : b.objects)
            if (o.object->kind == ReportObject::Kind::Subreport)
                printSubreport(*o.object, top);
        // The child follows one depth further.
        if (b.child)
            showBand(*b.child, {}, depth + 1);
    }

    // Goes on in the next column or on a new page. Marks with nothing placed after them yet
    // come along, so a block that starts here can still move as a whole.
    void advance(bool nextColumn, bool carryMarks = true)
    {
        // The old place, so that marks at or below it move to where printing goes on.
        const int page = m_pageCount;
        const int column = m_column;
        const double y = m_y;
        if (nextColumn) {
            // A new column closes the old one with its footer and repeats the column header.
            finishColumn();
            ++m_column;
            m_y = m_columnTop;
            m_columnFooterDone = false;
            if (m_pb->columnHeader)
                place(*m_pb->columnHeader, measure(*m_pb->columnHeader), columnOffset());
            m_contentTop = m_y;
        } else {
            newPage();
        }
        // moveKept passes false and resets its marks itself.
        if (carryMarks)
            for (Mark *m : m_marks)
                if (m->page == page && m->column == column && m->y >= y - 0.01)
                    setMark(*m);
    }

    void setMark(Mark &m)
    {
        // Snapshots the cursor, the page's lists and the page totals; what the block adds starts
        // at nothing.
        m.page = m_pageCount;
        m.column = m_column;
        m.y = m_y;
        m.items = m_page.items.size();
        m.texts = m_page.texts.size();
        m.totals = m_page.totalPageTexts.size();
        m.outline = m_result.outline.size();
        m.before.resize(m_pageSlotOf.size());
        for (size_t i = 0; i < m_pageSlotOf.size(); ++i)
            m.before[i] = m_aggregates[m_pageSlotOf[i]].acc;
        m.added.assign(m_pageSlotOf.size(), Accumulator());
    }

    // Moves what was placed after the mark to the next column or page, where the block starts
    // again whole; the totals of the page (or column) it leaves no longer count it.
    void moveKept(Mark &mark, bool nextColumn)
    {
        // Everything placed after the mark is cut from the page, to be placed again.
        const std::vector<PreparedItem> items(m_page.items.begin() + qsizetype(mark.items), m_page.items.end());
        m_page.items.resize(mark.items);
        const QStringList texts = m_page.texts.mid(mark.texts);
        m_page.texts.resize(mark.texts);
        const QList<qint32> totals = m_page.totalPageTexts.mid(mark.totals);
        m_page.totalPageTexts.resize(mark.totals);
        // Page totals return to their values at the mark, dropping the block from the page it
        // leaves; their current values are kept in `now`.
        std::vector<Accumulator> now(m_pageSlotOf.size());
        for (size_t i = 0; i < m_pageSlotOf.size(); ++i) {
            Accumulator &acc = m_aggregates[m_pageSlotOf[i]].acc;
            now[i] = acc;
            acc = mark.before[i];
        }
        // A copy, since setMark overwrites the mark at the new place.
        const Mark from = mark;
        const double height = m_y - mark.y;
        const double fromOffset = columnOffset();
        m_y = mark.y;
        // The column it leaves ends where the block started.
        if (size_t(m_column) < m_columnBottoms.size())
            m_columnBottoms[size_t(m_column)] = m_y;
        // While it is set, a new page does not reprint headers that lie in the block.
        m_moving = &from;
        advance(nextColumn, false);
        m_moving = nullptr;
        setMark(mark);
        mark.added = from.added;
        const Band *columnFooter = m_pb->columnFooter ? m_pb->columnFooter->band : nullptr;
        for (size_t i = 0; i < m_pageSlotOf.size(); ++i) {
            // Column totals restart in every column; page totals only on a new page.
            AggregateSlot &s = m_aggregates[m_pageSlotOf[i]];
            // On a new page, and for column totals in any new column, the totals restart at what
            // the block added: a page total of 100 at the mark with 30 added in the block leaves
            // 100 on the old page and 30 on the new one. Page totals moving to the next column of
            // the same page keep their current value.
            const bool restarted = m_pageCount != from.page || s.resetAfter == columnFooter;
            s.acc = restarted ? mark.added[i] : now[i];
        }
        const float dx = float(columnOffset() - fromOffset);
        const double dy = m_y - from.y;
        // Text indexes shift by the difference in text counts: a block whose texts started at 12,
        // moved to a page holding 4 texts, shifts them by -8.
        const qint32 textShift = qint32(mark.texts - from.texts);
        for (PreparedItem item : items) {
            item.left += dx;
            item.top += float(dy);
            if (item.text >= 0)
                item.text += textShift;
            m_page.items.push_back(item);
        }
        m_page.texts.append(texts);
        for (qint32 t : totals)
            m_page.totalPageTexts.append(t + textShift);
        // So does what the outline recorded in it.
        for (qsizetype i = from.outline; i < m_result.outline.size(); ++i) {
            OutlineEntry &e = m_result.outline[i];
            e.page = m_pageCount - 1;
            e.top += dy;
        }
        // Marks inside the block move with it.
        for (Mark *m : m_marks) {
            // Marks of the old page and column at or after the block's start move by the same
            // amounts.
            if (m == &mark || m->page != from.page || m->column != from.column || m->y < from.y || m->items < from.items)
                continue;
            m->page = mark.page;
            m->column = mark.column;
            m->y += dy;
            m->items = m->items - from.items + mark.items;
            m->texts += textShift;
            m->totals = m->totals - from.totals + mark.totals;
        }
        // The cursor ends below the block, which keeps its height.
        m_y += height;
        raiseColumnBottom();
    }

    // The column footer closes each column below its last band.
    void finishColumn()
    {
        // Once per column.
        if (m_columnFooterDone)
            return;
        m_columnFooterDone = true;
        if (!m_pb->columnFooter)
            return;
        place(*m_pb->columnFooter, measure(*m_pb->columnFooter), columnOffset());
        resetAfter(m_pb->columnFooter->band);
    }

    // Prints a subreport's page inside the band that holds it: its bands flow from the object's
    // place, on the pages of the outer report, and the band ends below them.
    void printSubreport(const ReportObject &o, double bandTop)
    {
        const PageBands *inner = nullptr;
        for (const PageBands &p : m_pages)
            if (p.subreport && p.page->name.compare(o.subreportPage, Qt::CaseInsensitive) == 0)
                inner = &p;
        // A missing subreport page, or nesting deeper than 8, prints nothing.
        if (!inner || m_subreportDepth > 8)
            return;
        const double bandBottom = m_y;
        const double keepOffset = m_subreportOffset;
        // The subreport starts at the object's top within the band, shifted right by the object's
        // left.
        m_y = bandTop + o.geometry.top;
        m_subreportOffset += o.geometry.left;
        ++m_subreportDepth;
        for (CData *d : inner->masters)
            runData(*d, m_options.parameters);
        --m_subreportDepth;
        m_subreportOffset = keepOffset;
        // The band ends below whichever is lower, its own bottom or the subreport's.
        m_y = qMax(m_y, bandBottom);
    }

    int columnCount() const { return qMax(1, m_pb->page->columns); }

    void raiseColumnBottom()
    {
        if (size_t(m_column) >= m_columnBottoms.size())
            m_columnBottoms.resize(size_t(m_column) + 1, m_y);
        m_columnBottoms[size_t(m_column)] = qMax(m_columnBottoms[size_t(m_column)], m_y);
    }

    // The lowest band bottom of any column: where full-width bands go on.
    double lowestY() const
    {
        return m_columnBottoms.empty() ? m_y : *std::max_element(m_columnBottoms.begin(), m_columnBottoms.end());
    }

    // Where the current column starts, from the left margin, in pixels.
    double columnOffset() const
    {
        if (m_column == 0)
            return 0;
        const Page &page = *m_pb->page;
        // Column positions from the layout come first, in millimetres; otherwise columns are of
        // equal width: three columns on 210 mm paper with 10 mm margins are 63.3 mm wide, so
        // column 2 starts 126.7 mm, about 478.7 px, in.
        if (m_column < page.columnPositions.size())
            return page.columnPositions[m_column] * kPxPerMm;
        const double width = page.columnWidth > 0 ? page.columnWidth : (page.paperWidth - page.leftMargin - page.rightMargin) / columnCount();
        return m_column * width * kPxPerMm;
    }

    void place(const CBand &b, const Measured &m, double offset = 0)
    {
        // Objects stand at the left margin plus the column and subreport offsets.
        const double left = m_pb->page->leftMargin * kPxPerMm + offset + m_subreportOffset;
        for (size_t i = 0; i < b.objects.size(); ++i) {
            if (!m.left.empty() && m.left[i])
                continue;
            placeObject(b.objects[i], left, m_y + (m.shifts.empty() ? 0 : m.shifts[i]), m.texts[i], m.heights[i]);
        }
        // The cursor moves by the measured band height, and the column's bottom follows.
        m_y += m.height;
        raiseColumnBottom();
    }

    void placeObject(const CObject &o, double left, double top, const QString &text, double height)
    {
        if (m_counting)
            return;
        const ReportObject &obj = *o.object;
        PreparedItem item;
        double x = left + obj.geometry.left;
        double y = top + obj.geometry.top;
        double w = obj.geometry.width;
        double h = height;
        if (m_pb->grid) {
            // Grid pages snap to character cells: a left of 50 px becomes 5 × 9.6 = 48, and width
            // and height take at least one cell.
            x = left + std::round(obj.geometry.left / kCharWidth) * kCharWidth;
            y = top + std::round(obj.geometry.top / kCharHeight) * kCharHeight;
            w = qMax(1.0, std::round(w / kCharWidth)) * kCharWidth;
            h = qMax(1.0, std::round(h / kCharHeight)) * kCharHeight;
        }
        item.left = float(x);
        item.top = float(y);
        item.width = float(w);
        item.height = float(h);
        item.style = o.styleIndex;
        using K = ReportObject::Kind;
        switch (obj.kind) {
        case K::Memo:
        case K::SysMemo:
        case K::DotMatrixMemo:
        case K::Rich: item.kind = PreparedItem::Kind::Text; break;
        case K::Line:
        case K::DotMatrixLine: item.kind = PreparedItem::Kind::Line; break;
        case K::Shape: item.kind = PreparedItem::Kind::Shape; break;
        case K::Picture:
            item.kind = PreparedItem::Kind::Picture;
            // A picture with no image places nothing.
            if (obj.image.isEmpty())
                return;
            item.picture = m_result.addPicture(obj.image);
            break;
        case K::Gradient: item.kind = PreparedItem::Kind::Gradient; break;
        case K::CheckBox:
            item.kind = PreparedItem::Kind::CheckBox;
            item.checked = o.check ? o.check->evaluate(*this).toBool() : obj.checked;
            break;
        case K::Barcode: item.kind = PreparedItem::Kind::Barcode; break;
        // Other kinds place no item.
        default: return;
        }
        if (item.kind == PreparedItem::Kind::Text || item.kind == PreparedItem::Kind::Barcode) {
            // An empty text with no frame sides and no fill places nothing.
            if (item.kind == PreparedItem::Kind::Text && text.isEmpty() && obj.frame.sides == 0 && obj.fill.isNone())
                return;
            item.text = qint32(m_page.texts.size());
            m_page.texts.append(text);
            // The text's index is recorded, so the total-pages marker in it can be found once the
            // fill ends.
            if (o.bareTotalPages && text.contains(PreparedReport::totalPagesMarker()))
                m_page.totalPageTexts.append(item.text);
        }
        m_page.items.push_back(item);
    }

    // Sets a mark and registers it while its block is open, so that what the block adds to page totals is
    // known when it moves.
    class MarkScope {
    public:
        // The mark is set at the current place and registered until the scope ends.
        MarkScope(Filler &filler, Mark *mark) : m_filler(filler), m_mark(mark)
        {
            if (mark) {
                filler.setMark(*mark);
                filler.m_marks.push_back(mark);
            }
        }
        ~MarkScope()
        {
            if (m_mark)
                m_filler.m_marks.erase(std::find(m_filler.m_marks.begin(), m_filler.m_marks.end(), m_mark));
        }
        // A copy would unregister the mark twice.
        MarkScope(const MarkScope &) = delete;
        MarkScope &operator=(const MarkScope &) = delete;

    private:
        Filler &m_filler;
        Mark *m_mark;
    };

    // Keeps a block together; within one that is kept already, the outer block moves whole.
    class KeepScope {
    public:
        KeepScope(Filler &filler, Mark *mark) : m_filler(filler), m_outer(filler.m_keep)
        {
            // An outer block already kept stays the one that moves.
            if (mark && !filler.m_keep)
                filler.m_keep = mark;
        }
        ~KeepScope()
        {
            // A group's block may have ended inside this one.
            const auto &marks = m_filler.m_marks;
            // The outer block comes back only if its mark is still registered.
            m_filler.m_keep = std::find(marks.begin(), marks.end(), m_outer) != marks.end() ? m_outer : nullptr;
        }
        KeepScope(const KeepScope &) = delete;
        KeepScope &operator=(const KeepScope &) = delete;

    private:
        Filler &m_filler;
        Mark *m_outer;
    };

    const Report &m_report;
    const FillOptions &m_options;
    SymbolTable m_symbols;
    QHash<QString, Value> m_variables;
    std::vector<std::unique_ptr<CBand>> m_bands;
    std::vector<std::unique_ptr<CData>> m_datas;
    std::vector<std::unique_ptr<Source>> m_sources;
    // (source index, slot) per field symbol, indexed by symbol number.
    std::vector<std::pair<int, int>> m_fieldSlots;
    // Deques, so PageBands and Band addresses stay valid as more are added.
    std::deque<PageBands> m_pages;
    std::deque<Band> m_pageObjectBands;
    std::vector<CData *> m_running;
    std::vector<AggregateSlot> m_aggregates;
    QHash<const Expression *, int> m_aggregateIndex;
    std::vector<size_t> m_pageSlotOf; // page and column totals, by their pageSlot
    std::vector<Mark *> m_marks; // marks whose blocks may still move
    Mark *m_keep = nullptr; // the outermost block being kept together
    const Mark *m_moving = nullptr; // the block on its way to the next page
    QHash<QString, QFont> m_fonts;
    std::vector<std::pair<int, int>> m_outlineStack; // (depth, entry) of the enclosing entries

    const PageBands *m_pb = nullptr;
    CData *m_currentData = nullptr;
    PreparedReport m_result;
    PreparedPage m_page;
    double m_y = 0;
    // `m_limit` is the lowest y a band may reach above the footers; `m_contentTop` is where the
    // content of the current page or column starts.
    double m_limit = 0;
    double m_contentTop = 0;
    std::vector<double> m_columnBottoms; // of the current page
    int m_column = 0;
    double m_columnTop = 0; // where column headers stand
    bool m_columnFooterDone = false;
    double m_subreportOffset = 0;
    int m_subreportDepth = 0;
    int m_pageCount = 0;
    int m_totalPages = 0;
    bool m_needsTwoPasses = false;
    bool m_counting = false;
    bool m_totalPlaceholder = false;
    bool m_pagePlaceholder = false;
    double m_startDay = 0;
    double m_startTime = 0;
};

} // namespace

PreparedReport fillReport(const Report &report, const FillOptions &options)
{
    Filler filler(report, options);
    // The total-pages markers are filled in once the fill has ended.
    PreparedReport result = filler.run();
    result.finishTotalPages();
    return result;
}

} // namespace zv::report
