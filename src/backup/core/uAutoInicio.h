#pragma once

#include "backup/core/uTBackupConfig.h"

#include <QString>

// The log-in start of Backup on Linux: an XDG autostart entry for this user or for all users,
// kept in step with the start mode of the schedule.
class TAutoInicio {
public:
    struct TResultado {
        bool Ok = true;
        QString Mensagem; // what went wrong and how to do it by hand (empty when Ok)
    };

    static QString NomeEntrada(); // "zorvanti-backup.desktop"
    // $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
    static QString PastaUsuario();
    // /etc/xdg/autostart, or the folder given to DefinirPastaSistema (tests).
    static QString PastaSistema();
    static void DefinirPastaSistema(const QString &pasta);

    // The entry's text for this program.
    static QString Conteudo(const QString &executavel);
    // "application" for this user writes the user's entry, for all users the system's; any other
    // mode removes ours (entries without our mark are never touched).
    static TResultado Aplicar(TBackupConfigInicializacao inicializacao, TBackupConfigAplicacao aplicacao,
                              const QString &executavel);
    // The entry in `pasta` was written by us.
    static bool EhNossa(const QString &pasta);
};
