/*
 * Gathers a backup run's files into a ZIP archive and extracts such an archive into a private
 * folder for a restore. ListaArquivos expands the run's options into archive entries, filtering
 * links and special files through IncluirOutro. CompactarBackup removes duplicate stored names,
 * hands the entries to the ZipArchive, and deletes the plain backup files only when the archive
 * came back complete. ExtrairBackup makes a fresh folder through PastaExtracao, picks the main and
 * log backups from the entry names, extracts, and gives the database server's group read access.
 * The archive component reports back through ZipMessage and ZipItemProgress, which also keep the
 * window responsive.
 */
#include "backup/core/uCompactar.h"

#include "backup/core/uOpcoesExecucao.h"
#include "backup/core/uPapeisExecucao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <optional>

using namespace zv::archive;

// Matched against file suffixes by the archive component; these entries are stored without
// deflating.
const QStringList TCompactar::ExtensoesSemCompressao = {
    "gif", "png", "z",   "zip", "zoo", "arc", "lzh", "arj", "taz",
    "tgz", "lha", "rar", "ace", "cab", "gz",  "gzip", "jar"};

TCompactar::TCompactar(TRegistroExecucao &registro, TAvisoExecucao &aviso, TCancelamentoExecucao &cancelamento,
                       const TOpcoesExecucao &opcoes)
    : m_registro(registro), m_aviso(aviso), m_cancelamento(cancelamento), m_opcoes(opcoes)
{
    m_zip.setStoredExtensions(ExtensoesSemCompressao);
    m_zip.setDeflateLevel(6);
    // The handlers capture this, so the archive's events go to this object's ZipMessage and
    // ZipItemProgress.
    m_zip.setEventHandler([this](const Event &e) { ZipMessage(e); });
    m_zip.setProgressHandler([this](const Progress &p) { ZipItemProgress(p); });
}

bool TCompactar::Ocupado() const
{
    return m_zip.isBusy();
}

QString TCompactar::NomeArquivoZip(const QString &arquivoBackup)
{
    const QFileInfo fi(arquivoBackup);
    const QString ext = fi.suffix();
    if (ext.isEmpty() || fi.fileName().startsWith(u'.'))
        return arquivoBackup + QStringLiteral(".zip");
    // Worked example: /bk/dados.fbk has the suffix fbk, so the name is cut to /bk/dados. and
    // becomes /bk/dados.zip. dados.tar.gz gives dados.tar.zip, and dados or .perfil get .zip
    // appended.
    return arquivoBackup.left(arquivoBackup.size() - ext.size()) + QStringLiteral("zip");
}

QString TCompactar::NomeGuardado(const QString &caminho)
{
    QString nome = QDir::cleanPath(QFileInfo(caminho).absoluteFilePath());
    // The drive is dropped only when absoluteFilePath yields a letter and a colon. For example,
    // C:/bk/x.fbk becomes /bk/x.fbk and then bk/x.fbk once the leading slashes are stripped.
    if (nome.size() >= 2 && nome.at(1) == u':' && nome.at(0).isLetter())
        nome = nome.mid(2);
    while (nome.startsWith(u'/'))
        nome.remove(0, 1);
    return nome;
}

namespace {

// The Windows meaning of a name pattern: "*" and "?" within the name, any case; a pattern
// ending in ".*" also matches the names without an extension, so "*.*" is every file.
QRegularExpression RegexPadrao(const QString &padrao)
{
    const auto converter = [](const QString &p) {
        QString r;
        for (const QChar c : p) {
            if (c == u'*')
                r += QStringLiteral("[^/]*");
            else if (c == u'?')
                r += QStringLiteral("[^/]");
            else
                r += QRegularExpression::escape(QString(c));
        }
        return r;
    };
    // For example, *.fbk becomes [^/]*\.fbk, and *.* becomes (?:[^/]*\.[^/]*|[^/]*). Both are
    // anchored, so the whole name must match.
    QString re = converter(padrao);
    if (padrao.endsWith(QStringLiteral(".*")))
        re = QStringLiteral("(?:") + re + u'|' + converter(padrao.chopped(2)) + u')';
    return QRegularExpression(QRegularExpression::anchoredPattern(re), QRegularExpression::CaseInsensitiveOption);
}

// Names of this tool's archives, for the leftovers of interrupted runs beside the current one.
QRegularExpression NomesDeArquivosZip(const QString &arquivoZip)
{
    // The filter is the archive's own file name, or letters followed by eight digits, an
    // underscore, four digits and .zip.
    return QRegularExpression(QStringLiteral("(?:") + QRegularExpression::escape(QFileInfo(arquivoZip).fileName()) +
                              QStringLiteral("|[A-Za-z]*\\d{8}_\\d{4}\\.zip)"));
}

// The local database server's account (Debian's package) reads extracted backups through its
// group; nobody else gets access.
const QString kGrupoServidor = QStringLiteral("firebird");

} // namespace

void TCompactar::IncluirOutro(QList<zv::archive::Entry> &lista, const QString &caminho, const QString &pastaListada) const
{
    using Kind = PathFacts::Kind;
    const PathFacts f = pathFacts(caminho);
    // Missing paths and folders are skipped without a log line; only non-regular files are logged.
    if (f.kind == Kind::Missing || f.kind == Kind::Folder)
        return;
    if (f.kind == Kind::Other) {
        m_registro.AdicionarLog(QStringLiteral("ZIP: Ignorado, não é um arquivo comum: ") + caminho);
        return;
    }
    if (f.link && f.owner != currentUser()) {
        // Another owner's file only when the link stays inside the listed folder and the file
        // has that folder's owner: a link planted towards someone's private file is left out.
        const PathFacts pasta = pathFacts(pastaListada);
        // The link is accepted only if the listed path is a folder with the file's owner and the
        // link's resolved target lies under the folder's resolved path plus a slash.
        const bool dentro = pasta.kind == Kind::Folder && f.owner == pasta.owner &&
                            f.target.startsWith(pasta.target + u'/');
        if (!dentro) {
            m_registro.AdicionarLog(QStringLiteral("ZIP: Ignorado, link para arquivo de outro usuário: ") + caminho);
            return;
        }
    }
    // A link is read through its resolved target but stored under the link's own name, with the
    // file's owner attached.
    lista.append({f.link ? f.target : caminho, NomeGuardado(caminho), qint64(f.owner)});
}

QList<zv::archive::Entry> TCompactar::ListaArquivos() const
{
    QList<zv::archive::Entry> lista;
    const QString arquivo = m_opcoes.sArquivo;
    // The backup file is always the first entry, even when it does not exist; the log backup is
    // added only when it is a regular file.
    lista.append({arquivo, NomeGuardado(arquivo)});
    const QString logBkp = m_opcoes.sLogBkp;
    if (!logBkp.isEmpty() && QFileInfo(logBkp).isFile())
        lista.append({logBkp, NomeGuardado(logBkp)});
    // A scheduled run packs them whatever the window looks like (minimised, it still counts as
    // visible on desktops without a notification area).
    if (!m_opcoes.bOutrosArquivos && !m_opcoes.bAutomatica)
        return lista;
    for (const QString &entrada : m_opcoes.lOutrosArquivos) {
        // Entries without "*." are taken literally; each one's own folder counts as the listed
        // folder.
        if (!entrada.contains(QStringLiteral("*."))) {
            IncluirOutro(lista, entrada, QFileInfo(entrada).absolutePath());
            continue;
        }
        // The split uses whichever separator comes last. pasta keeps its trailing separator, so
        // pasta + nome forms the path, and an empty pasta means the current folder.
        const qsizetype corte = std::max(entrada.lastIndexOf(u'/'), entrada.lastIndexOf(u'\\'));
        const QString pasta = corte >= 0 ? entrada.left(corte + 1) : QString();
        const QRegularExpression padrao = RegexPadrao(entrada.mid(corte + 1));
        const QDir dir(pasta.isEmpty() ? QStringLiteral(".") : pasta);
        // Hidden and system entries are included, and names are sorted ignoring case, so matches
        // are added in that order.
        const QStringList nomes = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                QDir::Name | QDir::IgnoreCase);
        for (const QString &nome : nomes)
            if (padrao.match(nome).hasMatch())
                IncluirOutro(lista, pasta + nome, dir.absolutePath());
    }
    return lista;
}

QString TCompactar::MotivoRecusa(const UnsafeTarget &recusa)
{
    const QString nome = u'"' + recusa.path() + u'"';
    // Only links and other users' files have wording of their own; every other state falls through
    // to the general sentence below.
    switch (recusa.state()) {
    case TargetState::Link:
        return nome + QStringLiteral(" é um link simbólico: não foi aberto nem substituído");
    case TargetState::OthersFile:
        return nome + QStringLiteral(" pertence a outro usuário: não foi substituído");
    case TargetState::NotAFile:
    case TargetState::Missing:
    case TargetState::OwnFile:
        break;
    }
    return nome + QStringLiteral(" não é um arquivo comum: não foi substituído");
}

void TCompactar::CopiarArquivo(const QString &arquivo, const QString &destino)
{
    // Leftover archive-named files are cleared from the destination folder before the copy.
    removeStaleTemporaries(QFileInfo(destino).absolutePath(), NomesDeArquivosZip(destino));
    // UnsafeTarget is caught ahead of zv::Error so that a refused destination gets MotivoRecusa's
    // wording; both leave as a zv::Error.
    try {
        copyPrivately(arquivo, destino);
    } catch (const UnsafeTarget &e) {
        throw zv::Error(QStringLiteral("Cópia não realizada: ") + MotivoRecusa(e));
    } catch (const zv::Error &e) {
        throw zv::Error(QStringLiteral("Não foi possível copiar para \"") + destino + QStringLiteral("\": ") + e.message());
    }
}

void TCompactar::ZipMessage(const Event &evento)
{
    const bool verbose = m_opcoes.bVerbose;
    // Adding and Extracting are logged only in verbose mode; NothingFound is always logged.
    switch (evento.kind) {
    case EventKind::Adding:
        if (verbose)
            m_registro.AdicionarLog(QStringLiteral("Compactando ") + evento.name);
        break;
    case EventKind::NothingFound:
        m_registro.AdicionarLog(QStringLiteral("Nenhum Arquivo foi Encontrado"));
        break;
    case EventKind::Extracting:
        if (verbose)
            m_registro.AdicionarLog(QStringLiteral("Arquivo Descompactado ") + evento.name);
        break;
    }
    // Messages are pumped here only in verbose mode; ZipItemProgress pumps on every call.
    if (verbose)
        m_cancelamento.ProcessarMensagens();
}

void TCompactar::ZipItemProgress(const Progress &progresso)
{
    // One scale for the whole operation: percent of all bytes, the label naming the item.
    m_registro.TextoProgresso(progresso.itemName);
    m_registro.DefinirProgresso(progresso.totalPercent(), 100);
    m_cancelamento.ProcessarMensagens();
}

void TCompactar::CompactarBackup()
{
    m_registro.AdicionarLog(QString());
    m_registro.AdicionarLog(QStringLiteral("ZIP: Aguarde... Incluindo arquivos"));
    m_registro.CursorEspera(true);
    m_registro.DefinirProgresso(0, 100);
    m_registro.TextoProgresso(QString());
    m_registro.MostrarProgresso(true);
    m_cancelamento.ProcessarMensagens();

    const QString arquivo = m_opcoes.sArquivo;
    const QString arquivoZip = NomeArquivoZip(arquivo);
    int sucesso = 0;
    bool cancelado = false;
    bool completo = false; // archive written and read back with every listed file
    std::optional<QString> erro;

    // Any path whose upper-case form contains "A:", such as a:/bk.fbk, triggers the drive check.
    // Declining the prompt cancels packing.
    if (arquivo.toUpper().contains(QStringLiteral("A:")) && !m_aviso.DriveDisponivel(u'A')) {
        cancelado = !m_aviso.Mensagem(
            QStringLiteral("O Disquete não esta no Drive\r\rClique em \"OK\" quando estiver pronto."),
            QStringLiteral("Validação"), TAvisoExecucao::TIcone::Aviso, true);
    }

    if (!cancelado) {
        removeStaleTemporaries(QFileInfo(arquivoZip).absolutePath(), NomesDeArquivosZip(arquivoZip));
        QList<Entry> entradas;
        QSet<QString> vistos;
        // The first entry with a given stored name wins, so the backup file keeps its place ahead
        // of a listed file with the same name.
        for (const Entry &e : ListaArquivos()) {
            if (vistos.contains(e.storedName))
                continue; // the same file listed twice goes in once
            vistos.insert(e.storedName);
            entradas.append(e);
        }
        QString mensagem;
        try {
            sucesso = m_zip.create(arquivoZip, entradas);
            // completo is set only when create returned a count above zero and raised nothing; any
            // exception leaves it false.
            completo = sucesso > 0; // the archive took its name only after reading back complete
        } catch (const UnsafeTarget &e) {
            mensagem = MotivoRecusa(e);
        } catch (const TestFailed &e) {
            mensagem = QStringLiteral("Teste do arquivo compactado falhou: ") + e.message();
        } catch (const zv::Error &e) {
            mensagem = e.message();
        }
        // The error is logged now but thrown only at the end, after the plain files are dealt with
        // and the cursor and progress bar are restored.
        if (!mensagem.isEmpty()) {
            sucesso = 0;
            m_registro.AdicionarLog(QStringLiteral("ZIP: ") + mensagem);
            m_registro.RegistraMensagemLog(mensagem);
            erro = QStringLiteral("O Erro Abaixo foi Enviado pela DLL de Compressão:\r\r(") + mensagem +
                   QStringLiteral(")\rBackup não foi realizado com Sucesso!");
        } else {
            m_registro.RegistraMensagemLog(QStringLiteral("Concluído"));
        }
    }

    // The plain backup files go only when the archive holds them intact; otherwise they are the
    // only copy of the backup.
    if (completo) {
        // Removal results are not checked. These lines run only when the archive read back
        // complete.
        QFile::remove(arquivo);
        if (!m_opcoes.sLogBkp.isEmpty())
            QFile::remove(m_opcoes.sLogBkp);
    } else {
        m_registro.AdicionarLog(cancelado
                                    ? QStringLiteral("ZIP: Arquivos de backup mantidos: compactação cancelada")
                                    : QStringLiteral("ZIP: Arquivos de backup mantidos: o arquivo compactado não está completo"));
    }
    m_registro.CursorEspera(false);

    // No message box appears when the window is hidden or the run is scheduled, shuts down
    // afterwards or goes on to FTP.
    const bool mostrar = m_aviso.JanelaVisivel() && !m_opcoes.bDesligar &&
                         !m_opcoes.bFTP && !m_opcoes.bAutomatica;
    // Success also needs the archive to still exist under its final name.
    if (sucesso > 0 && completo && QFileInfo::exists(arquivoZip)) {
        if (mostrar)
            m_aviso.Mensagem(QStringLiteral("Backup realizado com Sucesso !"), QStringLiteral("Zip"),
                             TAvisoExecucao::TIcone::Informacao);
        m_registro.AdicionarLog(QStringLiteral("ZIP: Backup Finalizado."));
    } else {
        if (mostrar)
            m_aviso.Mensagem(QStringLiteral("Erro na realização do Backup !\r\rVerifique se ninguém está "
                                          "usando o sistema e tente refazê-lo!!!"),
                           QStringLiteral("Zip"), TAvisoExecucao::TIcone::Erro);
        m_registro.AdicionarLog(QStringLiteral("ZIP: Seu Backup não finalizou corretamente"));
    }
    m_registro.MostrarProgresso(false);

    if (erro)
        throw zv::Error(*erro);
}

QString TCompactar::PastaExtracao(const QString &pastaZip)
{
    // "BKP" only when this call made it; a folder or link found there may belong to someone
    // else or hold planted files, so a fresh private folder takes its place.
    const QString bkp = pastaZip + QStringLiteral("/BKP");
    const QString linhaCriar = QStringLiteral("ZIP: Não foi possível Criar o Diretório \"");
    const PathFacts existente = pathFacts(bkp);
    const bool existe = existente.link || existente.kind != PathFacts::Kind::Missing;
    // An existing real folder is reused only when rmdir removes it, which happens only when it is
    // empty. Links, files and non-empty folders fall through to a new uniquely named folder.
    if (!existe || (existente.kind == PathFacts::Kind::Folder && !existente.link && QDir().rmdir(bkp))) {
        if (makePrivateFolder(bkp))
            return bkp;
        m_registro.AdicionarLog(linhaCriar + bkp + u'"');
    } else {
        m_registro.AdicionarLog(QStringLiteral("ZIP: Não foi possível Remover o Diretório \"") + bkp + u'"');
    }
    // Reached also when makePrivateFolder failed on the plain name. The log's XXXXXX stands for
    // the unique suffix.
    const QString nova = makeUniquePrivateFolder(bkp + u'-');
    if (nova.isEmpty())
        m_registro.AdicionarLog(linhaCriar + bkp + QStringLiteral("-XXXXXX\""));
    else
        m_registro.AdicionarLog(QStringLiteral("ZIP: Extraindo em \"") + nova + u'"');
    // Empty when no folder could be made; ExtrairBackup treats that as failure.
    return nova;
}

bool TCompactar::ExtrairBackup(QString &principal, QString &log)
{
    principal.clear();
    log.clear();
    m_registro.AdicionarLog(QStringLiteral("ZIP: Aguarde... Extraindo arquivos"));
    m_registro.DefinirProgresso(0, 100);
    m_registro.TextoProgresso(QString());
    m_registro.MostrarProgresso(true);

    const QString arquivoZip = m_opcoes.sArquivo;
    // BKPDIR is set even when it is empty, so it always reflects this call.
    BKPDIR = PastaExtracao(QFileInfo(arquivoZip).absolutePath());
    if (BKPDIR.isEmpty()) {
        m_registro.MostrarProgresso(false);
        m_registro.AdicionarLog(QStringLiteral("ZIP: Falha ao Extrair Arquivos"));
        return false;
    }

    int sucesso = 0;
    try {
        for (const QString &guardado : ZipArchive::entryNames(arquivoZip)) {
            const QString nome = ZipArchive::flatName(guardado);
            const QString ext = QFileInfo(nome).suffix().toUpper();
            // Only .FBK and .SBK names are considered, in any case. When several match, the later
            // entry replaces the earlier one.
            if (nome.isEmpty() || (ext != u"FBK" && ext != u"SBK"))
                continue;
            // The file name decides: a folder such as "LOGISTICA" in the stored path does not
            // make the main backup a log backup.
            if (nome.contains(QStringLiteral("LOG")))
                log = BKPDIR + u'/' + nome;
            else
                principal = BKPDIR + u'/' + nome;
        }
        sucesso = m_zip.extractFlat(arquivoZip, BKPDIR);
    } catch (...) {
        m_registro.MostrarProgresso(false);
        m_registro.AdicionarLog(QStringLiteral("ZIP: Falha ao Extrair Arquivos"));
        throw;
    }

    m_registro.MostrarProgresso(false);
    // The server restores from these files: it may read the backups, and only those.
    if (!principal.isEmpty() || !log.isEmpty())
        shareWithGroup(BKPDIR, kGrupoServidor, 0710);
    for (const QString &backup : {principal, log}) {
        if (!backup.isEmpty() && shareWithGroup(backup, kGrupoServidor, 0640) == ShareResult::NotAllowed)
            m_registro.AdicionarLog(QStringLiteral("ZIP: O servidor de banco de dados (grupo \"") + kGrupoServidor +
                                    QStringLiteral("\") pode não conseguir ler \"") + backup + u'"');
    }
    // A failed extraction still leaves principal and log filled from the entry names.
    if (sucesso > 0 && QFileInfo::exists(arquivoZip)) {
        m_registro.AdicionarLog(QStringLiteral("ZIP: Arquivos Extraidos com Sucesso"));
        return true;
    }
    m_registro.AdicionarLog(QStringLiteral("ZIP: Falha ao Extrair Arquivos"));
    return false;
}
