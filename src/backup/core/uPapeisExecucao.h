#pragma once

#include <QChar>
#include <QString>

// The roles a run needs of whoever shows it (the window, the bridge to it, a test's recorder).

// Log and progress: the run log, the history record, the progress bar and the buttons shown
// around a run.
class TRegistroExecucao {
public:
    virtual ~TRegistroExecucao() = default;

    virtual void AdicionarLog(const QString &linha) = 0;
    virtual void RegistraMensagemLog(const QString &mensagem) = 0;
    // True when the run log holds no line yet.
    virtual bool LogVazio() const = 0;
    virtual void CursorEspera(bool ativo) = 0;

    // Progress bar `pgbrGeral` with its label (`lbZip`, or the upload label).
    virtual void MostrarProgresso(bool visivel) = 0;
    virtual void DefinirProgresso(qint64 posicao, qint64 maximo) = 0;
    virtual void TextoProgresso(const QString &texto) = 0;
    virtual void MostrarBotaoCancelarFTP(bool visivel) = 0;
    virtual void MostrarBotaoFechar(bool visivel) = 0;
};

// Messages, and the window state that decides whether and how to show them: what the parts of
// a run (packing, upload) may tell the operator.
class TAvisoExecucao {
public:
    enum class TIcone { Informacao, Aviso, Erro };

    virtual ~TAvisoExecucao() = default;

    // A message box; OK/Cancel when `okCancelar`, returning true for OK.
    virtual bool Mensagem(const QString &texto, const QString &titulo, TIcone icone,
                          bool okCancelar = false) = 0;

    virtual bool JanelaVisivel() const = 0;
    virtual bool JanelaNormal() const = 0; // neither maximised nor minimised
    // Drive-ready test of a removable drive (beeps when it is not ready).
    virtual bool DriveDisponivel(QChar drive) = 0;
};

// Questions and what ends a run: only the run's owner asks them, saves the log for support or
// shuts the computer down.
class TDialogoExecucao : public TAvisoExecucao {
public:
    // Yes/No question with the question icon; true for Yes.
    virtual bool Pergunta(const QString &texto, const QString &titulo) = 0;
    // The "Salvar LOG" action of the wizard.
    virtual void SalvarLog() = 0;
    // The shutdown the run's options ask for, at its end.
    virtual void ChecaDesligar() = 0;
};

// Cancel: the run calls it at each step; the window handles its events there (where "Cancelar
// FTP" is pressed), the bridge passes on cancel requests and raises when the program ends.
class TCancelamentoExecucao {
public:
    virtual ~TCancelamentoExecucao() = default;

    virtual void ProcessarMensagens() = 0;
};
