#include "backup/core/uTBackupConfig.h"
#include "platform/archive/ZipArchive.h"
#include "platform/dataset/DataSet.h"
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/os/SingleInstance.h"
#include "support/TestServers.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

struct Registro {
    QDateTime inicio, fim;
    QString arquivo, mensagem;
};

// The first finished record of the history file as another program reads it; empty while there
// is none (or the file is being written).
std::optional<Registro> registroConcluido(const QString &arquivo)
{
    if (!QFile::exists(arquivo))
        return std::nullopt;
    try {
        zv::data::DataSet ds;
        ds.loadFromFile(arquivo);
        for (ds.first(); !ds.eof(); ds.next()) {
            Registro r{ds.value(QStringLiteral("DTINI")).toDateTime(), ds.value(QStringLiteral("DTFIM")).toDateTime(),
                       ds.value(QStringLiteral("ARQUIVO")).toString(), ds.value(QStringLiteral("MENSAGEM")).toString()};
            if (r.inicio.isValid() && r.fim.isValid() && !r.arquivo.isEmpty())
                return r;
        }
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool escrever(const QString &arquivo, const QByteArray &dados)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(dados) == dados.size();
}

} // namespace

// The built program, started as the system would start it with an application-start schedule,
// makes the scheduled backup on its own: no hook inside it, only its files and servers.
class tst_AgendamentoFimAFim : public QObject {
    Q_OBJECT

private slots:
    void scheduledBackupIsRecordedCopiedAndUploaded()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        ZV_REQUIRE_SERVER(ftp, ftpServer);

        // The product database ("VESP": a base folder holding "SECRETARIA.FDB", read as SYSDBA).
        const QString pastaBanco = fb.makeFolder(QStringLiteral("fimafim-banco"));
        const QString pastaBackup = fb.makeFolder(QStringLiteral("fimafim-backup")) + u'/';
        {
            zv::fb::Client &cliente = zv::fb::Client::load(fb.clientLib);
            zv::fb::Attachment a = zv::fb::Attachment::create(
                cliente, {fb.serverText(), pastaBanco + QStringLiteral("/SECRETARIA.FDB"), fb.user, fb.password,
                          QStringLiteral("UTF8"), {}});
            a.executeAndCommit(QStringLiteral("create table alunos (id integer, nome varchar(30))"));
            a.executeAndCommit(QStringLiteral("insert into alunos values (1, 'Ana')"));
        }

        QTemporaryDir programa(QStringLiteral(ZV_BUILD_DIR "/tst_AgendamentoFimAFim-XXXXXX"));
        QTemporaryDir copia(QStringLiteral(ZV_BUILD_DIR "/tst_AgendamentoFimAFim-copia-XXXXXX"));
        QVERIFY(programa.isValid() && copia.isValid());
        const QDir dir(programa.path());
        const QString exe = dir.filePath(QStringLiteral("Backup"));
        QVERIFY(QFile::copy(QStringLiteral(ZV_BUILD_DIR "/src/backup/Backup"), exe));
        QVERIFY(QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner));
        QVERIFY(escrever(dir.filePath(QStringLiteral("ZIF.ini")),
                         QStringLiteral("[ZIF]\nServidor=%1\nPorta=%2\nCaminho_Base_Dados=%3/\n")
                             .arg(fb.host)
                             .arg(fb.port)
                             .arg(pastaBanco)
                             .toUtf8()));
        QVERIFY(escrever(dir.filePath(QStringLiteral("BackupContas.ini")),
                         QStringLiteral("[Banco]\nSYSDBA=%1\n").arg(fb.password).toUtf8()));

        // Every day, at this minute and the next two, uploading to the loopback server.
        const QDateTime agora = QDateTime::currentDateTime();
        QStringList horarios;
        for (int m = 0; m < 3; ++m)
            horarios << agora.addSecs(60 * m).toString(QStringLiteral("HH:mm"));
        {
            TBackupConfig config(programa.path());
            config.SetInicializacao(bkpAplicacao);
            config.SetAplicacao(bapUsuario);
            config.SetTodoDia(true);
            config.SetHorarios(horarios.join(u';'));
            config.SetPastaPadrao(pastaBackup);
            config.SetPastaCopia(copia.path());
            config.FTP().SetEnviarFTP(true);
            config.FTP().SetServidor(ftp.host);
            config.FTP().SetPorta(QString::number(ftp.port));
            config.FTP().SetUsuario(ftp.user);
            config.FTP().SetSenha(ftp.password);
            config.FTP().SetPasta(QStringLiteral("/"));
            config.SalvarBackup();
        }

        QProcess backup;
        const auto parar = qScopeGuard([&backup] {
            backup.kill();
            backup.waitForFinished(5000);
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZV_NO_POWEROFF"), QStringLiteral("1"));
        backup.setProcessEnvironment(env);
        backup.setWorkingDirectory(programa.path());
        backup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        backup.start(exe, {});
        QVERIFY(backup.waitForStarted(10000));

        // The first tick comes 30 s after the start.
        const QString historico = dir.filePath(QStringLiteral("LOGBKP.XML"));
        std::optional<Registro> registro;
        const QDeadlineTimer prazo(90000);
        while (!(registro = registroConcluido(historico)) && !prazo.hasExpired()
               && backup.state() == QProcess::Running)
            QTest::qWait(500);
        QVERIFY2(registro, "no finished record in the history");
        QCOMPARE(backup.state(), QProcess::Running);

        QVERIFY(registro->inicio >= agora.addSecs(25));
        QVERIFY(registro->fim >= registro->inicio);
        QCOMPARE(registro->mensagem, QStringLiteral("Concluído"));
        // The archive in the default folder, holding the database backup that it replaced.
        const QString zip = registro->arquivo;
        QVERIFY2(zip.startsWith(pastaBackup + QStringLiteral("BKP")) && zip.endsWith(QStringLiteral(".zip")),
                 qPrintable(zip));
        const QByteArray bytes = conteudo(zip);
        QVERIFY(!bytes.isEmpty());
        const QString fbk = zip.left(zip.size() - 3) + QStringLiteral("FBK");
        QVERIFY(!QFile::exists(fbk));
        const QStringList entradas = zv::archive::ZipArchive::entryNames(zip);
        QCOMPARE(entradas.size(), 1);
        QVERIFY2(entradas[0].endsWith(QFileInfo(fbk).fileName()), qPrintable(entradas[0]));
        // Its copy and its upload.
        const QString nome = QFileInfo(zip).fileName();
        QCOMPARE(conteudo(QDir(copia.path()).filePath(nome)), bytes);
        QCOMPARE(conteudo(QDir(ftp.root).filePath(nome)), bytes);

        // The program keeps running until asked to end.
        zv::os::EndRequest fim;
        fim.flag = 0;
        const QString canal = zv::os::SingleInstance::serverPathFor(QStringLiteral("Backup"), programa.path() + u'/');
        QCOMPARE(zv::os::sendEndRequest(canal, fim), std::optional<quint8>(1));
        QVERIFY(backup.waitForFinished(20000));
        QCOMPARE(backup.exitStatus(), QProcess::NormalExit);
        QCOMPARE(backup.exitCode(), 0);
    }
};

QTEST_MAIN(tst_AgendamentoFimAFim)
#include "tst_AgendamentoFimAFim.moc"
