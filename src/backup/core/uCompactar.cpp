#include "backup/core/uCompactar.h"

#include "backup/core/uContextoZipFTP.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>

using zv::archive::Event;
using zv::archive::EventKind;
using zv::archive::Progress;
using zv::archive::ZipArchive;

const QStringList TCompactar::ExtensoesSemCompressao = {
    "gif", "png", "z",   "zip", "zoo", "arc", "lzh", "arj", "taz",
    "tgz", "lha", "rar", "ace", "cab", "gz",  "gzip", "jar"};

TCompactar::TCompactar(TContextoZipFTP &contexto) : m_ctx(contexto)
{
    m_zip.setStoredExtensions(ExtensoesSemCompressao);
    m_zip.setDeflateLevel(6);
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
    return arquivoBackup.left(arquivoBackup.size() - ext.size()) + QStringLiteral("zip");
}

QString TCompactar::NomeGuardado(const QString &caminho)
{
    QString nome = QDir::cleanPath(QFileInfo(caminho).absoluteFilePath());
    if (nome.size() >= 2 && nome.at(1) == u':' && nome.at(0).isLetter())
        nome = nome.mid(2);
    while (nome.startsWith(u'/'))
        nome.remove(0, 1);
    return nome;
}

QStringList TCompactar::ListaArquivos() const
{
    QStringList lista;
    lista << m_ctx.Texto(QStringLiteral("edtArquivo"));
    const QString logBkp = m_ctx.LogBkp();
    if (!logBkp.isEmpty() && QFileInfo(logBkp).isFile())
        lista << logBkp;
    if (m_ctx.Opcao(QStringLiteral("ckArquivos")) || !m_ctx.JanelaVisivel()) {
        for (const QString &entrada : m_ctx.OutrosArquivos()) {
            if (entrada.contains(QStringLiteral("*."))) {
                const qsizetype corte = std::max(entrada.lastIndexOf(u'/'), entrada.lastIndexOf(u'\\'));
                const QString pasta = corte >= 0 ? entrada.left(corte + 1) : QString();
                const QString padrao = entrada.mid(corte + 1);
                QDir dir(pasta.isEmpty() ? QStringLiteral(".") : pasta);
                const QStringList achados =
                    dir.entryList({padrao}, QDir::Files | QDir::Hidden | QDir::System,
                                  QDir::Name | QDir::IgnoreCase);
                for (const QString &nome : achados)
                    lista << pasta + nome;
            } else if (QFileInfo(entrada).isFile()) {
                lista << entrada;
            }
        }
    }
    return lista;
}

void TCompactar::ZipMessage(const Event &evento)
{
    const bool verbose = m_ctx.Opcao(QStringLiteral("ckVerbose"));
    switch (evento.kind) {
    case EventKind::Adding:
        if (verbose)
            m_ctx.AdicionarLog(QStringLiteral("Compactando ") + evento.name);
        break;
    case EventKind::NothingFound:
        m_ctx.AdicionarLog(QStringLiteral("Nenhum Arquivo foi Encontrado"));
        break;
    case EventKind::Extracting:
        if (verbose)
            m_ctx.AdicionarLog(QStringLiteral("Arquivo Descompactado ") + evento.name);
        break;
    case EventKind::Copying:
        if (verbose)
            m_ctx.AdicionarLog(QStringLiteral("Copiando ") + evento.name);
        break;
    }
    if (verbose)
        m_ctx.ProcessarMensagens();
}

void TCompactar::ZipItemProgress(const Progress &progresso)
{
    // One scale for the whole operation: percent of all bytes, the label naming the item.
    m_ctx.TextoProgresso(progresso.itemName);
    m_ctx.DefinirProgresso(progresso.totalPercent(), 100);
    m_ctx.ProcessarMensagens();
}

void TCompactar::CompactarBackup()
{
    m_ctx.AdicionarLog(QString());
    m_ctx.AdicionarLog(QStringLiteral("ZIP: Aguarde... Incluindo arquivos"));
    m_ctx.CursorEspera(true);
    m_ctx.DefinirProgresso(0, 100);
    m_ctx.TextoProgresso(QString());
    m_ctx.MostrarProgresso(true);
    m_ctx.ProcessarMensagens();

    const QString arquivo = m_ctx.Texto(QStringLiteral("edtArquivo"));
    const QString arquivoZip = NomeArquivoZip(arquivo);
    int sucesso = 0;
    bool cancelado = false;
    bool completo = false; // archive written and read back with every listed file
    std::optional<QString> erro;

    if (arquivo.toUpper().contains(QStringLiteral("A:")) && !m_ctx.DriveDisponivel(u'A')) {
        cancelado = !m_ctx.Mensagem(
            QStringLiteral("O Disquete não esta no Drive\r\rClique em \"OK\" quando estiver pronto."),
            QStringLiteral("Validação"), TContextoZipFTP::TIcone::Aviso, true);
    }

    if (!cancelado) {
        const QStringList lista = ListaArquivos();
        QList<zv::archive::Entry> entradas;
        QStringList nomes;
        QSet<QString> vistos;
        for (const QString &caminho : lista) {
            const QString nome = NomeGuardado(caminho);
            if (vistos.contains(nome))
                continue; // the same file listed twice goes in once
            vistos.insert(nome);
            entradas.append({caminho, nome});
            nomes << nome;
        }
        QString mensagem;
        try {
            sucesso = m_zip.add(arquivoZip, entradas);
            if (sucesso > 0) {
                const auto teste = ZipArchive::verify(arquivoZip, nomes);
                completo = teste.ok;
                if (!teste.ok)
                    mensagem = QStringLiteral("Teste do arquivo compactado falhou: ") + teste.problem;
            }
        } catch (const zv::Error &e) {
            sucesso = 0;
            mensagem = e.message();
        }
        if (!mensagem.isEmpty()) {
            m_ctx.AdicionarLog(QStringLiteral("ZIP: ") + mensagem);
            m_ctx.RegistraMensagemLog(mensagem);
            erro = QStringLiteral("O Erro Abaixo foi Enviado pela DLL de Compressão:\r\r(") + mensagem +
                   QStringLiteral(")\rBackup não foi realizado com Sucesso!");
        } else {
            m_ctx.RegistraMensagemLog(QStringLiteral("Concluído"));
        }
    }

    // The plain backup files go only when the archive holds them intact; otherwise they are the
    // only copy of the backup.
    if (completo) {
        QFile::remove(arquivo);
        if (!m_ctx.LogBkp().isEmpty())
            QFile::remove(m_ctx.LogBkp());
    } else {
        m_ctx.AdicionarLog(cancelado
                               ? QStringLiteral("ZIP: Arquivos de backup mantidos: compactação cancelada")
                               : QStringLiteral("ZIP: Arquivos de backup mantidos: o arquivo compactado não está completo"));
    }
    m_ctx.CursorEspera(false);

    const bool mostrar = m_ctx.JanelaVisivel() && !m_ctx.Opcao(QStringLiteral("ckDesligar")) &&
                         !m_ctx.Opcao(QStringLiteral("ckFTP")) && !m_ctx.ExecucaoAutomatica();
    if (sucesso > 0 && completo && QFileInfo::exists(arquivoZip)) {
        if (mostrar)
            m_ctx.Mensagem(QStringLiteral("Backup realizado com Sucesso !"), QStringLiteral("Zip"),
                           TContextoZipFTP::TIcone::Informacao);
        m_ctx.AdicionarLog(QStringLiteral("ZIP: Backup Finalizado."));
    } else {
        if (mostrar)
            m_ctx.Mensagem(QStringLiteral("Erro na realização do Backup !\r\rVerifique se ninguém está "
                                          "usando o sistema e tente refazê-lo!!!"),
                           QStringLiteral("Zip"), TContextoZipFTP::TIcone::Erro);
        m_ctx.AdicionarLog(QStringLiteral("ZIP: Seu Backup não finalizou corretamente"));
    }
    m_ctx.MostrarProgresso(false);

    if (erro)
        throw zv::Error(*erro);
}

bool TCompactar::ExtrairBackup(QString &principal, QString &log)
{
    principal.clear();
    log.clear();
    m_ctx.AdicionarLog(QStringLiteral("ZIP: Aguarde... Extraindo arquivos"));
    m_ctx.DefinirProgresso(0, 100);
    m_ctx.TextoProgresso(QString());
    m_ctx.MostrarProgresso(true);

    const QString arquivoZip = m_ctx.Texto(QStringLiteral("edtArquivo"));
    BKPDIR = QFileInfo(arquivoZip).absolutePath() + QStringLiteral("/BKP");
    const QString linhaCriar = QStringLiteral("ZIP: Não foi possível Criar o Diretório \"") + BKPDIR + u'"';
    QDir raiz;
    if (QFileInfo(BKPDIR).isDir()) {
        if (raiz.rmdir(BKPDIR)) {
            if (!raiz.mkdir(BKPDIR))
                m_ctx.AdicionarLog(linhaCriar);
        } else {
            m_ctx.AdicionarLog(QStringLiteral("ZIP: Não foi possível Remover o Diretório \"") + BKPDIR + u'"');
        }
    } else if (!raiz.mkdir(BKPDIR)) {
        m_ctx.AdicionarLog(linhaCriar);
    }

    int sucesso = 0;
    try {
        for (const QString &guardado : ZipArchive::entryNames(arquivoZip)) {
            const QString nome = ZipArchive::flatName(guardado);
            const QString ext = QFileInfo(nome).suffix().toUpper();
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
        m_ctx.MostrarProgresso(false);
        m_ctx.AdicionarLog(QStringLiteral("ZIP: Falha ao Extrair Arquivos"));
        throw;
    }

    m_ctx.MostrarProgresso(false);
    if (sucesso > 0 && QFileInfo::exists(arquivoZip)) {
        m_ctx.AdicionarLog(QStringLiteral("ZIP: Arquivos Extraidos com Sucesso"));
        return true;
    }
    m_ctx.AdicionarLog(QStringLiteral("ZIP: Falha ao Extrair Arquivos"));
    return false;
}
