/*
 * Runs copies of the built backup program as separate processes, each in its own temporary program
 * folder, and talks to the first instance through its single-instance channel. The helpers copy
 * the binary, start it offscreen, and poll the channel with end requests until the program
 * answers. One test checks that flag 0 ends the listening instance with exit code 0, that flags 1
 * and 255 are answered 0 and leave it running, and that a second instance of the same folder never
 * takes over the channel. The other checks that SIGTERM ends the program normally, with and
 * without an armed schedule.
 */
#include "platform/os/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <csignal>
#include <sys/types.h>

using zv::os::EndRequest;
using zv::os::SingleInstance;

// Another program asks the running backup tool to end, through the first instance's channel.
class tst_BandejaEncerrar : public QObject {
    Q_OBJECT

    static EndRequest pedido(quint8 flag)
    {
        // Only the flag varies between requests; the two names are the same every time.
        EndRequest r;
        r.flag = flag;
        r.first = "Atualizador";
        r.second = "YUX";
        return r;
    }

    // The built program, copied into its own program folder.
    static bool prepararPasta(const QString &pasta)
    {
        // The tests derive the channel from the name "Backup" and this folder, so the copy keeps
        // that name; the owner execute bit is added after copying.
        const QString destino = QDir(pasta).filePath(QStringLiteral("Backup"));
        return QFile::copy(QStringLiteral(ZV_BUILD_DIR "/src/backup/Backup"), destino)
            && QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::ExeOwner);
    }

    static void iniciar(QProcess &p, const QString &pasta)
    {
        // Starts from the test's own environment and adds two variables, so the child needs no
        // display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZV_NO_POWEROFF"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        // The program folder is the working directory, and the child's stderr goes to the test
        // output.
        p.setWorkingDirectory(pasta);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QDir(pasta).filePath(QStringLiteral("Backup")), {});
    }

    // The first answer of the listening program, once it listens.
    static std::optional<quint8> primeiraResposta(QProcess &p, const QString &canal, quint8 flag)
    {
        // Waits at most 30 s in all and stops early if the child exits; each attempt waits up to
        // 2000 ms for an answer, with 100 ms between attempts.
        const QDeadlineTimer prazo(30000);
        while (!prazo.hasExpired() && p.state() == QProcess::Running) {
            // An empty result means nothing answered yet, for example because the child is not
            // listening, so the loop tries again.
            if (const auto r = zv::os::sendEndRequest(canal, pedido(flag), 2000))
                return r;
            QTest::qWait(100);
        }
        return std::nullopt;
    }

private slots:
    void flagZeroEndsTheProgramOtherFlagsAreRefused()
    {
        QTemporaryDir pasta(QStringLiteral(ZV_BUILD_DIR "/tst_BandejaEncerrar-XXXXXX"));
        QVERIFY(pasta.isValid());
        QVERIFY(prepararPasta(pasta.path()));
        const QString canal = SingleInstance::serverPathFor(QStringLiteral("Backup"), pasta.path() + u'/');
        QVERIFY(!canal.isEmpty());

        QProcess primeira;
        QProcess segunda;
        // The guard kills both children when the test leaves, even when a failed check returns
        // early.
        const auto encerrar = qScopeGuard([&] {
            for (QProcess *p : {&primeira, &segunda}) {
                p->kill();
                p->waitForFinished(5000);
            }
        });
        iniciar(primeira, pasta.path());
        QVERIFY(primeira.waitForStarted(10000));

        // The first answer doubles as a readiness check: flag 1 gets 0, and so does flag 255,
        // while the child keeps running.
        QCOMPARE(primeiraResposta(primeira, canal, 1), std::optional<quint8>(0));
        QCOMPARE(zv::os::sendEndRequest(canal, pedido(255)), std::optional<quint8>(0));
        QVERIFY(!primeira.waitForFinished(500));
        QCOMPARE(primeira.state(), QProcess::Running);

        // A second instance of the same folder leaves the channel to the first.
        iniciar(segunda, pasta.path());
        QVERIFY(segunda.waitForStarted(10000));
        // Still running after 1.5 s: the second instance did not just exit.
        QVERIFY(!segunda.waitForFinished(1500));

        // Flag 0 gets 1 and ends the first instance with code 0, while the second instance keeps
        // running.
        QCOMPARE(zv::os::sendEndRequest(canal, pedido(0)), std::optional<quint8>(1));
        QVERIFY(primeira.waitForFinished(20000));
        QCOMPARE(primeira.exitStatus(), QProcess::NormalExit);
        QCOMPARE(primeira.exitCode(), 0);
        QCOMPARE(segunda.state(), QProcess::Running);
        // Nobody listens any more.
        QCOMPARE(zv::os::sendEndRequest(canal, pedido(0), 1000), std::nullopt);
    }

    void terminationSignalEndsTheProgramWithoutAsking_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("window shown") << QByteArray();
        QTest::newRow("schedule armed") << QByteArray("[Agenda]\nTODODIA=1\nINICIALIZACAO=2\nAPLICACAO=2\n");
    }
    void terminationSignalEndsTheProgramWithoutAsking()
    {
        QFETCH(QByteArray, ini);
        QTemporaryDir pasta(QStringLiteral(ZV_BUILD_DIR "/tst_BandejaEncerrar-XXXXXX"));
        QVERIFY(pasta.isValid());
        QVERIFY(prepararPasta(pasta.path()));
        // An empty row writes no Backup.ini at all.
        if (!ini.isEmpty()) {
            QFile f(QDir(pasta.path()).filePath(QStringLiteral("Backup.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        const QString canal = SingleInstance::serverPathFor(QStringLiteral("Backup"), pasta.path() + u'/');
        QProcess p;
        const auto encerrar = qScopeGuard([&] {
            p.kill();
            p.waitForFinished(5000);
        });
        iniciar(p, pasta.path());
        QVERIFY(p.waitForStarted(10000));
        // Up and listening: its handlers are in place.
        QCOMPARE(primeiraResposta(p, canal, 1), std::optional<quint8>(0));

        // A normal exit with code 0, rather than a death by signal, shows the program handles
        // SIGTERM itself.
        QVERIFY(::kill(pid_t(p.processId()), SIGTERM) == 0);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }
};

QTEST_MAIN(tst_BandejaEncerrar)
#include "tst_BandejaEncerrar.moc"
