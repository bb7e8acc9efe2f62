#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

// Whether the process has its own SIGTERM handler yet; a signal sent earlier would kill it outright
// on a loaded machine and say nothing about how the program ends.
bool catchesTermination(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

} // namespace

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
        QElapsedTimer waited;
        waited.start();
        while (!catchesTermination(p.processId()) && p.state() == QProcess::Running
               && waited.elapsed() < 20000)
            p.waitForFinished(50);
        QVERIFY2(p.state() == QProcess::Running, "the program ended on its own");
        QVERIFY2(catchesTermination(p.processId()), "the program never took over SIGTERM");
        QVERIFY2(!p.waitForFinished(1500), "the program ended on its own");
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_ProgramStart)
#include "tst_ProgramStart.moc"
