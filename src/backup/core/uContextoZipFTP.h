#pragma once

#include <QString>
#include <QStringList>

// What packing and upload need of the main window: the run log, questions and messages, the
// progress bar and its label, the buttons shown around an upload, the options and fields the
// wizard holds, and the lists. The window implements it; tests implement it with plain values.
class TContextoZipFTP {
public:
    enum class TIcone { Informacao, Aviso, Erro };

    // The scheduled upload's target, as the backup configuration holds it (password in clear).
    struct TDestinoFTP {
        QString Servidor;
        QString Usuario;
        QString Senha;
        QString Porta; // empty means 21
        QString Pasta;
    };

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

    // Window and run state.
    virtual bool JanelaVisivel() const = 0;
    virtual bool JanelaNormal() const = 0;       // neither maximised nor minimised
    virtual bool ExecucaoAutomatica() const = 0; // the scheduler's run, icon animating

    // Check boxes and radio buttons by their names ("ckVerbose", "ckArquivos", "ckZIP",
    // "ckFTP", "ckDesligar", "rbBackup", "rbEnviarFTP").
    virtual bool Opcao(const QString &nome) const = 0;
    // Texts by their names ("edtArquivo", "edtPastaFTP", "lbSis").
    virtual QString Texto(const QString &nome) const = 0;
    virtual void DefinirTexto(const QString &nome, const QString &valor) = 0;

    virtual QString LogBkp() const = 0;              // the log-database backup of the run
    virtual QStringList OutrosArquivos() const = 0;  // field ARQUIVO of the other-files list
    virtual QStringList ListaFTP() const = 0;        // the send list `lbxFTP`
    virtual QString ArquivoHistorico() const = 0;    // the running scheduled upload's file, full path
    virtual TDestinoFTP DestinoFTP() const = 0;      // FTP settings of the backup configuration

    // Drive-ready test of a removable drive (beeps when it is not ready).
    virtual bool DriveDisponivel(QChar drive) = 0;
};
