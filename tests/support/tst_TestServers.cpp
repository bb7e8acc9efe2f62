/*
 * Table-driven check of parseHarnessEnv. The data function lists texts, whether each should parse,
 * and the pairs expected. The test compares the parsed list, or for a rejected text checks that an
 * error starting with "line " was set. The rows show that shell syntax, quoting, other variable
 * names, blank lines and a single bad line among good ones each reject the whole text.
 */
#include "support/TestServers.h"

#include <QTest>

using Vars = QList<std::pair<QByteArray, QByteArray>>;
// Registering the pair list lets it serve as a QTest column.
Q_DECLARE_METATYPE(Vars)

// The harness's env file is read by the tests themselves when ctest started the servers: only
// plain assignments of its own variables are taken.
class tst_TestServers : public QObject {
    Q_OBJECT

private slots:
    void parseHarnessEnv_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<Vars>("vars");

        QTest::newRow("harness file")
            << QByteArray(
                   "export ZV_FB_HOST=127.0.0.1\nexport ZV_FB_PORT=40123\n"
                   "export ZV_FB_DATADIR=/tmp/zv-servers.Ab12/firebird/data\nexport DISPLAY=:7\n")
            << true
            << Vars{{"ZV_FB_HOST", "127.0.0.1"},
                    {"ZV_FB_PORT", "40123"},
                    {"ZV_FB_DATADIR", "/tmp/zv-servers.Ab12/firebird/data"},
                    {"DISPLAY", ":7"}};
        // Empty text parses to an empty list, because its only empty element is dropped.
        QTest::newRow("empty file") << QByteArray() << true << Vars{};
        QTest::newRow("empty value")
            << QByteArray("export ZV_FTP_LOG=\n") << true << Vars{{"ZV_FTP_LOG", ""}};
        // A last line without a newline is still taken.
        QTest::newRow("no final newline")
            << QByteArray("export ZV_SMTP_PORT=25") << true << Vars{{"ZV_SMTP_PORT", "25"}};
        QTest::newRow("command substitution")
            << QByteArray("export ZV_FB_PASSWORD=$(id)\n") << false << Vars{};
        QTest::newRow("quoted value")
            << QByteArray("export ZV_FB_USER='SYSDBA'\n") << false << Vars{};
        QTest::newRow("space in value")
            << QByteArray("export ZV_FB_DATADIR=/a b\n") << false << Vars{};
        QTest::newRow("other variable")
            << QByteArray("export LD_PRELOAD=/tmp/x.so\n") << false << Vars{};
        QTest::newRow("without export") << QByteArray("ZV_FB_PORT=1\n") << false << Vars{};
        // Only the trailing empty line is dropped; one in the middle fails the pattern.
        QTest::newRow("blank line")
            << QByteArray("export ZV_FB_PORT=1\n\nexport ZV_FB_HOST=h\n") << false << Vars{};
        QTest::newRow("second command")
            << QByteArray("export ZV_FB_PORT=1; rm x\n") << false << Vars{};
        // One bad line discards the good line before it too.
        QTest::newRow("one bad line of many")
            << QByteArray("export ZV_FB_PORT=1\nexport ZV_FB_HOST=`h`\n") << false << Vars{};
    }

    void parseHarnessEnv()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(Vars, vars);
        QString error;
        const auto parsed = zvtest::parseHarnessEnv(text, &error);
        QCOMPARE(parsed.has_value(), ok);
        if (ok)
            QCOMPARE(*parsed, vars);
        else
            QVERIFY(error.startsWith(QLatin1String("line ")));
    }
};

QTEST_GUILESS_MAIN(tst_TestServers)
#include "tst_TestServers.moc"
