#pragma once

#include "backup/core/CamposConexao.h"

#include <QString>
#include <QStringList>

// The wizard's tasks, as its option page offers them.
enum class TTarefa { Nenhuma, Backup, Restaurar, Agendar, YuxLogBkp, Arquivos, BkpRes, EnviarFTP };

// The scheduled upload's target, as the backup configuration holds it (password in clear).
struct TDestinoFTP {
    QString Servidor;
    QString Usuario;
    QString Senha;
    QString Porta; // empty means 21
    QString Pasta;
};

// What a run is asked to do, taken from the window once when it starts: the run never reads a
// control. Fields marked "out" are what the run hands back for the window to show.
struct TOpcoesExecucao {
    TTarefa Tarefa = TTarefa::Nenhuma;
    bool bVerbose = false;        // follow the run line by line
    bool bZIP = false;            // pack the backup
    bool bOutrosArquivos = false; // pack the other files with it
    bool bLogBanco = false;       // the log database too
    bool bFTP = false;            // upload after the backup
    bool bDesligar = false;       // shut the computer down at the end
    int iEsperar = 0;             // minutes the shutdown waits
    QString sArquivo;             // backup file (or archive) of the run
    QString sPastaFTP;            // customer folder on the support server (out: cleaned)
    QString sSistema;             // the product's label, its folder on the support server
    TCamposConexao Conexao;       // the database of the run and how to reach it
    QString sBibliotecaCliente;   // Firebird client library to load; empty for the default
    bool bAutomatica = false;     // the scheduler's unattended run: no questions
    bool bIconeVisivel = false;   // the notification-area icon is shown
    QStringList lOutrosArquivos;  // ARQUIVO of the other-files list
    QStringList lListaFTP;        // files of a plain upload
    TDestinoFTP DestinoFTP;       // the scheduled upload's server
    QString sArquivoAgendado;     // the scheduled upload's file, full path

    QString sLogBkp;        // out: the log database's backup of this run
    QString sPastaExtracao; // out: where the last archive was extracted
};
