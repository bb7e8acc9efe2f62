/*
 * Drives the backup scheduler TAgendador through a fake window, a fake icon and an injected clock,
 * then checks what it saved to the history file, the icon's texts and balloons, and the timer and
 * Tag state during and after a run. Each test builds a Cenario, whose clock starts at 07:30:05 on
 * a Sunday, inside the 07:30 slot, and calls Timer1Timer directly instead of waiting for the
 * timer. The fake run advances the clock 65 seconds, so a run's recorded end reads 07:31:10. The
 * last group exercises the real tray icon class, alone and wired to a scheduler.
 */
#include "backup/core/uAgendador.h"
#include "backup/core/uCompactar.h"
#include "backup/core/uHistoricoBackup.h"
#include "backup/core/uTBackupConfig.h"
#include "backup/ui/uIconeBandeja.h"
#include "platform/core/Error.h"
#include "platform/core/RegionalSettings.h"
#include "platform/dataset/DataSet.h"
#include "support/TmpfsMount.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using zv::data::DataSet;

namespace {

// 2026-12-13 is a Sunday.
const QDate kDomingo(2026, 12, 13);
// The Monday after kDomingo and the Saturday of the same week; the weekday rows below rely on
// these.
const QDate kSegunda(2026, 12, 14);
const QDate kSabado(2026, 12, 19);

// Declared ahead because JanelaFalsa keeps a pointer back to its Cenario.
struct Cenario;

// Records what the scheduler tells the icon instead of showing anything. baloesMostrados keeps the
// balloon text at each MostrarBalao call, so repeated balloons can be counted. ultima starts with
// the same caption as the real tray's menu item.
struct IconeFalso : TIconeAgendador {
    QString balao, dica, ultima = QStringLiteral("Última Operação: [nenhum]");
    QStringList baloesMostrados;
    // visivel feeds Visivel(); recordNamesTheFileTheRunLeft shows that a visible icon forces
    // packing.
    bool encerrar = true, animando = false, visivel = true;

    void DefinirTextoBalao(const QString &t) override { balao = t; }
    void DefinirDica(const QString &t) override { dica = t; }
    void MostrarBalao() override { baloesMostrados << balao; }
    void DefinirUltimaOperacao(const QString &l) override { ultima = l; }
    void HabilitarEncerrar(bool h) override { encerrar = h; }
    void Animar(bool a) override { animando = a; }
    bool Visivel() const override { return visivel; }
};

// What the window would do; the run itself is replaced by `aoExecutar` (default: a run that
// packs its backup into the archive and records packing's success mark).
struct JanelaFalsa : TJanelaAgendador {
    // Set by Cenario's constructor. The overrides read its clock, timer, icon and scheduler
    // through it.
    Cenario *c = nullptr;
    // ocupada makes Ocupada() report a busy window; ckZIP is returned as the run's packing choice.
    bool ocupada = false, ckZIP = true;
    QString destino;
    int paginaExecucao = 0, backups = 0, envios = 0;
    QStringList erros;
    // aoExecutar replaces the run body and aoEnviar extends the upload. Each is called after the
    // counters and snapshots have been taken.
    std::function<void()> aoExecutar, aoEnviar;

    // Seen while the run was going on.
    bool animandoDurante = false, encerrarDurante = true, timerDurante = true;
    int tagDurante = 0;
    QString ultimaDurante, balaoDurante, arquivoNoEnvio;
    // Captured inside MostrarErro, so a test can prove the error box came after the run was
    // closed.
    bool timerAtivoNoErro = false;
    int tagNoErro = -1;
    bool animandoNoErro = true;

    QString SiglaSistema() const override { return QStringLiteral("PLAX"); }
    bool Ocupada() const override { return ocupada; }
    void MostrarPaginaExecucao() override { ++paginaExecucao; }
    void DefinirArquivoDestino(const QString &a) override { destino = a; }
    QString NomeArquivoBackup(const QString &pasta, const QString &prefixo, const QString &extensao) override;
    void Repintar() override {}
    TOpcoesExecucao ExecutarBackup() override;
    void EnviarFTPAgendado(const QString &arquivo) override;
    void MostrarErro(const QString &m) override;
    // Counts of start and end notifications; ExecutarBackup checks that it runs between exactly
    // one start and no end.
    int inicios = 0, fins = 0;
    bool execucaoMostradaDurante = false;
    void InicioExecucao() override { ++inicios; }
    void FimExecucao() override { ++fins; }
};

// Members are built in declaration order. dir comes first because config and historico keep their
// files under its path, and agendador comes last because it holds references to every other
// member.
struct Cenario {
    QTemporaryDir dir;
    QDateTime agora = QDateTime(kDomingo, QTime(7, 30, 5));
    TBackupConfig config{dir.path()};
    THistoricoBackup historico{dir.path()};
    IconeFalso icone;
    JanelaFalsa janela;
    QTimer timer;
    TAgendador agendador{config, historico, janela, icone, timer};

    // Default schedule: every day at 07:30 and 12:00, started with the application, with backups
    // going into a bkp folder created here. Armar runs last, after the clock is injected, so it
    // sees the final settings.
    Cenario()
    {
        config.SetInicializacao(bkpAplicacao);
        config.SetTodoDia(true);
        config.SetHorarios(QStringLiteral("07:30;12:00"));
        config.SetPastaPadrao(dir.filePath(QStringLiteral("bkp")) + u'/');
        QDir().mkpath(config.PastaPadrao());
        janela.c = this;
        // The tests never wait for this timer. They call Timer1Timer themselves and only check
        // whether the timer is active.
        timer.setInterval(30000);
        agendador.DefinirRelogio([this] { return agora; });
        agendador.Armar();
    }
    QString pasta(const QString &nome) const
    {
        const QString p = dir.filePath(nome);
        QDir().mkpath(p);
        return p;
    }
    // A finished record already in the history.
    void registroAntigo(const QDateTime &inicio, const QString &arquivo = QStringLiteral("antigo.zip"))
    {
        historico.AbreLogBkp();
        historico.IniciarRegistro(inicio);
        historico.DefinirArquivo(arquivo);
        // The record ends one minute after it starts, so 07:30 gives 07:31, which
        // historyReopenedDuringTheRunKeepsOlderRecords checks.
        historico.ConcluirRegistro(inicio.addSecs(60));
    }
    // The history as another process reads it from its file.
    QList<QVariantMap> historicoNoArquivo() const
    {
        const QString arquivo = QDir(dir.path()).filePath(QStringLiteral("LOGBKP.XML"));
        QList<QVariantMap> linhas;
        if (!QFile::exists(arquivo))
            return linhas;
        // A DataSet of its own, loaded from disk, so only what the scheduler has actually saved
        // shows up. A missing file means no rows.
        DataSet ds;
        ds.loadFromFile(arquivo);
        for (ds.first(); !ds.eof(); ds.next()) {
            QVariantMap m;
            for (const char *f : {"DTINI", "DTFIM", "ARQUIVO", "MENSAGEM"})
                m[QLatin1String(f)] = ds.value(QLatin1String(f));
            linhas << m;
        }
        return linhas;
    }
};

QString JanelaFalsa::NomeArquivoBackup(const QString &pasta, const QString &prefixo, const QString &extensao)
{
    // Builds the name from the prefix and the clock's minute. At 07:30:05, with prefix BKP and
    // extension zip, it ends in _0730.zip, the name the tests expect.
    return pasta + prefixo + c->agora.toString(QStringLiteral("yyyyMMdd_HHmm")) + u'.' + extensao;
}

// Snapshots the icon, timer and Tag as the run sees them, then moves the clock 65 s so the run
// ends at 07:31:10. Without aoExecutar it writes a small file at the archive name derived from
// destino and records the success message. With aoExecutar, the callback decides what is written
// or thrown. Either way the returned options carry ckZIP.
TOpcoesExecucao JanelaFalsa::ExecutarBackup()
{
    ++backups;
    TOpcoesExecucao opcoes;
    opcoes.bZIP = ckZIP;
    // True only if the window was told once that a run started and not yet that it ended.
    execucaoMostradaDurante = inicios == 1 && fins == 0;
    animandoDurante = c->icone.animando;
    encerrarDurante = c->icone.encerrar;
    timerDurante = c->timer.isActive();
    tagDurante = c->agendador.Tag();
    ultimaDurante = c->icone.ultima;
    balaoDurante = c->icone.balao;
    c->agora = c->agora.addSecs(65);
    if (aoExecutar) {
        aoExecutar();
        return opcoes;
    }
    QFile zip(TCompactar::NomeArquivoZip(destino));
    // A failure to create the test archive surfaces as a failure of the run.
    if (!zip.open(QIODevice::WriteOnly))
        throw zv::Error(QStringLiteral("zip de teste"));
    zip.write("PK-conteudo");
    c->agendador.RegistraMensagemLog(QStringLiteral("Concluído"));
    return opcoes;
}

// Counts uploads and keeps the path it was given; aoEnviar can throw to simulate a failed upload.
void JanelaFalsa::EnviarFTPAgendado(const QString &arquivo)
{
    ++envios;
    arquivoNoEnvio = arquivo;
    if (aoEnviar)
        aoEnviar();
}

// Keeps every error shown together with the state at that moment. A test can then tell the box
// came after the timer was re-armed and Tag was cleared.
void JanelaFalsa::MostrarErro(const QString &m)
{
    erros << m;
    timerAtivoNoErro = c->timer.isActive();
    tagNoErro = c->agendador.Tag();
    animandoNoErro = c->icone.animando;
}

} // namespace

class tst_Agendador : public QObject {
    Q_OBJECT

private slots:
    // The Brazilian regional settings give the day/month/year and 24-hour texts that the balloon
    // and caption checks expect.
    void initTestCase() { zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian()); }

    // Slots match on hour and minute only: any second of 07:30 runs, while 07:31:00 and 07:29:59
    // do not. hojeNao marks days off the schedule. On those days the tick shows the "Hoje não"
    // balloon even outside a slot, as at 09:00.
    void tickRunsOnlyOnScheduledDayAndSlot_data()
    {
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QList<int>>("dias"); // 0 Sunday .. 6 Saturday, 7 every day
        QTest::addColumn<bool>("executa");
        QTest::addColumn<bool>("hojeNao");

        QTest::newRow("every day, 07:30") << QDateTime(kSegunda, QTime(7, 30, 10)) << QList<int>{7} << true << false;
        QTest::newRow("every day, 07:30:59") << QDateTime(kSegunda, QTime(7, 30, 59)) << QList<int>{7} << true << false;
        QTest::newRow("every day, 07:31") << QDateTime(kSegunda, QTime(7, 31, 0)) << QList<int>{7} << false << false;
        QTest::newRow("every day, 07:29") << QDateTime(kSegunda, QTime(7, 29, 59)) << QList<int>{7} << false << false;
        QTest::newRow("Sunday only, on Sunday") << QDateTime(kDomingo, QTime(12, 0, 3)) << QList<int>{0} << true << false;
        QTest::newRow("Saturday only, on Saturday") << QDateTime(kSabado, QTime(7, 30)) << QList<int>{6} << true << false;
        QTest::newRow("Sunday only, on Monday") << QDateTime(kSegunda, QTime(7, 30)) << QList<int>{0} << false << true;
        QTest::newRow("Sunday only, on Monday off the slot") << QDateTime(kSegunda, QTime(9, 0)) << QList<int>{0} << false << true;
        QTest::newRow("Monday to Saturday, on Sunday") << QDateTime(kDomingo, QTime(7, 30)) << QList<int>{1, 2, 3, 4, 5, 6}
                                                       << false << true;
    }
    // Sets each weekday flag from the row, sets the every-day flag from 7, then ticks once. A run
    // leaves exactly one history row. Whatever happened, the timer ends up active and Tag is back
    // at 0.
    void tickRunsOnlyOnScheduledDayAndSlot()
    {
        QFETCH(QDateTime, agora);
        QFETCH(QList<int>, dias);
        QFETCH(bool, executa);
        QFETCH(bool, hojeNao);
        Cenario c;
        c.config.SetTodoDia(dias.contains(7));
        c.config.SetDomingo(dias.contains(0));
        c.config.SetSegunda(dias.contains(1));
        c.config.SetTerca(dias.contains(2));
        c.config.SetQuarta(dias.contains(3));
        c.config.SetQuinta(dias.contains(4));
        c.config.SetSexta(dias.contains(5));
        c.config.SetSabado(dias.contains(6));
        c.agora = agora;

        c.agendador.Timer1Timer();

        QCOMPARE(c.janela.backups, executa ? 1 : 0);
        QCOMPARE(c.historicoNoArquivo().size(), executa ? 1 : 0);
        if (hojeNao) {
            QCOMPARE(c.icone.baloesMostrados, QStringList{QStringLiteral("Zorvanti Backup\rHoje não")});
            QCOMPARE(c.icone.dica, QStringLiteral("Zorvanti Backup\rHoje não"));
        } else if (!executa) {
            QVERIFY(c.icone.baloesMostrados.isEmpty());
        }
        QVERIFY(c.timer.isActive());
        QCOMPARE(c.agendador.Tag(), 0);
    }

    // Ticks three times on an unscheduled Monday, at 03:00, 03:00:30 and 23:59:45, and expects a
    // single balloon. Tuesday is off too, so the tick just after midnight starts a new unscheduled
    // day and shows a second balloon. Nothing is backed up.
    void unscheduledDayShowsTheBalloonOncePerDay()
    {
        Cenario c;
        c.config.SetTodoDia(false);
        c.config.SetDomingo(true);
        c.config.SetTerca(false);
        c.agora = QDateTime(kSegunda, QTime(3, 0));
        c.agendador.Timer1Timer();
        c.agora = c.agora.addSecs(30);
        c.agendador.Timer1Timer();
        c.agora = QDateTime(kSegunda, QTime(23, 59, 45));
        c.agendador.Timer1Timer();
        QCOMPARE(c.icone.baloesMostrados, QStringList{QStringLiteral("Zorvanti Backup\rHoje não")});
        // The hint keeps saying it.
        QCOMPARE(c.icone.dica, QStringLiteral("Zorvanti Backup\rHoje não"));
        // The next unscheduled day gets its own balloon.
        c.agora = QDateTime(kSegunda.addDays(1), QTime(0, 0, 15));
        c.agendador.Timer1Timer();
        QCOMPARE(c.icone.baloesMostrados.size(), 2);
        QCOMPARE(c.janela.backups, 0);
    }

    // aoExecutar reads the history file in the middle of the run. The row must already exist with
    // its start and no end, so an interrupted run still leaves a trace. After the run the same row
    // has end 07:31:10 (07:30:05 plus the fake run's 65 s) and the message the run recorded, and
    // the start mark is cleared.
    void recordIsWrittenWhenTheRunStarts()
    {
        Cenario c;
        QList<QVariantMap> duranteExecucao;
        c.janela.aoExecutar = [&c, &duranteExecucao] {
            duranteExecucao = c.historicoNoArquivo();
            c.agendador.RegistraMensagemLog(QStringLiteral("Erro durante Backup: disco cheio"));
        };

        c.agendador.Timer1Timer();

        // A run cut short by a kill or a power loss is still in the history.
        QCOMPARE(duranteExecucao.size(), 1);
        QCOMPARE(duranteExecucao[0]["DTINI"].toDateTime(), QDateTime(kDomingo, QTime(7, 30, 5)));
        QVERIFY(duranteExecucao[0]["DTFIM"].isNull() || !duranteExecucao[0]["DTFIM"].toDateTime().isValid());
        const auto linhas = c.historicoNoArquivo();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0]["DTFIM"].toDateTime(), QDateTime(kDomingo, QTime(7, 31, 10)));
        QCOMPARE(linhas[0]["MENSAGEM"].toString(), QStringLiteral("Erro durante Backup: disco cheio"));
        QVERIFY(!c.agendador.InicioRegistro().isValid());
    }

    // The run deletes its own row through the history object. Closing the run must append that row
    // again after yesterday's, with start, end and message intact.
    void recordDeletedDuringTheRunIsWrittenAgain()
    {
        Cenario c;
        c.registroAntigo(QDateTime(kDomingo.addDays(-1), QTime(7, 30)), QStringLiteral("ontem.zip"));
        c.janela.aoExecutar = [&c] {
            // Another instance's "Excluir Item" on the running record, as its file shows.
            QVERIFY(c.historico.cdsYuxLogBkp()->locate(QStringLiteral("DTINI"), c.agendador.InicioRegistro()));
            c.historico.ExcluirItem();
            c.agendador.RegistraMensagemLog(QStringLiteral("Concluído"));
        };

        c.agendador.Timer1Timer();

        const auto linhas = c.historicoNoArquivo();
        QCOMPARE(linhas.size(), 2);
        QCOMPARE(linhas[0]["ARQUIVO"].toString(), QStringLiteral("ontem.zip"));
        QCOMPARE(linhas[1]["DTINI"].toDateTime(), QDateTime(kDomingo, QTime(7, 30, 5)));
        QCOMPARE(linhas[1]["DTFIM"].toDateTime(), QDateTime(kDomingo, QTime(7, 31, 10)));
        QCOMPARE(linhas[1]["MENSAGEM"].toString(), QStringLiteral("Concluído"));
    }

    // With no run in progress, RegistraMensagemLog leaves the latest row alone, so the old
    // record's message stays empty.
    void messagesOutsideAScheduledRunAreNotRecorded()
    {
        Cenario c;
        c.registroAntigo(QDateTime(kDomingo.addDays(-1), QTime(7, 30)));
        c.agendador.RegistraMensagemLog(QStringLiteral("Erro durante Backup: de um backup do assistente"));
        QCOMPARE(c.historicoNoArquivo().value(0)["MENSAGEM"].toString(), QString());
    }

    // A regional time separator of '.' must not stop "07:30" from matching. The scope guard
    // restores the Brazilian settings for later tests even when a check fails.
    void slotMatchesWhateverTheRegionalTimeSeparator()
    {
        zv::RegionalSettings rs = zv::RegionalSettings::brazilian();
        rs.timeSeparator = u'.';
        zv::RegionalSettings::setCurrent(rs);
        const auto volta = qScopeGuard([] { zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian()); });
        Cenario c;
        c.agendador.Timer1Timer();
        QCOMPARE(c.janela.backups, 1);
    }

    // The history field holds 100 characters; the upload needs the whole name.
    void scheduledUploadGetsTheFullNameOfALongPath()
    {
        // A 110-character folder name pushes the path past the 100-character history field. The
        // upload must still receive the complete path ending in the archive name.
        Cenario c;
        const QString longa = c.pasta(QString(110, u'p')) + u'/';
        c.config.SetPastaPadrao(longa);
        c.config.FTP().SetEnviarFTP(true);
        c.agendador.Timer1Timer();
        QCOMPARE(c.janela.envios, 1);
        QCOMPARE(c.janela.arquivoNoEnvio, longa + QStringLiteral("BKP20261213_0730.zip"));
    }

    // Full success path with a copy folder and upload on. The run's destination is the .FBK name,
    // and the .zip beside it is copied and uploaded. During the run Tag is 1, the timer is
    // stopped, closing is disabled and the icon animates with the in-progress texts. Afterwards
    // all of that is undone, and the row carries start, end, archive path and the success message.
    void scheduledRunRecordsCopiesUploadsAndReports()
    {
        Cenario c;
        const QString copia = c.pasta(QStringLiteral("copia"));
        c.config.SetPastaCopia(copia);
        c.config.FTP().SetEnviarFTP(true);
        QCOMPARE(c.icone.ultima, QStringLiteral("Última Operação: [nenhum]"));

        c.agendador.Timer1Timer();

        const QString fbk = c.config.PastaPadrao() + QStringLiteral("BKP20261213_0730.FBK");
        const QString zip = c.config.PastaPadrao() + QStringLiteral("BKP20261213_0730.zip");
        QCOMPARE(c.janela.destino, fbk);
        QVERIFY(c.janela.paginaExecucao >= 1);
        // While it ran, the window showed it as a run.
        QVERIFY(c.janela.execucaoMostradaDurante);
        QCOMPARE(c.janela.fins, 1);
        QVERIFY(c.janela.animandoDurante);
        QVERIFY(!c.janela.encerrarDurante);
        QVERIFY(!c.janela.timerDurante);
        QCOMPARE(c.janela.tagDurante, 1);
        QCOMPARE(c.janela.balaoDurante, QStringLiteral("Backup PLAX em Andamento...\rIniciado em: 13/12/2026 07:30"));
        QCOMPARE(c.janela.ultimaDurante,
                 QStringLiteral("Ultima Operação: [Backup PLAX em Andamento...\rIniciado em: 13/12/2026 07:30]"));
        // Copy and upload of the archive.
        QVERIFY(QFile::exists(zip));
        QVERIFY(QFile::exists(QDir(copia).filePath(QStringLiteral("BKP20261213_0730.zip"))));
        QCOMPARE(c.janela.envios, 1);
        QCOMPARE(c.janela.arquivoNoEnvio, zip);
        // The record, saved.
        const auto linhas = c.historicoNoArquivo();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0]["DTINI"].toDateTime(), QDateTime(kDomingo, QTime(7, 30, 5)));
        QCOMPARE(linhas[0]["DTFIM"].toDateTime(), QDateTime(kDomingo, QTime(7, 31, 10)));
        QCOMPARE(linhas[0]["ARQUIVO"].toString(), zip);
        QCOMPARE(linhas[0]["MENSAGEM"].toString(), QStringLiteral("Concluído"));
        // Afterwards.
        QVERIFY(!c.icone.animando);
        QVERIFY(c.icone.encerrar);
        QCOMPARE(c.icone.balao, QStringLiteral("Zorvanti Backup\rFinalizado em: 13/12/2026 07:31:10"));
        QCOMPARE(c.icone.baloesMostrados.last(), c.icone.balao);
        QCOMPARE(c.icone.ultima, QStringLiteral("Ultimo Backup: [13/12/2026 07:30:05 - 13/12/2026 07:31:10]"));
        QVERIFY(c.timer.isActive());
        QCOMPARE(c.agendador.Tag(), 0);
        QVERIFY(c.janela.erros.isEmpty());
    }

    // In these rows, a record starting on the same day between 07:30:00 and 07:59:59 counts as the
    // 07:30 slot done, even one later than the current 07:30:35. A record at 07:29:59, or on an
    // earlier day including a week before, does not.
    void slotAlreadyDone_data()
    {
        QTest::addColumn<QDateTime>("anterior");
        QTest::addColumn<bool>("feito");
        const QDateTime agora(kDomingo, QTime(7, 30, 35));
        QTest::newRow("same slot, seconds earlier") << agora.addSecs(-30) << true;
        QTest::newRow("same slot, later minute") << QDateTime(kDomingo, QTime(7, 59, 59)) << true;
        QTest::newRow("slot before") << QDateTime(kDomingo, QTime(7, 29, 59)) << false;
        QTest::newRow("same slot, day before") << QDateTime(kDomingo.addDays(-1), QTime(7, 30, 5)) << false;
        QTest::newRow("same slot, a week before") << QDateTime(kDomingo.addDays(-7), QTime(7, 30, 5)) << false;
    }
    // When the slot is already done there is no run and no new row. The tick shows the "Já Existe
    // Backup" balloon and hint, and leaves the last-operation caption untouched.
    void slotAlreadyDone()
    {
        QFETCH(QDateTime, anterior);
        QFETCH(bool, feito);
        Cenario c;
        c.registroAntigo(anterior);
        c.agora = QDateTime(kDomingo, QTime(7, 30, 35));

        c.agendador.Timer1Timer();

        QCOMPARE(c.janela.backups, feito ? 0 : 1);
        QCOMPARE(c.historicoNoArquivo().size(), feito ? 1 : 2);
        if (feito) {
            QCOMPARE(c.icone.baloesMostrados, QStringList{QStringLiteral("Zorvanti Backup\rJá Existe Backup")});
            QCOMPARE(c.icone.dica, QStringLiteral("Zorvanti Backup\rJá Existe Backup"));
            QCOMPARE(c.icone.ultima, QStringLiteral("Última Operação: [nenhum]"));
        }
        QVERIFY(c.timer.isActive());
        QCOMPARE(c.agendador.Tag(), 0);
    }

    // The first tick's own record makes the second tick at 07:30:40 find the slot done. 12:00:01
    // falls in the next slot, so it runs.
    void nextTickInTheSameMinuteDoesNotRunAgain()
    {
        Cenario c;
        c.agendador.Timer1Timer();
        c.agora = QDateTime(kDomingo, QTime(7, 30, 40));
        c.agendador.Timer1Timer();
        QCOMPARE(c.janela.backups, 1);
        QCOMPARE(c.icone.baloesMostrados.last(), QStringLiteral("Zorvanti Backup\rJá Existe Backup"));
        // The next slot runs.
        c.agora = QDateTime(kDomingo, QTime(12, 0, 1));
        c.agendador.Timer1Timer();
        QCOMPARE(c.janela.backups, 2);
    }

    // A nested Timer1Timer during the run, while Tag is 1, must return without a second run or a
    // second row.
    void tagKeepsASecondTickOut()
    {
        Cenario c;
        // A tick arriving while the run lets events through.
        c.janela.aoExecutar = [&c] {
            c.agora = QDateTime(kDomingo, QTime(7, 30, 40));
            c.agendador.Timer1Timer();
        };
        c.agendador.Timer1Timer();
        QCOMPARE(c.janela.backups, 1);
        QCOMPARE(c.historicoNoArquivo().size(), 1);
    }

    // A busy window makes the tick return before anything else: no run and no balloon.
    void busyWindowKeepsTheTickOut()
    {
        Cenario c;
        c.janela.ocupada = true;
        c.agendador.Timer1Timer();
        QCOMPARE(c.janela.backups, 0);
        QVERIFY(c.icone.baloesMostrados.isEmpty());
    }

    // The row's message is whatever the run recorded, or the exception text when the run recorded
    // nothing.
    void failingRunStillClosesTheRecord_data()
    {
        QTest::addColumn<QString>("registrada");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("run recorded its failure") << QStringLiteral("Erro durante Backup: sem servidor")
                                                  << QStringLiteral("Erro durante Backup: sem servidor");
        QTest::newRow("run recorded nothing") << QString() << QStringLiteral("Falha no Backup");
    }
    // A throwing run still closes the row at 07:31:10, resets the icon and skips the upload.
    // MostrarErro is called once, after the timer is active again, Tag is 0 and the animation is
    // off.
    void failingRunStillClosesTheRecord()
    {
        QFETCH(QString, registrada);
        QFETCH(QString, mensagem);
        Cenario c;
        c.config.FTP().SetEnviarFTP(true);
        c.janela.aoExecutar = [&c, registrada] {
            if (!registrada.isEmpty())
                c.agendador.RegistraMensagemLog(registrada);
            throw zv::Error(QStringLiteral("Falha no Backup"));
        };

        c.agendador.Timer1Timer();

        const auto linhas = c.historicoNoArquivo();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0]["DTFIM"].toDateTime(), QDateTime(kDomingo, QTime(7, 31, 10)));
        QCOMPARE(linhas[0]["MENSAGEM"].toString(), mensagem);
        QCOMPARE(c.janela.envios, 0);
        QCOMPARE(c.icone.balao, QStringLiteral("Zorvanti Backup\rFinalizado em: 13/12/2026 07:31:10"));
        QCOMPARE(c.icone.ultima, QStringLiteral("Ultimo Backup: [13/12/2026 07:30:05 - 13/12/2026 07:31:10]"));
        QVERIFY(c.icone.encerrar);
        // The error box comes last, with the run closed and the timer armed again.
        QCOMPARE(c.janela.erros, QStringList{QStringLiteral("Falha no Backup")});
        QVERIFY(c.janela.timerAtivoNoErro);
        QCOMPARE(c.janela.tagNoErro, 0);
        QVERIFY(!c.janela.animandoNoErro);
    }

    // The copy target is inside a folder that does not exist. The failure replaces the success
    // message in the row with one naming the path, no error box is shown, and the upload still
    // runs.
    void failedCopyIsRecordedAndTheTickGoesOn()
    {
        Cenario c;
        c.config.SetPastaCopia(c.dir.filePath(QStringLiteral("nao-existe/dentro")));
        c.config.FTP().SetEnviarFTP(true);

        c.agendador.Timer1Timer();

        QCOMPARE(c.janela.envios, 1);
        QVERIFY(c.janela.erros.isEmpty());
        const auto linhas = c.historicoNoArquivo();
        QCOMPARE(linhas.size(), 1);
        // Packing's success mark gives way to the copy's failure.
        const QString mensagem = linhas[0]["MENSAGEM"].toString();
        QVERIFY2(mensagem.contains(QStringLiteral("nao-existe")), qPrintable(mensagem));
        QVERIFY(linhas[0]["DTFIM"].toDateTime().isValid());
    }

    // A copy of gigabytes must not freeze the window and the icon: the event loop turns meanwhile.
    void copyToTheCopyFolderLetsEventsThrough()
    {
        // The small tmpfs mount is the copy folder; the archive created below can only fit once it
        // has been truncated.
        Cenario c;
        zvtest::TmpfsMount copia(256 * 1024);
        QVERIFY(copia.ok());
        c.config.SetPastaCopia(copia.path());
        c.config.FTP().SetEnviarFTP(true);
        const QString zip = c.config.PastaPadrao() + QStringLiteral("BKP20261213_0730.zip");
        // The run leaves an archive far too big for the copy folder. Only a timer firing while
        // the copy works (after the run, before the upload) lets it end, by cutting the archive.
        bool durante = false;
        // An interval of 0 fires on the next event-loop pass. Its guard accepts only the stretch
        // after the run (one backup, Tag 1) and before the upload, that is, while the copy works.
        // Truncating the archive to 0 there is what lets the copy finish.
        QTimer relogio;
        relogio.setInterval(0);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            if (durante || c.agendador.Tag() != 1 || c.janela.backups != 1 || c.janela.envios != 0)
                return;
            durante = true;
            QFile::resize(zip, 0);
        });
        // Creates a 64 GiB (64 << 30 bytes) sparse archive, records success and starts relogio so
        // that it can fire during the copy.
        c.janela.aoExecutar = [&] {
            QFile f(zip);
            if (f.open(QIODevice::WriteOnly))
                f.resize(qint64(64) << 30); // sparse: nothing is written here
            c.agendador.RegistraMensagemLog(QStringLiteral("Concluído"));
            relogio.start();
        };

        c.agendador.Timer1Timer();

        // durante proves the event loop turned during the copy; the copied file and the success
        // message show the copy then completed.
        QVERIFY(durante);
        QVERIFY(QFile::exists(copia.file(QStringLiteral("BKP20261213_0730.zip"))));
        QCOMPARE(c.historicoNoArquivo()[0]["MENSAGEM"].toString(), QStringLiteral("Concluído"));
        QCOMPARE(c.janela.envios, 1);
        QVERIFY(c.janela.erros.isEmpty());
    }

    // A copy that fails part-way (the copy folder fills up) leaves nothing under the copy's name,
    // nor a half-written temporary, and is recorded.
    void copyThatFailsPartWayLeavesNoFile()
    {
        // A 1 MiB archive (1 << 20 bytes) against the tiny mount makes the copy fail part-way.
        Cenario c;
        zvtest::TmpfsMount copia(256);
        QVERIFY(copia.ok());
        c.config.SetPastaCopia(copia.path());
        c.janela.aoExecutar = [&] {
            QFile f(c.config.PastaPadrao() + QStringLiteral("BKP20261213_0730.zip"));
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray(1 << 20, 'z'));
            c.agendador.RegistraMensagemLog(QStringLiteral("Concluído"));
        };

        c.agendador.Timer1Timer();

        QVERIFY(!QFile::exists(copia.file(QStringLiteral("BKP20261213_0730.zip"))));
        // The mount must be left empty: no final file and no hidden temporary.
        QCOMPARE(QDir(copia.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        const auto linhas = c.historicoNoArquivo();
        QCOMPARE(linhas.size(), 1);
        const QString mensagem = linhas[0]["MENSAGEM"].toString();
        QVERIFY2(mensagem.startsWith(QStringLiteral("Não foi possível copiar")), qPrintable(mensagem));
        QVERIFY(linhas[0]["DTFIM"].toDateTime().isValid());
        QVERIFY(c.janela.erros.isEmpty());
        QVERIFY(c.timer.isActive());
    }

    // An upload that throws puts its text in the row's message and in exactly one error box.
    void failedUploadIsRecorded()
    {
        Cenario c;
        c.config.FTP().SetEnviarFTP(true);
        c.janela.aoEnviar = [] { throw zv::Error(QStringLiteral("Não foi possível conectar ao FTP")); };
        c.agendador.Timer1Timer();
        const auto linhas = c.historicoNoArquivo();
        QCOMPARE(linhas[0]["MENSAGEM"].toString(), QStringLiteral("Não foi possível conectar ao FTP"));
        QCOMPARE(c.janela.erros, QStringList{QStringLiteral("Não foi possível conectar ao FTP")});
    }

    // A visible icon forces packing even with ckZIP off. Only with both off does the row name the
    // .FBK file.
    void recordNamesTheFileTheRunLeft_data()
    {
        QTest::addColumn<bool>("ckZIP");
        QTest::addColumn<bool>("iconeVisivel");
        QTest::addColumn<QString>("extensao");
        QTest::newRow("packing asked") << true << false << QStringLiteral("zip");
        QTest::newRow("packing forced by the icon") << false << true << QStringLiteral("zip");
        QTest::newRow("no packing") << false << false << QStringLiteral("FBK");
    }
    void recordNamesTheFileTheRunLeft()
    {
        QFETCH(bool, ckZIP);
        QFETCH(bool, iconeVisivel);
        QFETCH(QString, extensao);
        Cenario c;
        c.janela.ckZIP = ckZIP;
        c.icone.visivel = iconeVisivel;
        // An empty run body writes nothing, so the check is on the name recorded in the row, not
        // on a file found on disk.
        c.janela.aoExecutar = [] {};
        c.agendador.Timer1Timer();
        QCOMPARE(c.historicoNoArquivo().value(0)["ARQUIVO"].toString(),
                 c.config.PastaPadrao() + QStringLiteral("BKP20261213_0730.") + extensao);
    }

    // Reopening the history and moving to its first row mid-run must not make closing the run
    // write onto yesterday's row. That row keeps its own end, 07:31, one minute after its start,
    // and the run gets a second row of its own.
    void historyReopenedDuringTheRunKeepsOlderRecords()
    {
        Cenario c;
        c.registroAntigo(QDateTime(kDomingo.addDays(-1), QTime(7, 30)), QStringLiteral("ontem.zip"));
        // "Log" from the icon's menu while the run lets events through, and a click on the first
        // row of its grid.
        c.janela.aoExecutar = [&c] {
            c.historico.AbreLogBkp();
            c.historico.cdsYuxLogBkp()->first();
        };

        c.agendador.Timer1Timer();

        const auto linhas = c.historicoNoArquivo();
        QCOMPARE(linhas.size(), 2);
        QCOMPARE(linhas[0]["ARQUIVO"].toString(), QStringLiteral("ontem.zip"));
        QCOMPARE(linhas[0]["DTFIM"].toDateTime(), QDateTime(kDomingo.addDays(-1), QTime(7, 31)));
        QCOMPARE(linhas[1]["DTINI"].toDateTime(), QDateTime(kDomingo, QTime(7, 30, 5)));
        QCOMPARE(linhas[1]["DTFIM"].toDateTime(), QDateTime(kDomingo, QTime(7, 31, 10)));
        QVERIFY(linhas[1]["ARQUIVO"].toString().endsWith(QStringLiteral("BKP20261213_0730.zip")));
    }

    // The timer, the icon decision and the schedule view must agree. Only application start, in an
    // instance not already in the tray, arms the timer.
    void timerRunsOnlyInTheFirstInstanceWithApplicationStart_data()
    {
        QTest::addColumn<int>("inicializacao");
        QTest::addColumn<bool>("jahNaBandeja");
        QTest::addColumn<bool>("ativo");
        QTest::newRow("application, first") << int(bkpAplicacao) << false << true;
        QTest::newRow("application, second") << int(bkpAplicacao) << true << false;
        QTest::newRow("none") << int(bkpNenhum) << false << false;
        QTest::newRow("service") << int(bkpServico) << false << false;
    }
    void timerRunsOnlyInTheFirstInstanceWithApplicationStart()
    {
        QFETCH(int, inicializacao);
        QFETCH(bool, jahNaBandeja);
        QFETCH(bool, ativo);
        Cenario c;
        c.config.SetInicializacao(TBackupConfigInicializacao(inicializacao));
        c.agendador.DefinirJahNaBandeja(jahNaBandeja);
        // Armar is called again because the Cenario constructor already armed with the default
        // settings; this call applies the row's settings.
        c.agendador.Armar();
        QCOMPARE(c.timer.isActive(), ativo);
        QCOMPARE(TAgendador::IconeDeveAparecer(c.config, jahNaBandeja), ativo);
        QCOMPARE(TAgendador::VisaoAgenda(c.config, jahNaBandeja).TimerAtivo, ativo);
    }

    // Aplicacao maps to a list item: all users 0, this user 1, none chosen -1. Only application
    // start enables that choice; service or none show no selection.
    void scheduleView_data()
    {
        QTest::addColumn<int>("inicializacao");
        QTest::addColumn<int>("aplicacao");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("habilitado");
        QTest::newRow("application, all users") << int(bkpAplicacao) << int(bapTodos) << 0 << true;
        QTest::newRow("application, this user") << int(bkpAplicacao) << int(bapUsuario) << 1 << true;
        QTest::newRow("application, none chosen") << int(bkpAplicacao) << int(bapNenhum) << -1 << true;
        QTest::newRow("service keeps no selection") << int(bkpServico) << int(bapUsuario) << -1 << false;
        QTest::newRow("none") << int(bkpNenhum) << int(bapTodos) << -1 << false;
    }
    // Semana holds eight flags, Sunday to Saturday and then every day, and here mirrors Sunday and
    // Saturday with every day cleared. Horarios is split on ';', and PastaPadrao gets a caption
    // prefix.
    void scheduleView()
    {
        QFETCH(int, inicializacao);
        QFETCH(int, aplicacao);
        QFETCH(int, item);
        QFETCH(bool, habilitado);
        Cenario c;
        c.config.SetInicializacao(TBackupConfigInicializacao(inicializacao));
        c.config.SetAplicacao(TBackupConfigAplicacao(aplicacao));
        c.config.SetTodoDia(false);
        c.config.SetDomingo(true);
        c.config.SetSabado(true);
        c.config.SetHorarios(QStringLiteral("00:00;07:30;23:30"));
        c.config.SetPastaPadrao(QStringLiteral("/srv/bkp/"));
        const TVisaoAgenda v = TAgendador::VisaoAgenda(c.config, false);
        QCOMPARE(v.Inicializacao, inicializacao);
        QCOMPARE(v.Aplicacao, item);
        QCOMPARE(v.AplicacaoHabilitada, habilitado);
        QCOMPARE(QList<bool>(std::begin(v.Semana), std::end(v.Semana)),
                 (QList<bool>{true, false, false, false, false, false, true, false}));
        QCOMPARE(v.Horarios, (QStringList{QStringLiteral("00:00"), QStringLiteral("07:30"), QStringLiteral("23:30")}));
        QCOMPARE(v.PastaPadrao, QStringLiteral("Pasta para Backup: /srv/bkp/"));
    }

    // There are 48 half-hour slots from 00:00; index 15 is 15 × 30 = 450 minutes, or 07:30. In the
    // day names, index 6 is Saturday and 7 is every day.
    void slotsAndDays()
    {
        const QStringList h = TAgendador::TodosHorarios();
        QCOMPARE(h.size(), 48);
        QCOMPARE(h.first(), QStringLiteral("00:00"));
        QCOMPARE(h.at(15), QStringLiteral("07:30"));
        QCOMPARE(h.last(), QStringLiteral("23:30"));
        QCOMPARE(TAgendador::NomesSemana().at(6), QStringLiteral("Sábado"));
        QCOMPARE(TAgendador::NomesSemana().at(7), QStringLiteral("Todo Dia"));
    }

    // Closing hides the window only for the first instance with application start and a tray, and
    // minimises it without a tray. A second instance, or no schedule, really closes.
    void closeAction_data()
    {
        QTest::addColumn<int>("inicializacao");
        QTest::addColumn<bool>("jahNaBandeja");
        QTest::addColumn<bool>("bandeja");
        QTest::addColumn<int>("acao");
        using A = TAgendador::TAcaoFechar;
        QTest::newRow("first instance, tray") << int(bkpAplicacao) << false << true << int(A::Ocultar);
        QTest::newRow("first instance, no tray") << int(bkpAplicacao) << false << false << int(A::Minimizar);
        QTest::newRow("second instance") << int(bkpAplicacao) << true << true << int(A::Fechar);
        QTest::newRow("no schedule") << int(bkpNenhum) << false << true << int(A::Fechar);
    }
    void closeAction()
    {
        QFETCH(int, inicializacao);
        QFETCH(bool, jahNaBandeja);
        QFETCH(bool, bandeja);
        QFETCH(int, acao);
        Cenario c;
        c.config.SetInicializacao(TBackupConfigInicializacao(inicializacao));
        QCOMPARE(int(TAgendador::AcaoFechar(c.config, jahNaBandeja, bandeja)), acao);
    }

    // The icon that the window owns.

    void trayMenuItemsAndCaptions()
    {
        // Menu order is fixed and Abrir is the default action. The in-progress item starts hidden
        // and disabled and shows while a run is flagged, when the run-now item is disabled.
        TIconeBandeja icone;
        QCOMPARE(icone.PopupMenu1->actions(),
                 (QList<QAction *>{icone.mnEmAndamento, icone.mnAbrir, icone.mnLog, icone.mnFazerBackup,
                                   icone.mnUltimaOperacao, icone.mnFechar}));
        // Shown only while a run works, as information.
        QVERIFY(!icone.mnEmAndamento->isVisible());
        QVERIFY(!icone.mnEmAndamento->isEnabled());
        icone.DefinirEmAndamento(true);
        QVERIFY(icone.mnEmAndamento->isVisible());
        QVERIFY(!icone.mnFazerBackup->isEnabled());
        QCOMPARE(icone.mnEmAndamento->text(), QStringLiteral("Backup em andamento..."));
        icone.DefinirEmAndamento(false);
        QVERIFY(!icone.mnEmAndamento->isVisible());
        QCOMPARE(icone.mnAbrir->text(), QStringLiteral("Abrir"));
        QCOMPARE(icone.PopupMenu1->defaultAction(), icone.mnAbrir);
        QCOMPARE(icone.mnLog->text(), QStringLiteral("Log"));
        QCOMPARE(icone.mnUltimaOperacao->text(), QStringLiteral("Última Operação: [nenhum]"));
        QCOMPARE(icone.mnFechar->text(), QStringLiteral("Encerrar Backup Zorvanti"));
        QCOMPARE(icone.Titulo(), QStringLiteral("Backup Zorvanti"));
        icone.DefinirTitulo(QStringLiteral("PLAX Backup - Zorvanti"));
        QCOMPARE(icone.Dica(), QStringLiteral("PLAX Backup - Zorvanti"));

        icone.HabilitarEncerrar(false);
        QVERIFY(!icone.mnFechar->isEnabled());
        icone.DefinirUltimaOperacao(QStringLiteral("Ultimo Backup: [a - b]"));
        QCOMPARE(icone.mnUltimaOperacao->text(), QStringLiteral("Ultimo Backup: [a - b]"));
    }

    // Four routes open the window: the menu item, TrayIcon1DblClick, a balloon click and a
    // double-click activation, hence the count of 4. Log, close and run-now each raise their own
    // signal once. A context activation neither opens the window nor shows the menu.
    void trayActionsReachTheWindow()
    {
        TIconeBandeja icone;
        QSignalSpy abrir(&icone, &TIconeBandeja::Abrir);
        QSignalSpy log(&icone, &TIconeBandeja::Log);
        QSignalSpy encerrar(&icone, &TIconeBandeja::Encerrar);
        icone.mnAbrir->trigger();
        icone.TrayIcon1DblClick();
        emit icone.TrayIcon1->messageClicked();
        emit icone.TrayIcon1->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(abrir.count(), 4);
        icone.mnLog->trigger();
        QCOMPARE(log.count(), 1);
        icone.mnFechar->trigger();
        QCOMPARE(encerrar.count(), 1);
        QSignalSpy agora(&icone, &TIconeBandeja::FazerBackupAgora);
        icone.mnFazerBackup->trigger();
        QCOMPARE(agora.count(), 1);
        // A right click opens nothing and asks nothing.
        emit icone.TrayIcon1->activated(QSystemTrayIcon::Context);
        QCOMPARE(abrir.count(), 4);
        QVERIFY(!icone.PopupMenu1->isVisible());
    }

    void oneClickIsOneAction_data()
    {
        QTest::addColumn<bool>("balao");
        QTest::addColumn<bool>("duplo");
        QTest::addColumn<int>("aberturas");
        QTest::addColumn<bool>("menu");
        QTest::newRow("click") << false << false << 0 << true;
        QTest::newRow("click on a balloon") << true << false << 1 << false;
        QTest::newRow("double click") << false << true << 1 << false;
    }
    // The single-click timer is cut to 50 ms. A lone click shows the menu once that timer expires.
    // A click that also closes a balloon, or one followed by a double click, opens the window once
    // and shows no menu; this is checked after waiting four intervals, 200 ms.
    void oneClickIsOneAction()
    {
        QFETCH(bool, balao);
        QFETCH(bool, duplo);
        QFETCH(int, aberturas);
        QFETCH(bool, menu);
        TIconeBandeja icone;
        QSignalSpy abrir(&icone, &TIconeBandeja::Abrir);
        auto *clique = icone.findChild<QTimer *>(QStringLiteral("TrayIcon1Clique"));
        QVERIFY(clique);
        clique->setInterval(50);
        // The desktop reports a click that closes a balloon as both.
        if (balao)
            emit icone.TrayIcon1->messageClicked();
        emit icone.TrayIcon1->activated(QSystemTrayIcon::Trigger);
        if (duplo)
            emit icone.TrayIcon1->activated(QSystemTrayIcon::DoubleClick);
        if (menu) {
            QTRY_VERIFY(icone.PopupMenu1->isVisible());
        } else {
            QTest::qWait(4 * clique->interval());
            QVERIFY(!icone.PopupMenu1->isVisible());
        }
        QCOMPARE(abrir.count(), aberturas);
        icone.PopupMenu1->hide();
    }

    // The icon needs at least two distinct frames and steps every 500 ms. Stepping size + 2 times
    // wraps past the end and lands on frame 2, and stopping rests on frame 0.
    void trayAnimationCyclesAndRestsOnFrameZero()
    {
        TIconeBandeja icone;
        QVERIFY(icone.ImageList1().size() > 1);
        QVERIFY(icone.ImageList1().at(0).pixmap(32).toImage() != icone.ImageList1().at(1).pixmap(32).toImage());
        auto *animacao = icone.findChild<QTimer *>(QStringLiteral("TrayIcon1Animacao"));
        QVERIFY(animacao);
        QCOMPARE(animacao->interval(), 500);
        icone.Animar(true);
        QVERIFY(icone.Animando());
        for (int i = 0; i < icone.ImageList1().size() + 2; ++i)
            icone.ProximoQuadro();
        QCOMPARE(icone.QuadroAtual(), 2);
        icone.Animar(false);
        QVERIFY(!icone.Animando());
        QCOMPARE(icone.QuadroAtual(), 0);
    }

    // The real tray icon is given to a second scheduler that shares the scenario's config,
    // history, window and timer. During the run closing is disabled, the icon animates and the
    // caption shows the run in progress. Afterwards the icon is back on frame 0 with the finished
    // texts.
    void trayMenuFollowsAScheduledRun()
    {
        Cenario c;
        TIconeBandeja bandeja;
        TAgendador agendador(c.config, c.historico, c.janela, bandeja, c.timer);
        agendador.DefinirRelogio([&c] { return c.agora; });
        bool encerrarDurante = true, animandoDurante = false;
        QString legendaDurante;
        c.janela.aoExecutar = [&] {
            encerrarDurante = bandeja.mnFechar->isEnabled();
            animandoDurante = bandeja.Animando();
            legendaDurante = bandeja.mnUltimaOperacao->text();
        };
        QCOMPARE(bandeja.mnUltimaOperacao->text(), QStringLiteral("Última Operação: [nenhum]"));

        agendador.Timer1Timer();

        QVERIFY(!encerrarDurante);
        QVERIFY(animandoDurante);
        QVERIFY(legendaDurante.startsWith(QStringLiteral("Ultima Operação: [Backup PLAX em Andamento...")));
        QVERIFY(bandeja.mnFechar->isEnabled());
        QVERIFY(!bandeja.Animando());
        QCOMPARE(bandeja.QuadroAtual(), 0);
        QCOMPARE(bandeja.mnUltimaOperacao->text(),
                 QStringLiteral("Ultimo Backup: [13/12/2026 07:30:05 - 13/12/2026 07:31:10]"));
        QCOMPARE(bandeja.TextoBalao(), QStringLiteral("Zorvanti Backup\rFinalizado em: 13/12/2026 07:31:10"));
    }

    // Runs only where the desktop has no notification area. Asking to show the icon leaves it
    // hidden, and a balloon goes nowhere while its text is kept.
    void withoutNotificationAreaTheIconStaysHidden()
    {
        if (TIconeBandeja::BandejaDisponivel())
            QSKIP("this desktop has a notification area");
        TIconeBandeja icone;
        icone.DefinirVisivel(true);
        QVERIFY(!icone.Visivel());
        // Balloons go nowhere, without failing.
        icone.DefinirTextoBalao(QStringLiteral("Zorvanti Backup\rHoje não"));
        icone.MostrarBalao();
        QCOMPARE(icone.TextoBalao(), QStringLiteral("Zorvanti Backup\rHoje não"));
    }
};

// QTEST_MAIN creates the application object that the tray and menu tests need and runs the private
// slots in declaration order.
QTEST_MAIN(tst_Agendador)
#include "tst_Agendador.moc"
