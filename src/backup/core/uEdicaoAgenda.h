#pragma once

#include "backup/core/uTBackupConfig.h"

#include <QString>
#include <QStringList>

// What the schedule editor edits: the schedule, start mode, folders and the automatic FTP
// account of "Backup.ini", plus the number of archives kept. Read from and written through the
// configuration store, so the keys are exactly those the store writes.
struct TEdicaoAgenda {
    TBackupConfigInicializacao Inicializacao = bkpNenhum;
    TBackupConfigAplicacao Aplicacao = bapNenhum;
    bool Dias[8] = {}; // Sunday .. Saturday, then every day
    QStringList Horarios; // half-hour slots "HH:NN"
    QString PastaPadrao;
    QString PastaCopia;
    bool EnviarFTP = false;
    QString FTPServidor;
    QString FTPPorta; // empty means 21
    QString FTPUsuario;
    QString FTPSenha;
    QString FTPPasta;
    int Manter = 0; // archives kept per folder; 0 keeps all
    // The failure alert by e-mail (see TBackupConfigAlerta).
    QString AlertaServidor;
    int AlertaPorta = 0;
    int AlertaTLS = 0;
    QString AlertaUsuario;
    QString AlertaSenha;
    QString AlertaDestino;
    int AlertaDias = 0;

    // The values of the store and of the retention setting in its file.
    static TEdicaoAgenda De(const TBackupConfig &config);
    // Empty when the values may be saved, else the message for the user.
    QString Validar() const;
    // The retention and alert settings as stored.
    void CopiarPara(class TBackupConfigAlerta &alerta) const;
    // Validates, then writes through the store keeping the file's encoding and reloads it.
    // Throws zv::Error (validation or writing).
    void Gravar(TBackupConfig &config) const;
};
