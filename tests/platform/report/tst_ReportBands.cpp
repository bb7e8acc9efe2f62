/*
 * Tests how the report fill lays out bands, with rows drawn from a Firebird server. initTestCase
 * creates a database of clients, orders and numbers, then opens one attachment and one transaction
 * that every test shares. Each test loads a layout fixture and adjusts band flags. It then fills
 * the layout through FirebirdRowSource objects bound by dataset name and checks the page, position
 * and text of the placed items. cleanupTestCase clears m_sources before resetting the transaction
 * and then the attachment, the reverse of the order they were made in.
 */
#include "ReportTestHelpers.h"

#include "platform/core/RegionalSettings.h"
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/report/data/FirebirdRowSource.h"
#include "platform/report/fill/Fill.h"
#include "support/TestServers.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>
#include <optional>

using namespace zv::report;
using zvtest::findText;
using zvtest::loadLayout;
using zvtest::placedTexts;
using zvtest::textsOf;

namespace {

// Positions are in pixels at 96 per inch: the 10 mm margin is 10 * 96 / 25.4, about 37.8, and the
// 297 mm page height is about 1122.5.
constexpr double kMargin = 10 * 96 / 25.4;
constexpr double kPageHeight = 297 * 96 / 25.4;

} // namespace

// Band features on layouts whose rows come from queries on a real server.
class tst_ReportBands : public QObject {
    Q_OBJECT

    std::optional<zv::fb::Attachment> m_attachment;
    // The transaction is started on m_attachment and is reset before it; std::optional lets both
    // be created in initTestCase and torn down in order.
    std::optional<zv::fb::Transaction> m_tx;
    // The sources are built from the attachment and transaction. Each fill call appends to this
    // list, and only masterPrintsWithEmptyDetailOnlyWhenAsked and cleanupTestCase clear it.
    std::vector<std::unique_ptr<FirebirdRowSource>> m_sources;

    // Fills the layout with a query for each of its datasets, by their user names.
    PreparedReport fill(const Report &layout)
    {
        FillOptions options;
        // Each dataset of the layout gets its own source running that dataset's SQL, keyed by the
        // dataset's user name.
        for (const DataSetDefinition &def : layout.dataPage.dataSets) {
            m_sources.push_back(std::make_unique<FirebirdRowSource>(*m_attachment, *m_tx, def.sql));
            options.sources.insert(def.userName, m_sources.back().get());
        }
        return fillReport(layout, options);
    }

    // Looks only among the first page's bands and returns a reference that the test edits in
    // place; an unknown name aborts the run with qFatal.
    static Band &band(Report &layout, QStringView name)
    {
        for (Band &b : layout.pages[0].bands)
            if (b.name == name)
                return b;
        qFatal("no band");
    }

private slots:
    void initTestCase()
    {
        // The expected texts are written with comma decimals, such as 10,00, to match these
        // regional settings.
        zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian());
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        using namespace zv::fb;
        Client &client = Client::load(fb.clientLib);
        const QString path = fb.makeFolder(QStringLiteral("bandas")) + QStringLiteral("/bandas.fdb");
        const ConnectionParams params{fb.serverText(), path, fb.user, fb.password, QStringLiteral("UTF8"), {}};
        {
            // Schema and rows are created through a first attachment that closes at the end of
            // this scope, before the attachment the tests use connects. In the block below, order
            // numbers are c * 100 + i, so client C17 has orders 1701 to 1706 and C21 has 2101 to
            // 2160. Clients 1 and 3 get orders 10 and 30.
            Attachment a = Attachment::create(client, params);
            a.executeAndCommit(QStringLiteral("create table CLIENTES (CLIENTE integer, NOME varchar(30), CIDADE varchar(20), VALOR numeric(15,2))"));
            a.executeAndCommit(QStringLiteral("create table PEDIDOS (NUMERO integer, CLIENTE integer, TOTAL integer)"));
            a.executeAndCommit(QStringLiteral("create table NUMEROS (N integer)"));
            a.executeAndCommit(QStringLiteral("insert into CLIENTES values (1, 'Ana', 'Santos', 10.5)"));
            a.executeAndCommit(QStringLiteral("insert into CLIENTES values (2, 'João', 'Campinas', 100)"));
            a.executeAndCommit(QStringLiteral("insert into CLIENTES values (3, 'Caio', 'Campinas', 7.25)"));
            a.executeAndCommit(QStringLiteral("insert into CLIENTES values (4, 'Bia', 'Campinas', 20)"));
            // Clients 11 to 20 have six orders each; client 21 more than a page holds; client 4
            // none. Totals are the order numbers, so a page's texts tell its total.
            a.executeAndCommit(QStringLiteral(
                "execute block as declare c integer = 11; declare i integer; begin "
                "while (c <= 21) do begin "
                "  insert into CLIENTES values (:c, 'C' || :c, 'Outra', 1); i = 1; "
                "  while (i <= iif(c = 21, 60, 6)) do begin "
                "    insert into PEDIDOS values (:c * 100 + :i, :c, :c * 100 + :i); i = i + 1; end "
                "  c = c + 1; end "
                "insert into PEDIDOS values (10, 1, 10); insert into PEDIDOS values (30, 3, 30); "
                "i = 1; while (i <= 200) do begin insert into NUMEROS values (:i); i = i + 1; end "
                "end"));
        }
        m_attachment.emplace(Attachment::connect(client, params));
        m_tx.emplace(m_attachment->startTransaction({true, true}));
    }

    void cleanupTestCase()
    {
        // Sources go first, since they were made from the transaction and the attachment; the
        // transaction then goes before the attachment it was started on.
        m_sources.clear();
        m_tx.reset();
        m_attachment.reset();
    }

    void masterPrintsWithEmptyDetailOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("printIfEmpty");
        QTest::newRow("printed") << true;
        QTest::newRow("left out") << false;
    }

    void masterPrintsWithEmptyDetailOnlyWhenAsked()
    {
        QFETCH(bool, printIfEmpty);
        Report layout = loadLayout(QStringLiteral("report-master-detail.fr3"));
        // João (2) and Bia (4) have no orders, so their headers drop out of the expected list when
        // printIfDetailEmpty is false.
        band(layout, u"MasterData1").printIfDetailEmpty = printIfEmpty;
        // Drops sources left by earlier fills before adding the two this test binds by index.
        m_sources.clear();
        // Q1 is narrowed to clients 1 to 4, so the master lists Ana, João, Caio and Bia in that
        // order; Q2 keeps the layout's own Pedidos SQL.
        m_sources.push_back(std::make_unique<FirebirdRowSource>(*m_attachment, *m_tx,
                                                                QStringLiteral("select CLIENTE, NOME from CLIENTES where CLIENTE < 5 order by CLIENTE")));
        m_sources.push_back(std::make_unique<FirebirdRowSource>(*m_attachment, *m_tx, layout.findDataSet(u"Pedidos")->sql));
        FillOptions options;
        options.sources.insert(QStringLiteral("Q1"), m_sources[0].get());
        options.sources.insert(QStringLiteral("Q2"), m_sources[1].get());
        // Ana has only order 10 and Caio only order 30, so each is followed by one order line and
        // a sum equal to it.
        QStringList expected({QStringLiteral("Cliente Ana"), QStringLiteral("Pedido 10 de Ana: 10,00"), QStringLiteral("Soma 10,00"),
                              QStringLiteral("Cliente João"), QStringLiteral("Cliente Caio"),
                              QStringLiteral("Pedido 30 de Caio: 30,00"), QStringLiteral("Soma 30,00"), QStringLiteral("Cliente Bia")});
        if (!printIfEmpty) {
            expected.removeAll(QStringLiteral("Cliente João"));
            expected.removeAll(QStringLiteral("Cliente Bia"));
        }
        QCOMPARE(textsOf(placedTexts(fillReport(layout, options))), expected);
    }

    void blockMovesWholeToTheNextPage_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("reprint");
        const QString details = QStringLiteral("report-master-kept-with-details.fr3");
        const QString group = QStringLiteral("report-group-kept-together.fr3");
        const QString master = QStringLiteral("MasterData1");
        const QString header = QStringLiteral("ghCliente");
        // client is the header text before the client number: the detail fixture prints Cliente
        // C17 and the group fixture Cliente 17, since the lookups below append 17 and 21 to it.
        QTest::newRow("master, KeepDetail") << details << master << QStringLiteral("KeepDetail") << QStringLiteral("Cliente C") << false;
        QTest::newRow("master, KeepTogether") << details << master << QStringLiteral("KeepTogether") << QStringLiteral("Cliente C") << false;
        QTest::newRow("master, neither") << details << master << QString() << QStringLiteral("Cliente C") << false;
        QTest::newRow("group, KeepTogether") << group << header << QStringLiteral("KeepTogether") << QStringLiteral("Cliente ") << false;
        QTest::newRow("group, KeepTogether, reprinted") << group << header << QStringLiteral("KeepTogether") << QStringLiteral("Cliente ") << true;
        QTest::newRow("group, neither") << group << header << QString() << QStringLiteral("Cliente ") << false;
    }

    // A client with its six orders and its sum takes 160 pixels: six fill the first page, the
    // seventh does not fit below them.
    void blockMovesWholeToTheNextPage()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, band);
        QFETCH(QString, property);
        QFETCH(QString, client);
        QFETCH(bool, reprint);
        Report layout = loadLayout(fixture);
        Band &b = tst_ReportBands::band(layout, band);
        // At most one of keepDetail and keepTogether is set, taken from the property column; an
        // empty property leaves both off and gives the unkept baseline.
        b.keepDetail = property == u"KeepDetail";
        b.keepTogether = property == u"KeepTogether";
        b.reprintOnNewPage = reprint;
        const PreparedReport r = fill(layout);
        const auto placed = placedTexts(r);
        // Either named property counts as kept: the seventh client's block is then expected to
        // move whole rather than begin at the foot of page 0.
        const bool kept = !property.isEmpty();

        const auto *seventh = findText(placed, client + QStringLiteral("17"));
        const auto *lastOrder = findText(placed, QStringLiteral("Pedido 1706"));
        // Order 1706 lands on page 1 in every row; only the page of the client's header differs.
        QCOMPARE(lastOrder->page, 1);
        QCOMPARE(seventh->page, kept ? 1 : 0);
        if (kept) {
            // Once moved, the header tops page 1 at the margin and its first order sits 20 pixels
            // below it.
            QVERIFY(qAbs(seventh->top - kMargin) < 0.01);
            QVERIFY(qAbs(findText(placed, QStringLiteral("Pedido 1701"))->top - (kMargin + 20)) < 0.01);
        }
        // Larger than a page, the last client starts on a page of its own and goes on over
        // the next one.
        const auto *big = findText(placed, client + QStringLiteral("21"));
        // Client 21's 60 orders cannot fit on one page, so keeping it only moves its start to a
        // page top. Its last order, 2160, lands on the last page and its first, 2101, on an
        // earlier one.
        if (kept)
            QVERIFY(qAbs(big->top - kMargin) < 0.01);
        QCOMPARE(findText(placed, QStringLiteral("Pedido 2160"))->page, r.pageCount() - 1);
        QVERIFY(findText(placed, QStringLiteral("Pedido 2101"))->page < r.pageCount() - 1);
        // A header printed again on new pages comes once with the group it moved with, and
        // again where a group goes on.
        QCOMPARE(r.page(1).texts.count(client + QStringLiteral("17")), kept ? 1 : 0);
        QCOMPARE(r.page(r.pageCount() - 1).texts.count(client + QStringLiteral("21")), reprint ? 1 : 0);

        // Every order once; each page's footer totals the orders printed on it.
        static const QRegularExpression order(QStringLiteral("^Pedido (\\d+)$"));
        int orders = 0;
        for (int page = 0; page < r.pageCount(); ++page) {
            qint64 sum = 0;
            const PreparedPage p = r.page(page);
            for (const QString &t : p.texts)
                if (const auto m = order.match(t); m.hasMatch()) {
                    sum += m.captured(1).toInt();
                    ++orders;
                }
            // The footer is the last text on each page and totals the order numbers placed there:
            // a second page holding only orders 1701 and 1702 would end with Pedidos da página 2:
            // 3403.
            QCOMPARE(p.texts.last(), QStringLiteral("Pedidos da página %1: %2").arg(page + 1).arg(sum));
            // Every text on the page must end within the bottom margin, with 0.01 of slack for
            // rounding.
            for (const auto &t : placed)
                if (t.page == page)
                    QVERIFY2(t.top + t.height <= kPageHeight - kMargin + 0.01, qPrintable(t.text));
        }
        // Ten clients with six orders each plus client 21's 60 make 120, each counted once, so a
        // move neither loses nor repeats an order.
        QCOMPARE(orders, 10 * 6 + 60);
    }

    void movedBlockTakesItsOutlineAndPageNumbersAlong_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("client");
        QTest::newRow("group") << QStringLiteral("report-group-kept-together.fr3") << QStringLiteral("ghCliente")
                               << QStringLiteral("Cliente ");
        QTest::newRow("master with details") << QStringLiteral("report-master-kept-with-details.fr3")
                                             << QStringLiteral("MasterData1") << QStringLiteral("Cliente C");
    }

    // The seventh client's block is placed on the first page, then moves to the second: its
    // outline entry and the page numbers in its texts must follow it there.
    void movedBlockTakesItsOutlineAndPageNumbersAlong()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, band);
        QFETCH(QString, client);
        Report layout = loadLayout(fixture);
        Band &kept = tst_ReportBands::band(layout, band);
        kept.keepTogether = true;
        // Each block's outline entry is its client number, so the client prefix joined to an
        // entry's text rebuilds the header text the entry should point at.
        kept.outlineText = QStringLiteral("Q1.\"CLIENTE\"");
        for (Band &b : layout.pages[0].bands)
            for (ReportObject &o : b.objects)
                if (o.name == u"mmCliente" || o.name == u"mmPedido")
                    o.text += QStringLiteral(" na página [Page#]");
        const PreparedReport r = fill(layout);
        const auto placed = placedTexts(r);

        static const QRegularExpression onPage(QStringLiteral(" na página (\\d+)$"));
        int numbered = 0;
        for (const auto &t : placed)
            if (const auto m = onPage.match(t.text); m.hasMatch()) {
                // Printed page numbers start at 1, while PlacedText.page counts from 0.
                QVERIFY2(m.captured(1).toInt() == t.page + 1, qPrintable(t.text));
                ++numbered;
            }
        // 11 headers plus 10 * 6 + 60 orders, the same 120 orders counted in
        // blockMovesWholeToTheNextPage.
        QCOMPARE(numbered, 11 + 120);
        QVERIFY(findText(placed, client + QStringLiteral("17 na página 2")));
        QVERIFY(findText(placed, QStringLiteral("Pedido 1701 na página 2")));

        QCOMPARE(r.outline.size(), 11);
        for (const OutlineEntry &e : r.outline) {
            // The lookup uses the page the entry records, so an entry left on the block's first
            // page finds no text and the check fails.
            const auto *t = findText(placed, client + e.text + QStringLiteral(" na página %1").arg(e.page + 1));
            QVERIFY2(t, qPrintable(e.text));
            QCOMPARE(e.page, t->page);
            // The entry's top must also match the header's, so the entry moved down with the block
            // as well as across pages.
            QVERIFY2(qAbs(e.top - t->top) < 0.01, qPrintable(e.text));
        }
    }

    // Two groups fill the first column; the third does not fit below them and moves to the
    // second column, where it ends higher than the first column's two: the summary goes on
    // below the first column, on the same page.
    void summaryFollowsTheColumnsAfterABlockMovedOut()
    {
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-columns-group-moved-before-summary.fr3")));
        const auto placed = placedTexts(r);
        const auto *third = findText(placed, QStringLiteral("Grupo 2"));
        QCOMPARE(third->page, 0);
        // The second column starts 95 mm, about 359.1 pixels, right of the first.
        QVERIFY(qAbs(third->left - (kMargin + 95 * 96 / 25.4)) < 0.01);
        QVERIFY(qAbs(third->top - kMargin) < 0.01);
        QCOMPARE(r.pageCount(), 1);
        const auto *summary = findText(placed, QStringLiteral("Fim da lista"));
        QCOMPARE(summary->page, 0);
        QVERIFY(qAbs(summary->left - kMargin) < 0.01);
        // The first column holds two groups of 120 pixels each, so the summary starts 240 pixels
        // below the margin on page 0.
        QVERIFY(qAbs(summary->top - (kMargin + 2 * 120)) < 0.01);
    }

    void footerTakesTheLastRowAlong_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("not kept") << false;
    }

    void footerTakesTheLastRowAlong()
    {
        QFETCH(bool, keep);
        Report layout = loadLayout(QStringLiteral("report-footer-kept-with-last-row.fr3"));
        // When keepFooter is set, the last row moves along with a footer that does not fit, so
        // page 2 holds row 52 and the footer and page 1 keeps 51 rows.
        band(layout, u"Footer1").keepFooter = keep;
        const PreparedReport r = fill(layout);
        QCOMPARE(r.pageCount(), 2);
        // Fifty-two rows fill the first page exactly; the footer does not fit below them.
        const QStringList second = r.page(1).texts;
        if (keep)
            QCOMPARE(second, QStringList({QStringLiteral("Linha 52"), QStringLiteral("Fim da lista: 52 linhas")}));
        else
            QCOMPARE(second, QStringList({QStringLiteral("Fim da lista: 52 linhas")}));
        QCOMPARE(r.page(0).texts.size(), keep ? 51 : 52);
        const auto placed = placedTexts(r);
        // When kept, the footer sits 20 pixels down, right below row 52; otherwise it takes the
        // top of page 2.
        QVERIFY(qAbs(findText(placed, QStringLiteral("Fim da lista: 52 linhas"))->top - (kMargin + (keep ? 20 : 0))) < 0.01);
    }

    void groupHeadersShowTheTotalsOfTheirGroup()
    {
        Report layout = loadLayout(QStringLiteral("report-group-header-totals.fr3"));
        // Ordered by city, then name, so Campinas comes before Santos with sorted names inside.
        // Campinas sums 100 + 7.25 + 20 = 127.25 and Santos 10.50, 137.75 in all; the group
        // headers must show these totals before their rows are placed.
        layout.findDataSet(u"Clientes")->sql = QStringLiteral("select CIDADE, NOME, VALOR from CLIENTES where CLIENTE < 10 order by CIDADE, NOME");
        const PreparedReport r = fill(layout);
        QCOMPARE(textsOf(placedTexts(r)),
                 QStringList({QStringLiteral("Total geral: 137,75 em 4 clientes"),
                              QStringLiteral("Campinas: 3 clientes, 127,25, maior 100"), QStringLiteral("1. Bia"),
                              QStringLiteral("2. Caio"), QStringLiteral("3. João"), QStringLiteral("Fim de Campinas: 127,25"),
                              QStringLiteral("Santos: 1 clientes, 10,50, maior 10,5"), QStringLiteral("1. Ana"),
                              QStringLiteral("Fim de Santos: 10,50")}));
    }

    void longTextSplitsOverPagesWhereTheBandAllowsIt_data()
    {
        QTest::addColumn<bool>("allowSplit");
        QTest::newRow("split") << true;
        QTest::newRow("moved whole") << false;
    }

    void longTextSplitsOverPagesWhereTheBandAllowsIt()
    {
        QFETCH(bool, allowSplit);
        Report layout = loadLayout(QStringLiteral("report-long-text-split.fr3"));
        band(layout, u"MasterData1").allowSplit = allowSplit;
        const PreparedReport r = fill(layout);
        const auto placed = placedTexts(r);
        QList<zvtest::PlacedText> parts;
        // The long text's pieces are the placed items starting with palavra; each page's piece is
        // a separate item.
        for (const auto &t : placed)
            if (t.text.startsWith(u"palavra"))
                parts.append(t);
        const auto *second = findText(placed, QStringLiteral("2."));
        const auto *third = findText(placed, QStringLiteral("linha 3"));
        if (!allowSplit) {
            // Taller than the room left, the row starts the next page.
            QCOMPARE(parts.size(), 1);
            QCOMPARE(parts[0].page, 1);
            QVERIFY(qAbs(parts[0].top - kMargin) < 0.01);
            return;
        }
        // The text goes on from right below the first row, over as many pages as it needs,
        // every part within the page; the next row follows its last part.
        QVERIFY(parts.size() >= 2);
        QCOMPARE(second->page, 0);
        QVERIFY(qAbs(parts[0].top - (kMargin + 20)) < 0.01);
        QStringList words;
        // Part i must lie on page i: the first starts 20 pixels below the margin on page 0, and
        // each later part starts at the top margin of the next page.
        for (int i = 0; i < parts.size(); ++i) {
            QCOMPARE(parts[i].page, i);
            if (i > 0)
                QVERIFY(qAbs(parts[i].top - kMargin) < 0.01);
            QVERIFY(parts[i].top + parts[i].height <= kPageHeight - kMargin + 0.01);
            words += parts[i].text.split(u' ', Qt::SkipEmptyParts);
        }
        // Splitting must neither drop nor repeat words: the parts hold 500 words in all, each
        // containing palavra.
        QCOMPARE(words.size(), 500);
        QVERIFY(words.filter(QStringLiteral("palavra")).size() == 500);
        QCOMPARE(third->page, parts.last().page);
        QVERIFY(qAbs(third->top - (parts.last().top + parts.last().height)) < 0.01);
    }

    void columnsHaveTheirOwnHeadersAndFooters()
    {
        const PreparedReport r = fill(loadLayout(QStringLiteral("report-columns-with-headers-and-footers.fr3")));
        QCOMPARE(r.pageCount(), 2);
        // Columns start 95 mm apart; the column header sits 40 pixels below the margin, and rows
        // begin 20 pixels under it.
        const double column2 = kMargin + 95 * 96 / 25.4;
        const double headerTop = kMargin + 40;
        const double contentTop = headerTop + 20;
        // 966 pixels between the column header and the room kept for the footer hold nine rows.
        struct Expected {
            int page;
            double left;
            QString first;
            int rows;
        };
        // With nine rows a column, page 0 holds labels 1 to 18, and page 1's first column holds
        // the remaining 7, labels 19 to 25.
        const QList<Expected> columns({{0, kMargin, QStringLiteral("Etiqueta 1"), 9},
                                       {0, column2, QStringLiteral("Etiqueta 10"), 9},
                                       {1, kMargin, QStringLiteral("Etiqueta 19"), 7}});
        const auto placed = placedTexts(r);
        QList<const zvtest::PlacedText *> headers, footers;
        for (const auto &t : placed) {
            // Headers and footers are collected in placement order; the test expects that order to
            // run column by column, so the i-th of each pairs with columns[i].
            if (t.text == u"Número")
                headers.append(&t);
            if (t.text.endsWith(u" nesta coluna"))
                footers.append(&t);
        }
        QCOMPARE(headers.size(), columns.size());
        QCOMPARE(footers.size(), columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const Expected &c = columns[i];
            QCOMPARE(headers[i]->page, c.page);
            QVERIFY(qAbs(headers[i]->left - c.left) < 0.01 && qAbs(headers[i]->top - headerTop) < 0.01);
            const auto *first = findText(placed, c.first);
            QCOMPARE(first->page, c.page);
            QVERIFY(qAbs(first->left - c.left) < 0.01 && qAbs(first->top - contentTop) < 0.01);
            // The footer closes the column right below its last row and counts its rows.
            QCOMPARE(footers[i]->text, QStringLiteral("%1 nesta coluna").arg(c.rows));
            QCOMPARE(footers[i]->page, c.page);
            // Rows are 100 pixels tall here, so nine rows put the footer 900 pixels below the
            // first row's top.
            QVERIFY(qAbs(footers[i]->left - c.left) < 0.01 && qAbs(footers[i]->top - (contentTop + c.rows * 100)) < 0.01);
        }
    }
};

QTEST_MAIN(tst_ReportBands)
#include "tst_ReportBands.moc"
