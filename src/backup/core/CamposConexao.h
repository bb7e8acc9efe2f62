#pragma once

#include <QString>

// The main window's copy of the product's database connection, filled once at start and read by
// the runs, naming and upload.
struct TCamposConexao {
    QString sServidor;   // host, or host/port
    QString sPorta;
    QString sCaminhoFDB; // product database path as the server sees it
    QString sCaminhoDAT; // the log database "SYSTEM.DAT" in the same folder
    QString sUsuario;
    QString sSenha;
};
