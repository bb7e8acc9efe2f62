#pragma once

#include "backup/core/uOpcoesExecucao.h"

#include <QString>

// What packing and upload need of the main window: the run log, questions and messages, the
// progress bar and its label, the buttons shown around an upload, and the run's options. The
// window implements it; tests implement it with plain values.
class TContextoZipFTP {
public:
    enum class TIcone { Informacao, Aviso, Erro };

    virtual ~TContextoZipFTP() = default;

    // Run log and history.
    virtual void AdicionarLog(const QString &linha) = 0;
    virtual void ProcessarMensagens() = 0; // lets the window handle pending events
    virtual void RegistraMensagemLog(const QString &mensagem) = 0;

    // A message box; OK/Cancel when `okCancelar`, returning true for OK.
    virtual bool Mensagem(const QString &texto, const QString &titulo, TIcone icone,
                          bool okCancelar = false) = 0;
    virtual void CursorEspera(bool ativo) = 0;

    // Progress bar `pgbrGeral` with its label (`lbZip`, or the upload label).
    virtual void MostrarProgresso(bool visivel) = 0;
    virtual void DefinirProgresso(qint64 posicao, qint64 maximo) = 0;
    virtual void TextoProgresso(const QString &texto) = 0;
    virtual void MostrarBotaoCancelarFTP(bool visivel) = 0;
    virtual void MostrarBotaoFechar(bool visivel) = 0;

    // Window state.
    virtual bool JanelaVisivel() const = 0;
    virtual bool JanelaNormal() const = 0; // neither maximised nor minimised

    // The options of the run in progress, taken when it started; the run writes its results
    // into it.
    virtual TOpcoesExecucao &Opcoes() = 0;

    // Drive-ready test of a removable drive (beeps when it is not ready).
    virtual bool DriveDisponivel(QChar drive) = 0;
};
