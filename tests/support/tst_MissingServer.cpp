#include "support/TestServers.h"

#include <QTest>

// Asks for a server the harness never starts; its ctest entry passes only when this fails (a skip
// or a pass would hide a suite that runs without its servers).
class tst_MissingServer : public QObject {
    Q_OBJECT

private slots:
    void failsWithoutItsServer()
    {
        ZV_REQUIRE_SERVER(ftp, ftpServer, QStringLiteral("nenhum"));
        QVERIFY(ftp.port > 0);
    }
};

QTEST_GUILESS_MAIN(tst_MissingServer)
#include "tst_MissingServer.moc"
