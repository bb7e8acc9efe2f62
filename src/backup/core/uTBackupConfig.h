#pragma once

#include <QString>

#include <optional>

namespace zv {
class IniFile;
}

// How the automatic backup is started with the system (stored by ordinal).
enum TBackupConfigInicializacao { bkpNenhum = 0, bkpServico = 1, bkpAplicacao = 2 };
// For start-up as an application: for all users or for this user (stored by ordinal).
enum TBackupConfigAplicacao { bapNenhum = 0, bapTodos = 1, bapUsuario = 2 };

// Upload of each automatic backup by FTP.
class TBackupConfigFTP {
public:
    bool EnviarFTP() const { return FEnviarFTP; }
    void SetEnviarFTP(bool v) { FEnviarFTP = v; }
    const QString &Servidor() const { return FServidor; }
    void SetServidor(const QString &v) { FServidor = v; }
    const QString &Usuario() const { return FUsuario; }
    void SetUsuario(const QString &v) { FUsuario = v; }
    const QString &Senha() const { return FSenha; }
    void SetSenha(const QString &v) { FSenha = v; }
    // Port number as text; empty or "21" both mean port 21.
    const QString &Porta() const { return FPorta; }
    void SetPorta(const QString &v) { FPorta = v; }
    const QString &Pasta() const { return FPasta; }
    void SetPasta(const QString &v) { FPasta = v; }
    bool LogDetalhado() const { return FLogDetalhado; }
    void SetLogDetalhado(bool v) { FLogDetalhado = v; }

private:
    bool FEnviarFTP = false;
    QString FServidor;
    QString FSenha;
    QString FUsuario;
    QString FPorta;
    QString FPasta;
    bool FLogDetalhado = false;
};

// Disc-burning options: loaded and written back unchanged; nothing acts on them.
class TBackupConfigBurn {
public:
    bool Gravar() const { return FGravar; }
    void SetGravar(bool v) { FGravar = v; }
    const QString &Drive() const { return FDrive; }
    void SetDrive(const QString &v) { FDrive = v; }
    bool Ejetar() const { return FEjetar; }
    void SetEjetar(bool v) { FEjetar = v; }

private:
    bool FGravar = false;
    QString FDrive;
    bool FEjetar = false;
};

// The in-memory image of "Backup.ini" in the program's folder: schedule, start-up mode, default
// and copy folders, FTP account and burning options. Loads on creation; `Atualizar` reloads,
// `SalvarBackup` writes back key by key (other writers share the file without locking).
class TBackupConfig {
public:
    // `pastaExe` stands in for the program's folder (tests); empty means the real one.
    explicit TBackupConfig(const QString &pastaExe = QString());

    // Reloads every property from disk, after moving the legacy schedule section once.
    void Atualizar();
    // Writes every property; throws zv::Error when FTP upload is on without its required fields
    // (the "Agenda" keys are written by then), and when the file cannot be written (what was
    // written before stays, the file is never left cut short) or was damaged and could not be
    // kept aside (then it is not touched).
    void SalvarBackup();
    // Saves keep the encoding the file was read in (when every character fits): for a file the
    // outside schedule editor shares. Off by default: saves write UTF-8.
    void SetManterCodificacao(bool manter) { FManterCodificacao = manter; }

    bool Domingo() const { return FDomingo; }
    void SetDomingo(bool v) { FDomingo = v; }
    bool Segunda() const { return FSegunda; }
    void SetSegunda(bool v) { FSegunda = v; }
    bool Terca() const { return FTerca; }
    void SetTerca(bool v) { FTerca = v; }
    bool Quarta() const { return FQuarta; }
    void SetQuarta(bool v) { FQuarta = v; }
    bool Quinta() const { return FQuinta; }
    void SetQuinta(bool v) { FQuinta = v; }
    bool Sexta() const { return FSexta; }
    void SetSexta(bool v) { FSexta = v; }
    bool Sabado() const { return FSabado; }
    void SetSabado(bool v) { FSabado = v; }
    bool TodoDia() const { return FTodoDia; }
    void SetTodoDia(bool v) { FTodoDia = v; }
    // The chosen half-hour slots, each as "HH:NN" somewhere in the text.
    const QString &Horarios() const { return FHorarios; }
    void SetHorarios(const QString &v) { FHorarios = v; }
    TBackupConfigInicializacao Inicializacao() const { return FInicializacao; }
    void SetInicializacao(TBackupConfigInicializacao v) { FInicializacao = v; }
    TBackupConfigAplicacao Aplicacao() const { return FAplicacao; }
    void SetAplicacao(TBackupConfigAplicacao v) { FAplicacao = v; }
    const QString &PastaPadrao() const { return FPastaPadrao; }
    void SetPastaPadrao(const QString &v) { FPastaPadrao = v; }
    // Folder that receives a copy of each automatic backup; empty = no copy.
    const QString &PastaCopia() const { return FPastaCopia; }
    void SetPastaCopia(const QString &v) { FPastaCopia = v; }

    TBackupConfigFTP &FTP() { return FFTP; }
    const TBackupConfigFTP &FTP() const { return FFTP; }
    void SetFTP(const TBackupConfigFTP &v) { FFTP = v; }
    TBackupConfigBurn &Burn() { return FBurn; }
    const TBackupConfigBurn &Burn() const { return FBurn; }
    void SetBurn(const TBackupConfigBurn &v) { FBurn = v; }

    // Full path of "Backup.ini" (as found, without regard to the case of its name).
    const QString &Arquivo() const { return FArquivo; }
    // Where the last damaged "Backup.ini" was kept (empty when none).
    const QString &ArquivoIlegivel() const { return FIlegivel; }

private:
    // The keys the legacy schedule section can carry.
    struct AgendaLegada {
        bool dias[8] = {};
        QString horarios;
        int inicializacao = 0;
        int aplicacao = 0;
        QString pastaPadrao;
    };
    // Moves the legacy schedule section of "yuxcon.ini" into "Backup.ini". Gives the legacy values
    // when they could not be stored, so this load still uses them.
    std::optional<AgendaLegada> ImportarLegado();
    void LocalizarArquivo();
    // A damaged file is kept beside before anything writes it; false when that failed.
    bool PodeGravar(zv::IniFile &ini);
    bool *Dia(int i); // the day flags in key order, Sunday first, then every day

    bool FQuarta = false;
    bool FSabado = false;
    bool FQuinta = false;
    bool FSegunda = false;
    bool FTodoDia = false;
    bool FDomingo = false;
    bool FTerca = false;
    QString FPastaPadrao;
    QString FHorarios;
    bool FSexta = false;
    TBackupConfigInicializacao FInicializacao = bkpNenhum;
    TBackupConfigAplicacao FAplicacao = bapNenhum;
    QString FArquivo;
    QString _dir;
    TBackupConfigFTP FFTP;
    QString FPastaCopia;
    TBackupConfigBurn FBurn;
    QString FIlegivel;
    bool FManterCodificacao = false;
};
