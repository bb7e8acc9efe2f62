/*
 * Implements the window side of the runs and the scheduler, mostly by forwarding each call to the
 * private controls and helpers of TfBackup, which names this class a friend. Executar is the one
 * path that starts work: it stores the starting options in opcoes, hands the task to the bridge
 * and then lets the window show the options the run left behind. The scheduler's two entry points
 * wrap Executar and set the window's ExecucaoAutomatica flag only for the run's duration. The
 * constructor links the bridge and the routines both ways before any run can start.
 */
#include "backup/ui/uContextoJanela.h"

#include "backup/core/uHistoricoBackup.h"
#include "backup/core/uTBackupConfig.h"
#include "backup/ui/uBackup.h"
#include "backup/ui/uMensagensErro.h"
#include "backup/ui/uPaginaMsg.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "shared/ui/funcoesAPI.h"
#include "shared/ui/uDesligarComputador.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextDocument>


// rotinas takes the bridge three times and a reference to opcoes; both are declared before rotinas
// in the class, so they are already constructed here, and reordering those declarations would hand
// it unbuilt objects.
TContextoJanela::TContextoJanela(TfBackup &janela) : w(janela), ponte(*this), rotinas(ponte, ponte, ponte, opcoes)
{
    // The bridge can only learn of the routines once they exist, so this second step closes the
    // link the initializer list cannot.
    ponte.DefinirRotinas(&rotinas);
}

TOpcoesExecucao TContextoJanela::Executar(TOpcoesExecucao inicio, const std::function<void()> &tarefa)
{
    // rotinas holds a reference to opcoes, so the options a run leaves there are exactly what this
    // function returns.
    opcoes = std::move(inicio);
    // The guard calls AplicarResultado on every exit, including when ponte.Executar throws, so
    // even a failed run's upload folder or extraction folder reaches the window.
    const auto mostrar = qScopeGuard([this] { w.AplicarResultado(opcoes); });
    ponte.Executar(tarefa);
    return opcoes;
}

void TContextoJanela::AdicionarLog(const QString &linha)
{
    w.AdicionaLog(linha);
}

void TContextoJanela::ProcessarMensagens()
{
    w.Repintar();
}

void TContextoJanela::RegistraMensagemLog(const QString &mensagem)
{
    // The scheduled run's record is written at its start; the scheduler keeps it.
    if (w.FAgendador && w.FAgendador->Tag() == 1)
        w.FAgendador->RegistraMensagemLog(mensagem);
    else
        w.FHistorico->RegistraMensagemLog(mensagem);
}

bool TContextoJanela::Mensagem(const QString &texto, const QString &titulo, TIcone icone, bool okCancelar)
{
    // Erro maps to Error and Aviso to Warning; every other TIcone value falls back to Information.
    const zv::MessageIcon i = icone == TIcone::Erro  ? zv::MessageIcon::Error
                              : icone == TIcone::Aviso ? zv::MessageIcon::Warning
                                                       : zv::MessageIcon::Information;
    // Returns true only when the box answers Ok.
    return zv::showMessage(&w, texto, titulo, i, okCancelar ? zv::MessageButtons::OkCancel : zv::MessageButtons::Ok)
        == zv::MessageResult::Ok;
}

void TContextoJanela::CursorEspera(bool ativo)
{
    // The override cursor is a stack; cursorEspera keeps it balanced, so two calls with true push
    // one cursor and a call with false when none was pushed restores nothing.
    if (ativo && !cursorEspera)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!ativo && cursorEspera)
        QApplication::restoreOverrideCursor();
    cursorEspera = ativo;
}

void TContextoJanela::MostrarProgresso(bool visivel)
{
    w.FPaginaMsg->MostrarProgresso(visivel);
}

void TContextoJanela::DefinirProgresso(qint64 posicao, qint64 maximo)
{
    w.FPaginaMsg->DefinirProgresso(posicao, maximo);
}

void TContextoJanela::TextoProgresso(const QString &texto)
{
    w.FPaginaMsg->TextoProgresso(texto);
}

void TContextoJanela::MostrarBotaoCancelarFTP(bool visivel)
{
    w.btnCancelarFTP->setVisible(visivel);
}

void TContextoJanela::MostrarBotaoFechar(bool visivel)
{
    w.btnCancelar->setVisible(visivel);
}

bool TContextoJanela::JanelaVisivel() const
{
    return w.isVisible();
}

bool TContextoJanela::JanelaNormal() const
{
    // Only maximized and minimized are tested, so a full-screen window still counts as normal.
    return !(w.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
}

bool TContextoJanela::DriveDisponivel(QChar drive)
{
    // The leading :: reaches the free function of that name; without it the call would recurse
    // into this override.
    return ::DriveDisponivel(drive);
}

bool TContextoJanela::LogVazio() const
{
    return w.Log->document()->isEmpty();
}

bool TContextoJanela::Pergunta(const QString &texto, const QString &titulo)
{
    return zv::askYesNo(&w, texto, titulo);
}

void TContextoJanela::SalvarLog()
{
    // Saving takes the same path as a click on the window's save button.
    w.btnSalvarClick();
}

void TContextoJanela::ChecaDesligar()
{
    ::ChecaDesligar(&w, opcoes.bDesligar, opcoes.iEsperar);
}

QString TContextoJanela::SiglaSistema() const
{
    return w.sSiglaSistema;
}

bool TContextoJanela::Ocupada() const
{
    return w.Ocupado();
}

void TContextoJanela::MostrarPaginaExecucao()
{
    w.MostraPagina(w.tsMsg);
}

void TContextoJanela::DefinirArquivoDestino(const QString &arquivo)
{
    w.lbArquivo->setText(QStringLiteral("Arquivo Destino"));
    w.edtArquivo->setText(arquivo);
}

QString TContextoJanela::NomeArquivoBackup(const QString &pasta, const QString &prefixo, const QString &extensao)
{
    return w.NomeArquivo(pasta, prefixo, extensao);
}

void TContextoJanela::Repintar()
{
    w.Repintar();
}

TOpcoesExecucao TContextoJanela::ExecutarBackup()
{
    // No question and no message box while the scheduler runs.
    w.ExecucaoAutomatica = true;
    // The flag is raised before OpcoesExecucao reads the controls, and the guard lowers it on
    // every exit, including an exception thrown by the run.
    const auto fim = qScopeGuard([this] { w.ExecucaoAutomatica = false; });
    return Executar(w.OpcoesExecucao(), [this] { rotinas.BackupCompleto(); });
}

void TContextoJanela::EnviarFTPAgendado(const QString &arquivo)
{
    w.ExecucaoAutomatica = true;
    const auto fim = qScopeGuard([this] { w.ExecucaoAutomatica = false; });
    TOpcoesExecucao inicio = w.OpcoesExecucao();
    // The scheduled file reaches the upload routine only through the options the routines share;
    // the options returned by Executar are discarded here.
    inicio.sArquivoAgendado = arquivo;
    Executar(std::move(inicio), [this] { rotinas.FTP().EnviarFTPAgendado(); });
}

void TContextoJanela::MostrarErro(const QString &mensagem)
{
    // An ending program asks nothing; the history holds the failure.
    if (w.FEncerrando)
        qWarning("%s", qPrintable(mensagem));
    else
        zv::showErrorBox(&w, TextoErroUsuario(mensagem));
}

void TContextoJanela::InicioExecucao()
{
    w.MarcarExecucao(true);
}

void TContextoJanela::FimExecucao()
{
    w.MarcarExecucao(false);
}

QString TContextoJanela::TextoLog() const
{
    return w.Log->toPlainText();
}
