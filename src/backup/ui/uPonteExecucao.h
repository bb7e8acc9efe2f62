#pragma once

#include "backup/core/uContextoExecucao.h"

#include <QObject>

#include <atomic>
#include <functional>

class TRotinasBanco;

// The run context as the runs see it while they work on a thread of their own: every call that
// reads or changes the window is carried over to the window's thread. Log lines and progress go
// in order without waiting; answers (questions, window state) wait for the window. The run's
// options do not pass here: the runs hold the window's snapshot, which the window leaves alone
// while the run works. Packing, extraction and upload stay on the run's thread. Called on the
// window's thread, it passes each call straight to the window.
class TPonteExecucao : public QObject, public TContextoExecucao {
    Q_OBJECT
public:
    explicit TPonteExecucao(TContextoExecucao &janela);

    // The run objects whose state the bridge reads and whose cancel flags it sets, on the run's
    // thread.
    void DefinirRotinas(TRotinasBanco *rotinas);

    // Runs `tarefa` on a thread of its own while the window goes on handling its events; returns
    // when it ended, after the window has taken every line it logged, and raises what it raised.
    void Executar(const std::function<void()> &tarefa);
    bool EmExecucao() const { return FEmExecucao; }

    // "Cancelar FTP": the upload stops at its next progress step.
    void CancelarFTP();
    // The program is ending: the run stops at its next step (packing is cancelled, a database
    // service ends its current output), asks nothing more and leaves the shutdown alone.
    void Interromper();
    bool Interrompido() const { return FInterrompido; }
    // The failure a run gets when it is interrupted.
    static QString MensagemInterrompido();

    // TContextoExecucao
    void AdicionarLog(const QString &linha) override;
    void ProcessarMensagens() override;
    void RegistraMensagemLog(const QString &mensagem) override;
    bool Mensagem(const QString &texto, const QString &titulo, TIcone icone, bool okCancelar = false) override;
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

private:
    bool NaJanela() const;
    // Runs f on the window's thread and waits for it; what f raises is raised here.
    void Esperar(const std::function<void()> &f) const;
    // Runs f on the window's thread without waiting (in order with every other call).
    void Enviar(std::function<void()> f) const;

    TContextoExecucao &FJanela;
    TRotinasBanco *FRotinas = nullptr;
    bool FEmExecucao = false;
    std::atomic<bool> FCancelarFTP{false};
    std::atomic<bool> FInterrompido{false};
};
