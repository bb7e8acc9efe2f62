#pragma once

#include "platform/ftp/FtpSession.h"

#include <QString>

class TAvisoExecucao;
class TCancelamentoExecucao;
class TRegistroExecucao;
struct TOpcoesExecucao;

// Uploads to the support server (after a wizard backup, or a list of files) and to the server
// of the backup configuration (scheduled runs). Runs on the caller's thread; the progress
// events let the window process its events, which is how "Cancelar FTP" can be pressed. It reads
// the run's options and hands back the cleaned customer folder in them; it asks no question.
class TEnviarFTP {
public:
    TEnviarFTP(TRegistroExecucao &registro, TAvisoExecucao &aviso, TCancelamentoExecucao &cancelamento,
               TOpcoesExecucao &opcoes);

    // Each throws when nothing or not everything was sent (folder that cannot be entered,
    // cancel, lost server), after logging, so that the caller records a failure and skips
    // its later steps.
    void EnviarFTP();
    void EnviarListaFTP();
    void EnviarFTPAgendado();

    // Events of one transfer.
    void IdFTP1WorkBegin(qint64 esperado);
    bool IdFTP1Work(qint64 feito); // false aborts the transfer
    void IdFTP1WorkEnd(bool concluido);

    void btnCancelarFTPClick() { CancelarFTP = true; }
    bool CancelarFTP = false;

    zv::ftp::Session &IdFTP1() { return m_ftp; }

    // The support server's account: "BackupContas.ini", section "FTP" (keys "Servidor",
    // "Porta", "Usuario", "Senha"), over the built-in values.
    static zv::ftp::Settings ContaSuporte();
    // The customer folder typed by the operator, cleaned for use as a folder name.
    static QString NormalizarPasta(const QString &pasta);
    // "Enviando: " + done/1024 + " / " + total/1024 + " Kb", halves to even.
    static QString TextoProgresso(qint64 feito, qint64 maximo);
    // The scheduled folder with "/" at both ends, empty and "." parts dropped; throws on ".."
    // and on control characters.
    static QString PastaAgendada(const QString &pasta);

private:
    // Uploads one file into the current folder, driving the transfer events; false when the
    // operator cancelled it.
    bool Enviar(const QString &caminho);
    void RegistrarErro(const zv::Error &erro);

    TRegistroExecucao &m_registro;
    TAvisoExecucao &m_aviso;
    TCancelamentoExecucao &m_cancelamento;
    TOpcoesExecucao &m_opcoes;
    zv::ftp::Session m_ftp;
    qint64 m_posicao = 0;
    qint64 m_maximo = 0;
};
