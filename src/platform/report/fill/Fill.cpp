#include "platform/report/fill/Fill.h"

#include "platform/core/DayNumber.h"
#include "platform/report/expr/DisplayFormat.h"
#include "platform/report/expr/Functions.h"
#include "platform/report/expr/TextTemplate.h"
#include "platform/report/fill/TextMeasure.h"
#include "platform/report/model/LayoutReader.h"

#include <QDateTime>
#include <QSet>

#include <deque>
#include <optional>

namespace zv::report {

FillCancelled::FillCancelled() : Error(QStringLiteral("Relatório cancelado.")) {}

namespace {

constexpr double kPxPerMm = 96 / 25.4;
// Dot-matrix pages: 10 characters per inch, 6 lines per inch.
constexpr double kCharWidth = 9.6;
constexpr double kCharHeight = 16;

struct CData;

struct CObject {
    const ReportObject *object = nullptr;
    TextTemplate text;
    std::optional<Expression> check;
    std::optional<Expression> barcode;
    ItemStyle style;
    int styleIndex = -1;
    bool stretches = false;
    bool bareTotalPages = false;
    bool literal = false; // brackets are plain text
};

struct CBand {
    const Band *band = nullptr;
    std::vector<CObject> objects;
    CBand *child = nullptr;
    std::optional<Expression> filter;
    std::optional<Expression> condition;
    CData *data = nullptr; // the data band it belongs to
    std::optional<TextTemplate> outline;
    int outlineDepth = 0;
    bool stretches = false;
    bool hasAggregates = false;
};

struct Source {
    QString name;
    RowSource *rows = nullptr;
    std::vector<int> columns; // of the row source, in slot order
    std::vector<Value> current;
    std::vector<Value> previous;
    // The dataset's own parameters: values written in the layout, and expressions evaluated
    // when it opens (a detail's, against its master's current row).
    ParameterValues layoutValues;
    std::vector<std::pair<QString, Expression>> expressions;
    bool parametersCompiled = false;
};

struct CData {
    CBand *band = nullptr;
    Source *source = nullptr;
    CBand *header = nullptr;
    CBand *footer = nullptr;
    std::vector<CBand *> groups; // outer first
    std::vector<CBand *> groupFooters; // paired with groups
    std::vector<CData *> details;
    std::vector<Value> groupValues;
    size_t openingGroup = size_t(-1); // the group whose header is being printed
    int line = 0;
    int lineAll = 0;
};

struct AggregateSlot {
    const Expression *expression = nullptr;
    int index = 0;
    Aggregate::Function function = Aggregate::Function::Sum;
    int flags = 0;
    CData *over = nullptr;
    const Band *resetAfter = nullptr; // group footer, footer or page footer that shows it
    bool exact = true;
    zv::Decimal sum;
    double sumDouble = 0;
    qint64 count = 0;
    Value min, max;

    void reset()
    {
        exact = true;
        sum = zv::Decimal();
        sumDouble = 0;
        count = 0;
        min = max = Value();
    }
};

bool lessThan(const Value &a, const Value &b)
{
    if (a.isNumber() && b.isNumber())
        return a.toDouble() < b.toDouble();
    if (a.type() == Value::Type::DateTime && b.type() == Value::Type::DateTime)
        return a.toDayNumber() < b.toDayNumber();
    return a.toString() < b.toString();
}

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
    s.shapeKind = o.kind == ReportObject::Kind::Barcode ? o.barcodeType : o.shapeKind;
    s.startColor = o.startColor;
    s.endColor = o.endColor;
    s.gradientStyle = o.gradientStyle;
    s.diagonal = o.diagonal;
    return s;
}

class Filler : public Environment {
public:
    Filler(const Report &report, const FillOptions &options) : m_report(report), m_options(options) {}

    PreparedReport run()
    {
        compile();
        if (m_needsTwoPasses) {
            m_counting = true;
            fillAll();
            m_totalPages = m_pageCount;
            m_counting = false;
        }
        m_result = PreparedReport();
        m_result.setMemoryPageLimit(m_options.memoryPageLimit);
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
        const auto [source, slot] = m_fieldSlots[size_t(symbol)];
        return m_sources[size_t(source)]->current[size_t(slot)];
    }

    Value variable(int symbol) override
    {
        return m_variables.value(m_symbols.variables()[symbol].toUpper());
    }

    Value systemVariable(SystemVariable v) override
    {
        switch (v) {
        case SystemVariable::Page:
        case SystemVariable::PageNumber: return Value::fromInteger(m_pageCount);
        case SystemVariable::TotalPages:
        case SystemVariable::TotalPagesNumber:
            if (m_totalPlaceholder)
                return Value::fromText(QString(PreparedReport::totalPagesMarker()));
            return Value::fromInteger(m_totalPages);
        case SystemVariable::Line: return Value::fromInteger(m_currentData ? m_currentData->line : 0);
        case SystemVariable::LineNumber: return Value::fromInteger(m_currentData ? m_currentData->lineAll : 0);
        case SystemVariable::Date: return Value::fromDateTime(m_startDay);
        case SystemVariable::Time: return Value::fromDateTime(m_startTime);
        default: return Environment::systemVariable(v);
        }
    }

    Value aggregate(const Expression &expression, int index) override
    {
        const auto it = m_aggregateIndex.constFind(&expression);
        if (it == m_aggregateIndex.cend())
            return Value();
        const AggregateSlot &s = m_aggregates[size_t(*it + index)];
        switch (s.function) {
        case Aggregate::Function::Count: return Value::fromInteger(s.count);
        case Aggregate::Function::Sum:
            return s.exact ? Value::fromDecimal(s.sum) : Value::fromDouble(s.sumDouble);
        case Aggregate::Function::Avg:
            if (s.count == 0)
                return Value::fromInteger(0);
            return Value::fromDouble((s.exact ? s.sum.toDouble() : s.sumDouble) / double(s.count));
        case Aggregate::Function::Min: return s.min.isNull() ? Value::fromInteger(0) : s.min;
        case Aggregate::Function::Max: return s.max.isNull() ? Value::fromInteger(0) : s.max;
        }
        return Value();
    }

private:
    // ---- compiling ----
    void compile()
    {
        const QDateTime now = QDateTime::currentDateTime();
        m_startDay = toDayNumber(now.date());
        m_startTime = toDayNumber(now) - m_startDay;
        for (const Variable &v : m_report.variables)
            if (!v.isCategory()) {
                m_symbols.declareVariable(v.name);
                m_variables.insert(v.name.toUpper(), Value::fromText(v.value));
            }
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
        for (const Page &page : m_report.pages)
            if (page.visible || inner.contains(page.name.toUpper())) {
                compilePage(page);
                m_pages.back().subreport = inner.contains(page.name.toUpper());
            }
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
        const bool grid = page.kind == Page::Kind::DotMatrix || m_report.dotMatrix;
        auto &pageBands = m_pages.emplace_back();
        pageBands.page = &page;
        pageBands.grid = grid;
        QHash<QString, CBand *> byName;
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
            if (!b->band->dataSetName.isEmpty() || !b->band->dataSet.isEmpty()) {
                d->source = sourceFor(b->band->dataSetName.isEmpty() ? b->band->dataSet : b->band->dataSetName);
                compileParameters(*d->source);
            }
            datas.push_back(d.get());
            m_datas.push_back(std::move(d));
        }
        auto nearestBelow = [&](double top) -> CData * {
            CData *best = nullptr;
            for (CData *d : datas)
                if (d->band->band->geometry.top > top && (!best || d->band->band->geometry.top < best->band->band->geometry.top))
                    best = d;
            return best ? best : (datas.empty() ? nullptr : datas.front());
        };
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
            for (size_t i = 0; i < footers.size() && i < n; ++i)
                d->groupFooters[n - std::min(footers.size(), n) + i] = footers[i + (footers.size() > n ? footers.size() - n : 0)];
            d->groupValues.resize(d->groups.size());
            // Details belong to the nearest band of the kind above them.
            const auto kind = d->band->band->kind;
            if (kind == Band::Kind::MasterData) {
                pageBands.masters.push_back(d);
                continue;
            }
            const auto masterKind = kind == Band::Kind::DetailData ? Band::Kind::MasterData : Band::Kind::DetailData;
            CData *master = nullptr;
            for (CData *m : datas)
                if (m->band->band->kind == masterKind
                    && (!master || m->band->band->geometry.top < d->band->band->geometry.top))
                    master = m;
            if (master)
                master->details.push_back(d);
            else
                pageBands.masters.push_back(d);
        }
        pageBands.outline = compileOutline(page.outlineText, page.name);
        const int outlineBase = pageBands.outline ? 1 : 0;
        for (CData *d : datas) {
            for (size_t g = 0; g < d->groups.size(); ++g)
                d->groups[g]->outlineDepth = outlineBase + int(g);
            d->band->outlineDepth = outlineBase + int(d->groups.size());
        }
        for (CBand *b : bands)
            for (CObject &o : b->objects)
                registerAggregates(o, b, datas.empty() ? nullptr : pageBands.masters.front(), datas);
    }

    // An outline text is an expression; one that does not read as an expression is a text with
    // bracketed expressions, plain words included.
    std::optional<TextTemplate> compileOutline(const QString &text, const QString &objectName)
    {
        if (text.trimmed().isEmpty())
            return std::nullopt;
        try {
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
        while (!m_outlineStack.empty() && m_outlineStack.back().first >= depth)
            m_outlineStack.pop_back();
        OutlineEntry e;
        e.text = text.evaluate(*this, {});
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
            if (text.isEmpty() && !o.dataField.isEmpty())
                text = QStringLiteral("[%1.\"%2\"]").arg(o.dataSetName.isEmpty() ? o.dataSet : o.dataSetName, o.dataField);
            if (o.allowExpressions)
                c.text = TextTemplate::compile(text, ctx);
            else
                c.literal = true;
            c.stretches = o.stretchMode == u"smActualHeight" || o.stretchMode == u"smMaxHeight";
            // A bare [TotalPages#] is finished when the count is known; any other use of it needs
            // the count while filling, hence a counting pass first.
            bool bareTotal = false;
            for (const Expression &e : c.text.expressions()) {
                const QString s = e.source().trimmed();
                if (s.compare(u"TotalPages#", Qt::CaseInsensitive) == 0)
                    bareTotal = true;
                else if (s.contains(u"TotalPages", Qt::CaseInsensitive))
                    m_needsTwoPasses = true;
            }
            c.bareTotalPages = bareTotal && !c.stretches;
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
        for (auto &s : m_sources)
            if (s->name.compare(name, Qt::CaseInsensitive) == 0)
                return s.get();
        RowSource *rows = nullptr;
        for (auto it = m_options.sources.cbegin(); it != m_options.sources.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                rows = it.value();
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
        if (s.parametersCompiled)
            return;
        s.parametersCompiled = true;
        const DataSetDefinition *def = definitionOf(s.name);
        if (!def)
            return;
        for (const QueryParameter &p : def->parameters) {
            const QString name = p.name.toUpper();
            if (!p.expression.trimmed().isEmpty()) {
                s.expressions.emplace_back(name, Expression::compile(p.expression, context(def->name + u'.' + p.name)));
            } else if (!p.value.isEmpty()) {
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
            m_aggregateIndex.insert(&e, int(m_aggregates.size()));
            band->hasAggregates = true;
            for (size_t i = 0; i < e.aggregates().size(); ++i) {
                const Aggregate &a = e.aggregates()[i];
                AggregateSlot s;
                s.expression = &e;
                s.index = int(i);
                s.function = a.function;
                s.flags = a.flags;
                s.over = band->data ? band->data : firstMaster;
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
                if (kind == Band::Kind::GroupFooter || kind == Band::Kind::Footer || kind == Band::Kind::PageFooter
                    || kind == Band::Kind::ColumnFooter)
                    s.resetAfter = band->band;
                m_aggregates.push_back(s);
            }
        };
        for (const Expression &e : o.text.expressions())
            visit(e);
    }

    void bindFields()
    {
        for (const SymbolTable::Field &f : m_symbols.fields()) {
            Source *s = sourceFor(f.dataSet);
            const int column = s->rows->fieldIndex(f.field);
            if (column < 0)
                throw Error(QStringLiteral("O campo \"%1\" não existe no conjunto de dados \"%2\".").arg(f.field, f.dataSet));
            int slot = -1;
            for (size_t i = 0; i < s->columns.size(); ++i)
                if (s->columns[i] == column)
                    slot = int(i);
            if (slot < 0) {
                slot = int(s->columns.size());
                s->columns.push_back(column);
            }
            size_t sourceIndex = 0;
            while (m_sources[sourceIndex].get() != s)
                ++sourceIndex;
            m_fieldSlots.push_back({int(sourceIndex), slot});
        }
        for (auto &s : m_sources) {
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
        m_pageCount = 0;
        for (auto &s : m_aggregates)
            s.reset();
        for (const PageBands &p : m_pages) {
            if (p.subreport)
                continue;
            m_pb = &p;
            startPage(true);
            if (p.masters.empty() && !p.title && !p.summary && p.page->bands.isEmpty()) {
                finishPage();
                continue;
            }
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
        ++m_pageCount;
        m_page = PreparedPage();
        m_page.widthMm = page.landscape ? page.paperHeight : page.paperWidth;
        m_page.heightMm = page.landscape ? page.paperWidth : page.paperHeight;
        m_page.landscape = page.landscape;
        m_y = page.topMargin * kPxPerMm;
        m_column = 0;
        m_lowestY = m_y;
        m_limit = pageHeightPx() - page.bottomMargin * kPxPerMm - bandHeight(m_pb->pageFooter)
            - bandHeight(m_pb->columnFooter);
        if (m_pb->onPage)
            placeFixed(*m_pb->onPage, m_y);
        if (first && m_pb->title)
            place(*m_pb->title, measure(*m_pb->title));
        if (m_pb->pageHeader)
            place(*m_pb->pageHeader, measure(*m_pb->pageHeader));
        if (m_pb->columnHeader)
            place(*m_pb->columnHeader, measure(*m_pb->columnHeader));
        m_contentTop = m_y;
        if (first) {
            if (m_pb->outline) {
                m_outlineStack.clear();
                addOutline(*m_pb->outline, 0, 0);
            }
            return;
        }
        // Headers of the data bands still running, where the layout asks for them again.
        for (CData *d : m_running) {
            if (d->lineAll == 0)
                continue; // its header is being printed now
            if (d->header && d->header->band->reprintOnNewPage)
                place(*d->header, measure(*d->header));
            // Groups from the one opening now inwards print their headers themselves.
            for (size_t g = 0; g < d->groups.size() && g < d->openingGroup; ++g)
                if (d->groups[g]->band->reprintOnNewPage)
                    place(*d->groups[g], measure(*d->groups[g]));
        }
        m_contentTop = m_y;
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
        if (m_pb->overlay)
            placeFixed(*m_pb->overlay, m_pb->page->topMargin * kPxPerMm);
        if (m_pb->columnFooter) {
            m_y = m_lowestY;
            place(*m_pb->columnFooter, measure(*m_pb->columnFooter));
        }
        if (m_pb->pageFooter) {
            m_y = pageHeightPx() - m_pb->page->bottomMargin * kPxPerMm - bandHeight(m_pb->pageFooter);
            place(*m_pb->pageFooter, measure(*m_pb->pageFooter));
            resetAfter(m_pb->pageFooter->band);
        }
        if (m_counting) {
            m_page = PreparedPage();
        } else {
            m_result.appendPage(std::move(m_page));
            if (m_options.pageReady)
                m_options.pageReady(m_result, m_result.pageCount() - 1);
        }
        if (m_options.progress && !m_options.progress(m_pageCount))
            throw FillCancelled();
    }

    void newPage()
    {
        finishPage();
        startPage(false);
    }

    void runData(CData &d, const ParameterValues &parameters)
    {
        CData *outer = m_currentData;
        m_currentData = &d;
        m_running.push_back(&d);
        d.line = 0;
        d.lineAll = 0;
        Source *src = d.source;
        const int fixedRows = src ? -1 : d.band->band->rowCount;
        if (src) {
            // The program's values win over the layout's; expressions over both.
            ParameterValues p = parameters;
            for (auto it = src->layoutValues.cbegin(); it != src->layoutValues.cend(); ++it)
                if (!p.contains(it.key()))
                    p.insert(it.key(), it.value());
            for (const auto &[name, expression] : src->expressions)
                p.insert(name, expression.evaluate(*this));
            src->rows->open(p);
        }
        auto nextRow = [&]() -> bool {
            if (!src)
                return d.lineAll < fixedRows;
            if (!src->rows->next())
                return false;
            for (size_t i = 0; i < src->columns.size(); ++i)
                src->current[i] = src->rows->value(src->columns[i]);
            return true;
        };
        bool any = false;
        while (nextRow()) {
            if (d.band->filter && !d.band->filter->evaluate(*this).toBool()) {
                if (!src)
                    ++d.lineAll;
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
                withPreviousRow(src, [&] { closeGroups(d, changed); });
            }
            if (!any && d.header)
                showBand(*d.header, {}, 0, d.header->band->keepHeader ? d.band->band->geometry.height : 0);
            for (size_t g = changed; g < d.groups.size(); ++g) {
                d.groupValues[g] = values[g];
                d.openingGroup = g;
                if (any && d.groups[g]->band->startNewPage && m_y > m_contentTop)
                    newPage();
                showBand(*d.groups[g]);
                d.line = 0;
            }
            d.openingGroup = size_t(-1);
            any = true;
            ++d.line;
            ++d.lineAll;
            if (d.band->band->startNewPage && d.lineAll > 1 && m_y > m_contentTop)
                newPage();
            // The row counts on the page it lands on: page totals close before it moves on.
            if (d.band->band->visible)
                showBand(*d.band, [&] { accumulate(d); });
            else
                accumulate(d);
            if (!d.details.empty()) {
                ParameterValues p = m_options.parameters;
                if (src) {
                    const QStringList names = src->rows->fieldNames();
                    for (int i = 0; i < names.size(); ++i)
                        p.insert(names[i].toUpper(), src->rows->value(i));
                }
                for (CData *detail : d.details)
                    runData(*detail, p);
                m_currentData = &d;
            }
            if (src)
                std::swap(src->previous, src->current);
        }
        if (src)
            std::swap(src->previous, src->current);
        if (any) {
            closeGroups(d, 0);
            if (d.footer) {
                showBand(*d.footer);
                resetAfter(d.footer->band);
            }
        }
        if (src)
            std::swap(src->previous, src->current);
        m_currentData = outer;
        m_running.pop_back();
    }

    template <class F>
    void withPreviousRow(Source *src, F f)
    {
        if (src)
            std::swap(src->previous, src->current);
        f();
        if (src)
            std::swap(src->previous, src->current);
    }

    void closeGroups(CData &d, size_t from)
    {
        for (size_t g = d.groups.size(); g-- > from;) {
            if (CBand *footer = d.groupFooters[g]) {
                showBand(*footer);
                resetAfter(footer->band);
            }
        }
    }

    void accumulate(CData &d)
    {
        const bool hidden = !d.band->band->visible;
        for (AggregateSlot &s : m_aggregates) {
            // Rows of a hidden band count only where the aggregate asks for them (flag 1).
            if (s.over != &d || (hidden && !(s.flags & 1)))
                continue;
            ++s.count;
            if (s.function == Aggregate::Function::Count)
                continue;
            const Value v = s.expression->evaluateAggregateArgument(s.index, *this);
            if (v.isNull())
                continue;
            switch (s.function) {
            case Aggregate::Function::Sum:
            case Aggregate::Function::Avg:
                if (s.exact && (v.type() == Value::Type::Integer || v.type() == Value::Type::Decimal)) {
                    s.sum = s.sum + v.toDecimal();
                } else {
                    if (s.exact)
                        s.sumDouble = s.sum.toDouble();
                    s.exact = false;
                    s.sumDouble += v.toDouble();
                }
                break;
            case Aggregate::Function::Min:
                if (s.min.isNull() || lessThan(v, s.min))
                    s.min = v;
                break;
            case Aggregate::Function::Max:
                if (s.max.isNull() || lessThan(s.max, v))
                    s.max = v;
                break;
            default: break;
            }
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
        double height = 0;
        std::vector<QString> texts;
        std::vector<double> heights;
    };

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
                m_totalPlaceholder = o.bareTotalPages && !m_counting && !m_needsTwoPasses;
                m.texts[i] = o.literal ? o.object->text : o.text.evaluate(*this, o.object->displayFormat);
                if (o.object->hideZeros) {
                    const auto number = parseFloatText(m.texts[i].trimmed().remove(zv::RegionalSettings::current().thousandSeparator),
                                                       zv::RegionalSettings::current());
                    if (number && *number == 0)
                        m.texts[i].clear();
                }
                m_totalPlaceholder = false;
            } else if (o.barcode) {
                m.texts[i] = o.barcode->evaluate(*this).toString();
            }
            if (o.stretches && b.stretches && !m.texts[i].isEmpty()) {
                QFont &font = m_fonts[o.style.font.name + QString::number(o.style.font.height) + QString::number(o.style.font.style)];
                if (font.family().isEmpty())
                    font = toQFont(o.style.font);
                double h = measureTextHeight(m.texts[i], font, o.style, o.object->geometry.width);
                if (m_pb->grid)
                    h = std::ceil(h / kCharHeight) * kCharHeight;
                m.heights[i] = qMax(m.heights[i], h);
                m.height = qMax(m.height, o.object->geometry.top + m.heights[i]);
            }
        }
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
        const bool fullWidth = b.band->kind == Band::Kind::ReportSummary;
        if (fullWidth && m_column > 0) {
            m_column = 0;
            m_y = m_lowestY;
        }
        Measured m = measure(b);
        double need = m.height + keepWith;
        if (b.band->keepTogether) {
            int n = 0;
            for (CBand *c = b.child; c && n < 32; c = c->child, ++n)
                need += c->band->geometry.height;
        }
        if (b.band->startNewPage && b.band->kind != Band::Kind::GroupHeader && !b.band->isData() && m_y > m_contentTop)
            newPage();
        if (m_y + need > m_limit + 0.01 && m_y > m_contentTop) {
            if (!fullWidth && m_column + 1 < columnCount()) {
                ++m_column;
                m_y = m_contentTop;
            } else {
                newPage();
            }
            if (b.band->isData() || b.band->kind == Band::Kind::GroupFooter)
                m = measure(b); // page numbers and page totals may have changed
        }
        if (beforePlace) {
            beforePlace();
            if (b.hasAggregates)
                m = measure(b);
        }
        const double top = m_y;
        if (b.outline)
            addOutline(*b.outline, b.outlineDepth, top);
        place(b, m, columnOffset());
        for (const CObject &o : b.objects)
            if (o.object->kind == ReportObject::Kind::Subreport)
                printSubreport(*o.object, top);
        if (b.child)
            showBand(*b.child, {}, depth + 1);
    }

    // Prints a subreport's page inside the band that holds it: its bands flow from the object's
    // place, on the pages of the outer report, and the band ends below them.
    void printSubreport(const ReportObject &o, double bandTop)
    {
        const PageBands *inner = nullptr;
        for (const PageBands &p : m_pages)
            if (p.subreport && p.page->name.compare(o.subreportPage, Qt::CaseInsensitive) == 0)
                inner = &p;
        if (!inner || m_subreportDepth > 8)
            return;
        const double bandBottom = m_y;
        const double keepOffset = m_subreportOffset;
        m_y = bandTop + o.geometry.top;
        m_subreportOffset += o.geometry.left;
        ++m_subreportDepth;
        for (CData *d : inner->masters)
            runData(*d, m_options.parameters);
        --m_subreportDepth;
        m_subreportOffset = keepOffset;
        m_y = qMax(m_y, bandBottom);
    }

    int columnCount() const { return qMax(1, m_pb->page->columns); }

    // Where the current column starts, from the left margin, in pixels.
    double columnOffset() const
    {
        if (m_column == 0)
            return 0;
        const Page &page = *m_pb->page;
        if (m_column < page.columnPositions.size())
            return page.columnPositions[m_column] * kPxPerMm;
        const double width = page.columnWidth > 0 ? page.columnWidth : (page.paperWidth - page.leftMargin - page.rightMargin) / columnCount();
        return m_column * width * kPxPerMm;
    }

    void place(const CBand &b, const Measured &m, double offset = 0)
    {
        const double left = m_pb->page->leftMargin * kPxPerMm + offset + m_subreportOffset;
        for (size_t i = 0; i < b.objects.size(); ++i)
            placeObject(b.objects[i], left, m_y, m.texts[i], m.heights[i]);
        m_y += m.height;
        m_lowestY = qMax(m_lowestY, m_y);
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
        default: return;
        }
        if (item.kind == PreparedItem::Kind::Text || item.kind == PreparedItem::Kind::Barcode) {
            if (item.kind == PreparedItem::Kind::Text && text.isEmpty() && obj.frame.sides == 0 && obj.fill.isNone())
                return;
            item.text = qint32(m_page.texts.size());
            m_page.texts.append(text);
            if (o.bareTotalPages && text.contains(PreparedReport::totalPagesMarker()))
                m_page.totalPageTexts.append(item.text);
        }
        m_page.items.push_back(item);
    }

    const Report &m_report;
    const FillOptions &m_options;
    SymbolTable m_symbols;
    QHash<QString, Value> m_variables;
    std::vector<std::unique_ptr<CBand>> m_bands;
    std::vector<std::unique_ptr<CData>> m_datas;
    std::vector<std::unique_ptr<Source>> m_sources;
    std::vector<std::pair<int, int>> m_fieldSlots;
    std::deque<PageBands> m_pages;
    std::deque<Band> m_pageObjectBands;
    std::vector<CData *> m_running;
    std::vector<AggregateSlot> m_aggregates;
    QHash<const Expression *, int> m_aggregateIndex;
    QHash<QString, QFont> m_fonts;
    std::vector<std::pair<int, int>> m_outlineStack; // (depth, entry) of the enclosing entries

    const PageBands *m_pb = nullptr;
    CData *m_currentData = nullptr;
    PreparedReport m_result;
    PreparedPage m_page;
    double m_y = 0;
    double m_limit = 0;
    double m_contentTop = 0;
    double m_lowestY = 0; // the lowest band bottom of any column
    int m_column = 0;
    double m_subreportOffset = 0;
    int m_subreportDepth = 0;
    int m_pageCount = 0;
    int m_totalPages = 0;
    bool m_needsTwoPasses = false;
    bool m_counting = false;
    bool m_totalPlaceholder = false;
    double m_startDay = 0;
    double m_startTime = 0;
};

} // namespace

PreparedReport fillReport(const Report &report, const FillOptions &options)
{
    Filler filler(report, options);
    PreparedReport result = filler.run();
    result.finishTotalPages();
    return result;
}

} // namespace zv::report
