#pragma once

#include <QString>

// Retention and failure-alert settings of the automatic backup, in "Backup.ini" beside the
// schedule under their own sections ("Retencao", "Alerta"). Written by the same rules as the
// other settings: false, zero and empty values are not written; the password is scrambled as the
// FTP one is.
class TBackupConfigAlerta {
public:
    // Loads from the settings file `arquivo` (TBackupConfig::Arquivo()).
    explicit TBackupConfigAlerta(const QString &arquivo);
    void Atualizar();
    // Throws zv::Error when the file cannot be written or a value is refused (see Validar).
    void Salvar();
    // Empty when the values may be saved, else why not.
    QString Validar() const;

    // Archives kept per folder; 0 keeps all.
    int Manter() const { return FManter; }
    void SetManter(int v) { FManter = v; }

    // The alert is configured when it has a server and an address.
    bool AlertaAtivo() const { return !FServidor.isEmpty() && !FDestino.isEmpty(); }
    const QString &Servidor() const { return FServidor; }
    void SetServidor(const QString &v) { FServidor = v; }
    int Porta() const { return FPorta; } // 0 = the protocol's default
    void SetPorta(int v) { FPorta = v; }
    // 0 none, 1 STARTTLS required, 2 TLS from the start (SMTPS).
    int TLS() const { return FTLS; }
    void SetTLS(int v) { FTLS = v; }
    const QString &Usuario() const { return FUsuario; }
    void SetUsuario(const QString &v) { FUsuario = v; }
    const QString &Senha() const { return FSenha; }
    void SetSenha(const QString &v) { FSenha = v; }
    const QString &Remetente() const { return FRemetente; } // empty: the address itself
    void SetRemetente(const QString &v) { FRemetente = v; }
    const QString &Destino() const { return FDestino; }
    void SetDestino(const QString &v) { FDestino = v; }
    // Alert also when no good automatic backup was made for this many days (0 = never).
    int DiasSemBackup() const { return FDiasSemBackup; }
    void SetDiasSemBackup(int v) { FDiasSemBackup = v; }

private:
    QString FArquivo;
    int FManter = 0;
    QString FServidor;
    int FPorta = 0;
    int FTLS = 0;
    QString FUsuario;
    QString FSenha;
    QString FRemetente;
    QString FDestino;
    int FDiasSemBackup = 0;
};
