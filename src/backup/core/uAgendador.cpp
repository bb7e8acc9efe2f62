/*
 * Schedules and runs the automatic backups. A timer tick checks the day and half-hour slot against
 * TBackupConfig, skips a slot that already has a history record, and has the window run the
 * backup; copying, upload, retention and alerts follow. FTag at 1 marks a run in progress: ticks
 * and ExecutarAgora return at once while it is set, and a scope guard clears it and re-arms the
 * timer however the run ends. Each run writes a history record keyed by its start time, kept in
 * FRegistro, and every later change finds that record again by DTINI before editing it.
 */
#include "backup/core/uAgendador.h"

#include "backup/core/uCompactar.h"
#include "backup/core/uEsperaTarefa.h"
#include "backup/core/uHistoricoBackup.h"
#include "backup/core/uPosExecucao.h"
#include "backup/core/uTBackupConfigAlerta.h"
#include "backup/core/uRotinasBanco.h"
#include "backup/core/uTBackupConfig.h"
#include "backup/core/uTZorvantiConexoes.h"
#include "platform/core/Error.h"
#include "platform/core/RegionalSettings.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "shared/core/uTFuncoes.h"

#include <QScopeGuard>
#include <QTimer>

#include <exception>

using zv::data::DataSet;
using zv::data::State;

namespace {

// DTINI holds the run's start and is the key its record is found by; DTFIM stays empty until the
// run is closed; MENSAGEM holds the run's failure or packing's mark.
const QString kDTINI = QStringLiteral("DTINI");
const QString kDTFIM = QStringLiteral("DTFIM");
const QString kMENSAGEM = QStringLiteral("MENSAGEM");
// What packing records for a run that went well; a later failure of the same run replaces it.
const QString kConcluido = QStringLiteral("Concluído");

} // namespace

TAgendador::TAgendador(TBackupConfig &config, THistoricoBackup &historico, TJanelaAgendador &janela,
                       TIconeAgendador &icone, QTimer &timer)
    : FConfig(config), FHistorico(historico), FJanela(janela), FIcone(icone), FTimer(timer)
{
}

// An empty function makes Agora fall back to the system clock.
void TAgendador::DefinirRelogio(std::function<QDateTime()> relogio)
{
    FRelogio = std::move(relogio);
}

QDateTime TAgendador::Agora() const
{
    return FRelogio ? FRelogio() : QDateTime::currentDateTime();
}

// ---- Rules -------------------------------------------------------------------------------------

QStringList TAgendador::TodosHorarios()
{
    QStringList horarios;
    // Forty-eight slots at 30-minute steps: m = 90 gives "01:30", and the last is "23:30".
    for (int m = 0; m < 24 * 60; m += 30)
        horarios << QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
    return horarios;
}

const QStringList &TAgendador::NomesSemana()
{
    static const QStringList nomes = {QStringLiteral("Domingo"), QStringLiteral("Segunda"), QStringLiteral("Terça"),
                                      QStringLiteral("Quarta"),  QStringLiteral("Quinta"),  QStringLiteral("Sexta"),
                                      QStringLiteral("Sábado"),  QStringLiteral("Todo Dia")};
    return nomes;
}

TVisaoAgenda TAgendador::VisaoAgenda(const TBackupConfig &c, bool jahNaBandeja)
{
    TVisaoAgenda v;
    const bool dias[8] = {c.Domingo(), c.Segunda(), c.Terca(), c.Quarta(), c.Quinta(), c.Sexta(), c.Sabado(), c.TodoDia()};
    std::copy(std::begin(dias), std::end(dias), std::begin(v.Semana));
    // Walking the full slot list keeps Horarios in clock order and drops any configured text that
    // is not one of the slots.
    for (const QString &h : TodosHorarios())
        if (c.Horarios().contains(h))
            v.Horarios << h;
    v.Inicializacao = int(c.Inicializacao());
    v.AplicacaoHabilitada = c.Inicializacao() == bkpAplicacao;
    // The stored choice is shifted down by one for the view, which gets -1 when start-up is not by
    // the application.
    v.Aplicacao = v.AplicacaoHabilitada ? int(c.Aplicacao()) - 1 : -1;
    v.PastaPadrao = QStringLiteral("Pasta para Backup: ") + c.PastaPadrao();
    v.TimerAtivo = TimerDeveRodar(c, jahNaBandeja);
    return v;
}

bool TAgendador::DiaAgendado(const TBackupConfig &c, const QDate &dia)
{
    if (c.TodoDia())
        return true;
    // Qt numbers Monday 1 .. Sunday 7.
    switch (dia.dayOfWeek()) {
    case 7: return c.Domingo();
    case 1: return c.Segunda();
    case 2: return c.Terca();
    case 3: return c.Quarta();
    case 4: return c.Quinta();
    case 5: return c.Sexta();
    case 6: return c.Sabado();
    }
    return false;
}

bool TAgendador::HorarioAgendado(const TBackupConfig &c, const QTime &hora)
{
    // The slot texts are always written with ":", whatever the regional time separator.
    return c.Horarios().contains(hora.toString(QStringLiteral("HH:mm")));
}

bool TAgendador::MesmoHorario(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid() || !b.isValid())
        return false;
    // Same date, hour and half of the hour: 10:05 and 10:29 match, 10:29 and 10:30 do not; a
    // record with no valid start never matches.
    return a.date() == b.date() && a.time().hour() == b.time().hour()
           && a.time().minute() / 30 == b.time().minute() / 30;
}

bool TAgendador::TimerDeveRodar(const TBackupConfig &c, bool jahNaBandeja)
{
    // A second instance leaves the schedule to the first, so that a slot never gets two backups.
    return c.Inicializacao() == bkpAplicacao && !jahNaBandeja;
}

bool TAgendador::IconeDeveAparecer(const TBackupConfig &c, bool jahNaBandeja)
{
    return c.Inicializacao() == bkpAplicacao && !jahNaBandeja;
}

TAgendador::TAcaoFechar TAgendador::AcaoFechar(const TBackupConfig &c, bool jahNaBandeja, bool bandejaDisponivel)
{
    // With no icon meant to show, closing really closes; otherwise the window goes to the tray if
    // there is one, or is minimized.
    if (!IconeDeveAparecer(c, jahNaBandeja))
        return TAcaoFechar::Fechar;
    return bandejaDisponivel ? TAcaoFechar::Ocultar : TAcaoFechar::Minimizar;
}

QString TAgendador::TextoDataHora(const QDateTime &momento)
{
    // The history grid's own display text of a date-time field.
    return zv::data::displayText(zv::data::FieldDef::of(kDTFIM, zv::data::FieldType::DateTime), momento);
}

// ---- Timer ---------------------------------------------------------------------------------------

void TAgendador::Armar()
{
    // While a run holds FTag at 1 the timer stays as the run left it; the scope guard calls this
    // again once FTag is cleared.
    if (FTag == 1)
        return;
    if (TimerDeveRodar(FConfig, FJahNaBandeja))
        FTimer.start();
    else
        FTimer.stop();
}

void TAgendador::Avisar(const QString &texto)
{
    FIcone.DefinirTextoBalao(texto);
    FIcone.DefinirDica(texto);
    FIcone.MostrarBalao();
}

void TAgendador::Timer1Timer()
{
    if (FTag == 1)
        return;
    // A backup started from the window is running and letting events through: leave it alone.
    if (FJanela.Ocupada())
        return;
    // One reading of the clock serves the day check, the slot check and the run's start.
    const QDateTime agora = Agora();
    // Checked before the day test, so the days-without-backup alert can fire on unscheduled days
    // too; it does its work at most once per date.
    VerificarDiasSemBackup(agora);
    if (!DiaAgendado(FConfig, agora.date())) {
        // The hint keeps the text; a balloon every 30 seconds all day would only be noise.
        const QString hojeNao = QStringLiteral("Zorvanti Backup\rHoje não");
        FIcone.DefinirTextoBalao(hojeNao);
        FIcone.DefinirDica(hojeNao);
        if (FHojeNaoMostrado != agora.date()) {
            FHojeNaoMostrado = agora.date();
            FIcone.MostrarBalao();
        }
        return;
    }
    // Later ticks inside the same half hour reach Executar, where the existing record stops a
    // second backup.
    if (!HorarioAgendado(FConfig, agora.time()))
        return;

    // Any exception type is caught here and turned into text by zv::errorMessage.
    std::exception_ptr falha;
    try {
        Executar(agora);
    } catch (...) {
        falha = std::current_exception();
    }
    // The run is closed and the timer re-armed by now.
    if (falha)
        FJanela.MostrarErro(zv::errorMessage(falha));
}

// Returns false without running when a run is in progress or the window is busy, and true
// otherwise even if the run failed; unlike a tick it skips the day, slot and already-done checks.
bool TAgendador::ExecutarAgora()
{
    if (FTag == 1 || FJanela.Ocupada())
        return false;
    std::exception_ptr falha;
    try {
        FTimer.stop();
        FTag = 1;
        // Clears FTag and re-arms on every way out, a throw included, so a failed run does not
        // leave the timer stopped.
        const auto rearmar = qScopeGuard([this] {
            FTag = 0;
            Armar();
        });
        if (!FHistorico.cdsYuxLogBkp()->isActive())
            FHistorico.AbreLogBkp();
        ExecutarAgendado(Agora());
    } catch (...) {
        falha = std::current_exception();
    }
    if (falha)
        FJanela.MostrarErro(zv::errorMessage(falha));
    return true;
}

void TAgendador::Executar(const QDateTime &agora)
{
    // Stopping the timer and setting FTag keep ticks from starting a second run while the backup
    // lets events through.
    FTimer.stop();
    FTag = 1;
    const auto rearmar = qScopeGuard([this] {
        FTag = 0;
        Armar();
    });

    FJanela.MostrarPaginaExecucao();
    if (!FHistorico.cdsYuxLogBkp()->isActive())
        FHistorico.AbreLogBkp();
    // Any record started in this slot counts, failed or not, so a failed slot is not retried until
    // the next slot.
    if (BackupFeitoNoHorario(agora)) {
        Avisar(QStringLiteral("Zorvanti Backup\rJá Existe Backup"));
        return;
    }
    ExecutarAgendado(agora);
}

bool TAgendador::BackupFeitoNoHorario(const QDateTime &agora) const
{
    const DataSet *cds = FHistorico.cdsYuxLogBkp();
    const int coluna = cds->fieldIndex(kDTINI);
    for (int linha = 0; linha < cds->recordCount(); ++linha)
        if (MesmoHorario(cds->valueAt(linha, coluna).toDateTime(), agora))
            return true;
    return false;
}

void TAgendador::ExecutarAgendado(const QDateTime &agora)
{
    const zv::RegionalSettings &rs = zv::RegionalSettings::current();
    FJanela.InicioExecucao();
    FIcone.HabilitarEncerrar(false);
    FIcone.Animar(true);
    const QString balao = QStringLiteral("Backup ") + FJanela.SiglaSistema()
                          + QStringLiteral(" em Andamento...\rIniciado em: ")
                          + agora.toString(QStringLiteral("dd") + rs.dateSeparator + QStringLiteral("MM")
                                           + rs.dateSeparator + QStringLiteral("yyyy HH") + rs.timeSeparator
                                           + QStringLiteral("mm"));
    FIcone.DefinirTextoBalao(balao);
    FIcone.MostrarBalao();
    FIcone.DefinirUltimaOperacao(QStringLiteral("Ultima Operação: [") + balao + u']');

    QDateTime inicio = agora;
    std::exception_ptr falha;
    std::exception_ptr falhaHistorico;
    try {
        FJanela.MostrarPaginaExecucao();
        const QString arquivo = FJanela.NomeArquivoBackup(FConfig.PastaPadrao(), QStringLiteral("BKP"), QStringLiteral("FBK"));
        FJanela.DefinirArquivoDestino(arquivo);

        // The record is written as the run begins, so that a run cut short (killed, power lost)
        // still shows in the history; a history that cannot be written does not stop the backup.
        inicio = Agora();
        // FRegistro keeps this exact value as the key by which every later change locates the
        // record through DTINI.
        FRegistro = inicio;
        try {
            FHistorico.IniciarRegistro(inicio);
            FHistorico.cdsYuxLogBkp()->post();
        } catch (...) {
            falhaHistorico = std::current_exception();
        }
        FJanela.Repintar();

        const TOpcoesExecucao opcoes = FJanela.ExecutarBackup();

        // The run packs whenever the icon shows during an automatic run, and then deletes the
        // plain backup: the record names the archive in that case too.
        const bool compactado = opcoes.bZIP || FIcone.Visivel();
        // The history, the copy, the upload and retention all use the name of the file that
        // remains, the archive's name when packing happened.
        const QString produzido = compactado ? TCompactar::NomeArquivoZip(arquivo) : arquivo;
        AlterarRegistro([&] { FHistorico.DefinirArquivo(produzido); });

        // No copy folder counts as copied; a copy that fails records its failure in the history
        // and yields false, which also holds back retention.
        const bool copiado = FConfig.PastaCopia().isEmpty() || Copiar(produzido);
        if (FConfig.FTP().EnviarFTP())
            FJanela.EnviarFTPAgendado(produzido);
        // Older archives go only once this one is good and safely copied.
        if (copiado && !RegistroComFalha()) {
            QStringList erros;
            // Retention errors are only logged and never mark the run as failed.
            TPosExecucao::AplicarRetencao(FConfig, produzido, &erros);
            for (const QString &e : std::as_const(erros))
                qWarning("%s", qPrintable(e));
        }
    } catch (...) {
        falha = std::current_exception();
        // Without a started record there is nowhere to write the failure; it is still rethrown at
        // the end.
        if (FRegistro.isValid())
            RegistrarFalha(zv::errorMessage(falha));
    }

    // Whatever happened above: close the record, reset the icon, report.
    const QDateTime fim = Agora();
    // Closing the record writes DTFIM; its failure is kept only when writing the history had not
    // already failed, so the first history error is the one reported.
    if (FRegistro.isValid()) {
        try {
            AlterarRegistro([&] { FHistorico.ConcluirRegistro(fim); });
        } catch (...) {
            if (!falhaHistorico)
                falhaHistorico = std::current_exception();
        }
    }
    // Alerts on an exception, or on a failure some step wrote into the record without throwing,
    // such as a failed copy.
    if (falha || RegistroComFalha())
        AlertarFalha(inicio, falha ? zv::errorMessage(falha) : QString());
    // Cleared before the icon and window are reset, so messages logged from now on no longer reach
    // this record through RegistraMensagemLog.
    FRegistro = QDateTime();
    FIcone.Animar(false);
    FIcone.DefinirTextoBalao(QStringLiteral("Zorvanti Backup\rFinalizado em: ") + TextoDataHora(fim));
    FIcone.MostrarBalao();
    FIcone.DefinirUltimaOperacao(QStringLiteral("Ultimo Backup: [") + TextoDataHora(inicio) + QStringLiteral(" - ")
                                 + TextoDataHora(fim) + u']');
    FIcone.HabilitarEncerrar(true);
    FJanela.FimExecucao();

    // The backup's own failure wins; a history failure surfaces only when the backup itself went
    // through.
    if (falha)
        std::rethrow_exception(falha);
    if (falhaHistorico)
        std::rethrow_exception(falhaHistorico);
}

bool TAgendador::NoRegistro(const QDateTime &inicio)
{
    // Either finds the record or writes it again, so it returns true unless it throws.
    DataSet *cds = FHistorico.cdsYuxLogBkp();
    // The history may have been closed or reopened meanwhile: find the run's record again rather
    // than change whichever one is current now.
    if (!cds->isActive())
        FHistorico.AbreLogBkp();
    cds->checkBrowseMode();
    if (cds->locate(kDTINI, inicio))
        return true;
    // Gone from the file (another instance deleted it): the run is recorded again.
    FHistorico.IniciarRegistro(inicio);
    cds->post();
    return true;
}

void TAgendador::AlterarRegistro(const std::function<void()> &alterar)
{
    if (!FRegistro.isValid() || !NoRegistro(FRegistro))
        return;
    DataSet *cds = FHistorico.cdsYuxLogBkp();
    try {
        alterar();
        if (cds->state() != State::Browse)
            cds->post();
    } catch (...) {
        // A failed change is cancelled so the dataset is not left mid-edit, then the error goes on
        // to the caller.
        cds->cancel();
        throw;
    }
}

void TAgendador::RegistraMensagemLog(const QString &mensagem)
{
    // Log messages count as failures only during a run whose record has been started.
    if (FTag == 1 && FRegistro.isValid())
        RegistrarFalha(mensagem);
}

void TAgendador::RegistrarFalha(const QString &mensagem)
{
    try {
        AlterarRegistro([&] {
            DataSet *cds = FHistorico.cdsYuxLogBkp();
            // The first failure wins; packing's success mark is no failure and gives way.
            const QString atual = cds->asString(kMENSAGEM);
            // Empty takes any message and Concluído yields to any other: Concluído then "erro X"
            // stores "erro X", while "erro X" then "erro Y" keeps "erro X".
            if (atual.isEmpty() || (atual == kConcluido && mensagem != kConcluido)) {
                cds->edit();
                cds->setValue(kMENSAGEM, mensagem);
            }
        });
    } catch (const std::exception &e) {
        // The end of the run writes the record again and reports a history that cannot be saved.
        qWarning("%s", e.what());
    }
}

// False with no run record, with an empty message or Concluído, and when reading the record throws
// a std::exception.
bool TAgendador::RegistroComFalha()
{
    if (!FRegistro.isValid())
        return false;
    try {
        if (!NoRegistro(FRegistro))
            return false;
        const QString m = FHistorico.cdsYuxLogBkp()->asString(kMENSAGEM);
        return !m.isEmpty() && m != kConcluido;
    } catch (const std::exception &) {
        return false;
    }
}

void TAgendador::AlertarFalha(const QDateTime &inicio, const QString &motivo)
{
    QString texto = motivo;
    // With no reason given, the alert takes the failure already stored in the record.
    if (texto.isEmpty() && FRegistro.isValid() && NoRegistro(FRegistro))
        texto = FHistorico.cdsYuxLogBkp()->asString(kMENSAGEM);
    const QString nota = TPosExecucao::EnviarAlerta(FConfig, FJanela.SiglaSistema(), inicio, texto, FJanela.TextoLog());
    if (nota.isEmpty() || !FRegistro.isValid())
        return;
    // The run's own failure stays first in the record; the note follows it.
    try {
        AlterarRegistro([&] {
            DataSet *cds = FHistorico.cdsYuxLogBkp();
            const QString atual = cds->asString(kMENSAGEM);
            cds->edit();
            cds->setValue(kMENSAGEM, TPosExecucao::ComNota(atual.isEmpty() ? motivo : atual, nota));
        });
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
    }
}

void TAgendador::VerificarDiasSemBackup(const QDateTime &agora)
{
    if (FDiasSemBackupVerificado == agora.date())
        return;
    FDiasSemBackupVerificado = agora.date();
    const TBackupConfigAlerta alerta(FConfig.Arquivo());
    if (!alerta.AlertaAtivo() || alerta.DiasSemBackup() <= 0)
        return;
    try {
        if (!FHistorico.cdsYuxLogBkp()->isActive())
            FHistorico.AbreLogBkp();
        const DataSet *cds = FHistorico.cdsYuxLogBkp();
        const int cIni = cds->fieldIndex(kDTINI), cFim = cds->fieldIndex(kDTFIM), cMsg = cds->fieldIndex(kMENSAGEM);
        QDateTime ultimoBom, primeiro;
        // primeiro ends as the earliest start of any record; ultimoBom as the latest start of a
        // closed record whose message is empty or Concluído.
        for (int linha = 0; linha < cds->recordCount(); ++linha) {
            const QDateTime ini = cds->valueAt(linha, cIni).toDateTime();
            if (!primeiro.isValid() || ini < primeiro)
                primeiro = ini;
            const QString m = cds->valueAt(linha, cMsg).toString();
            if (cds->valueAt(linha, cFim).toDateTime().isValid() && (m.isEmpty() || m == kConcluido)
                && (!ultimoBom.isValid() || ini > ultimoBom))
                ultimoBom = ini;
        }
        // Both are passed even when invalid, as with an empty history, and SemBackupHaDias
        // decides.
        if (!TPosExecucao::SemBackupHaDias(alerta.DiasSemBackup(), ultimoBom, primeiro, agora))
            return;
        const QString nota = TPosExecucao::EnviarAlerta(
            FConfig, FJanela.SiglaSistema(), QDateTime(),
            QStringLiteral("Nenhum backup agendado foi concluído nos últimos %1 dias.").arg(alerta.DiasSemBackup()),
            QString());
        qWarning("%s", qPrintable(nota));
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
    }
}

bool TAgendador::Copiar(const QString &arquivo)
{
    QString destino = FConfig.PastaCopia();
    // Adds a separator unless the folder already ends with / or \, then appends the name
    // NomeCaminhoServidor gives for the file.
    if (!destino.endsWith(u'/') && !destino.endsWith(u'\\'))
        destino += u'/';
    destino += NomeCaminhoServidor(arquivo);
    try {
        // A backup of gigabytes takes a while: the window and the icon keep answering meanwhile.
        ExecutarForaDaJanela([&] { TCompactar::CopiarArquivo(arquivo, destino); });
        return true;
    } catch (const zv::Error &e) {
        RegistrarFalha(e.message());
        return false;
    }
}
