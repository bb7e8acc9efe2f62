/*
 * Lets a run working on another thread use the window's TContextoExecucao. Each call checks
 * whether it is already on the bridge object's thread. If not, it queues a lambda there: without
 * waiting (Enviar) for log and progress, or blocking (Esperar) for calls that return an answer.
 * Executar refuses to overlap runs or to start after Interromper. CancelarFTP and Interromper only
 * set atomic flags, which ProcessarMensagens, called by the run between its steps, turns into
 * cancel requests or an exception. Once the bridge is interrupted, questions answer false, and
 * saving the log and the shutdown check are skipped.
 */
#include "backup/ui/uPonteExecucao.h"

#include "backup/core/uEsperaTarefa.h"
#include "backup/core/uRotinasBanco.h"
#include "platform/core/Error.h"

#include <QScopeGuard>
#include <QThread>

#include <exception>

TPonteExecucao::TPonteExecucao(TContextoExecucao &janela) : FJanela(janela) {}

void TPonteExecucao::DefinirRotinas(TRotinasBanco *rotinas)
{
    FRotinas = rotinas;
}

QString TPonteExecucao::MensagemInterrompido()
{
    return QStringLiteral("Execução interrompida pelo encerramento do programa");
}

bool TPonteExecucao::NaJanela() const
{
    // thread() is the thread the QObject lives on, so the bridge must live on the window's thread
    // for this test to mean "on the window".
    return QThread::currentThread() == thread();
}

void TPonteExecucao::Esperar(const std::function<void()> &f) const
{
    // On the window's own thread a blocking queued call would deadlock, so f runs directly.
    if (NaJanela()) {
        f();
        return;
    }
    // An exception cannot cross the event loop, so it is caught there, stored and raised again on
    // the caller's thread.
    std::exception_ptr falha;
    QMetaObject::invokeMethod(
        const_cast<TPonteExecucao *>(this),
        [&] {
            try {
                f();
            } catch (...) {
                falha = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (falha)
        std::rethrow_exception(falha);
}

void TPonteExecucao::Enviar(std::function<void()> f) const
{
    if (NaJanela()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(
        const_cast<TPonteExecucao *>(this),
        [f = std::move(f)] {
            try {
                f();
            } catch (...) {
                // Nobody waits for this call: its failure can only be noted.
                qWarning("%s", qPrintable(zv::errorMessage(std::current_exception())));
            }
        },
        Qt::QueuedConnection);
}

void TPonteExecucao::Executar(const std::function<void()> &tarefa)
{
    // A run in progress is reported before an interruption is.
    if (FEmExecucao)
        throw zv::Error(QStringLiteral("Backup em Andamento"));
    if (FInterrompido)
        throw zv::Error(MensagemInterrompido());
    FEmExecucao = true;
    // The cancel flag is reset so that a cancel left over from an earlier run cannot stop this
    // one.
    FCancelarFTP = false;
    // The guard clears FEmExecucao even when the task throws.
    const auto fim = qScopeGuard([this] { FEmExecucao = false; });

    ExecutarForaDaJanela(tarefa);
}

void TPonteExecucao::CancelarFTP()
{
    FCancelarFTP = true;
    // With no run active, the cancel goes straight to the FTP routine's handler; during a run,
    // ProcessarMensagens passes it on from the run's thread.
    if (!FEmExecucao && FRotinas)
        FRotinas->FTP().btnCancelarFTPClick();
}

void TPonteExecucao::Interromper()
{
    FInterrompido = true;
}

// ---- Calls of the run -------------------------------------------------------------------------

void TPonteExecucao::AdicionarLog(const QString &linha)
{
    Enviar([this, linha] { FJanela.AdicionarLog(linha); });
}

void TPonteExecucao::ProcessarMensagens()
{
    if (NaJanela()) {
        FJanela.ProcessarMensagens();
        return;
    }
    // The window handles its events on its own thread; here the run only takes the requests.
    if (FCancelarFTP && FRotinas)
        FRotinas->FTP().CancelarFTP = true;
    if (!FInterrompido)
        return;
    // The order matters: packing is cancelled and the run goes on, a busy database service is left
    // to finish, and only otherwise does the run throw.
    if (FRotinas && FRotinas->Compactar().Ocupado()) {
        // The archive component stops on its own and drops the archive it was writing.
        FRotinas->Compactar().Zip().cancel();
        return;
    }
    // A database service runs to its end: its closing steps keep its files right.
    if (FRotinas && FRotinas->Ocupado())
        return;
    throw zv::Error(MensagemInterrompido());
}

void TPonteExecucao::RegistraMensagemLog(const QString &mensagem)
{
    Enviar([this, mensagem] { FJanela.RegistraMensagemLog(mensagem); });
}

bool TPonteExecucao::Mensagem(const QString &texto, const QString &titulo, TIcone icone, bool okCancelar)
{
    // Nobody is left to answer: as if the box had been cancelled.
    if (FInterrompido)
        return false;
    bool ok = false;
    Esperar([&] { ok = FJanela.Mensagem(texto, titulo, icone, okCancelar); });
    return ok;
}

void TPonteExecucao::CursorEspera(bool ativo)
{
    Enviar([this, ativo] { FJanela.CursorEspera(ativo); });
}

void TPonteExecucao::MostrarProgresso(bool visivel)
{
    Enviar([this, visivel] { FJanela.MostrarProgresso(visivel); });
}

void TPonteExecucao::DefinirProgresso(qint64 posicao, qint64 maximo)
{
    Enviar([this, posicao, maximo] { FJanela.DefinirProgresso(posicao, maximo); });
}

void TPonteExecucao::TextoProgresso(const QString &texto)
{
    Enviar([this, texto] { FJanela.TextoProgresso(texto); });
}

void TPonteExecucao::MostrarBotaoCancelarFTP(bool visivel)
{
    Enviar([this, visivel] { FJanela.MostrarBotaoCancelarFTP(visivel); });
}

void TPonteExecucao::MostrarBotaoFechar(bool visivel)
{
    Enviar([this, visivel] { FJanela.MostrarBotaoFechar(visivel); });
}

bool TPonteExecucao::JanelaVisivel() const
{
    bool r = false;
    Esperar([&] { r = FJanela.JanelaVisivel(); });
    return r;
}

bool TPonteExecucao::JanelaNormal() const
{
    bool r = false;
    Esperar([&] { r = FJanela.JanelaNormal(); });
    return r;
}

bool TPonteExecucao::DriveDisponivel(QChar drive)
{
    bool r = false;
    Esperar([&] { r = FJanela.DriveDisponivel(drive); });
    return r;
}

bool TPonteExecucao::LogVazio() const
{
    bool r = false;
    Esperar([&] { r = FJanela.LogVazio(); });
    return r;
}

bool TPonteExecucao::Pergunta(const QString &texto, const QString &titulo)
{
    if (FInterrompido)
        return false;
    bool r = false;
    Esperar([&] { r = FJanela.Pergunta(texto, titulo); });
    return r;
}

void TPonteExecucao::SalvarLog()
{
    // An interrupted run does not save the log.
    if (!FInterrompido)
        Esperar([&] { FJanela.SalvarLog(); });
}

void TPonteExecucao::ChecaDesligar()
{
    // An interrupted run never shuts the computer down.
    if (!FInterrompido)
        Esperar([&] { FJanela.ChecaDesligar(); });
}
