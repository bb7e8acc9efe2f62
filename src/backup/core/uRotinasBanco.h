#pragma once

#include "backup/core/uCompactar.h"
#include "backup/core/uEnviarFTP.h"

#include <QDateTime>
#include <QString>

#include <functional>

class TCancelamentoExecucao;
class TDialogoExecucao;
class TRegistroExecucao;
struct TOpcoesExecucao;
namespace zv::fb {
class PendingBackup;
struct ServerAccount;
struct ServiceParams;
enum class RestoreMode;
} // namespace zv::fb

// The database runs of the backup tool: backup with validation, restore, the count of attached
// users, the file-naming rule and the backup/restore cycle. No window here: options, fields, log
// lines, questions and messages go through the run's roles. The full backup run packs and
// uploads through the packing and upload objects it holds, handing them the roles they need;
// only this object asks questions, saves the log for support and checks the shutdown.
class TRotinasBanco {
public:
    // `opcoes` are the run's options, read and written by every run of this object (the window
    // fills them before each run and shows what the run left in them).
    TRotinasBanco(TRegistroExecucao &registro, TDialogoExecucao &dialogo, TCancelamentoExecucao &cancelamento,
                  TOpcoesExecucao &opcoes);
    virtual ~TRotinasBanco() = default;

    // One backup of `db` into `bkp` with its log lines, optional validation and closing lines.
    void ExecutarBackup(const QString &db, const QString &bkp);
    // The full backup run: product database, log database, packing, upload, shutdown check.
    void BackupCompleto();
    // One restore of `bkp` into `db`; `validando` is the quiet validation of a fresh backup.
    void ExecutarRestauracao(const QString &bkp, const QString &db, bool validando);
    // Other attachments to `db` (the own one not counted).
    int UsuariosConectados(const QString &db);
    // The wizard's restore run (a plain backup file or an archive, the options' file).
    void RestaurarSelecionado();
    // folder + prefix + "YYYYMMDD_HHNN" + "." + extension.
    QString NomeArquivoBackup(const QString &pasta, const QString &prefixo, const QString &extensao) const;
    // The backup/restore cycle over the product database (and the log database with ckLog).
    void BackupRestore();

    // Why the local database server cannot reach a destination folder (a Portuguese sentence), or
    // empty; the wizard may say it when the folder is chosen, before any run.
    static QString ProblemaPastaDestino(const QString &pasta, const QString &db);

    // True while a backup or restore service is attached (the window refuses to close).
    bool Ocupado() const { return m_servicoAtivo; }
    TCompactar &Compactar() { return m_compactar; }
    TEnviarFTP &FTP() { return m_ftp; }

    // Upper-cased extension with its dot (".FDB"), taken from the file name part.
    static QString ExtensaoDe(const QString &caminho);
    // "DD/MM/YYYY HH:NN:SS".
    static QString FormatarDataHora(const QDateTime &dh);
    // The duration between two instants in the same pattern, "30/12/1899" read "--/--/----".
    static QString FormatarDuracao(const QDateTime &inicio, const QDateTime &fim);

    // The clock of the runs (file-name and rename stamps, start and end times); tests pin it.
    void DefinirRelogio(std::function<QDateTime()> relogio);

protected:
    // File operations on this computer, on the server-side path; tests make them fail.
    // Moves the current database to its time-stamped name.
    virtual bool MoverArquivo(const QString &de, const QString &para);
    // Copies it there when it cannot be moved (never over an existing file).
    virtual bool CopiarArquivo(const QString &de, const QString &para);
    // Puts the restored database in place (replacing the name).
    virtual bool SubstituirArquivo(const QString &de, const QString &para);
    // Deletes a scratch database the server left.
    virtual bool ExcluirArquivo(const QString &caminho);

private:
    void Log(const QString &linha);
    void Repintar();
    void LinhasCabecalho(const QString &db, const QString &bkp);
    void LinhasDuracao(const QDateTime &inicio, const QDateTime &fim);
    QString MensagemUsuarios(int n) const;
    zv::fb::ServiceParams Credenciais(const QString &db) const;
    // Logs the reason, records it in the history and raises it with the effect.
    [[noreturn]] void Recusar(const QString &motivo, const QString &efeito);
    // Checks the backup's destination and makes the private file the server writes into (empty
    // when the destination is not on this computer or not writable by this user).
    zv::fb::PendingBackup PrepararDestino(const QString &db, const QString &bkp, zv::fb::ServerAccount &conta);
    // Removes a scratch or half-restored database (through the server when this user may not);
    // true when nothing is left under that name.
    bool DescartarBancoTemporario(const QString &caminho);
    static int TamanhoPagina(const QString &bkp);
    void RestaurarServico(const QString &bkp, const QString &alvo, zv::fb::RestoreMode modo, bool verbose);
    // Keeps the current database under its time-stamped name (moved, copied or backed up by the
    // server); raises when no copy could be kept.
    void GuardarBancoAtual(const QString &db);
    // Puts a restored database in place of `db`, the current one kept as above.
    void InstalarRestaurado(const QString &restaurado, const QString &db, const QString &bkp, bool verbose);
    QDateTime Agora() const;

    TRegistroExecucao &m_registro;
    TDialogoExecucao &m_dialogo;
    TCancelamentoExecucao &m_cancelamento;
    TOpcoesExecucao &m_opcoes;
    TCompactar m_compactar;
    TEnviarFTP m_ftp;
    std::function<QDateTime()> m_relogio;
    bool m_servicoAtivo = false;
};
