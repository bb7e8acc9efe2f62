/*
 * Uploads backup files over FTP through one zv::ftp::Session, reporting progress and results
 * through the run's log, notice and cancel roles. EnviarFTP logs into the support account, creates
 * and enters a system folder, a "CIDADES" folder and a customer folder below the login folder. It
 * then sends either the run's archive or its list of files. EnviarFTPAgendado logs into the
 * configured destination and sends the scheduled archive into its folder. Each file goes through
 * Enviar, which drives WorkBegin, Work (which pumps window events so cancel can be pressed) and
 * WorkEnd. Reply or Local errors count as a failed step; other FTP errors end the send after
 * disconnecting.
 */
#include "backup/core/uEnviarFTP.h"

#include "backup/core/uCompactar.h"
#include "backup/core/uContasInternas.h"
#include "backup/core/uOpcoesExecucao.h"
#include "backup/core/uPapeisExecucao.h"
#include "shared/core/uTFuncoes.h"

#include <QFileInfo>

#include <functional>

using zv::ftp::ErrorKind;
using zv::ftp::TransferHandlers;
using zv::ftp::UploadResult;

namespace {

const QString kSecao = QStringLiteral("FTP");

// Kilobytes to the nearest whole number, halves to even.
qint64 kbArredondado(qint64 bytes)
{
    // Example: 1536 bytes gives q 1 and r 512. The remainder is exactly half and q is odd, so it
    // rounds up to 2. 2560 bytes gives q 2 and r 512, and stays 2 because q is even. 1600 bytes
    // gives r 576, which rounds up to 2.
    qint64 q = bytes / 1024;
    const qint64 r = bytes % 1024;
    if (r * 2 > 1024 || (r * 2 == 1024 && (q % 2) != 0))
        ++q;
    return q;
}

// A refusal by the server (or of a name) is a failed step; a lost or silent server ends the
// send, since every further step would wait for it again.
bool falhaDePasso(const zv::ftp::Error &e)
{
    // Other kinds propagate out of passo, criar and the folder loop to the outer catch, which
    // disconnects and rethrows.
    return e.kind() == ErrorKind::Reply || e.kind() == ErrorKind::Local;
}

// Every field ends up inside an FTP command, whatever file it came from: a line break in one
// would send commands of its own.
void VerificarCampo(const QString &campo, const QString &valor)
{
    // Called before connectToHost in both send paths, so a field with a control character stops
    // the run before anything reaches the server.
    if (zv::ftp::hasControlCharacter(valor))
        throw zv::Error(QStringLiteral("FTP: o campo \"%1\" contém caracteres de controle").arg(campo));
}

void VerificarConta(const zv::ftp::Settings &s)
{
    VerificarCampo(QStringLiteral("Servidor"), s.host);
    VerificarCampo(QStringLiteral("Usuario"), s.user);
    VerificarCampo(QStringLiteral("Senha"), s.password);
}

const QString kEnvioCancelado = QStringLiteral("     Envio Cancelado");
zv::Error PastaInacessivel(const QString &pasta)
{
    return zv::Error(QStringLiteral("Envio ao FTP cancelado: não foi possível acessar a pasta \"") + pasta + u'"');
}

const QString kCanceladoPeloUsuario = QStringLiteral("Envio ao FTP cancelado pelo usuário");

} // namespace

TEnviarFTP::TEnviarFTP(TRegistroExecucao &registro, TAvisoExecucao &aviso, TCancelamentoExecucao &cancelamento,
                       TOpcoesExecucao &opcoes)
    : m_registro(registro), m_aviso(aviso), m_cancelamento(cancelamento), m_opcoes(opcoes)
{
}

zv::ftp::Settings TEnviarFTP::ContaSuporte()
{
    zv::ftp::Settings s;
    // Each key is read separately with its own built-in default, so the file may override just
    // some of them.
    s.host = TContasInternas::Valor(kSecao, QStringLiteral("Servidor"), QStringLiteral("ftp.zorvanti.com.br"));
    s.port = TContasInternas::Valor(kSecao, QStringLiteral("Porta"), QStringLiteral("21")).toInt();
    s.user = TContasInternas::Valor(kSecao, QStringLiteral("Usuario"), QStringLiteral("zorvanti"));
    s.password = TContasInternas::Valor(kSecao, QStringLiteral("Senha"), QStringLiteral("brumtaxwel"));
    // Active mode is used for this account.
    s.passive = false;
    return s;
}

QString TEnviarFTP::NormalizarPasta(const QString &pasta)
{
    // Trims, runs the three TFuncoes helpers in turn, then removes any spaces left. The result may
    // be empty, and EnviarFTP rejects that case.
    QString s = pasta.trimmed();
    s = TFuncoes::RetiraAcento(s);
    s = TFuncoes::RetiraSimbolos(s);
    s = TFuncoes::RetiraNaoCaracter(s, false);
    s.remove(u' ');
    return s;
}

QString TEnviarFTP::TextoProgresso(qint64 feito, qint64 maximo)
{
    return QStringLiteral("Enviando: ") + QString::number(kbArredondado(feito)) + QStringLiteral(" / ") +
           QString::number(kbArredondado(maximo)) + QStringLiteral(" Kb");
}

QString TEnviarFTP::PastaAgendada(const QString &pasta)
{
    VerificarCampo(QStringLiteral("Pasta"), pasta);
    QStringList partes;
    // Example: "a//./b" keeps the parts "a" and "b" and returns "/a/b/". Both "" and "/" return
    // "/". "x/../y" throws.
    for (const QString &parte : pasta.split(u'/')) {
        if (parte.isEmpty() || parte == u'.')
            continue;
        // A way out of the configured tree is never what the setting means.
        if (parte == QLatin1String(".."))
            throw zv::Error(QStringLiteral("FTP: a pasta \"%1\" não pode conter \"..\"").arg(pasta));
        partes << parte;
    }
    return partes.isEmpty() ? QStringLiteral("/") : u'/' + partes.join(u'/') + u'/';
}

void TEnviarFTP::RegistrarErro(const zv::Error &erro)
{
    m_registro.AdicionarLog(QStringLiteral("FTP: ") + erro.message());
    // Only errors from the FTP library carry a type name; any other zv::Error is logged as
    // "Error".
    const auto *ftp = dynamic_cast<const zv::ftp::Error *>(&erro);
    m_registro.AdicionarLog(QStringLiteral("FTP: ") + (ftp ? ftp->typeName() : QStringLiteral("Error")));
}

void TEnviarFTP::IdFTP1WorkBegin(qint64 esperado)
{
    // Only a wizard backup toggles the window controls for each transfer. A list run sets them
    // once in EnviarListaFTP for all its files.
    if (m_opcoes.Tarefa == TTarefa::Backup) {
        m_registro.MostrarProgresso(true);
        m_registro.MostrarBotaoCancelarFTP(true);
        m_registro.MostrarBotaoFechar(false);
    }
    m_posicao = 0;
    m_maximo = esperado;
    m_registro.DefinirProgresso(m_posicao, m_maximo);
    // Lets the window handle pending events, such as the cancel button, before the first block is
    // sent.
    m_cancelamento.ProcessarMensagens();
}

bool TEnviarFTP::IdFTP1Work(qint64 feito)
{
    m_posicao = feito;
    m_registro.DefinirProgresso(m_posicao, m_maximo);
    m_registro.TextoProgresso(TextoProgresso(m_posicao, m_maximo));
    m_cancelamento.ProcessarMensagens();
    // CancelarFTP is set by btnCancelarFTPClick during ProcessarMensagens above. Returning false
    // aborts the upload, and Enviar then treats the file as not sent.
    if (CancelarFTP) {
        m_registro.AdicionarLog(QStringLiteral("FTP: Envio Cancelado pelo Usuário"));
        return false;
    }
    return true;
}

void TEnviarFTP::IdFTP1WorkEnd(bool concluido)
{
    const bool backup = m_opcoes.Tarefa == TTarefa::Backup;
    const bool automatica = m_opcoes.bAutomatica;
    // For a run that is neither a backup nor automatic, the connection stays open, so the next
    // file in a list goes over the same session. EnviarListaFTP quits it at the end.
    if (m_ftp.isConnected() && (backup || automatica)) {
        m_ftp.quit();
        m_registro.AdicionarLog(QStringLiteral("FTP: Desconectado"));
    }
    m_registro.MostrarProgresso(false);
    m_registro.TextoProgresso(QString());
    // A full bar alone is no success: a refused or failed transfer of an empty file fills it.
    if (concluido && m_posicao == m_maximo) {
        m_registro.AdicionarLog(QStringLiteral("FTP: Backup Enviado com Sucesso"));
        // A list of files ends with one box of its own.
        if (backup && !m_opcoes.bDesligar && !automatica)
            m_aviso.Mensagem(QStringLiteral("Backup Enviado ao FTP da Zorvanti com Sucesso"),
                             QStringLiteral("FTP"), TAvisoExecucao::TIcone::Informacao);
    }
    if (backup) {
        m_registro.MostrarBotaoCancelarFTP(false);
        m_registro.MostrarBotaoFechar(true);
    }
}

bool TEnviarFTP::Enviar(const QString &caminho)
{
    TransferHandlers h;
    h.begin = [this](qint64 esperado) { IdFTP1WorkBegin(esperado); };
    h.progress = [this](qint64 feito, qint64) { return IdFTP1Work(feito); };
    UploadResult resultado;
    try {
        // A throwing upload still runs WorkEnd with false, so the progress bar and buttons are put
        // back before the error leaves.
        resultado = m_ftp.upload(caminho, QFileInfo(caminho).fileName(), h);
    } catch (...) {
        IdFTP1WorkEnd(false);
        throw;
    }
    const bool concluido = resultado == UploadResult::Completed;
    IdFTP1WorkEnd(concluido);
    return concluido;
}

void TEnviarFTP::EnviarFTP()
{
    // Progress events pump the window's events, so this can be re-entered during an upload; the
    // second call does nothing.
    if (m_ftp.isBusy())
        return; // pressed again while an upload runs
    // Cleared before each run, so a cancel from an earlier send does not stop this one.
    CancelarFTP = false;
    if (m_ftp.isConnected())
        m_ftp.quit();

    const QString obrigatoria = QStringLiteral("Pasta é de Preenchimento Obrigatório");
    const QString digitada = m_opcoes.sPastaFTP;
    if (digitada.trimmed().isEmpty()) {
        m_registro.AdicionarLog(obrigatoria);
        throw zv::Error(obrigatoria);
    }
    const QString cliente = NormalizarPasta(digitada);
    // The cleaned name is stored back in the options before its emptiness is checked. A name made
    // only of removed characters is therefore stored empty.
    m_opcoes.sPastaFTP = cliente;
    if (cliente.isEmpty()) {
        m_registro.AdicionarLog(obrigatoria);
        throw zv::Error(obrigatoria);
    }

    const bool backup = m_opcoes.Tarefa == TTarefa::Backup;
    if (backup)
        m_registro.AdicionarLog(QString());
    m_registro.AdicionarLog(QStringLiteral("FTP: Enviando Backup para FTP"));
    m_registro.AdicionarLog(QStringLiteral("FTP: Conectando..."));
    const zv::ftp::Settings conta = ContaSuporte();
    VerificarConta(conta);
    m_ftp.connectToHost(conta);

    m_registro.AdicionarLog(QStringLiteral("FTP: Conectado"));
    // A failed connection returns without throwing. The notice box is skipped when bDesligar is
    // set.
    if (!m_ftp.isConnected()) {
        m_registro.AdicionarLog(QStringLiteral("Não foi possível conectar ao FTP"));
        if (!m_opcoes.bDesligar)
            m_aviso.Mensagem(QStringLiteral("Não foi possível conectar ao FTP"), QStringLiteral("FTP"),
                             TAvisoExecucao::TIcone::Aviso);
        return;
    }

    auto desconectar = [this] {
        if (m_ftp.isConnected()) {
            m_ftp.quit();
            m_registro.AdicionarLog(QStringLiteral("FTP: Desconectado"));
        }
    };
    // One folder step: true when done.
    auto passo = [this](const QString &linha, const std::function<void()> &acao) {
        m_registro.AdicionarLog(linha);
        try {
            acao();
            return true;
        } catch (const zv::ftp::Error &e) {
            RegistrarErro(e);
            // Step failures are logged and return false, so the next step still runs; other kinds
            // are logged and rethrown.
            if (!falhaDePasso(e))
                throw;
            return false;
        }
    };
    // Creating a folder that exists fails with a reply every server words its own way: the
    // folder counts as there when it can be entered, and only then is the refusal dropped.
    auto criar = [this](const QString &linha, const QString &caminho) {
        m_registro.AdicionarLog(linha);
        try {
            m_ftp.makeDirectory(caminho);
            return true;
        } catch (const zv::ftp::Error &e) {
            if (!falhaDePasso(e)) {
                RegistrarErro(e);
                throw;
            }
            // Only a step-kind refusal to create is tested by entering the folder. If entering
            // also fails with a step kind, the original create error is logged and false is
            // returned.
            try {
                m_ftp.changeDirectory(caminho);
                return true;
            } catch (const zv::ftp::Error &entrar) {
                if (!falhaDePasso(entrar))
                    throw;
            }
            RegistrarErro(e);
            return false;
        }
    };

    try {
        // Every folder is named from the login folder, for creating and entering alike: an
        // account that sees the whole server logs in below its root.
        const QString sistema = m_opcoes.sSistema;
        // Example: with sSistema "ABC" and customer "Loja1", the three paths are the login folder
        // followed by "ABC/", "ABC/CIDADES/" and "ABC/CIDADES/Loja1/".
        const QString pastaSistema = m_ftp.currentDirectory() + sistema + u'/';
        const QString pastaClientes = pastaSistema + QStringLiteral("CIDADES/");
        const QString pastaCliente = pastaClientes + cliente + u'/';
        // Failures in creating or entering the system and clients folders are only logged. Only
        // failing to enter the customer folder stops the send, since the file goes into the
        // current folder.
        criar(QStringLiteral("FTP: Criando Pasta do Sistema"), pastaSistema);
        if (!passo(QStringLiteral("FTP: Acessando Pasta do Sistema"), [&] { m_ftp.changeDirectory(pastaSistema); }))
            m_registro.AdicionarLog(QStringLiteral("FTP: Não foi Possível Acessar a pasta do Sistema"));
        criar(QStringLiteral("FTP: Criando Pasta Raiz de Clientes"), pastaClientes);
        if (!passo(QStringLiteral("FTP: Acessando Pasta Raiz de Clientes"), [&] { m_ftp.changeDirectory(pastaClientes); }))
            m_registro.AdicionarLog(QStringLiteral("FTP: Não foi Possível Acessar a pasta de Clientes"));
        if (!criar(QStringLiteral("FTP: Criando Pasta do Cliente \"") + cliente + u'"', pastaCliente))
            m_registro.AdicionarLog(QStringLiteral("FTP: Não foi possível criar Pasta do Cliente"));
        if (!passo(QStringLiteral("FTP: Acessando Pasta do Cliente"), [&] { m_ftp.changeDirectory(pastaCliente); })) {
            m_registro.AdicionarLog(QStringLiteral("FTP: Não foi Possível Acessar a pasta \"") + cliente + u'"');
            m_registro.AdicionarLog(kEnvioCancelado);
            desconectar();
            // The run did not send: its caller records the failure and skips its later steps.
            throw PastaInacessivel(cliente);
        }

        m_registro.AdicionarLog(QStringLiteral("FTP: Pronto para Envio"));
        if (backup) {
            const QString arquivo = m_opcoes.sArquivo;
            // With bZIP, the file sent is the zip name TCompactar derives from sArquivo. A false
            // from Enviar, meaning any result other than Completed, is raised with the cancel
            // message.
            if (!Enviar(m_opcoes.bZIP ? TCompactar::NomeArquivoZip(arquivo) : arquivo))
                throw zv::Error(kCanceladoPeloUsuario);
        } else if (m_opcoes.Tarefa == TTarefa::EnviarFTP) {
            // For any other task, nothing is uploaded after the folders are prepared.
            EnviarListaFTP();
        }
    } catch (...) {
        desconectar();
        throw;
    }
    // The session is quit here if still connected, on success and on any exception. After a fully
    // sent list, EnviarListaFTP has already quit, so no second "Desconectado" line is logged.
    desconectar();
}

void TEnviarFTP::EnviarListaFTP()
{
    m_registro.MostrarProgresso(true);
    m_registro.MostrarBotaoCancelarFTP(true);
    m_registro.MostrarBotaoFechar(false);
    auto restaurar = [this] {
        m_registro.MostrarProgresso(false);
        m_registro.MostrarBotaoCancelarFTP(false);
        m_registro.MostrarBotaoFechar(true);
    };

    const QStringList lista = m_opcoes.lListaFTP;
    const qsizetype n = lista.size();
    qsizetype enviados = 0;
    try {
        for (qsizetype i = 0; i < n; ++i) {
            const QString &caminho = lista.at(i);
            const QString contador = QStringLiteral("FTP: Enviando: {%1/%2}").arg(i + 1).arg(n);
            // In a normal window, a path of 40 to 49 characters is logged on its own line after
            // the counter. Other paths share the counter's line.
            if (m_aviso.JanelaNormal() && caminho.size() >= 40 && caminho.size() <= 49) {
                m_registro.AdicionarLog(contador);
                m_registro.AdicionarLog(caminho);
            } else {
                m_registro.AdicionarLog(contador + u' ' + caminho);
            }
            // A file that does not complete is not counted, and the loop goes on with the next one
            // unless the operator cancelled.
            if (Enviar(caminho))
                ++enviados;
            if (CancelarFTP)
                break;
        }
    } catch (...) {
        restaurar();
        throw;
    }
    restaurar();
    // The controls are restored on every path before this check, including after a cancel.
    if (CancelarFTP)
        throw zv::Error(kCanceladoPeloUsuario);

    // Success only when every file went.
    if (enviados == n && m_ftp.isConnected()) {
        m_ftp.quit();
        m_registro.AdicionarLog(n < 2 ? QStringLiteral("FTP: Arquivo Enviado com Sucesso")
                                      : QStringLiteral("FTP: Arquivos Enviados com Sucesso"));
        m_registro.AdicionarLog(QStringLiteral("FTP: Desconectado"));
        if (!m_opcoes.bDesligar)
            m_aviso.Mensagem(n < 2 ? QStringLiteral("Arquivo Enviado ao FTP da Zorvanti com Sucesso")
                                   : QStringLiteral("Arquivos Enviados ao FTP da Zorvanti com Sucesso"),
                           QStringLiteral("FTP"), TAvisoExecucao::TIcone::Informacao);
    }
}

void TEnviarFTP::EnviarFTPAgendado()
{
    if (m_ftp.isBusy())
        return;
    if (m_ftp.isConnected())
        m_ftp.quit();
    m_registro.AdicionarLog(QStringLiteral("FTP: Enviando Backup para FTP"));
    m_registro.AdicionarLog(QStringLiteral("FTP: Conectando..."));

    const TDestinoFTP destino = m_opcoes.DestinoFTP;
    VerificarCampo(QStringLiteral("Porta"), destino.Porta);
    const QString pasta = PastaAgendada(destino.Pasta);
    zv::ftp::Settings s;
    s.host = destino.Servidor;
    s.user = destino.Usuario;
    s.password = destino.Senha;
    s.passive = false;
    // Port 21 is used unless the setting gives one; a port that is not an integer throws before
    // connecting.
    s.port = 21;
    if (!destino.Porta.isEmpty()) {
        bool ok = false;
        s.port = destino.Porta.toInt(&ok);
        if (!ok)
            throw zv::Error(u'\'' + destino.Porta + QStringLiteral("' não é um valor inteiro válido"));
    }
    VerificarConta(s);
    m_ftp.connectToHost(s);

    m_registro.AdicionarLog(QStringLiteral("FTP: Conectado"));
    if (!m_ftp.isConnected()) {
        m_registro.AdicionarLog(QStringLiteral("Não foi possível conectar ao FTP"));
        return;
    }
    auto desconectar = [this] {
        if (m_ftp.isConnected()) {
            m_ftp.quit();
            m_registro.AdicionarLog(QStringLiteral("FTP: Desconectado"));
        }
    };

    try {
        m_registro.AdicionarLog(QStringLiteral("FTP: Acessando Pasta"));
        // The folder is taken from the login folder, which is the root for an account locked
        // into its folder; for one that sees the whole server, a folder given from the
        // server's root is tried next.
        const QString login = m_ftp.currentDirectory();
        // Example: login "/home/u/" and folder "/a/b/" try "/home/u/a/b/" first, then "/a/b/".
        // With login "/", only "/a/b/" is tried, since both candidates would be the same.
        QStringList candidatas{login + pasta.mid(1)};
        if (login != QLatin1String("/"))
            candidatas << pasta;
        for (qsizetype i = 0; i < candidatas.size(); ++i) {
            try {
                m_ftp.changeDirectory(candidatas.at(i));
                break;
            } catch (const zv::ftp::Error &e) {
                if (!falhaDePasso(e)) {
                    RegistrarErro(e);
                    throw;
                }
                // Only the last candidate's failure is logged and cancels the send; an earlier
                // failure just moves on to the next candidate.
                if (i + 1 < candidatas.size())
                    continue;
                RegistrarErro(e);
                m_registro.AdicionarLog(QStringLiteral("FTP: Não foi Possível Acessar a pasta \"") + pasta + u'"');
                m_registro.AdicionarLog(kEnvioCancelado);
                desconectar();
                throw PastaInacessivel(pasta);
            }
        }
        m_registro.AdicionarLog(QStringLiteral("FTP: Pronto para Envio"));
        if (!Enviar(m_opcoes.sArquivoAgendado))
            throw zv::Error(kCanceladoPeloUsuario);
    } catch (...) {
        desconectar();
        throw;
    }
    desconectar();
}
