/*
 * Tests what the scheduler does after a run, using a stub window and a stub tray icon. Each
 * Cenario builds a temporary folder holding a config, a history, and default and copy folders
 * seeded with older files. It also sets the scheduler's clock to a moment the test controls. Each
 * test fires one run through Timer1Timer or ExecutarAgora. The stub ExecutarBackup either writes a
 * small zip named from that clock or throws the failure the test set. The assertions then check
 * retention in both folders, that a failed run deletes nothing, the alert mail carrying the log,
 * and how an SMTP refusal is recorded.
 */
#include "backup/core/uAgendador.h"
#include "backup/core/uCompactar.h"
#include "backup/core/uHistoricoBackup.h"
#include "backup/core/uTBackupConfig.h"
#include "backup/core/uTBackupConfigAlerta.h"
#include "platform/core/Error.h"
#include "platform/core/RegionalSettings.h"
#include "platform/dataset/DataSet.h"

#include "support/TestFiles.h"
#include "support/TestServers.h"

#include "ServidorSmtpRecusa.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Tray icon stub: every call does nothing and it always reports itself visible.
struct Icone : TIconeAgendador {
    void DefinirTextoBalao(const QString &) override {}
    void DefinirDica(const QString &) override {}
    void MostrarBalao() override {}
    void DefinirUltimaOperacao(const QString &) override {}
    void HabilitarEncerrar(bool) override {}
    void Animar(bool) override {}
    bool Visivel() const override { return true; }
};

// The run writes the archive, or fails with `falha`.
struct Janela : TJanelaAgendador {
    // Points at Cenario::agora, so archive names follow the scenario's clock instead of system
    // time.
    QDateTime *agora = nullptr;
    // Cenario must set both pointers before any run, because NomeArquivoBackup and ExecutarBackup
    // dereference them.
    TAgendador *agendador = nullptr;
    QString destino, falha;
    bool ocupada = false;
    // Counts failed runs too, since the increment comes before the throw.
    int backups = 0;
    QStringList erros;

    QString SiglaSistema() const override { return QStringLiteral("PLAX"); }
    bool Ocupada() const override { return ocupada; }
    void MostrarPaginaExecucao() override {}
    void DefinirArquivoDestino(const QString &a) override { destino = a; }
    QString NomeArquivoBackup(const QString &pasta, const QString &prefixo, const QString &extensao) override
    {
        // With the scenario clock, prefix BKP and extension zip, this yields BKP20261213_0730.zip,
        // which the retention test expects.
        return pasta + prefixo + agora->toString(QStringLiteral("yyyyMMdd_HHmm")) + u'.' + extensao;
    }
    void Repintar() override {}
    TOpcoesExecucao ExecutarBackup() override
    {
        ++backups;
        if (!falha.isEmpty())
            throw zv::Error(falha);
        // The tests look for this file in the default and copy folders.
        zvtest::writeFile(TCompactar::NomeArquivoZip(destino), "PK");
        // On success, mensagemRegistro later reads this text back as the last record's message.
        agendador->RegistraMensagemLog(QStringLiteral("Concluído"));
        TOpcoesExecucao opcoes;
        opcoes.bZIP = true;
        return opcoes;
    }
    void EnviarFTPAgendado(const QString &) override {}
    void MostrarErro(const QString &m) override { erros << m; }
    // Fixed log text; the alert test looks for its Base64 form in the mailbox.
    QString TextoLog() const override { return QStringLiteral("Iniciando backup\nErro: disco cheio\n"); }
};

struct Cenario {
    QTemporaryDir dir;
    // 07:30 matches the only slot set below, so Timer1Timer finds a run due.
    QDateTime agora = QDateTime(QDate(2026, 12, 13), QTime(7, 30, 5));
    TBackupConfig config{dir.path()};
    THistoricoBackup historico{dir.path()};
    Icone icone;
    Janela janela;
    QTimer timer;
    // Members are built in declaration order, so everything the scheduler takes by reference
    // already exists.
    TAgendador agendador{config, historico, janela, icone, timer};
    QString padrao, copia;

    Cenario()
    {
        padrao = dir.filePath(QStringLiteral("bkp")) + u'/';
        copia = dir.filePath(QStringLiteral("copia")) + u'/';
        QDir().mkpath(padrao);
        QDir().mkpath(copia);
        config.SetInicializacao(bkpAplicacao);
        config.SetTodoDia(true);
        config.SetHorarios(QStringLiteral("07:30"));
        config.SetPastaPadrao(padrao);
        config.SetPastaCopia(copia);
        config.SalvarBackup();
        janela.agora = &agora;
        janela.agendador = &agendador;
        // The clock reads agora at each call, so a test can move time by assigning c.agora.
        agendador.DefinirRelogio([this] { return agora; });
        // Each folder gets three older BKP archives, one with another prefix and one text file, so
        // retention can be seen to touch only BKP archives.
        for (const QString &p : {padrao, copia})
            for (const char *n : {"BKP20261210_0730.zip", "BKP20261211_0730.zip", "BKP20261212_0730.zip",
                                  "OUTRO20261201_0730.zip", "leia-me.txt"})
                zvtest::writeFile(p + QLatin1String(n), "x");
    }
    // Saves alert settings beside the backup config; manter is how many archives retention keeps.
    void alerta(const QString &servidor, int porta, const QString &destino, int manter)
    {
        TBackupConfigAlerta a(config.Arquivo());
        a.SetServidor(servidor);
        a.SetPorta(porta);
        a.SetDestino(destino);
        a.SetManter(manter);
        a.Salvar();
    }
    QString mensagemRegistro()
    {
        zv::data::DataSet ds;
        ds.loadFromFile(QDir(dir.path()).filePath(QStringLiteral("LOGBKP.XML")));
        ds.last();
        return ds.value(QStringLiteral("MENSAGEM")).toString();
    }
    static QStringList arquivos(const QString &p)
    {
        // Sorted by name, so comparing against a fixed list does not depend on directory order.
        return QDir(p).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

class tst_AgendadorPosExecucao : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian()); }

    // A good run keeps the newest two of this product's archives in both folders.
    void retencaoAposBoaExecucao()
    {
        Cenario c;
        // No server means no mail; with manter 2, the four BKP archives (three seeded plus the new
        // one) shrink to 1212 and 1213.
        c.alerta({}, 0, {}, 2);
        c.agendador.Timer1Timer();
        QCOMPARE(c.janela.backups, 1);
        QVERIFY2(c.janela.erros.isEmpty(), qPrintable(c.janela.erros.join(u'\n')));
        const QStringList esperado{"BKP20261212_0730.zip", "BKP20261213_0730.zip", "OUTRO20261201_0730.zip",
                                   "leia-me.txt"};
        QCOMPARE(Cenario::arquivos(c.padrao), esperado);
        QCOMPARE(Cenario::arquivos(c.copia), esperado);
    }

    // A failed run removes nothing, and the alert reaches the server with the log attached.
    void falhaNaoRemoveEAlerta()
    {
        ZV_REQUIRE_SERVER(smtp, smtpServer);
        Cenario c;
        // The process id keeps this run's message apart in a shared mailbox, and lastIndexOf takes
        // the newest one.
        const QString destino = QStringLiteral("agenda-%1@exemplo.test").arg(QCoreApplication::applicationPid());
        c.alerta(smtp.host, smtp.port, destino, 1);
        c.janela.falha = QStringLiteral("Falha de teste no backup");
        c.agendador.Timer1Timer();
        QCOMPARE(c.janela.erros, QStringList{c.janela.falha});
        // Five means the four seeded archives plus the text file, since the throw came before any
        // zip was written.
        QCOMPARE(Cenario::arquivos(c.padrao).size(), 5);
        QCOMPARE(Cenario::arquivos(c.copia).size(), 5);
        QCOMPARE(c.mensagemRegistro(), QStringLiteral("Falha de teste no backup | Alerta enviado por e-mail."));

        const QByteArray caixa = zvtest::caixaPostal(smtp.mailbox);
        const qsizetype i = caixa.lastIndexOf("To: <" + destino.toUtf8() + '>');
        QVERIFY(i >= 0);
        QVERIFY(caixa.mid(i).contains(c.janela.TextoLog().toUtf8().toBase64()));
    }

    // A server that refuses leaves the run's error and its record; the record says why no alert.
    void servidorRecusaMantemResultado()
    {
        zvtest::TServidorRecusa servidor;
        Cenario c;
        c.alerta(QStringLiteral("127.0.0.1"), servidor.Porta(), QStringLiteral("a@b.test"), 0);
        c.janela.falha = QStringLiteral("Falha de teste no backup");
        c.agendador.Timer1Timer();
        QCOMPARE(c.janela.erros, QStringList{c.janela.falha});
        const QString m = c.mensagemRegistro();
        QVERIFY2(m.startsWith(QStringLiteral("Falha de teste no backup | Alerta não enviado")), qPrintable(m));
        // 554 is the refusal code, and it must reach the record.
        QVERIFY(m.contains(QStringLiteral("554")));
        // After the refusal the scheduler is back at rest and its timer still runs, so later slots
        // can still fire.
        QCOMPARE(c.agendador.Tag(), 0);
        QVERIFY(c.timer.isActive());
    }

    void executarAgora()
    {
        Cenario c;
        c.agora = QDateTime(QDate(2026, 12, 13), QTime(10, 10));
        c.config.SetTodoDia(false);
        // Monday-only at 10:10 matches no slot, yet ExecutarAgora ignores the schedule.
        c.config.SetSegunda(true); // not today, not this slot: runs all the same
        c.janela.ocupada = true;
        // A busy window refuses the run and never calls ExecutarBackup.
        QVERIFY(!c.agendador.ExecutarAgora());
        QCOMPARE(c.janela.backups, 0);
        c.janela.ocupada = false;
        QVERIFY(c.agendador.ExecutarAgora());
        QCOMPARE(c.janela.backups, 1);
        // The name comes from the 10:10 clock, in both the default and copy folders.
        QVERIFY(QFile::exists(c.padrao + QStringLiteral("BKP20261213_1010.zip")));
        QVERIFY(QFile::exists(c.copia + QStringLiteral("BKP20261213_1010.zip")));
        QCOMPARE(c.mensagemRegistro(), QStringLiteral("Concluído"));
    }
};

QTEST_MAIN(tst_AgendadorPosExecucao)
#include "tst_AgendadorPosExecucao.moc"
