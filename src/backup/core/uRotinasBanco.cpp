/*
 * Carries out the wizard's database tasks through Firebird services: backup, optionally checked by
 * a trial restore, restore, and backup followed by restore. Lines go to TRegistroExecucao and
 * questions to TDialogoExecucao. A backup is written to a pending file that takes its final name
 * only after the server reported no error. A restore goes into a ".restaurando" file beside the
 * database; only after it succeeds is the current database kept under a stamped name and replaced.
 * Where this user lacks rights, the server account does the work instead. Agora reads a clock that
 * can be replaced.
 */
#include "backup/core/uRotinasBanco.h"

#include "backup/core/uContasInternas.h"
#include "backup/core/uOpcoesExecucao.h"
#include "backup/core/uPapeisExecucao.h"
#include "backup/core/uTZorvantiConexoes.h"
#include "platform/core/Error.h"
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/firebird/Service.h"
#include "platform/firebird/ServerFiles.h"
#include "platform/os/FileOwnership.h"
#include "shared/core/uTFuncoes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <optional>

namespace {

const QString kSeparador = QStringLiteral("============================");
const QString kDisquete = QStringLiteral(
    "Não é recomendável criar backup diretamente no disquete.\rFavor transferir o backup para o disquete "
    "após ele ser criado em uma pasta qualquer.");
const QString kNaoConectou = QStringLiteral("Não foi possível Conectar ao Banco de Dados");
const QString kNaoFezBackup = QStringLiteral("Não foi possível Realizar o Backup");
const QString kNaoRestaurou = QStringLiteral("Não foi possível Restaurar o Backup");
const QString kUsuarioFixo = QStringLiteral("PIIROGJ1");
const QString kUsuarioContagem = QStringLiteral("SYSDBA");
// The suffix names the restore's target, and DescartarBancoTemporario strips it to find the
// database whose credentials apply.
const QString kRestaurando = QStringLiteral(".restaurando");

// Keeps the service flag true while a service is attached, also when the run raises.
class MarcaServico {
public:
    // The previous value is saved and put back on destruction. A nested service, such as the
    // validation restore inside a backup or the server's copy inside a restore, therefore leaves
    // the flag true until the outer one ends.
    explicit MarcaServico(bool &flag) : m_flag(flag), m_antes(flag) { m_flag = true; }
    ~MarcaServico() { m_flag = m_antes; }
    MarcaServico(const MarcaServico &) = delete;
    MarcaServico &operator=(const MarcaServico &) = delete;

private:
    bool &m_flag;
    bool m_antes; // services nest (a copy kept by the server inside a restore)
};

// The server's text when it cannot create or open the backup file it was given.
bool semAcessoAoArquivo(const QString &mensagemServidor)
{
    // Used only to replace the server's text with one naming the account and the folder.
    return mensagemServidor.contains(QStringLiteral("cannot open backup file"), Qt::CaseInsensitive);
}

QString contaDoServidor(const zv::fb::ServerAccount &conta)
{
    // The account is named only when it is known and has a name.
    return conta.known && !conta.name.isEmpty()
               ? QStringLiteral("A conta \"%1\" do servidor de banco de dados").arg(conta.name)
               : QStringLiteral("O servidor de banco de dados");
}

void desconectar(zv::fb::Service &svc)
{
    // The detach's own error is dropped; the caller has already logged or thrown the outcome.
    try {
        svc.detach();
    } catch (const std::exception &) {
        // The run's outcome is already decided; a failing detach changes nothing of it.
    }
}

} // namespace

// Both helpers share this object's roles and options, so they read the sLogBkp and sArquivo that
// this class sets. The default clock is the current time.
TRotinasBanco::TRotinasBanco(TRegistroExecucao &registro, TDialogoExecucao &dialogo,
                             TCancelamentoExecucao &cancelamento, TOpcoesExecucao &opcoes)
    : m_registro(registro), m_dialogo(dialogo), m_cancelamento(cancelamento), m_opcoes(opcoes),
      m_compactar(registro, dialogo, cancelamento, opcoes), m_ftp(registro, dialogo, cancelamento, opcoes),
      m_relogio([] { return QDateTime::currentDateTime(); })
{
}

// Replaces the clock read by Agora, which stamps file names and timing lines.
void TRotinasBanco::DefinirRelogio(std::function<QDateTime()> relogio)
{
    m_relogio = std::move(relogio);
}

QDateTime TRotinasBanco::Agora() const
{
    return m_relogio();
}

bool TRotinasBanco::MoverArquivo(const QString &de, const QString &para)
{
    // A plain rename; when it fails, GuardarBancoAtual tries a copy next.
    return QFile::rename(de, para);
}

void TRotinasBanco::Log(const QString &linha)
{
    m_registro.AdicionarLog(linha);
}

void TRotinasBanco::Repintar()
{
    // Every call handles pending events, and the cancel role may raise here, so each call is a
    // point where a run can stop.
    m_cancelamento.ProcessarMensagens();
}

QString TRotinasBanco::ExtensaoDe(const QString &caminho)
{
    // Uppercase, dot included, taken from the last dot of the name: "x.dat" gives ".DAT", and a
    // name with no dot gives an empty text.
    const QString nome = NomeCaminhoServidor(caminho);
    const qsizetype i = nome.lastIndexOf(u'.');
    return i < 0 ? QString() : nome.mid(i).toUpper();
}

QString TRotinasBanco::FormatarDataHora(const QDateTime &dh)
{
    return dh.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString TRotinasBanco::FormatarDuracao(const QDateTime &inicio, const QDateTime &fim)
{
    // The duration is added to the zero date at midnight, and the zero date is masked with dashes.
    // A run of 1 h 5 min 3 s shows "--/--/---- 01:05:03".
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return FormatarDataHora(zero.addMSecs(inicio.msecsTo(fim)))
        .replace(QStringLiteral("30/12/1899"), QStringLiteral("--/--/----"));
}

void TRotinasBanco::LinhasCabecalho(const QString &db, const QString &bkp)
{
    Log(QStringLiteral("FBK: FDB = ") + db);
    Log(QStringLiteral("FBK: BKP = ") + bkp);
    Log(QStringLiteral("FBK: Acompanhar = ") + TFuncoes::ConverteBoolean(m_opcoes.bVerbose));
    Log(QStringLiteral("FBK: Outros Arquivos = ") + TFuncoes::ConverteBoolean(m_opcoes.bOutrosArquivos));
    Log(kSeparador);
}

void TRotinasBanco::LinhasDuracao(const QDateTime &inicio, const QDateTime &fim)
{
    Log(QStringLiteral("FBK: Início:  ") + FormatarDataHora(inicio));
    Log(QStringLiteral("FBK: Término: ") + FormatarDataHora(fim));
    Log(QStringLiteral("FBK: Duração: ") + FormatarDuracao(inicio, fim));
}

QString TRotinasBanco::MensagemUsuarios(int n) const
{
    return n == 1 ? QStringLiteral("Existe um usuário conectado.")
                  : QStringLiteral("Existem %1 usuários conectados.").arg(n);
}

// ---- Backup ------------------------------------------------------------------------------

zv::fb::ServiceParams TRotinasBanco::Credenciais(const QString &db) const
{
    const TCamposConexao &cx = m_opcoes.Conexao;
    // Server and account come from the run's connection. For a ".DAT" database only the account
    // and its password change.
    zv::fb::ServiceParams sp{cx.sServidor, cx.sUsuario, cx.sSenha};
    if (ExtensaoDe(db) == u".DAT") {
        sp.user = kUsuarioFixo;
        sp.password = TContasInternas::SenhaBanco(kUsuarioFixo);
    }
    return sp;
}

void TRotinasBanco::Recusar(const QString &motivo, const QString &efeito)
{
    // Logs the reason, puts it in the history record, then always throws the reason and its effect
    // separated by "\r".
    Log(QStringLiteral("FBK: ") + motivo);
    m_registro.RegistraMensagemLog(motivo);
    throw zv::Error(motivo + u'\r' + efeito);
}

QString TRotinasBanco::ProblemaPastaDestino(const QString &pasta, const QString &db)
{
    const zv::fb::ServerAccount conta = zv::fb::localServerAccount(db);
    // Gives a message only for an existing local folder the server account cannot enter; the
    // trailing separator is added for display.
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir() || zv::fb::accountCanEnter(conta, pasta))
        return {};
    QString p = pasta;
    if (!p.endsWith(u'/') && !p.endsWith(u'\\'))
        p += u'/';
    return contaDoServidor(conta) + QStringLiteral(" não tem acesso à pasta \"%1\".").arg(p);
}

zv::fb::PendingBackup TRotinasBanco::PrepararDestino(const QString &db, const QString &bkp,
                                                    zv::fb::ServerAccount &conta)
{
    // conta is filled for the caller even when nothing here is checked.
    const QString pasta = PastaCaminhoServidor(bkp);
    conta = zv::fb::localServerAccount(db);
    // Only a destination on this computer can be checked and made here; a remote server's
    // folder is the server's business.
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        return {};
    // Clears pending files that earlier runs left in that folder before a new one is made.
    zv::fb::PendingBackup::removeStale(pasta);

    const QString naoRealizado = QStringLiteral("O Backup não foi realizado.");
    // A link, another user's file or a non-file at the destination refuses the run; a free name or
    // this user's own file goes ahead.
    switch (zv::fb::checkDestination(bkp, conta)) {
    case zv::fb::Destination::Link:
    case zv::fb::Destination::Foreign:
    case zv::fb::Destination::NotAFile:
        Recusar(QStringLiteral("O destino \"%1\" já existe como link ou arquivo de outro usuário e não será usado.").arg(bkp),
                naoRealizado);
        break;
    case zv::fb::Destination::Free:
    case zv::fb::Destination::OwnFile:
        break;
    }
    const QString semAcesso = ProblemaPastaDestino(pasta, db);
    if (!semAcesso.isEmpty())
        Recusar(semAcesso, naoRealizado);

    QString erro;
    // When no pending file can be made, the result is invalid and ExecutarBackup gives the server
    // the final name.
    zv::fb::PendingBackup pendente = zv::fb::PendingBackup::create(bkp, conta, &erro);
    // This user may not write there while the server may: the server then writes the name itself.
    return pendente;
}

void TRotinasBanco::ExecutarBackup(const QString &db, const QString &bkp)
{
    // Only the Backup task validates, and then both the main and the log database's backups are
    // restored into a scratch file.
    const bool verbose = m_opcoes.bVerbose;
    const bool validar = m_opcoes.Tarefa == TTarefa::Backup;
    bool erro = false;

    // Runs on every exit. It asks to save the log only after a failure outside the scheduler's
    // runs, then hides the progress bar.
    auto fim = [&] {
        if (erro && !m_opcoes.bAutomatica
            && m_dialogo.Pergunta(QStringLiteral("Deseja Salvar o Log do Backup para Envio ao Suporte?"),
                                  QStringLiteral("Suporte")))
            m_dialogo.SalvarLog();
        m_registro.MostrarProgresso(false);
    };

    try {
        // Refused before the header is logged. erro is set so that the support question is still
        // asked.
        if (bkp.toLower().contains(QStringLiteral("a:\\"))) {
            erro = true;
            Log(kDisquete);
            throw zv::Error(kDisquete);
        }
        // A blank line separates this backup from earlier lines, such as those of the main backup
        // before the log one.
        if (!m_registro.LogVazio())
            Log(QString());
        LinhasCabecalho(db, bkp);

        zv::fb::ServerAccount conta;
        zv::fb::PendingBackup pendente;
        try {
            pendente = PrepararDestino(db, bkp, conta);
        } catch (const zv::Error &) {
            erro = true;
            throw;
        }
        // Scratch files of an interrupted run of this tool.
        for (const QString &resto : {db + QStringLiteral(".validando"), db + kRestaurando}) {
            // ".validando" is left by a validation and ".restaurando" by a restore. isSymLink is
            // tested too, because exists follows a link and is false for a dangling one.
            if ((QFileInfo(resto).exists() || QFileInfo(resto).isSymLink()) && DescartarBancoTemporario(resto))
                Log(QStringLiteral("FBK: Arquivo temporário de uma execução interrompida excluído: ") + resto);
        }
        Log(QStringLiteral("FBK: Configurando Serviço..."));
        Repintar();
        const zv::fb::ServiceParams sp = Credenciais(db);

        Log(QStringLiteral("FBK: Conectando ao Servidor..."));
        Repintar();
        // Held in an optional so that it can be made inside the try block and used after it.
        std::optional<zv::fb::Service> svc;
        try {
            svc.emplace(zv::fb::Service::attach(zv::fb::Client::load(m_opcoes.sBibliotecaCliente), sp));
        } catch (const zv::Error &e) {
            erro = true;
            Log(kNaoConectou + u':');
            Log(e.message());
            m_registro.RegistraMensagemLog(kNaoConectou);
            throw zv::Error(kNaoConectou);
        }
        // The flag is raised only after the attach succeeded.
        MarcaServico ativo(m_servicoAtivo);
        Log(QStringLiteral("FBK: Conectado."));

        const QDateTime inicio = Agora();
        Log(QString());
        if (!verbose)
            Log(QStringLiteral("FBK: Realizando Backup, Aguarde..."));

        const QString rascunho = db + QStringLiteral(".validando");
        // Called once on each path after the attach: detaches, drops the validation's scratch
        // database, then logs the end and the duration.
        auto fechamento = [&] {
            desconectar(*svc);
            if (validar)
                DescartarBancoTemporario(rascunho);
            const QDateTime termino = Agora();
            Log(QStringLiteral("FBK: Backup Finalizado"));
            LinhasDuracao(inicio, termino);
        };

        try {
            // The pending file when there is one, otherwise the final name, written by the server
            // itself.
            svc->startBackup(db, pendente.isValid() ? pendente.path() : bkp, verbose);
            svc->readAll([&](const QString &linha) {
                Log(linha);
                if (verbose)
                    Repintar();
            });
        } catch (const zv::Error &e) {
            erro = true;
            Log(kNaoFezBackup + u':');
            QString motivo = e.message();
            // When the server could not open the file, the thrown text carries the headline and
            // the reason. Otherwise it carries the headline alone, because the server's text is
            // already in the log.
            if (semAcessoAoArquivo(e.message())) {
                motivo = contaDoServidor(conta) + QStringLiteral(" não pode gravar na pasta \"%1\".").arg(PastaCaminhoServidor(bkp));
                Log(QStringLiteral("FBK: ") + motivo);
            }
            Log(e.message());
            // A pending file is discarded. Without one the server wrote the final name, and only a
            // regular file that is not a link is removed.
            if (pendente.isValid()) {
                pendente.discard();
                Log(QStringLiteral("FBK: O arquivo de backup incompleto foi excluído."));
            } else if (QFileInfo(bkp).isFile() && !QFileInfo(bkp).isSymLink()) {
                // The server wrote the final name itself (a folder this user may not write).
                Log(QFile::remove(bkp)
                        ? QStringLiteral("FBK: O arquivo de backup incompleto foi excluído.")
                        : QStringLiteral("FBK: O arquivo \"%1\" está incompleto e não pôde ser excluído.").arg(bkp));
            }
            m_registro.RegistraMensagemLog(QStringLiteral("Erro durante Backup: ") + motivo);
            fechamento();
            throw zv::Error(motivo == e.message() ? kNaoFezBackup : kNaoFezBackup + u'\r' + motivo);
        }
        // The backup gets its name only now that the server reported no error.
        QString falhaGravar;
        // A warning is logged after success when the committed file is not private to the server
        // account.
        const bool legivelPorOutros = pendente.isValid() && !pendente.privateToServer();
        // No pending file means the server wrote under the final name; its rights are narrowed
        // below where the folder is local.
        const bool servidorNomeou = !pendente.isValid();
        // commit gives the final name. On failure the pending file is discarded and the run ends
        // as failed.
        if (pendente.isValid() && !pendente.commit(&falhaGravar)) {
            erro = true;
            const QString motivo = QStringLiteral("Não foi possível gravar o arquivo de backup \"%1\": %2").arg(bkp, falhaGravar);
            Log(kNaoFezBackup + u':');
            Log(QStringLiteral("FBK: ") + motivo);
            pendente.discard();
            Log(QStringLiteral("FBK: O arquivo de backup incompleto foi excluído."));
            m_registro.RegistraMensagemLog(QStringLiteral("Erro durante Backup: ") + motivo);
            fechamento();
            throw zv::Error(kNaoFezBackup + u'\r' + motivo);
        }

        // Written by the server under its own name: no rights for others, where this user may.
        if (servidorNomeou && QFileInfo(PastaCaminhoServidor(bkp)).isDir())
            zv::fb::removeOthersAccess(bkp);
        if (legivelPorOutros)
            Log(QStringLiteral("FBK: Atenção: o backup pode ser lido por outros usuários deste computador; inclua "
                               "este usuário no grupo da conta do servidor de banco de dados."));

        if (validar) {
            try {
                // The trial restore goes into the scratch file. It logs no header, asks nothing
                // and records nothing in the history; fechamento then drops the scratch database.
                ExecutarRestauracao(bkp, rascunho, true);
            } catch (const zv::Error &e) {
                // A backup that did not validate is no success; the file stays, it may be the only one.
                erro = true;
                Log(QStringLiteral("FBK: Falha ao Validar Backup"));
                Log(e.message());
                Log(QStringLiteral("FBK: O arquivo de backup foi mantido: ") + bkp);
                m_registro.RegistraMensagemLog(QStringLiteral("Falha ao Validar Backup"));
                fechamento();
                throw zv::Error(QStringLiteral("Falha ao Validar Backup\rO arquivo de backup foi mantido: ") + bkp);
            }
        }
        fechamento();
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

void TRotinasBanco::BackupCompleto()
{
    // A failure of the main backup throws out of here, so packing, upload and shutdown are
    // skipped.
    TCamposConexao &cx = m_opcoes.Conexao;
    // Packing takes the log backup from here: never one of an earlier run.
    m_opcoes.sLogBkp.clear();
    const QString arquivo = m_opcoes.sArquivo;
    ExecutarBackup(cx.sCaminhoFDB, arquivo);

    const bool ckLog = m_opcoes.bLogBanco;
    bool incluirLog = ckLog;
    // On a localhost server the log database is backed up only when its file is there. On another
    // server its path is the server's, so it is always tried.
    if (cx.sServidor.toLower().contains(QStringLiteral("localhost")) && ckLog)
        incluirLog = QFile::exists(cx.sCaminhoDAT);
    if (incluirLog) {
        try {
            // The log backup goes to the main backup's folder as "LOGBKP" plus stamp plus ".FBK".
            // On failure the name is cleared so that packing leaves it out.
            const QString logBkp = NomeArquivoBackup(PastaCaminhoServidor(arquivo), QStringLiteral("LOGBKP"), QStringLiteral("FBK"));
            m_opcoes.sLogBkp = logBkp;
            ExecutarBackup(cx.sCaminhoDAT, logBkp);
        } catch (const std::exception &) {
            // Its lines and question have been shown; packing and upload go on without it.
            m_opcoes.sLogBkp.clear();
        }
    }

    // A scheduled run with the icon shown also packs, even without the ZIP option.
    if (m_opcoes.bZIP || (m_opcoes.bAutomatica && m_opcoes.bIconeVisivel))
        m_compactar.CompactarBackup();
    if (m_opcoes.bFTP)
        m_ftp.EnviarFTP();
    m_dialogo.ChecaDesligar();
}

// ---- Restore -----------------------------------------------------------------------------

int TRotinasBanco::UsuariosConectados(const QString &db)
{
    const TCamposConexao &cx = m_opcoes.Conexao;
    zv::fb::ConnectionParams p;
    p.server = cx.sServidor;
    p.database = db;
    p.user = cx.sUsuario;
    p.password = cx.sSenha;
    // Any path containing ".DAT" counts with the fixed counting account.
    if (db.toUpper().contains(QStringLiteral(".DAT"))) {
        p.user = kUsuarioContagem;
        p.password = TContasInternas::SenhaBanco(kUsuarioContagem);
    }
    return zv::fb::countOtherAttachments(zv::fb::Client::load(m_opcoes.sBibliotecaCliente), p);
}

bool TRotinasBanco::CopiarArquivo(const QString &de, const QString &para)
{
    // Copies only to a free name. The copy then gets the original's owner so the same server can
    // open it.
    if (zv::fb::checkDestination(para, {}) != zv::fb::Destination::Free || !QFile::copy(de, para))
        return false;
    // The copy stays usable by the server that owned the original.
    zv::os::copyOwnership(de, para);
    return true;
}

bool TRotinasBanco::SubstituirArquivo(const QString &de, const QString &para)
{
    // When this fails, InstalarRestaurado has the server restore over the database.
    return zv::os::replaceFile(de, para);
}

bool TRotinasBanco::ExcluirArquivo(const QString &caminho)
{
    return QFile::remove(caminho);
}

bool TRotinasBanco::DescartarBancoTemporario(const QString &caminho)
{
    // Returns true when nothing is left. A link is removed without its target, and a missing file
    // needs nothing.
    const QFileInfo fi(caminho);
    if (fi.isSymLink())
        return QFile::remove(caminho); // the link only: never what it points at
    if (!fi.exists())
        return true;
    if (ExcluirArquivo(caminho))
        return true;
    // The server owns it and this user may not delete there: the server drops it.
    try {
        // A half-restored database was made with the credentials of the database it replaces.
        QString dono = caminho;
        // "D.FDB.restaurando" takes the credentials of "D.FDB". A ".validando" name keeps its
        // suffix, so its extension is not ".DAT" and the connection's own account is used.
        if (dono.endsWith(kRestaurando))
            dono.chop(kRestaurando.size());
        const zv::fb::ServiceParams sp = Credenciais(dono);
        zv::fb::Attachment a = zv::fb::Attachment::connect(zv::fb::Client::load(m_opcoes.sBibliotecaCliente),
                                                           {sp.server, caminho, sp.user, sp.password, {}, {}});
        // The server drops the file as a database, which it may do where this user cannot delete.
        a.drop();
        return true;
    } catch (const zv::Error &) {
        return false;
    }
}

int TRotinasBanco::TamanhoPagina(const QString &bkp)
{
    // Never below the backup's own: long index keys of larger pages would not fit.
    const int propria = zv::fb::backupPageSize(bkp);
    // Own size 4096 gives 8192, 16384 stays 16384, and an unreadable size gives 0.
    if (propria <= 0)
        return 0; // unknown here: the server keeps the backup's own
    return qMax(propria, 8192);
}

void TRotinasBanco::RestaurarServico(const QString &bkp, const QString &alvo, zv::fb::RestoreMode modo, bool verbose)
{
    // Used for the server-side install, with the credentials of the database being written.
    zv::fb::Service svc = zv::fb::Service::attach(zv::fb::Client::load(m_opcoes.sBibliotecaCliente), Credenciais(alvo));
    MarcaServico ativo(m_servicoAtivo);
    svc.startRestore(bkp, alvo, modo, verbose, TamanhoPagina(bkp), 0);
    svc.readAll([&](const QString &linha) {
        Log(linha);
        if (verbose)
            Repintar();
    });
    svc.detach();
}

void TRotinasBanco::GuardarBancoAtual(const QString &db)
{
    // D.FDB becomes the same folder plus the twelve-digit minute stamp, an underscore and D.FDB.
    const QString novo = PastaCaminhoServidor(db) + Agora().toString(QStringLiteral("yyyyMMddHHmm")) + u'_' + NomeCaminhoServidor(db);
    // Three tries in order: rename, copy, server backup to the new name plus ".FBK". Only when all
    // three fail does it throw, before the database is touched.
    if (MoverArquivo(db, novo)) {
        Log(QStringLiteral("Banco de dados renomeado de \"%1\" para \"%2\"").arg(NomeCaminhoServidor(db), NomeCaminhoServidor(novo)));
        return;
    }
    Log(QStringLiteral("Não foi possível renomear o banco de dados antes da restauração"));
    if (CopiarArquivo(db, novo)) {
        Log(QStringLiteral("Banco de dados copiado de \"%1\" para \"%2\"").arg(NomeCaminhoServidor(db), NomeCaminhoServidor(novo)));
        return;
    }
    // This user may not write in the database folder: the server keeps the copy as a backup.
    const QString copia = novo + QStringLiteral(".FBK");
    // The server writes the copy only under a free name.
    if (zv::fb::checkDestination(copia, {}) == zv::fb::Destination::Free) {
        try {
            zv::fb::Service svc =
                zv::fb::Service::attach(zv::fb::Client::load(m_opcoes.sBibliotecaCliente), Credenciais(db));
            MarcaServico ativo(m_servicoAtivo);
            svc.startBackup(db, copia, false);
            svc.readAll([](const QString &) {});
            svc.detach();
            // The copy written by the server loses other users' access.
            zv::fb::removeOthersAccess(copia);
            Log(QStringLiteral("Banco de dados guardado pelo servidor em \"%1\"").arg(NomeCaminhoServidor(copia)));
            return;
        } catch (const zv::Error &e) {
            Log(e.message());
        }
    }
    Log(QStringLiteral("FBK: Não foi possível guardar uma cópia do banco de dados atual."));
    Log(QStringLiteral("FBK: Restauração Cancelada."));
    throw zv::Error(QStringLiteral("Não foi possível guardar uma cópia do banco de dados atual."
                                   "\rO Backup não foi restaurado."));
}

void TRotinasBanco::ExecutarRestauracao(const QString &bkp, const QString &db, bool validando)
{
    // validando is true only for the trial restore of a backup; that restore writes into a scratch
    // file and installs nothing.
    const bool verbose = m_opcoes.bVerbose;
    bool erro = false;

    // A validation's failure is asked about by the backup run it belongs to.
    auto fim = [&] {
        // The backup run that owns a validation asks the question itself, so only a plain restore
        // outside the scheduler's runs asks here.
        if (erro && !validando && !m_opcoes.bAutomatica
            && m_dialogo.Pergunta(QStringLiteral("Deseja Salvar o Log da Restauração para Envio ao Suporte?"),
                                  QStringLiteral("Suporte")))
            m_dialogo.SalvarLog();
    };

    try {
        if (!validando)
            LinhasCabecalho(db, bkp);

        // Read once, before anything is created; it decides the user count and the
        // "Substituir"/"Criar" line.
        const bool existe = QFile::exists(db);
        if (!validando && existe) {
            // Other users still connected stop the restore. A validation skips the count, since
            // its target is a scratch file.
            const int n = UsuariosConectados(db);
            if (n > 0) {
                erro = true;
                const QString msg = MensagemUsuarios(n);
                Log(QStringLiteral("FBK: ") + msg);
                Log(QStringLiteral("FBK: O Backup não pode ser restaurado."));
                Log(QString());
                Log(QStringLiteral("FBK: Restauração Cancelada."));
                throw zv::Error(msg + QStringLiteral("\rO Backup não pode ser restaurado."));
            }
        }
        if (!validando && !existe)
            Log(QStringLiteral("Não foi possível renomear o banco de dados antes da restauração"));

        const zv::fb::ServerAccount conta = zv::fb::localServerAccount(db);
        const QString pastaBkp = PastaCaminhoServidor(bkp);
        // The server account must enter the backup's folder to read it; only a local folder can be
        // checked.
        if (!pastaBkp.isEmpty() && QFileInfo(pastaBkp).isDir() && !zv::fb::accountCanEnter(conta, pastaBkp)) {
            erro = true;
            Recusar(contaDoServidor(conta) + QStringLiteral(" não tem acesso à pasta \"%1\".").arg(pastaBkp),
                    QStringLiteral("O Backup não pode ser restaurado."));
        }

        // The restore goes into a new file beside the database; the database is replaced only
        // once the restore ended without error.
        const QString alvo = validando ? db : db + kRestaurando;
        // A leftover that remains as a link after this is refused below.
        DescartarBancoTemporario(alvo); // left over by an interrupted run
        if (QFileInfo(alvo).isSymLink()) {
            erro = true;
            Recusar(QStringLiteral("O arquivo \"%1\" é um link e não será usado.").arg(alvo),
                    QStringLiteral("O Backup não pode ser restaurado."));
        }

        if (!validando) {
            Log(QStringLiteral("FBK: Configurando Serviço..."));
            Repintar();
        }
        const zv::fb::ServiceParams sp = Credenciais(db);

        // Replace only when the target still exists, that is, a leftover could not be dropped.
        const zv::fb::RestoreMode modo =
            QFile::exists(alvo) ? zv::fb::RestoreMode::Replace : zv::fb::RestoreMode::CreateNewDB;
        if (validando && modo == zv::fb::RestoreMode::Replace)
            Log(QStringLiteral("FBK: Substituir ") + ExtensaoDe(db));
        else if (!validando)
            Log((existe ? QStringLiteral("FBK: Substituir ") : QStringLiteral("FBK: Criar ")) + ExtensaoDe(db));

        if (!validando) {
            Log(QStringLiteral("FBK: Conectando ao Servidor..."));
            Repintar();
        }
        std::optional<zv::fb::Service> svc;
        try {
            svc.emplace(zv::fb::Service::attach(zv::fb::Client::load(m_opcoes.sBibliotecaCliente), sp));
        } catch (const zv::Error &e) {
            erro = true;
            Log(kNaoConectou + u':');
            Log(e.message());
            // A validation's failure is recorded by the backup run that started it.
            if (!validando) // the backup run records its own failure
                m_registro.RegistraMensagemLog(e.message());
            throw zv::Error(kNaoConectou);
        }
        MarcaServico ativo(m_servicoAtivo);

        const QDateTime inicio = Agora();
        if (!verbose && !validando) {
            Log(QString());
            Log(QStringLiteral("FBK: Restaurando Backup, Aguarde..."));
        }

        auto fechamento = [&](const QDateTime &termino) {
            if (validando) {
                Log(QStringLiteral("FBK: Validação Finalizada"));
            } else {
                Log(QStringLiteral("FBK: Restauração Finalizada"));
                LinhasDuracao(inicio, termino);
            }
        };

        try {
            // The page size comes from TamanhoPagina; 0 there leaves the backup's own.
            svc->startRestore(bkp, alvo, modo, verbose, TamanhoPagina(bkp), 0);
            svc->readAll([&](const QString &linha) {
                Log(linha);
                if (verbose)
                    Repintar();
            });
        } catch (const zv::Error &e) {
            erro = true;
            const QDateTime termino = Agora();
            // Detached before logging. A plain restore then discards its temporary file, leaving
            // the current database untouched.
            desconectar(*svc);
            Log(kNaoRestaurou + u':');
            QString motivo;
            if (semAcessoAoArquivo(e.message())) {
                motivo = contaDoServidor(conta) + QStringLiteral(" não pode ler o arquivo \"%1\".").arg(bkp);
                Log(QStringLiteral("FBK: ") + motivo);
            }
            Log(e.message());
            if (!validando) {
                Log(DescartarBancoTemporario(alvo)
                        ? QStringLiteral("FBK: O banco de dados atual não foi alterado.")
                        : QStringLiteral("FBK: O banco de dados atual não foi alterado; a restauração incompleta ficou em \"%1\".").arg(alvo));
                // The backup run records a validation's failure itself.
                m_registro.RegistraMensagemLog(motivo.isEmpty() ? e.message() : motivo);
            }
            fechamento(termino);
            throw zv::Error(motivo.isEmpty() ? kNaoRestaurou : kNaoRestaurou + u'\r' + motivo);
        }
        // Taken before the detach and the install, so the duration covers the restore alone.
        const QDateTime termino = Agora();
        desconectar(*svc);
        if (!validando) {
            try {
                // A failed install drops the temporary file, and erro makes the support question
                // be asked.
                InstalarRestaurado(alvo, db, bkp, verbose);
            } catch (const zv::Error &) {
                erro = true;
                DescartarBancoTemporario(alvo);
                throw;
            }
        }
        fechamento(termino);
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

void TRotinasBanco::InstalarRestaurado(const QString &restaurado, const QString &db, const QString &bkp, bool verbose)
{
    // GuardarBancoAtual throws when no copy can be kept, so the database is never replaced without
    // one.
    if (QFile::exists(db))
        GuardarBancoAtual(db);
    if (SubstituirArquivo(restaurado, db))
        return;
    // This user may not rename in the database folder: with the backup proven good and the
    // current database kept, the server restores over it.
    Log(QStringLiteral("FBK: Substituindo o banco de dados pelo servidor..."));
    try {
        // After a successful rename the database is gone, so the mode is CreateNewDB; after a copy
        // or a server backup it is Replace.
        RestaurarServico(bkp, db, QFile::exists(db) ? zv::fb::RestoreMode::Replace : zv::fb::RestoreMode::CreateNewDB,
                         verbose);
    } catch (const zv::Error &e) {
        Log(kNaoRestaurou + u':');
        Log(e.message());
        m_registro.RegistraMensagemLog(e.message());
        throw zv::Error(kNaoRestaurou);
    }
    // The temporary file is dropped only after the server's restore succeeded; on failure the
    // caller drops it.
    DescartarBancoTemporario(restaurado);
}

void TRotinasBanco::RestaurarSelecionado()
{
    TCamposConexao &cx = m_opcoes.Conexao;
    QString principal;
    QString log;
    const QString arquivo = m_opcoes.sArquivo;
    // Any name containing ".ZIP" is extracted; ExtrairBackup fills in the main and log backup
    // names.
    if (arquivo.toUpper().contains(QStringLiteral(".ZIP"))) {
        // The window shows where the archive went even when extracting failed.
        const auto pasta = qScopeGuard([this] { m_opcoes.sPastaExtracao = m_compactar.BKPDIR; });
        // "Not found" is logged only when the extraction succeeded but found no main backup.
        if (m_compactar.ExtrairBackup(principal, log) && principal.isEmpty())
            Log(QStringLiteral("FKP: Arquivo FBK não Encontrado"));
        Log(QString());
    } else {
        principal = arquivo;
    }
    // The log database is replaced only when the user asked for it.
    if (!log.isEmpty() && m_opcoes.bLogBanco)
        ExecutarRestauracao(log, cx.sCaminhoDAT, false);
    // Reached only when the log restore, if there was one, did not throw, so a failed log restore
    // leaves the main database as it was.
    if (!principal.isEmpty())
        ExecutarRestauracao(principal, cx.sCaminhoFDB, false);
    // The closing message is shown only with the window visible and no shutdown pending.
    if (m_dialogo.JanelaVisivel() && !m_opcoes.bDesligar)
        m_dialogo.Mensagem(QStringLiteral("Término da Restauração do Backup"), QStringLiteral("Restaurar"),
                           TAvisoExecucao::TIcone::Informacao);
    m_dialogo.ChecaDesligar();
}

// ---- Naming and cycle --------------------------------------------------------------------

QString TRotinasBanco::NomeArquivoBackup(const QString &pasta, const QString &prefixo, const QString &extensao) const
{
    QString p = pasta;
    // Fallbacks in order: the given folder, the main database's folder, then the executable's
    // folder.
    if (p.trimmed().isEmpty()) {
        const QString fdb = m_opcoes.Conexao.sCaminhoFDB;
        p = fdb.isEmpty() ? QString() : PastaCaminhoServidor(fdb);
        // No folder at all (no database path, or a bare file name): the executable's folder.
        if (p.isEmpty())
            p = QCoreApplication::applicationDirPath() + u'/';
    }
    const QString carimbo = Agora().toString(QStringLiteral("yyyyMMdd_HHmm"));
    // A folder already ending in a separator gets none; otherwise the folder's own style
    // ("\" for Windows paths, "/" for local ones).
    QString sep;
    // "C:\Backup" gets "\", "/srv/bkp" gets "/", and a folder with no separator gets "\". So
    // "/srv/bkp" with "LOGBKP" and "FBK" gives "/srv/bkp/LOGBKP" plus the stamp plus ".FBK".
    if (!p.endsWith(u'\\') && !p.endsWith(u'/'))
        sep = (p.contains(u'\\') || !p.contains(u'/')) ? QStringLiteral("\\") : QStringLiteral("/");
    return p + sep + prefixo + carimbo + u'.' + extensao;
}

void TRotinasBanco::BackupRestore()
{
    TCamposConexao &cx = m_opcoes.Conexao;
    m_opcoes.sLogBkp.clear();
    // Counted before any backup, so a busy database stops the cycle with nothing written.
    const int n = UsuariosConectados(cx.sCaminhoFDB);
    if (n > 0) {
        const QString msg = MensagemUsuarios(n);
        Log(QStringLiteral("FBK: ") + msg);
        Log(QStringLiteral("FBK: O Backup/Restore não pode ser Iniciado."));
        Log(QString());
        Log(QStringLiteral("FBK: Backup/Restore Cancelado."));
        throw zv::Error(msg + QStringLiteral("\rO Backup/Restore não pode ser Iniciado."));
    }
    Log(QStringLiteral("FBK: Iniciando Backup/Restore"));

    const QString arquivo = m_opcoes.sArquivo;
    const bool ckLog = m_opcoes.bLogBanco;
    QString logBkp;
    bool backupOk = true;
    // Either backup failing skips both restores; ExecutarBackup has already logged the failure and
    // asked the question.
    try {
        ExecutarBackup(cx.sCaminhoFDB, arquivo);
        if (ckLog) {
            logBkp = NomeArquivoBackup(PastaCaminhoServidor(arquivo), QStringLiteral("LOGBKP"), QStringLiteral("FBK"));
            m_opcoes.sLogBkp = logBkp;
            ExecutarBackup(cx.sCaminhoDAT, logBkp);
        }
    } catch (const std::exception &) {
        backupOk = false; // already reported in the log
    }

    bool restoreOk = false;
    if (backupOk) {
        restoreOk = true;
        // The main database is restored first; if it fails, the log database is not restored.
        try {
            ExecutarRestauracao(arquivo, cx.sCaminhoFDB, false);
            if (ckLog)
                ExecutarRestauracao(logBkp, cx.sCaminhoDAT, false);
        } catch (const std::exception &) {
            restoreOk = false;
        }
    }

    if (backupOk && restoreOk && !m_opcoes.bDesligar)
        m_dialogo.Mensagem(QStringLiteral("Backup/Restore Concluído com Sucesso"), QStringLiteral("Backup"),
                           TAvisoExecucao::TIcone::Informacao);
    // Reached after any backup or restore failure as well, since those are caught above.
    m_dialogo.ChecaDesligar();
}
