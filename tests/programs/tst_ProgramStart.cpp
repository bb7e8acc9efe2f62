#include <QProcess>
#include <QTest>

#include <csignal>

// Both programs start under the offscreen platform, keep running, and end cleanly when asked.
class tst_ProgramStart : public QObject {
    Q_OBJECT
private slots:
    void startsAndEndsOnTermination_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("Backup") << QStringLiteral(ZV_BACKUP_EXE) << QStringList{};
        QTest::newRow("Quiravel") << QStringLiteral(ZV_QUIRAVEL_EXE)
                                  << QStringList{QStringLiteral("db.fdb"), QStringLiteral("user")};
    }

    void startsAndEndsOnTermination()
    {
        QFETCH(QString, exe);
        QFETCH(QStringList, args);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(exe, args);
        QVERIFY(p.waitForStarted(5000));
        QVERIFY2(!p.waitForFinished(1500), "the program ended on its own");
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_ProgramStart)
#include "tst_ProgramStart.moc"
