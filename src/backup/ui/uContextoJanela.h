#pragma once

#include "backup/core/uAgendador.h"
#include "backup/core/uContextoExecucao.h"
#include "backup/core/uOpcoesExecucao.h"
#include "backup/core/uRotinasBanco.h"
#include "backup/ui/uPonteExecucao.h"

#include <functional>

class TfBackup;

// The window as the runs and the scheduler see it: log, questions, progress, options and fields.
// The runs talk to it through the bridge, which carries their calls over from the run's own
// thread.
class TContextoJanela : public TContextoExecucao, public TJanelaAgendador {
public:
    explicit TContextoJanela(TfBackup &janela);

    // Runs `tarefa` on the run's thread with the options the window shows now; the window then
    // shows what the run handed back. Returns the options the run ended with.
    TOpcoesExecucao Executar(TOpcoesExecucao inicio, const std::function<void()> &tarefa);

    void AdicionarLog(const QString &linha) override;
    void ProcessarMensagens() override;
    void RegistraMensagemLog(const QString &mensagem) override;
    bool Mensagem(const QString &texto, const QString &titulo, TIcone icone, bool okCancelar) override;
    void CursorEspera(bool ativo) override;
    void MostrarProgresso(bool visivel) override;
    void DefinirProgresso(qint64 posicao, qint64 maximo) override;
    void TextoProgresso(const QString &texto) override;
    void MostrarBotaoCancelarFTP(bool visivel) override;
    void MostrarBotaoFechar(bool visivel) override;
    bool JanelaVisivel() const override;
    bool JanelaNormal() const override;
    bool DriveDisponivel(QChar drive) override;

    bool LogVazio() const override;
    bool Pergunta(const QString &texto, const QString &titulo) override;
    void SalvarLog() override;
    void ChecaDesligar() override;

    // TJanelaAgendador
    QString SiglaSistema() const override;
    bool Ocupada() const override;
    void MostrarPaginaExecucao() override;
    void DefinirArquivoDestino(const QString &arquivo) override;
    QString NomeArquivoBackup(const QString &pasta, const QString &prefixo, const QString &extensao) override;
    void Repintar() override;
    TOpcoesExecucao ExecutarBackup() override;
    void EnviarFTPAgendado(const QString &arquivo) override;
    void MostrarErro(const QString &mensagem) override;
    void InicioExecucao() override;
    void FimExecucao() override;
    QString TextoLog() const override;

    // The bridge and the runs are the window's: it reads their state to refuse closing.
    TfBackup &w;
    bool cursorEspera = false;
    TOpcoesExecucao opcoes; // of the run in progress, or of the last one
    TPonteExecucao ponte;
    TRotinasBanco rotinas;
};
