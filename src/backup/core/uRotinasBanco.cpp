#include "backup/core/uRotinasBanco.h"

#include "backup/core/uContasInternas.h"
#include "backup/core/uContextoExecucao.h"
#include "platform/core/Error.h"
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/firebird/Service.h"
#include "shared/uTFuncoes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <unistd.h>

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

// Keeps the service flag true while a service is attached, also when the run raises.
class MarcaServico {
public:
    explicit MarcaServico(bool &flag) : m_flag(flag) { m_flag = true; }
    ~MarcaServico() { m_flag = false; }
    MarcaServico(const MarcaServico &) = delete;
    MarcaServico &operator=(const MarcaServico &) = delete;

private:
    bool &m_flag;
};

void desconectar(zv::fb::Service &svc)
{
    try {
        svc.detach();
    } catch (const std::exception &) {
        // The run's outcome is already decided; a failing detach changes nothing of it.
    }
}

} // namespace

TRotinasBanco::TRotinasBanco(TContextoExecucao &contexto)
    : m_ctx(contexto), m_relogio([] { return QDateTime::currentDateTime(); })
{
}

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
    return QFile::rename(de, para);
}

void TRotinasBanco::Log(const QString &linha)
{
    m_ctx.AdicionarLog(linha);
}

void TRotinasBanco::Repintar()
{
    m_ctx.ProcessarMensagens();
}

bool TRotinasBanco::Opcao(const QString &nome) const
{
    return m_ctx.Opcao(nome);
}

QString TRotinasBanco::PastaDe(const QString &caminho)
{
    const qsizetype i = qMax(caminho.lastIndexOf(u'\\'), caminho.lastIndexOf(u'/'));
    return i < 0 ? QString() : caminho.left(i + 1);
}

QString TRotinasBanco::NomeDe(const QString &caminho)
{
    const qsizetype i = qMax(caminho.lastIndexOf(u'\\'), caminho.lastIndexOf(u'/'));
    return caminho.mid(i + 1);
}

QString TRotinasBanco::ExtensaoDe(const QString &caminho)
{
    const QString nome = NomeDe(caminho);
    const qsizetype i = nome.lastIndexOf(u'.');
    return i < 0 ? QString() : nome.mid(i).toUpper();
}

QString TRotinasBanco::FormatarDataHora(const QDateTime &dh)
{
    return dh.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString TRotinasBanco::FormatarDuracao(const QDateTime &inicio, const QDateTime &fim)
{
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return FormatarDataHora(zero.addMSecs(inicio.msecsTo(fim)))
        .replace(QStringLiteral("30/12/1899"), QStringLiteral("--/--/----"));
}

void TRotinasBanco::LinhasCabecalho(const QString &db, const QString &bkp)
{
    Log(QStringLiteral("FBK: FDB = ") + db);
    Log(QStringLiteral("FBK: BKP = ") + bkp);
    Log(QStringLiteral("FBK: Acompanhar = ") + TFuncoes::ConverteBoolean(Opcao(QStringLiteral("ckVerbose"))));
    Log(QStringLiteral("FBK: Outros Arquivos = ") + TFuncoes::ConverteBoolean(Opcao(QStringLiteral("ckArquivos"))));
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

void TRotinasBanco::ExecutarBackup(const QString &db, const QString &bkp)
{
    const bool verbose = Opcao(QStringLiteral("ckVerbose"));
    const bool validar = Opcao(QStringLiteral("rbBackup"));
    bool erro = false;

    auto fim = [&] {
        if (erro && !m_ctx.ExecucaoAutomatica()
            && m_ctx.Pergunta(QStringLiteral("Deseja Salvar o Log do Backup para Envio ao Suporte?"),
                              QStringLiteral("Suporte")))
            m_ctx.SalvarLog();
        m_ctx.MostrarProgresso(false);
    };

    try {
        if (bkp.toLower().contains(QStringLiteral("a:\\"))) {
            erro = true;
            Log(kDisquete);
            throw zv::Error(kDisquete);
        }
        if (!m_ctx.LogVazio())
            Log(QString());
        LinhasCabecalho(db, bkp);
        Log(QStringLiteral("FBK: Configurando Serviço..."));
        Repintar();

        const TCamposConexao &cx = m_ctx.Conexao();
        zv::fb::ServiceParams sp{cx.sServidor, cx.sUsuario, cx.sSenha};
        if (ExtensaoDe(db) == u".DAT") {
            sp.user = kUsuarioFixo;
            sp.password = TContasInternas::SenhaBanco(kUsuarioFixo);
        }

        Log(QStringLiteral("FBK: Conectando ao Servidor..."));
        Repintar();
        std::optional<zv::fb::Service> svc;
        try {
            svc.emplace(zv::fb::Service::attach(zv::fb::Client::load(m_ctx.BibliotecaCliente()), sp));
        } catch (const zv::Error &e) {
            erro = true;
            Log(kNaoConectou + u':');
            Log(e.message());
            m_ctx.RegistraMensagemLog(kNaoConectou);
            throw zv::Error(kNaoConectou);
        }
        MarcaServico ativo(m_servicoAtivo);
        Log(QStringLiteral("FBK: Conectado."));

        const QDateTime inicio = Agora();
        Log(QString());
        if (!verbose)
            Log(QStringLiteral("FBK: Realizando Backup, Aguarde..."));

        auto fechamento = [&] {
            desconectar(*svc);
            if (validar) {
                const QString rascunho = db + QStringLiteral(".validando");
                if (QFile::exists(rascunho))
                    QFile::remove(rascunho);
            }
            const QDateTime termino = Agora();
            Log(QStringLiteral("FBK: Backup Finalizado"));
            LinhasDuracao(inicio, termino);
        };

        try {
            svc->startBackup(db, bkp, verbose);
            svc->readAll([&](const QString &linha) {
                Log(linha);
                if (verbose)
                    Repintar();
            });
        } catch (const zv::Error &e) {
            erro = true;
            Log(kNaoFezBackup + u':');
            Log(e.message());
            m_ctx.RegistraMensagemLog(QStringLiteral("Erro durante Backup: ") + e.message());
            fechamento();
            throw zv::Error(kNaoFezBackup);
        }

        if (validar) {
            try {
                ExecutarRestauracao(bkp, db + QStringLiteral(".validando"), true);
            } catch (const zv::Error &e) {
                Log(QStringLiteral("FBK: Falha ao Validar Backup"));
                Log(e.message());
                m_ctx.RegistraMensagemLog(QStringLiteral("Falha ao Validar Backup"));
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
    TCamposConexao &cx = m_ctx.Conexao();
    const QString arquivo = m_ctx.Texto(QStringLiteral("edtArquivo"));
    ExecutarBackup(cx.sCaminhoFDB, arquivo);

    const bool ckLog = Opcao(QStringLiteral("ckLog"));
    bool incluirLog = ckLog;
    if (cx.sServidor.toLower().contains(QStringLiteral("localhost")) && ckLog)
        incluirLog = QFile::exists(cx.sCaminhoDAT);
    if (incluirLog) {
        try {
            const QString logBkp = NomeArquivoBackup(PastaDe(arquivo), QStringLiteral("LOGBKP"), QStringLiteral("FBK"));
            m_ctx.DefinirLogBkp(logBkp);
            ExecutarBackup(cx.sCaminhoDAT, logBkp);
        } catch (const std::exception &) {
            // Its lines and question have been shown; packing and upload go on.
        }
    }

    if (Opcao(QStringLiteral("ckZIP")) || (m_ctx.ExecucaoAutomatica() && m_ctx.IconeVisivel()))
        m_ctx.CompactarBackup();
    if (Opcao(QStringLiteral("ckFTP")))
        m_ctx.EnviarFTP();
    m_ctx.ChecaDesligar();
}

// ---- Restore -----------------------------------------------------------------------------

int TRotinasBanco::UsuariosConectados(const QString &db)
{
    const TCamposConexao &cx = m_ctx.Conexao();
    zv::fb::ConnectionParams p;
    p.server = cx.sServidor;
    p.database = db;
    p.user = cx.sUsuario;
    p.password = cx.sSenha;
    if (db.toUpper().contains(QStringLiteral(".DAT"))) {
        p.user = kUsuarioContagem;
        p.password = TContasInternas::SenhaBanco(kUsuarioContagem);
    }
    return zv::fb::countOtherAttachments(zv::fb::Client::load(m_ctx.BibliotecaCliente()), p);
}

bool TRotinasBanco::PreservarBancoAtual(const QString &db)
{
    const QString novo = PastaDe(db) + Agora().toString(QStringLiteral("yyyyMMddHHmm")) + u'_' + NomeDe(db);
    if (MoverArquivo(db, novo)) {
        Log(QStringLiteral("Banco de dados renomeado de \"%1\" para \"%2\"").arg(NomeDe(db), NomeDe(novo)));
        return true;
    }
    Log(QStringLiteral("Não foi possível renomear o banco de dados antes da restauração"));
    if (!QFile::exists(db))
        return true; // nothing to keep: the restore creates the database
    // The restore would replace the only copy: keep one under the time-stamped name first.
    if (!QFile::exists(novo) && QFile::copy(db, novo)) {
        // The copy stays usable by the server that owned the original.
        const QFileInfo original(db);
        [[maybe_unused]] const int rc = ::chown(QFile::encodeName(novo).constData(), original.ownerId(), original.groupId());
        Log(QStringLiteral("Banco de dados copiado de \"%1\" para \"%2\"").arg(NomeDe(db), NomeDe(novo)));
        return true;
    }
    return false;
}

void TRotinasBanco::ExecutarRestauracao(const QString &bkp, const QString &db, bool validando)
{
    const bool verbose = Opcao(QStringLiteral("ckVerbose"));
    bool erro = false;

    auto fim = [&] {
        if (erro && !m_ctx.ExecucaoAutomatica()
            && m_ctx.Pergunta(QStringLiteral("Deseja Salvar o Log da Restauração para Envio ao Suporte?"),
                              QStringLiteral("Suporte")))
            m_ctx.SalvarLog();
    };

    try {
        if (!validando)
            LinhasCabecalho(db, bkp);

        if (!validando && QFile::exists(db)) {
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

        if (!validando && !PreservarBancoAtual(db)) {
            erro = true;
            Log(QStringLiteral("FBK: Não foi possível guardar uma cópia do banco de dados atual."));
            Log(QStringLiteral("FBK: Restauração Cancelada."));
            throw zv::Error(QStringLiteral("Não foi possível guardar uma cópia do banco de dados atual."
                                           "\rO Backup não foi restaurado."));
        }

        if (!validando) {
            Log(QStringLiteral("FBK: Configurando Serviço..."));
            Repintar();
        }

        const TCamposConexao &cx = m_ctx.Conexao();
        zv::fb::ServiceParams sp{cx.sServidor, cx.sUsuario, cx.sSenha};
        if (ExtensaoDe(db) == u".DAT") {
            sp.user = kUsuarioFixo;
            sp.password = TContasInternas::SenhaBanco(kUsuarioFixo);
        }

        zv::fb::RestoreMode modo = zv::fb::RestoreMode::CreateNewDB;
        if (QFile::exists(db)) {
            modo = zv::fb::RestoreMode::Replace;
            Log(QStringLiteral("FBK: Substituir ") + ExtensaoDe(db));
        } else if (!validando) {
            Log(QStringLiteral("FBK: Criar ") + ExtensaoDe(db));
        }

        if (!validando) {
            Log(QStringLiteral("FBK: Conectando ao Servidor..."));
            Repintar();
        }
        std::optional<zv::fb::Service> svc;
        try {
            svc.emplace(zv::fb::Service::attach(zv::fb::Client::load(m_ctx.BibliotecaCliente()), sp));
        } catch (const zv::Error &e) {
            erro = true;
            Log(kNaoConectou + u':');
            Log(e.message());
            m_ctx.RegistraMensagemLog(e.message());
            throw zv::Error(kNaoConectou);
        }
        MarcaServico ativo(m_servicoAtivo);

        const QDateTime inicio = Agora();
        if (!verbose && !validando) {
            Log(QString());
            Log(QStringLiteral("FBK: Restaurando Backup, Aguarde..."));
        }

        auto fechamento = [&] {
            const QDateTime termino = Agora();
            desconectar(*svc);
            if (validando) {
                Log(QStringLiteral("FBK: Validação Finalizada"));
            } else {
                Log(QStringLiteral("FBK: Restauração Finalizada"));
                LinhasDuracao(inicio, termino);
            }
        };

        try {
            svc->startRestore(bkp, db, modo, verbose, 8192, 0);
            svc->readAll([&](const QString &linha) {
                Log(linha);
                if (verbose)
                    Repintar();
            });
        } catch (const zv::Error &e) {
            erro = true;
            Log(kNaoRestaurou + u':');
            Log(e.message());
            m_ctx.RegistraMensagemLog(e.message());
            fechamento();
            throw zv::Error(kNaoRestaurou);
        }
        fechamento();
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

void TRotinasBanco::RestaurarSelecionado()
{
    TCamposConexao &cx = m_ctx.Conexao();
    QString principal;
    QString log;
    const QString arquivo = m_ctx.Texto(QStringLiteral("edtArquivo"));
    if (arquivo.toUpper().contains(QStringLiteral(".ZIP"))) {
        if (m_ctx.ExtrairBackup(principal, log) && principal.isEmpty())
            Log(QStringLiteral("FKP: Arquivo FBK não Encontrado"));
        Log(QString());
    } else {
        principal = arquivo;
    }
    // The log database is replaced only when the user asked for it.
    if (!log.isEmpty() && Opcao(QStringLiteral("ckLog")))
        ExecutarRestauracao(log, cx.sCaminhoDAT, false);
    if (!principal.isEmpty())
        ExecutarRestauracao(principal, cx.sCaminhoFDB, false);
    if (m_ctx.JanelaVisivel() && !Opcao(QStringLiteral("ckDesligar")))
        m_ctx.Mensagem(QStringLiteral("Término da Restauração do Backup"), QStringLiteral("Restaurar"),
                       TContextoZipFTP::TIcone::Informacao);
    m_ctx.ChecaDesligar();
}

// ---- Naming and cycle --------------------------------------------------------------------

QString TRotinasBanco::NomeArquivoBackup(const QString &pasta, const QString &prefixo, const QString &extensao) const
{
    QString p = pasta;
    if (p.trimmed().isEmpty()) {
        const QString fdb = m_ctx.Conexao().sCaminhoFDB;
        p = fdb.isEmpty() ? QString() : PastaDe(fdb);
        // No folder at all (no database path, or a bare file name): the executable's folder.
        if (p.isEmpty())
            p = QCoreApplication::applicationDirPath() + u'/';
    }
    const QString carimbo = Agora().toString(QStringLiteral("yyyyMMdd_HHmm"));
    // A folder already ending in a separator gets none; otherwise the folder's own style
    // ("\" for Windows paths, "/" for local ones).
    QString sep;
    if (!p.endsWith(u'\\') && !p.endsWith(u'/'))
        sep = (p.contains(u'\\') || !p.contains(u'/')) ? QStringLiteral("\\") : QStringLiteral("/");
    return p + sep + prefixo + carimbo + u'.' + extensao;
}

void TRotinasBanco::BackupRestore()
{
    TCamposConexao &cx = m_ctx.Conexao();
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

    const QString arquivo = m_ctx.Texto(QStringLiteral("edtArquivo"));
    const bool ckLog = Opcao(QStringLiteral("ckLog"));
    QString logBkp;
    bool backupOk = true;
    try {
        ExecutarBackup(cx.sCaminhoFDB, arquivo);
        if (ckLog) {
            logBkp = NomeArquivoBackup(PastaDe(arquivo), QStringLiteral("LOGBKP"), QStringLiteral("FBK"));
            m_ctx.DefinirLogBkp(logBkp);
            ExecutarBackup(cx.sCaminhoDAT, logBkp);
        }
    } catch (const std::exception &) {
        backupOk = false; // already reported in the log
    }

    bool restoreOk = false;
    if (backupOk) {
        restoreOk = true;
        try {
            ExecutarRestauracao(arquivo, cx.sCaminhoFDB, false);
            if (ckLog)
                ExecutarRestauracao(logBkp, cx.sCaminhoDAT, false);
        } catch (const std::exception &) {
            restoreOk = false;
        }
    }

    if (backupOk && restoreOk && !Opcao(QStringLiteral("ckDesligar")))
        m_ctx.Mensagem(QStringLiteral("Backup/Restore Concluído com Sucesso"), QStringLiteral("Backup"),
                       TContextoZipFTP::TIcone::Informacao);
    m_ctx.ChecaDesligar();
}
