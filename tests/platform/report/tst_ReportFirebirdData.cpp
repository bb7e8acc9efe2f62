/*
 * Tests Firebird-backed report data in two ways: FirebirdRowSource::positionalSql turning named
 * :parameters into ? placeholders, and two row sources feeding a master-detail layout through
 * fillReport. The server test creates a fresh database and fills it. It then reconnects and runs
 * the SQL stored in the layout's own datasets. Both sources share one attachment and one
 * transaction. It needs the server that ZV_REQUIRE_SERVER obtains as firebirdServer.
 */
#include "ReportTestHelpers.h"

#include "platform/core/Error.h"
#include "platform/core/RegionalSettings.h"
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/report/data/FirebirdRowSource.h"
#include "platform/report/fill/Fill.h"
#include "support/TestServers.h"

#include <QtTest>

using namespace zv::report;

class tst_ReportFirebirdData : public QObject {
    Q_OBJECT

private slots:
    // Brazilian settings make filled amounts use a decimal comma, as in "5,50" below, so the
    // expected texts depend on this running before the tests.
    void initTestCase() { zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian()); }

    void namedParametersBecomePositional_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("names");
        // Names come back upper-cased and in order of appearance, so ":Cliente" yields "CLIENTE",
        // and the digit after the underscore stays part of "DATA_1".
        QTest::newRow("two") << QStringLiteral("select * from T where A = :Cliente and B > :DATA_1")
                             << QStringLiteral("select * from T where A = ? and B > ?")
                             << QStringList({QStringLiteral("CLIENTE"), QStringLiteral("DATA_1")});
        // Colons inside a single-quoted literal or a double-quoted identifier are not parameters,
        // so only the bare ":C" is replaced and listed.
        QTest::newRow("quoted colons stay") << QStringLiteral("select ':X', \"a:b\" from T where C = :C")
                                            << QStringLiteral("select ':X', \"a:b\" from T where C = ?")
                                            << QStringList({QStringLiteral("C")});
        // Without parameters the SQL passes through unchanged and the name list stays empty.
        QTest::newRow("none") << QStringLiteral("select 1 from rdb$database") << QStringLiteral("select 1 from rdb$database")
                              << QStringList();
    }

    void namedParametersBecomePositional()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, names);
        QStringList found;
        // positionalSql returns the rewritten text and fills found as an output argument, so both
        // are checked from one call.
        QCOMPARE(FirebirdRowSource::positionalSql(sql, found), expected);
        QCOMPARE(found, names);
    }

    void masterDetailQueriesFillFromTheServer()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        using namespace zv::fb;
        Client &client = Client::load(fb.clientLib);
        const QString path = fb.makeFolder(QStringLiteral("relatorio")) + QStringLiteral("/relatorio.fdb");
        // The same params are used to create the database and later to reconnect. The UTF8
        // character set is what lets 'João' come back intact in the filled text.
        const ConnectionParams params{fb.serverText(), path, fb.user, fb.password, QStringLiteral("UTF8"), {}};
        {
            // Schema and rows are made in their own scope, so this attachment is destroyed before
            // the report attaches again with Attachment::connect. Each statement is committed on
            // its own.
            Attachment a = Attachment::create(client, params);
            a.executeAndCommit(QStringLiteral("create table CLIENTES (CLIENTE integer, NOME varchar(30))"));
            a.executeAndCommit(QStringLiteral("create table PEDIDOS (NUMERO integer, CLIENTE integer, TOTAL numeric(15,2))"));
            a.executeAndCommit(QStringLiteral("insert into CLIENTES values (1, 'Ana')"));
            // João gets no orders, so he should print only his client line, with no order lines
            // and no Soma.
            a.executeAndCommit(QStringLiteral("insert into CLIENTES values (2, 'João')"));
            a.executeAndCommit(QStringLiteral("insert into CLIENTES values (3, 'Caio')"));
            a.executeAndCommit(QStringLiteral("insert into PEDIDOS values (10, 1, 5.5)"));
            a.executeAndCommit(QStringLiteral("insert into PEDIDOS values (11, 1, 4.5)"));
            a.executeAndCommit(QStringLiteral("insert into PEDIDOS values (30, 3, 1234.5)"));
        }
        const Report layout = zvtest::loadLayout(QStringLiteral("report-master-detail.fr3"));
        Attachment a = Attachment::connect(client, params);
        Transaction tx = a.startTransaction({true, true});
        // The SQL comes from the layout's datasets, looked up by their user names, and both
        // sources run inside the same transaction.
        FirebirdRowSource clientes(a, tx, layout.findDataSet(u"Clientes")->sql);
        FirebirdRowSource pedidos(a, tx, layout.findDataSet(u"Pedidos")->sql);
        FillOptions options;
        // These keys are the names under which fillReport finds each dataset's rows.
        options.sources.insert(QStringLiteral("Q1"), &clientes);
        options.sources.insert(QStringLiteral("Q2"), &pedidos);
        const PreparedReport r = fillReport(layout, options);
        // Each client line is followed by that client's orders and a Soma line adding them up. For
        // Ana, 5,50 + 4,50 gives 10,00.
        QCOMPARE(zvtest::textsOf(zvtest::placedTexts(r)),
                 QStringList({QStringLiteral("Cliente Ana"), QStringLiteral("Pedido 10 de Ana: 5,50"),
                              QStringLiteral("Pedido 11 de Ana: 4,50"), QStringLiteral("Soma 10,00"),
                              QStringLiteral("Cliente João"), QStringLiteral("Cliente Caio"),
                              QStringLiteral("Pedido 30 de Caio: 1234,50"), QStringLiteral("Soma 1234,50")}));

        // A query the server refuses fails with the server's words, before any row.
        try {
            FirebirdRowSource broken(a, tx, QStringLiteral("select NADA from CLIENTES"));
            QFAIL("no error");
        } catch (const zv::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("NADA")), qPrintable(e.message()));
        }
    }
};

QTEST_MAIN(tst_ReportFirebirdData)
#include "tst_ReportFirebirdData.moc"
