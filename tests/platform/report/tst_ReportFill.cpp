/*
 * Fills report layouts loaded from .fr3 test files with in-memory rows, and checks the prepared
 * pages: which texts are placed, in what order, on which page, and where in pixels. Each slot
 * builds MemoryRowSource data, passes it to fillReport through fill() keyed by data set name, and
 * reads the result through the placedTexts, textsOf and findText helpers. Several slots edit the
 * loaded layout first (object texts, band visibility, keepHeader, stretched) to isolate grouping,
 * aggregate flags, master-detail, subreports, page breaks, columns, disk paging, stretching,
 * character grids, display formats, errors or progress. initTestCase sets Brazilian regional
 * settings, which the expected number and date texts assume.
 */
#include "ReportTestHelpers.h"

#include "platform/core/DayNumber.h"
#include "platform/core/Error.h"
#include "platform/core/RegionalSettings.h"
#include "platform/report/data/RowSource.h"
#include "platform/report/fill/Fill.h"

#include <QRegularExpression>
#include <QtTest>

using namespace zv::report;
using zvtest::findText;
using zvtest::loadLayout;
using zvtest::placedTexts;
using zvtest::textsOf;

namespace {

// Ten millimetres converted at 96 pixels per inch, 25.4 mm to the inch, about 37.8 pixels;
// positions are compared within 0.01.
constexpr double kMargin = 10 * 96 / 25.4;

// Unscaled value with a number of decimal places: dec(1050, 2) is 10.50.
Value dec(qint64 unscaled, int scale) { return Value::fromDecimal(zv::Decimal(unscaled, scale)); }
Value txt(const char *s) { return Value::fromText(QString::fromUtf8(s)); }
Value num(qint64 v) { return Value::fromInteger(v); }

// VALOR sums to 10.50 + 1200.25 + 3.00 = 1213.75, the total listPrintsRowsTotalsAndPageCount
// expects.
MemoryRowSource sales()
{
    return MemoryRowSource({QStringLiteral("NOME"), QStringLiteral("VALOR")},
                           {{txt("Ana"), dec(1050, 2)}, {txt("Bia"), dec(120025, 2)}, {txt("Caio"), dec(300, 2)}});
}

// Clients by city and neighbourhood, in group order; Caio's zero the filter leaves out.
MemoryRowSource neighbourhoods()
{
    // Totals: Centro 5 + 7 = 12, Moema only Davi's 3, so SP 15, and RJ 2.
    return MemoryRowSource({QStringLiteral("CIDADE"), QStringLiteral("BAIRRO"), QStringLiteral("NOME"), QStringLiteral("VALOR")},
                           {{txt("SP"), txt("Centro"), txt("Ana"), num(5)},
                            {txt("SP"), txt("Centro"), txt("Bia"), num(7)},
                            {txt("SP"), txt("Moema"), txt("Caio"), num(0)},
                            {txt("SP"), txt("Moema"), txt("Davi"), num(3)},
                            {txt("RJ"), txt("Lapa"), txt("Eva"), num(2)}});
}

// Sources are held by pointer, so each MemoryRowSource must outlive the call; options arrive by
// value, so the caller's copy keeps its own sources.
PreparedReport fill(const Report &report, QHash<QString, RowSource *> sources, FillOptions options = {})
{
    options.sources = std::move(sources);
    return fillReport(report, options);
}

} // namespace

class tst_ReportFill : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian()); }

    void listPrintsRowsTotalsAndPageCount()
    {
        MemoryRowSource q1 = sales();
        // The layout reads data set "Q1", so that key must name the source.
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-list-with-sums.fr3")), {{QStringLiteral("Q1"), &q1}});
        QCOMPARE(r.pageCount(), 1);
        const auto placed = placedTexts(r);
        // Each row prints name, value and row number; the summary gives count 3, maximum 1200,25,
        // minimum 3 and average 1213.75 / 3 = 404.583, shown as 404,58.
        QCOMPARE(textsOf(placed),
                 QStringList({QStringLiteral("Lista de vendas"), QStringLiteral("Ana"), QStringLiteral("10,50"), QStringLiteral("1"),
                              QStringLiteral("Bia"), QStringLiteral("1.200,25"), QStringLiteral("2"), QStringLiteral("Caio"),
                              QStringLiteral("3,00"), QStringLiteral("3"), QStringLiteral("Total: 1.213,75"),
                              QStringLiteral("3 vendas, maior 1200,25, menor 3, média 404,58"),
                              QStringLiteral("Página 1 de 1")}));
        // Page header at the top margin, rows one band height apart below it.
        QVERIFY(qAbs(findText(placed, QStringLiteral("Lista de vendas"))->top - kMargin) < 0.01);
        // Ana is 30 pixels below the top margin and Bia 20 below Ana, so rows are 20 pixels apart.
        QVERIFY(qAbs(findText(placed, QStringLiteral("Ana"))->top - (kMargin + 30)) < 0.01);
        QVERIFY(qAbs(findText(placed, QStringLiteral("Bia"))->top - (kMargin + 50)) < 0.01);
        QVERIFY(qAbs(findText(placed, QStringLiteral("1.200,25"))->left - (kMargin + 400)) < 0.01);
        // The page footer stands at the bottom of the page.
        const double pageHeight = 297 * 96 / 25.4;
        QVERIFY(qAbs(findText(placed, QStringLiteral("Página 1 de 1"))->top - (pageHeight - kMargin - 20)) < 0.01);
    }

    void nestedGroupsCloseWithTheirOwnTotals()
    {
        MemoryRowSource q1 = neighbourhoods();
        // Each neighbourhood and city footer prints its own count and sum; Caio's zero row appears
        // in neither.
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-nested-groups-with-footers.fr3")), {{QStringLiteral("Q1"), &q1}});
        QCOMPARE(textsOf(placedTexts(r)),
                 QStringList({QStringLiteral("Cidade: SP"), QStringLiteral("Bairro: Centro"), QStringLiteral("1. Ana"),
                              QStringLiteral("2. Bia"), QStringLiteral("Bairro Centro: 2 clientes, 12"),
                              QStringLiteral("Bairro: Moema"), QStringLiteral("1. Davi"),
                              QStringLiteral("Bairro Moema: 1 clientes, 3"), QStringLiteral("Cidade SP: 3 clientes, 15"),
                              QStringLiteral("Cidade: RJ"), QStringLiteral("Bairro: Lapa"), QStringLiteral("1. Eva"),
                              QStringLiteral("Bairro Lapa: 1 clientes, 2"), QStringLiteral("Cidade RJ: 1 clientes, 2")}));
    }

    void groupHeadersShowTheirOwnGroupsTotals()
    {
        Report layout = loadLayout(QStringLiteral("report-nested-groups-with-footers.fr3"));
        // The headers print before their group's rows, yet must show the whole group's sum and
        // count.
        layout.findObject(u"mmCidade")->text = QStringLiteral("Cidade: [Q1.\"CIDADE\"] ([SUM(<Q1.\"VALOR\">, MasterData1)])");
        layout.findObject(u"mmBairro")->text = QStringLiteral("Bairro: [Q1.\"BAIRRO\"] ([COUNT(MasterData1)])");
        MemoryRowSource q1 = neighbourhoods();
        const QStringList texts = textsOf(placedTexts(fill(layout, {{QStringLiteral("Q1"), &q1}})));
        QCOMPARE(texts.filter(QRegularExpression(QStringLiteral("^(Cidade|Bairro):"))),
                 QStringList({QStringLiteral("Cidade: SP (15)"), QStringLiteral("Bairro: Centro (2)"), QStringLiteral("Bairro: Moema (1)"),
                              QStringLiteral("Cidade: RJ (2)"), QStringLiteral("Bairro: Lapa (1)")}));
    }

    void groupHeaderReprintedOnEveryPageShowsTheWholeGroup()
    {
        Report layout = loadLayout(QStringLiteral("report-group-new-page-and-page-totals.fr3"));
        // The group header now shows the group's row count.
        layout.findObject(u"mmCidade")->text = QStringLiteral("Cidade [Q1.\"CIDADE\"]: [COUNT(MasterData1)] nomes");
        QList<QList<Value>> rows;
        // 100 rows of one city spill over several pages, followed by one row of a second city.
        for (int i = 1; i <= 100; ++i)
            rows.append({txt("SP"), Value::fromText(QStringLiteral("N%1").arg(i)), num(1)});
        rows.append({txt("RJ"), txt("Eva"), num(1)});
        MemoryRowSource q1({QStringLiteral("CIDADE"), QStringLiteral("NOME"), QStringLiteral("VALOR")}, rows);
        const PreparedReport r = fill(layout, {{QStringLiteral("Q1"), &q1}});
        QVERIFY(r.pageCount() > 3);
        // Every page but the last belongs to SP, and each repeats the header with the full count
        // of 100, not that page's share.
        for (int i = 0; i + 1 < r.pageCount(); ++i)
            QVERIFY(r.page(i).texts.contains(QStringLiteral("Cidade SP: 100 nomes")));
        QVERIFY(r.page(r.pageCount() - 1).texts.contains(QStringLiteral("Cidade RJ: 1 nomes")));
    }

    void aggregateFlagsCountHiddenRowsAndRunOn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rowsVisible");
        QTest::addColumn<QStringList>("expected");
        // %1 takes the optional flags argument: none, 2 (running total), or 1 (hidden rows
        // counted).
        const QString sum = QStringLiteral("[SUM(<Q1.\"VALOR\">, MasterData1%1)]");
        QTest::newRow("per group") << sum.arg(QString()) << true << QStringList({QStringLiteral("15"), QStringLiteral("2")});
        // With flag 2 the city total keeps running instead of restarting: 15, then 15 + 2 = 17.
        QTest::newRow("running total") << sum.arg(QStringLiteral(", 2")) << true << QStringList({QStringLiteral("15"), QStringLiteral("17")});
        // Hidden rows add nothing by default, so both city totals are 0.
        QTest::newRow("hidden rows left out") << sum.arg(QString()) << false << QStringList({QStringLiteral("0"), QStringLiteral("0")});
        QTest::newRow("hidden rows counted") << sum.arg(QStringLiteral(", 1")) << false << QStringList({QStringLiteral("15"), QStringLiteral("2")});
    }

    void aggregateFlagsCountHiddenRowsAndRunOn()
    {
        QFETCH(QString, text);
        QFETCH(bool, rowsVisible);
        QFETCH(QStringList, expected);
        Report layout = loadLayout(QStringLiteral("report-nested-groups-with-footers.fr3"));
        layout.findObject(u"mmTotalCidade")->text = text;
        // Optionally hides the data rows, and always hides the neighbourhood bands so the only
        // totals printed are the city ones.
        for (Band &b : layout.pages[0].bands) {
            if (b.name == u"MasterData1")
                b.visible = rowsVisible;
            if (b.name == u"gfBairro" || b.name == u"ghBairro")
                b.visible = false;
        }
        // SP sums 5 + 10 = 15 and RJ 2.
        MemoryRowSource q1({QStringLiteral("CIDADE"), QStringLiteral("BAIRRO"), QStringLiteral("NOME"), QStringLiteral("VALOR")},
                           {{txt("SP"), txt("Centro"), txt("Ana"), num(5)}, {txt("SP"), txt("Moema"), txt("Bia"), num(10)},
                            {txt("RJ"), txt("Lapa"), txt("Eva"), num(2)}});
        const QStringList texts = textsOf(placedTexts(fill(layout, {{QStringLiteral("Q1"), &q1}})));
        QStringList totals;
        // Keeps texts starting with a digit and holding no dot; numbered data rows such as "1.
        // Ana" contain a dot and are dropped.
        for (const QString &t : texts)
            if (t.at(0).isDigit() && !t.contains(u'.'))
                totals.append(t);
        QCOMPARE(totals, expected);
    }

    void detailRowsFollowTheirMaster()
    {
        MemoryRowSource q1({QStringLiteral("CLIENTE"), QStringLiteral("NOME")},
                           {{num(1), txt("Ana")}, {num(2), txt("Bia")}, {num(3), txt("Caio")}});
        // The third argument links each detail row's CLIENTE to the master's key; Bia (2) has no
        // orders, so she gets no detail rows and no Soma line.
        MemoryRowSource q2({QStringLiteral("CLIENTE"), QStringLiteral("NUMERO"), QStringLiteral("TOTAL")},
                           {{num(1), num(10), dec(550, 2)}, {num(1), num(11), dec(450, 2)}, {num(3), num(30), dec(100, 2)}},
                           {QStringLiteral("CLIENTE=COD")});
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-master-detail.fr3")),
                                      {{QStringLiteral("Q1"), &q1}, {QStringLiteral("Q2"), &q2}});
        // Ana's order totals 5.50 + 4.50 = 10.00; Caio's single order 1.00.
        QCOMPARE(textsOf(placedTexts(r)),
                 QStringList({QStringLiteral("Cliente Ana"), QStringLiteral("Pedido 10 de Ana: 5,50"),
                              QStringLiteral("Pedido 11 de Ana: 4,50"), QStringLiteral("Soma 10,00"),
                              QStringLiteral("Cliente Bia"), QStringLiteral("Cliente Caio"),
                              QStringLiteral("Pedido 30 de Caio: 1,00"), QStringLiteral("Soma 1,00")}));
    }

    void subreportPrintsInsideItsBand()
    {
        MemoryRowSource q1({QStringLiteral("CLIENTE"), QStringLiteral("NOME")},
                           {{num(1), txt("Ana")}, {num(2), txt("Bia")}, {num(3), txt("Caio")}});
        MemoryRowSource q2({QStringLiteral("CLIENTE"), QStringLiteral("NUMERO")},
                           {{num(1), num(10)}, {num(1), num(11)}, {num(3), num(30)}}, {QStringLiteral("CLIENTE=COD")});
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-subreport-inside-band.fr3")),
                                      {{QStringLiteral("Q1"), &q1}, {QStringLiteral("Q2"), &q2}});
        QCOMPARE(r.pageCount(), 1);
        const auto placed = placedTexts(r);
        QCOMPARE(textsOf(placed),
                 QStringList({QStringLiteral("Cliente Ana"), QStringLiteral("Pedido 10"), QStringLiteral("Pedido 11"),
                              QStringLiteral("Cliente Bia"), QStringLiteral("Cliente Caio"), QStringLiteral("Pedido 30")}));
        const auto *ana = findText(placed, QStringLiteral("Cliente Ana"));
        const auto *p10 = findText(placed, QStringLiteral("Pedido 10"));
        // The subreport sits 40 pixels in from the margin and 20 below its master's text.
        QVERIFY(qAbs(p10->left - (kMargin + 40)) < 0.01);
        QVERIFY(qAbs(p10->top - (ana->top + 20)) < 0.01);
        // Ana's band grows to hold both orders; Bia's keeps its own height.
        QVERIFY(qAbs(findText(placed, QStringLiteral("Cliente Bia"))->top - (ana->top + 20 + 2 * 18)) < 0.01);
        // Bia's band is 40 pixels tall, so Caio starts 56 + 40 below Ana.
        QVERIFY(qAbs(findText(placed, QStringLiteral("Cliente Caio"))->top - (ana->top + 56 + 40)) < 0.01);
    }

    void pageBreaksNumberPagesAgainstTheTotal()
    {
        // No data sources: the layout produces its rows without reading any data set.
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-page-break-two-passes.fr3")), {});
        const auto placed = placedTexts(r);
        const int total = r.pageCount();
        QVERIFY(total >= 3);
        for (int page = 0; page < total; ++page) {
            // The last page uses a different footer text; every other page shows its number
            // against the final total.
            const QString footer = page + 1 == total ? QStringLiteral("Última página")
                                                     : QStringLiteral("Página %1 de %2").arg(page + 1).arg(total);
            const PreparedPage p = r.page(page);
            QVERIFY2(p.texts.contains(footer), qPrintable(footer));
        }
        // Every row once, in order; none crosses the bottom of the page.
        int row = 0;
        for (const auto &t : placed) {
            if (!t.text.startsWith(QStringLiteral("Linha ")))
                continue;
            QCOMPARE(t.text, QStringLiteral("Linha %1 na página %2").arg(++row).arg(t.page + 1));
            // Each 40-pixel row must end above the 20-pixel footer over the bottom margin.
            QVERIFY(t.top + 40 <= 297 * 96 / 25.4 - kMargin - 20 + 0.01);
        }
        QCOMPARE(row, 60);
        // The title only on the first page; the summary starts a page of its own.
        QCOMPARE(findText(placed, QStringLiteral("Relatório de linhas"))->page, 0);
        const auto *end = findText(placed, QStringLiteral("Fim do relatório"));
        QCOMPARE(end->page, total - 1);
        // The summary starts at the top margin of the last page.
        QVERIFY(qAbs(end->top - kMargin) < 0.01);
    }

    void groupStartsNewPageAndPageFootersTotalTheirPage()
    {
        MemoryRowSource q1({QStringLiteral("CIDADE"), QStringLiteral("NOME"), QStringLiteral("VALOR")},
                           {{txt("SP"), txt("Ana"), num(1)}, {txt("SP"), txt("Bia"), num(2)}, {txt("SP"), txt("Caio"), num(3)},
                            {txt("RJ"), txt("Davi"), num(10)}, {txt("RJ"), txt("Eva"), num(20)}});
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-group-new-page-and-page-totals.fr3")), {{QStringLiteral("Q1"), &q1}});
        QCOMPARE(r.pageCount(), 2);
        const auto placed = placedTexts(r);
        // An object standing on the page itself, 500 pixels in from the left margin, at the top
        // margin.
        QVERIFY(qAbs(findText(placed, QStringLiteral("Empresa Modelo"))->left - (kMargin + 500)) < 0.01);
        QVERIFY(qAbs(findText(placed, QStringLiteral("Empresa Modelo"))->top - kMargin) < 0.01);
        QCOMPARE(r.page(0).texts,
                 QStringList({QStringLiteral("Empresa Modelo"), QStringLiteral("Nome"), QStringLiteral("Lista"), QStringLiteral("Cidade SP"), QStringLiteral("Ana"),
                              QStringLiteral("detalhe de Ana"), QStringLiteral("Bia"), QStringLiteral("detalhe de Bia"),
                              QStringLiteral("Caio"), QStringLiteral("detalhe de Caio"), QStringLiteral("Subtotal da página: 6")}));
        // The data band's header comes again on the group's new page; objects standing on the
        // page itself are on every page.
        QCOMPARE(r.page(1).texts,
                 QStringList({QStringLiteral("Empresa Modelo"), QStringLiteral("Nome"), QStringLiteral("Lista"), QStringLiteral("Cidade RJ"), QStringLiteral("Davi"),
                              QStringLiteral("detalhe de Davi"), QStringLiteral("Eva"), QStringLiteral("detalhe de Eva"),
                              QStringLiteral("Subtotal da página: 30")}));
    }

    void rowsCountOnThePageTheyLandOnAndKeepTheirChild()
    {
        QList<QList<Value>> rows;
        // 100 rows of VALOR 1 spill over several pages.
        for (int i = 1; i <= 100; ++i)
            rows.append({txt("SP"), Value::fromText(QStringLiteral("N%1").arg(i)), num(1)});
        MemoryRowSource q1({QStringLiteral("CIDADE"), QStringLiteral("NOME"), QStringLiteral("VALOR")}, rows);
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-group-new-page-and-page-totals.fr3")), {{QStringLiteral("Q1"), &q1}});
        QVERIFY(r.pageCount() > 2);
        const QRegularExpression name(QStringLiteral("^N\\d+$"));
        int total = 0;
        for (int i = 0; i < r.pageCount(); ++i) {
            const QStringList texts = r.page(i).texts;
            const QStringList names = texts.filter(name);
            // The page footer sums VALOR on its own page, and each row is 1, so it equals the rows
            // that landed there.
            QCOMPARE(texts.last(), QStringLiteral("Subtotal da página: %1").arg(names.size()));
            for (const QString &t : names)
                QVERIFY2(texts.contains(QStringLiteral("detalhe de ") + t), qPrintable(t));
            // The data header and the city header appear exactly once on every page.
            QCOMPARE(texts.count(QStringLiteral("Lista")), 1);
            QCOMPARE(texts.count(QStringLiteral("Cidade SP")), 1);
            total += int(names.size());
        }
        QCOMPARE(total, 100);
    }

    void columnsFillDownThenAcross()
    {
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-two-columns.fr3")), {});
        const auto placed = placedTexts(r);
        // 1046 pixels of page below the header hold ten 100-pixel rows per column.
        const double contentTop = kMargin + 40;
        // The second column starts 95 millimetres right of the left margin.
        const double column2 = kMargin + 95 * 96 / 25.4;
        QCOMPARE(r.pageCount(), 2);
        const auto *first = findText(placed, QStringLiteral("Etiqueta 1"));
        const auto *tenth = findText(placed, QStringLiteral("Etiqueta 10"));
        const auto *eleventh = findText(placed, QStringLiteral("Etiqueta 11"));
        const auto *twentyFirst = findText(placed, QStringLiteral("Etiqueta 21"));
        QVERIFY(qAbs(first->left - kMargin) < 0.01 && qAbs(first->top - contentTop) < 0.01);
        // The tenth label sits nine 100-pixel rows below the first.
        QVERIFY(qAbs(tenth->left - kMargin) < 0.01 && qAbs(tenth->top - (contentTop + 900)) < 0.01);
        QVERIFY(qAbs(eleventh->left - column2) < 0.01 && qAbs(eleventh->top - contentTop) < 0.01);
        // Label 21 no longer fits two columns of ten, so it opens page 2 in the first column.
        QCOMPARE(twentyFirst->page, 1);
        QVERIFY(qAbs(twentyFirst->left - kMargin) < 0.01);
        // The summary spans the page below the lowest column.
        const auto *end = findText(placed, QStringLiteral("Fim"));
        QCOMPARE(end->page, 1);
        QVERIFY(qAbs(end->left - kMargin) < 0.01);
        // 500 pixels is five 100-pixel rows: the lowest column on page 2.
        QVERIFY(qAbs(end->top - (contentTop + 500)) < 0.01);
    }

    void headerKeptWithItsFirstRow_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("not kept") << false;
    }

    void headerKeptWithItsFirstRow()
    {
        QFETCH(bool, keep);
        Report layout = loadLayout(QStringLiteral("report-header-kept-with-first-row.fr3"));
        for (Band &b : layout.pages[0].bands)
            if (b.name == u"Header2")
                b.keepHeader = keep;
        const auto placed = placedTexts(fill(layout, {}));
        // The header fits below ten blocks, its first row does not.
        QCOMPARE(findText(placed, QStringLiteral("Item 1"))->page, 1);
        // With keepHeader the header moves to page 2 with its first row; without it, the header
        // stays alone on page 1.
        QCOMPARE(findText(placed, QStringLiteral("Itens"))->page, keep ? 1 : 0);
    }

    void pagesPastTheLimitAreReadBackFromDisk()
    {
        const Report layout = loadLayout(QStringLiteral("report-page-break-two-passes.fr3"));
        FillOptions inMemory;
        // With a limit of 1000 every page stays in memory.
        inMemory.memoryPageLimit = 1000;
        FillOptions onDisk;
        // With a limit of 1, every page but one goes to disk, yet reading back must give the same
        // texts.
        onDisk.memoryPageLimit = 1;
        const PreparedReport a = fill(layout, {}, inMemory);
        const PreparedReport b = fill(layout, {}, onDisk);
        QCOMPARE(a.pagesOnDisk(), 0);
        QCOMPARE(b.pagesOnDisk(), b.pageCount() - 1);
        QCOMPARE(textsOf(placedTexts(b)), textsOf(placedTexts(a)));
    }

    void stretchingTextPushesTheNextRowDown()
    {
        const QString longText = QStringLiteral("Um texto comprido que não cabe numa linha só e precisa quebrar em várias linhas");
        MemoryRowSource q1({QStringLiteral("TEXTO")}, {{Value::fromText(longText)}, {txt("curto")}});
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-stretching-text.fr3")), {{QStringLiteral("Q1"), &q1}});
        const auto placed = placedTexts(r);
        const auto *first = findText(placed, longText);
        const auto *second = findText(placed, QStringLiteral("curto"));
        // Longer than three 15-pixel lines once wrapped.
        QVERIFY(first->height > 3 * 15);
        // The next row starts where the stretched text ends.
        QVERIFY(qAbs(second->top - (first->top + first->height)) < 0.01);
        // The framed neighbour takes the band's full height.
        QVERIFY(qAbs(findText(placed, QStringLiteral("1"))->height - first->height) < 0.01);
        // This object keeps its designed height of 20.
        QCOMPARE(findText(placed, QStringLiteral("2"))->height, 20.0);

        // A band that does not stretch keeps its height, whatever its texts ask for.
        Report fixed = loadLayout(QStringLiteral("report-stretching-text.fr3"));
        // The first band of the first page is assumed to be the data band that holds these rows.
        fixed.pages[0].bands[0].stretched = false;
        const auto rows = placedTexts(fill(fixed, {{QStringLiteral("Q1"), &q1}}));
        // Without stretching, rows stay one band height, 20 pixels, apart.
        QCOMPARE(findText(rows, QStringLiteral("curto"))->top - findText(rows, longText)->top, 20.0);
    }

    void dotMatrixTextsSitOnTheCharacterGrid()
    {
        MemoryRowSource q1({QStringLiteral("NOME"), QStringLiteral("VALOR")}, {{txt("Parafuso"), num(12)}, {txt("Porca"), num(3)}});
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-dot-matrix-grid.fr3")), {{QStringLiteral("Q1"), &q1}});
        const auto placed = placedTexts(r);
        QCOMPARE(placed.size(), 5);
        for (const auto &t : placed) {
            // Every left edge must be a whole multiple of 9.6 pixels and every top a multiple of
            // 16.
            const double column = t.left / 9.6;
            const double line = t.top / 16;
            QVERIFY2(qAbs(column - qRound(column)) < 1e-3 && qAbs(line - qRound(line)) < 1e-3, qPrintable(t.text));
        }
        QCOMPARE(qRound(findText(placed, QStringLiteral("NOTA DE ENTREGA"))->left / 9.6), 2);
        QCOMPARE(qRound(findText(placed, QStringLiteral("12"))->left / 9.6), 30);
        QCOMPARE(qRound(findText(placed, QStringLiteral("Porca"))->top / 16), 3);
        // The first style is the grid's monospaced font.
        QCOMPARE(r.style(0).font.name, QStringLiteral("Courier New"));
    }

    void displayFormatsShapeTheTexts()
    {
        MemoryRowSource q1({QStringLiteral("VALOR"), QStringLiteral("DATA"), QStringLiteral("ATIVO"), QStringLiteral("NOME")},
                           {{dec(123450, 2), Value::fromDateTime(zv::toDayNumber(QDate(2024, 3, 5))), Value::fromBool(true), txt("Ana")}});
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-display-formats.fr3")), {{QStringLiteral("Q1"), &q1}});
        // One text per display object, each shaped by its own format: 1234.50 with two or three
        // decimals, the date, and the boolean as "Sim".
        QCOMPARE(textsOf(placedTexts(r)),
                 QStringList({QStringLiteral("1.234,50"), QStringLiteral("1.234,500"), QStringLiteral("05/03/2024"),
                              QStringLiteral("Sim"), QStringLiteral("Ana"), QStringLiteral("Valor: 1234,50"),
                              QStringLiteral("[sem expressão]")}));
        const PreparedPage p = r.page(0);
        // The last item is a check box, checked.
        QCOMPARE(p.items.back().kind, PreparedItem::Kind::CheckBox);
        QVERIFY(p.items.back().checked);
    }

    void layoutErrorsNameTheObject_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The message names the object for a malformed expression, the field for an unknown field,
        // and the data set for an unknown one.
        QTest::newRow("malformed") << QStringLiteral("[Q1.\"NOME\" +]") << QStringLiteral("mmNome");
        QTest::newRow("unknown field") << QStringLiteral("[Q1.\"SOBRENOME\"]") << QStringLiteral("SOBRENOME");
        QTest::newRow("unknown dataset") << QStringLiteral("[Q9.\"NOME\"]") << QStringLiteral("Q9");
    }

    void layoutErrorsNameTheObject()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Report layout = loadLayout(QStringLiteral("report-list-with-sums.fr3"));
        layout.findObject(u"mmNome")->text = text;
        MemoryRowSource q1 = sales();
        try {
            fill(layout, {{QStringLiteral("Q1"), &q1}});
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
    }

    void progressCancelsAndPagesAreHandedOutAsFinished()
    {
        const Report layout = loadLayout(QStringLiteral("report-list-with-sums.fr3"));
        QList<QList<Value>> rows;
        for (int i = 0; i < 200; ++i)
            rows.append({Value::fromText(QStringLiteral("Cliente %1").arg(i)), num(i)});
        MemoryRowSource q1({QStringLiteral("NOME"), QStringLiteral("VALOR")}, rows);
        FillOptions options;
        QList<int> ready;
        QStringList firstTexts;
        // Called as each page is finished; at page 0 it saves that page's texts as they stand
        // then.
        options.pageReady = [&](const PreparedReport &report, int page) {
            ready.append(page);
            if (page == 0)
                firstTexts = report.page(0).texts;
        };
        const PreparedReport r = fill(layout, {{QStringLiteral("Q1"), &q1}}, options);
        QVERIFY(r.pageCount() > 2);
        QList<int> expected;
        for (int i = 0; i < r.pageCount(); ++i)
            expected.append(i);
        // Each page is handed out exactly once, in order.
        QCOMPARE(ready, expected);
        // Shown early, the first page names the pages filled so far as the total.
        QCOMPARE(firstTexts.mid(0, firstTexts.size() - 1), r.page(0).texts.mid(0, firstTexts.size() - 1));
        // When handed out, the first page knew of one page, so its footer read "Página 1 de 1";
        // the final copy shows the real total.
        QCOMPARE(firstTexts.last(), QStringLiteral("Página 1 de 1"));
        QCOMPARE(r.page(0).texts.last(), QStringLiteral("Página 1 de %1").arg(r.pageCount()));

        options.pageReady = {};
        int seen = 0;
        // progress gets the count of pages filled so far; returning false cancels. At 2 pages it
        // returns false, so the fill throws FillCancelled.
        options.progress = [&](int pages) { seen = pages; return pages < 2; };
        QVERIFY_THROWS_EXCEPTION(FillCancelled, fill(layout, {{QStringLiteral("Q1"), &q1}}, options));
        QCOMPARE(seen, 2);
    }
};

// Unlike the expression test, this one creates a full application object.
QTEST_MAIN(tst_ReportFill)
#include "tst_ReportFill.moc"
