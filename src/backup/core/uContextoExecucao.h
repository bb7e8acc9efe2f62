#pragma once

#include "backup/core/CamposConexao.h"
#include "backup/core/uContextoZipFTP.h"

#include <QString>

// What the database runs (backup, restore, naming, cycle) need of the main window, on top of what
// packing and upload need: the connection fields, Yes/No questions, the "Salvar LOG" action and
// the shutdown check. The window implements it; tests implement it with plain values.
class TContextoExecucao : public TContextoZipFTP {
public:
    // The window's connection fields (sServidor, sCaminhoFDB, sCaminhoDAT, sUsuario, sSenha).
    virtual TCamposConexao &Conexao() = 0;
    // True when the run log holds no line yet.
    virtual bool LogVazio() const = 0;
    // Yes/No question with the question icon; true for Yes.
    virtual bool Pergunta(const QString &texto, const QString &titulo) = 0;
    // The "Salvar LOG" action of the wizard.
    virtual void SalvarLog() = 0;

    // Firebird client library to load; empty for the platform's default.
    virtual QString BibliotecaCliente() const { return {}; }

    // The shutdown the run's options ask for, at its end.
    virtual void ChecaDesligar() = 0;
};
