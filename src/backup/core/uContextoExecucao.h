#pragma once

#include "backup/core/CamposConexao.h"
#include "backup/core/uContextoZipFTP.h"

#include <QString>

// What the database runs (backup, restore, naming, cycle) need on top of what packing and upload
// need: the connection fields and the client library.
class TContextoExecucao : public TContextoZipFTP {
public:
    // The window's connection fields (sServidor, sCaminhoFDB, sCaminhoDAT, sUsuario, sSenha).
    virtual TCamposConexao &Conexao() = 0;

    // Firebird client library to load; empty for the platform's default.
    virtual QString BibliotecaCliente() const { return {}; }
};
