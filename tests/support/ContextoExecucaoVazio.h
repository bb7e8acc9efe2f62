/*
 * Gives a TContextoExecucao that does nothing and returns neutral answers. Messages return true
 * (OK), questions return false, and the window reports visible and normal. Drives are available,
 * the log is empty, and there is no automatic run, no option and no text. A derived test class
 * overrides only the calls it inspects.
 */
#pragma once

#include "backup/core/uContextoExecucao.h"

// A run context that answers every call with nothing: a test overrides what it looks at.
class TContextoExecucaoVazio : public TContextoExecucao {
public:
    void AdicionarLog(const QString &) override {}
    void ProcessarMensagens() override {}
    void RegistraMensagemLog(const QString &) override {}
    bool Mensagem(const QString &, const QString &, TIcone, bool) override { return true; }
    void CursorEspera(bool) override {}
    void MostrarProgresso(bool) override {}
    void DefinirProgresso(qint64, qint64) override {}
    void TextoProgresso(const QString &) override {}
    void MostrarBotaoCancelarFTP(bool) override {}
    void MostrarBotaoFechar(bool) override {}
    bool JanelaVisivel() const override { return true; }
    bool JanelaNormal() const override { return true; }
    bool ExecucaoAutomatica() const override { return false; }
    bool Opcao(const QString &) const override { return false; }
    QString Texto(const QString &) const override { return {}; }
    void DefinirTexto(const QString &, const QString &) override {}
    QString LogBkp() const override { return {}; }
    QStringList OutrosArquivos() const override { return {}; }
    QStringList ListaFTP() const override { return {}; }
    QString ArquivoHistorico() const override { return {}; }
    TDestinoFTP DestinoFTP() const override { return {}; }
    bool DriveDisponivel(QChar) override { return true; }
    // Returns a reference to the protected FCampos, so a derived test can fill the connection
    // fields and the code under test sees that same object.
    TCamposConexao &Conexao() override { return FCampos; }
    bool LogVazio() const override { return true; }
    // Every question is answered no, so a run never takes the path that needs a yes.
    bool Pergunta(const QString &, const QString &) override { return false; }
    void SalvarLog() override {}
    void DefinirLogBkp(const QString &) override {}
    bool IconeVisivel() const override { return false; }

protected:
    TCamposConexao FCampos;
};
