#pragma once

#include "backup/core/CamposConexao.h"
#include "backup/core/uContextoZipFTP.h"

#include <QString>

// What the database runs (backup, restore, naming, cycle) need of the main window, on top of what
// packing and upload need: the connection fields, Yes/No questions, the "Salvar LOG" action and
// the calls into packing, extraction, upload and the shutdown check. The window implements it;
// tests implement it with plain values. The calls into later work do nothing by default.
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
    virtual void DefinirLogBkp(const QString &arquivo) = 0;
    // The notification-area icon is shown.
    virtual bool IconeVisivel() const = 0;

    // Firebird client library to load; empty for the platform's default.
    virtual QString BibliotecaCliente() const { return {}; }

    // Packing, extraction, upload and the shutdown check.
    virtual void CompactarBackup() {}
    // Fills the paths of the main and the log backup found in the archive of edtArquivo; true
    // when the extraction succeeded.
    virtual bool ExtrairBackup(QString &principal, QString &log)
    {
        principal.clear();
        log.clear();
        return false;
    }
    virtual void EnviarFTP() {}
    virtual void ChecaDesligar() {}
};
