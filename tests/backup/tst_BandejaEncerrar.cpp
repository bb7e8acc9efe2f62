#include "platform/os/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using zv::os::EndRequest;
using zv::os::SingleInstance;

// Another program asks the running backup tool to end, through the first instance's channel.
class tst_BandejaEncerrar : public QObject {
    Q_OBJECT

    static EndRequest pedido(quint8 flag)
    {
        EndRequest r;
        r.flag = flag;
        r.first = "Atualizador";
        r.second = "YUX";
        return r;
    }

    // The built program, copied into its own program folder.
    static bool prepararPasta(const QString &pasta)
    {
        const QString destino = QDir(pasta).filePath(QStringLiteral("Backup"));
        return QFile::copy(QStringLiteral(ZV_BUILD_DIR "/src/backup/Backup"), destino)
            && QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::ExeOwner);
    }

    static void iniciar(QProcess &p, const QString &pasta)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZV_NO_POWEROFF"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(pasta);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QDir(pasta).filePath(QStringLiteral("Backup")), {});
    }

    // The first answer of the listening program, once it listens.
    static std::optional<quint8> primeiraResposta(QProcess &p, const QString &canal, quint8 flag)
    {
        const QDeadlineTimer prazo(30000);
        while (!prazo.hasExpired() && p.state() == QProcess::Running) {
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
        const auto encerrar = qScopeGuard([&] {
            for (QProcess *p : {&primeira, &segunda}) {
                p->kill();
                p->waitForFinished(5000);
            }
        });
        iniciar(primeira, pasta.path());
        QVERIFY(primeira.waitForStarted(10000));

        QCOMPARE(primeiraResposta(primeira, canal, 1), std::optional<quint8>(0));
        QCOMPARE(zv::os::sendEndRequest(canal, pedido(255)), std::optional<quint8>(0));
        QVERIFY(!primeira.waitForFinished(500));
        QCOMPARE(primeira.state(), QProcess::Running);

        // A second instance of the same folder leaves the channel to the first.
        iniciar(segunda, pasta.path());
        QVERIFY(segunda.waitForStarted(10000));
        QVERIFY(!segunda.waitForFinished(1500));

        QCOMPARE(zv::os::sendEndRequest(canal, pedido(0)), std::optional<quint8>(1));
        QVERIFY(primeira.waitForFinished(20000));
        QCOMPARE(primeira.exitStatus(), QProcess::NormalExit);
        QCOMPARE(primeira.exitCode(), 0);
        QCOMPARE(segunda.state(), QProcess::Running);
        // Nobody listens any more.
        QCOMPARE(zv::os::sendEndRequest(canal, pedido(0), 1000), std::nullopt);
    }
};

QTEST_MAIN(tst_BandejaEncerrar)
#include "tst_BandejaEncerrar.moc"
