#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class TContextoExecucao;

// The database runs of the backup tool: backup with validation, restore, the count of attached
// users, the file-naming rule and the backup/restore cycle. No window here: options, fields, log
// lines, questions and messages go through the run context.
class TRotinasBanco {
public:
    explicit TRotinasBanco(TContextoExecucao &contexto);
    virtual ~TRotinasBanco() = default;

    // One backup of `db` into `bkp` with its log lines, optional validation and closing lines.
    void ExecutarBackup(const QString &db, const QString &bkp);
    // The full backup run: product database, log database, packing, upload, shutdown check.
    void BackupCompleto();
    // One restore of `bkp` into `db`; `validando` is the quiet validation of a fresh backup.
    void ExecutarRestauracao(const QString &bkp, const QString &db, bool validando);
    // Other attachments to `db` (the own one not counted).
    int UsuariosConectados(const QString &db);
    // The wizard's restore run (a plain backup file or an archive in edtArquivo).
    void RestaurarSelecionado();
    // folder + prefix + "YYYYMMDD_HHNN" + "." + extension.
    QString NomeArquivoBackup(const QString &pasta, const QString &prefixo, const QString &extensao) const;
    // The backup/restore cycle over the product database (and the log database with ckLog).
    void BackupRestore();

    // True while a backup or restore service is attached (the window refuses to close).
    bool Ocupado() const { return m_servicoAtivo; }

    // Folder part of a path with its trailing separator, "\" and "/" both counting; empty when
    // the path has no folder.
    static QString PastaDe(const QString &caminho);
    // File name part of a path, "\" and "/" both counting as separators.
    static QString NomeDe(const QString &caminho);
    // Upper-cased extension with its dot (".FDB"), taken from the file name part.
    static QString ExtensaoDe(const QString &caminho);
    // "DD/MM/YYYY HH:NN:SS".
    static QString FormatarDataHora(const QDateTime &dh);
    // The duration between two instants in the same pattern, "30/12/1899" read "--/--/----".
    static QString FormatarDuracao(const QDateTime &inicio, const QDateTime &fim);

    // The clock of the runs (file-name and rename stamps, start and end times); tests pin it.
    void DefinirRelogio(std::function<QDateTime()> relogio);

protected:
    // Moves a file (the path as it stands on this computer); tests make it fail.
    virtual bool MoverArquivo(const QString &de, const QString &para);

private:
    void Log(const QString &linha);
    void Repintar();
    bool Opcao(const QString &nome) const;
    void LinhasCabecalho(const QString &db, const QString &bkp);
    void LinhasDuracao(const QDateTime &inicio, const QDateTime &fim);
    QString MensagemUsuarios(int n) const;
    // Keeps the current database under its time-stamped name before a restore; false when no
    // copy of an existing file could be kept (the restore must then not run).
    bool PreservarBancoAtual(const QString &db);
    QDateTime Agora() const;

    TContextoExecucao &m_ctx;
    std::function<QDateTime()> m_relogio;
    bool m_servicoAtivo = false;
};
