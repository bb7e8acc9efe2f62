#pragma once

#include "backup/core/uOpcoesExecucao.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;
class TBackupConfig;
class THistoricoBackup;

// The notification-area icon and its menu as the scheduler drives them.
class TIconeAgendador {
public:
    virtual ~TIconeAgendador() = default;
    virtual void DefinirTextoBalao(const QString &texto) = 0;
    virtual void DefinirDica(const QString &texto) = 0;
    virtual void MostrarBalao() = 0;
    // Caption of `mnUltimaOperacao`.
    virtual void DefinirUltimaOperacao(const QString &legenda) = 0;
    // "Encerrar Backup Zorvanti" (`mnFechar`).
    virtual void HabilitarEncerrar(bool habilitado) = 0;
    // Animation on; off returns the icon to its resting frame.
    virtual void Animar(bool animando) = 0;
    virtual bool Visivel() const = 0;
};

// What the scheduler needs of the main window.
class TJanelaAgendador {
public:
    virtual ~TJanelaAgendador() = default;
    // The product code shown in the balloons.
    virtual QString SiglaSistema() const = 0;
    // A run started from the window is at work (a tick must not start another).
    virtual bool Ocupada() const = 0;
    // Shows the run page `tsMsg`; a hidden window stays hidden.
    virtual void MostrarPaginaExecucao() = 0;
    // The label of `edtArquivo` becomes "Arquivo Destino" and `edtArquivo` the given name.
    virtual void DefinirArquivoDestino(const QString &arquivo) = 0;
    // The naming rule: folder + prefix + "YYYYMMDD_HHNN" + "." + extension.
    virtual QString NomeArquivoBackup(const QString &pasta, const QString &prefixo, const QString &extensao) = 0;
    virtual void Repintar() = 0;
    // The full backup run of `edtArquivo`, unattended (no questions, packing forced while the
    // icon shows). Throws on failure; returns the options it ran with.
    virtual TOpcoesExecucao ExecutarBackup() = 0;
    // Upload of the run's file (its full path: the record's field may be cut) to the configured
    // server. Throws on failure.
    virtual void EnviarFTPAgendado(const QString &arquivo) = 0;
    // The application's standard error box.
    virtual void MostrarErro(const QString &mensagem) = 0;
    // The scheduled run begins and ends: the window shows it as a run (its page, its buttons).
    virtual void InicioExecucao() {}
    virtual void FimExecucao() {}
    // The run's log as the window shows it (attached to the failure alert).
    virtual QString TextoLog() const { return {}; }
};

// The schedule as `tsAgendar` shows it.
struct TVisaoAgenda {
    bool Semana[8] = {}; // "Domingo" .. "Sábado", "Todo Dia"
    QStringList Horarios; // the checked slot texts
    int Inicializacao = 0; // item of `rgInicializacao`
    int Aplicacao = -1;    // item of `rgAplicacao`; -1 for none
    bool AplicacaoHabilitada = false;
    QString PastaPadrao; // text of `pnlPastaPadrao`
    bool TimerAtivo = false;
};

// The unattended backup: the 30-second tick that runs the scheduled backup, records it in the
// history and reports through the icon, plus the rules of the schedule display, of the icon and of
// "Fechar". The timer is the window's `Timer1`; the clock can be replaced (tests).
class TAgendador {
public:
    TAgendador(TBackupConfig &config, THistoricoBackup &historico, TJanelaAgendador &janela, TIconeAgendador &icone,
               QTimer &timer);

    void DefinirRelogio(std::function<QDateTime()> relogio);
    // Another instance was already running at start: this one never runs the schedule.
    void DefinirJahNaBandeja(bool jahNaBandeja) { FJahNaBandeja = jahNaBandeja; }
    bool JahNaBandeja() const { return FJahNaBandeja; }

    // Arms or disarms the timer by the configuration (left off while a scheduled backup runs;
    // the end of the run applies the rule).
    void Armar();
    // The tick. Never throws: a failure is shown through the window's error box once the run has
    // been closed and the timer re-armed.
    void Timer1Timer();
    // "Fazer Backup Agora": the scheduled job at once, as the next slot would run it, whatever
    // the day and slot. False (nothing done) while a run works. Never throws, as the tick.
    bool ExecutarAgora();
    // 1 while a scheduled backup runs, else 0.
    int Tag() const { return FTag; }
    // Start of the history record of the scheduled run in progress (invalid when none).
    QDateTime InicioRegistro() const { return FRegistro; }
    // A failure message of the run in progress for its history record: the first one wins
    // (packing's success mark gives way); nothing outside a scheduled run.
    void RegistraMensagemLog(const QString &mensagem);

    // The 48 slot texts "00:00" .. "23:30".
    static QStringList TodosHorarios();
    static const QStringList &NomesSemana();
    static TVisaoAgenda VisaoAgenda(const TBackupConfig &config, bool jahNaBandeja);
    // Today's entry or "Todo Dia" is checked.
    static bool DiaAgendado(const TBackupConfig &config, const QDate &dia);
    // "HH:NN" of the time, always with ":", occurs in `Horarios`.
    static bool HorarioAgendado(const TBackupConfig &config, const QTime &hora);
    // Same day and same half-hour slot.
    static bool MesmoHorario(const QDateTime &a, const QDateTime &b);
    static bool TimerDeveRodar(const TBackupConfig &config, bool jahNaBandeja);
    static bool IconeDeveAparecer(const TBackupConfig &config, bool jahNaBandeja);

    // What "Fechar" does. Without a notification area the window is minimised instead of hidden,
    // so that it stays reachable while the schedule runs.
    enum class TAcaoFechar { Ocultar, Minimizar, Fechar };
    static TAcaoFechar AcaoFechar(const TBackupConfig &config, bool jahNaBandeja, bool bandejaDisponivel);

    // Display text of a history date-time (short date and long time of the regional settings).
    static QString TextoDataHora(const QDateTime &momento);

private:
    void Executar(const QDateTime &agora);
    void ExecutarAgendado(const QDateTime &agora);
    bool BackupFeitoNoHorario(const QDateTime &agora) const;
    void Avisar(const QString &texto);
    bool NoRegistro(const QDateTime &inicio);
    // Changes the run's record and writes it at once.
    void AlterarRegistro(const std::function<void()> &alterar);
    void RegistrarFalha(const QString &mensagem);
    bool Copiar(const QString &arquivo);
    QDateTime Agora() const;
    // After the run: retention when it went well, the alert when it failed.
    bool RegistroComFalha();
    void AlertarFalha(const QDateTime &inicio, const QString &motivo);
    void VerificarDiasSemBackup(const QDateTime &agora);

    TBackupConfig &FConfig;
    THistoricoBackup &FHistorico;
    TJanelaAgendador &FJanela;
    TIconeAgendador &FIcone;
    QTimer &FTimer;
    std::function<QDateTime()> FRelogio;
    bool FJahNaBandeja = false;
    int FTag = 0;
    QDateTime FRegistro;
    QDate FHojeNaoMostrado; // "Hoje não" comes as a balloon once a day
    QDate FDiasSemBackupVerificado; // the days-without-backup alert is looked at once a day
};
