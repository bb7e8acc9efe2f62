#include "backup/core/uOutrosArquivos.h"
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

#include <functional>
#include <optional>

#include <csignal>
#include <sys/types.h>

namespace {

struct Registro {
    QDateTime inicio, fim;
    QString arquivo, mensagem;
};

// The records of the history file as another program reads it; none while it is being written.
QList<Registro> registros(const QString &arquivo)
{
    QList<Registro> lista;
    if (!QFile::exists(arquivo))
        return lista;
    try {
        zv::data::DataSet ds;
        ds.loadFromFile(arquivo);
        for (ds.first(); !ds.eof(); ds.next())
            lista << Registro{ds.value(QStringLiteral("DTINI")).toDateTime(),
                              ds.value(QStringLiteral("DTFIM")).toDateTime(), ds.value(QStringLiteral("ARQUIVO")).toString(),
                              ds.value(QStringLiteral("MENSAGEM")).toString()};
    } catch (const std::exception &) {
        lista.clear();
    }
    return lista;
}

// The first finished record that names its file.
std::optional<Registro> registroConcluido(const QString &arquivo)
{
    for (const Registro &r : registros(arquivo))
        if (r.inicio.isValid() && r.fim.isValid() && !r.arquivo.isEmpty())
            return r;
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

// A product folder holding the built program and a product database, scheduled to back up every
// day at this minute and the next two; `linhas` rows make the backup last a while.
struct Instalacao {
    QTemporaryDir programa{QStringLiteral(ZV_BUILD_DIR "/tst_AgendamentoFimAFim-XXXXXX")};
    QTemporaryDir copia{QStringLiteral(ZV_BUILD_DIR "/tst_AgendamentoFimAFim-copia-XXXXXX")};
    QString pastaBackup;
    QDateTime agora;
    QProcess backup;

    ~Instalacao()
    {
        backup.kill();
        backup.waitForFinished(5000);
    }
    QString arquivo(const QString &nome) const { return QDir(programa.path()).filePath(nome); }

    bool preparar(const zvtest::FirebirdServer &fb, const QString &nome, int linhas,
                  const std::function<void(TBackupConfig &)> &configurar)
    {
        if (!programa.isValid() || !copia.isValid())
            return false;
        const QString pastaBanco = fb.makeFolder(nome + QStringLiteral("-banco"));
        pastaBackup = fb.makeFolder(nome + QStringLiteral("-backup")) + u'/';
        {
            zv::fb::Client &cliente = zv::fb::Client::load(fb.clientLib);
            zv::fb::Attachment a = zv::fb::Attachment::create(
                cliente, {fb.serverText(), pastaBanco + QStringLiteral("/SECRETARIA.FDB"), fb.user, fb.password,
                          QStringLiteral("UTF8"), {}});
            a.executeAndCommit(QStringLiteral("create table alunos (id integer, nome varchar(30))"));
            a.executeAndCommit(QStringLiteral("insert into alunos values (1, 'Ana')"));
            if (linhas > 1)
                a.executeAndCommit(QStringLiteral("execute block as declare i integer = 1; begin "
                                                  "while (i < %1) do begin insert into alunos values (:i, "
                                                  "'Aluno ' || :i); i = i + 1; end end")
                                       .arg(linhas));
        }
        const QString exe = arquivo(QStringLiteral("Backup"));
        if (!QFile::copy(QStringLiteral(ZV_BUILD_DIR "/src/backup/Backup"), exe)
            || !QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner))
            return false;
        if (!escrever(arquivo(QStringLiteral("ZIF.ini")),
                      QStringLiteral("[ZIF]\nServidor=%1\nPorta=%2\nCaminho_Base_Dados=%3/\n")
                          .arg(fb.host)
                          .arg(fb.port)
                          .arg(pastaBanco)
                          .toUtf8())
            || !escrever(arquivo(QStringLiteral("BackupContas.ini")),
                         QStringLiteral("[Banco]\nSYSDBA=%1\n").arg(fb.password).toUtf8()))
            return false;

        agora = QDateTime::currentDateTime();
        QStringList horarios;
        for (int m = 0; m < 3; ++m)
            horarios << agora.addSecs(60 * m).toString(QStringLiteral("HH:mm"));
        TBackupConfig config(programa.path());
        config.SetInicializacao(bkpAplicacao);
        config.SetAplicacao(bapUsuario);
        config.SetTodoDia(true);
        config.SetHorarios(horarios.join(u';'));
        config.SetPastaPadrao(pastaBackup);
        configurar(config);
        config.SalvarBackup();
        return true;
    }

    bool iniciar()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZV_NO_POWEROFF"), QStringLiteral("1"));
        backup.setProcessEnvironment(env);
        backup.setWorkingDirectory(programa.path());
        backup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        backup.start(arquivo(QStringLiteral("Backup")), {});
        return backup.waitForStarted(10000);
    }

    // Waits (the first tick comes 30 s after the start) until `pronto` holds for the history.
    std::optional<Registro> esperar(const std::function<std::optional<Registro>(const QString &)> &pronto)
    {
        std::optional<Registro> registro;
        const QDeadlineTimer prazo(90000);
        while (!(registro = pronto(arquivo(QStringLiteral("LOGBKP.XML")))) && !prazo.hasExpired()
               && backup.state() == QProcess::Running)
            QTest::qWait(50);
        return registro;
    }
};

// The first record that began and has not ended yet.
std::optional<Registro> registroEmAndamento(const QString &arquivo)
{
    for (const Registro &r : registros(arquivo))
        if (r.inicio.isValid() && !r.fim.isValid())
            return r;
    return std::nullopt;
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

        // The product database ("VESP": a base folder holding "SECRETARIA.FDB", read as SYSDBA),
        // uploading to the loopback server.
        Instalacao inst;
        QVERIFY(inst.preparar(fb, QStringLiteral("fimafim"), 1, [&](TBackupConfig &config) {
            config.SetPastaCopia(inst.copia.path());
            config.FTP().SetEnviarFTP(true);
            config.FTP().SetServidor(ftp.host);
            config.FTP().SetPorta(QString::number(ftp.port));
            config.FTP().SetUsuario(ftp.user);
            config.FTP().SetSenha(ftp.password);
            config.FTP().SetPasta(QStringLiteral("/"));
        }));
        // An other-files entry: a scheduled run packs it although no window is shown.
        const QString outro = inst.programa.path() + QStringLiteral("/notas-fimafim.txt");
        {
            QFile f(outro);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("notas\n") == 6);
        }
        {
            TOutrosArquivos lista(inst.programa.path());
            lista.AbreOutrosArquivos();
            QCOMPARE(lista.AdicionarArquivos({QFileInfo(outro).canonicalFilePath()}), 1);
            lista.Fechar();
        }
        QVERIFY(inst.iniciar());

        const std::optional<Registro> registro = inst.esperar(registroConcluido);
        QVERIFY2(registro, "no finished record in the history");
        QCOMPARE(inst.backup.state(), QProcess::Running);

        QVERIFY(registro->inicio >= inst.agora.addSecs(25));
        QVERIFY(registro->fim >= registro->inicio);
        QCOMPARE(registro->mensagem, QStringLiteral("Concluído"));
        // The archive in the default folder, holding the database backup that it replaced.
        const QString zip = registro->arquivo;
        const QString pastaBackup = inst.pastaBackup;
        QVERIFY2(zip.startsWith(pastaBackup + QStringLiteral("BKP")) && zip.endsWith(QStringLiteral(".zip")),
                 qPrintable(zip));
        const QByteArray bytes = conteudo(zip);
        QVERIFY(!bytes.isEmpty());
        const QString fbk = zip.left(zip.size() - 3) + QStringLiteral("FBK");
        QVERIFY(!QFile::exists(fbk));
        const QStringList entradas = zv::archive::ZipArchive::entryNames(zip);
        QCOMPARE(entradas.size(), 2);
        QVERIFY2(entradas.filter(QFileInfo(fbk).fileName()).size() == 1, qPrintable(entradas.join(u' ')));
        QVERIFY2(entradas.filter(QStringLiteral("notas-fimafim.txt")).size() == 1, qPrintable(entradas.join(u' ')));
        // Its copy and its upload.
        const QString nome = QFileInfo(zip).fileName();
        QCOMPARE(conteudo(QDir(inst.copia.path()).filePath(nome)), bytes);
        QCOMPARE(conteudo(QDir(ftp.root).filePath(nome)), bytes);

        // The program keeps running until asked to end.
        zv::os::EndRequest fim;
        fim.flag = 0;
        const QString canal =
            zv::os::SingleInstance::serverPathFor(QStringLiteral("Backup"), inst.programa.path() + u'/');
        QCOMPARE(zv::os::sendEndRequest(canal, fim), std::optional<quint8>(1));
        QVERIFY(inst.backup.waitForFinished(20000));
        QCOMPARE(inst.backup.exitStatus(), QProcess::NormalExit);
        QCOMPARE(inst.backup.exitCode(), 0);
    }

    void terminationDuringTheRunEndsAfterItAndRecordsIt()
    {
        ZV_REQUIRE_SERVER(fb, firebirdServer);
        Instalacao inst;
        QVERIFY(inst.preparar(fb, QStringLiteral("fimafim-sigterm"), 200000, [](TBackupConfig &) {}));
        QVERIFY(inst.iniciar());

        // The record shows as the run begins: end the program then, as a logout would.
        const std::optional<Registro> emAndamento = inst.esperar(registroEmAndamento);
        QVERIFY2(emAndamento, "no run began");
        QVERIFY(::kill(pid_t(inst.backup.processId()), SIGTERM) == 0);

        // It ends on its own (no box waits for an answer), once the run has closed its record.
        QVERIFY(inst.backup.waitForFinished(120000));
        QCOMPARE(inst.backup.exitStatus(), QProcess::NormalExit);
        QCOMPARE(inst.backup.exitCode(), 0);
        const QList<Registro> lista = registros(inst.arquivo(QStringLiteral("LOGBKP.XML")));
        QCOMPARE(lista.size(), 1);
        const Registro *registro = &lista.first();
        QCOMPARE(registro->inicio, emAndamento->inicio);
        QVERIFY2(registro->fim.isValid(), "the run's record was not closed");
        QVERIFY(!registro->mensagem.isEmpty());
        // An archive is there only when it was finished and tested.
        for (const QString &zip : QDir(inst.pastaBackup).entryList({QStringLiteral("*.zip")}, QDir::Files))
            QVERIFY2(registro->mensagem == QLatin1String("Concluído"), qPrintable(zip + u' ' + registro->mensagem));
    }
};

QTEST_MAIN(tst_AgendamentoFimAFim)
#include "tst_AgendamentoFimAFim.moc"
