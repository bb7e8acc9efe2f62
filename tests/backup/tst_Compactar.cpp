#include "backup/core/uCompactar.h"
#include "support/ContextoExecucaoTeste.h"

#include "support/OtherAccount.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const auto escrever = zvtest::writeFile;
const auto ler = zvtest::readFile;

QStringList nomesNoZip(const QString &zip)
{
    QStringList nomes;
    for (const QString &n : zv::archive::ZipArchive::entryNames(zip))
        nomes << QFileInfo(n).fileName();
    return nomes;
}

// Permission bits and group of the path itself.
uint modo(const QString &caminho)
{
    struct stat st;
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0 ? st.st_mode & 07777 : 0xffff;
}
QString grupo(const QString &caminho)
{
    struct stat st;
    if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0)
        return {};
    const group *g = ::getgrgid(st.st_gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString();
}


// A folder every account may enter and write into, as a shared folder often is.
QString pastaAberta(const QString &caminho)
{
    QDir().mkpath(caminho);
    ::chmod(QFile::encodeName(caminho).constData(), 0777);
    return caminho;
}

// True when the local database server's account may read the file.
bool servidorLe(const QString &caminho)
{
    return zvtest::runAs(QStringLiteral("firebird"), QStringLiteral("/bin/cat"), {caminho}).exitCode == 0;
}

// The archive's entries, extracted into a folder of their own, by file name.
QHash<QString, QByteArray> conteudoDoZip(const QString &zip, const QString &pasta)
{
    QDir().mkpath(pasta);
    zv::archive::ZipArchive().extractFlat(zip, pasta);
    QHash<QString, QByteArray> conteudo;
    for (const QString &n : QDir(pasta).entryList(QDir::Files | QDir::Hidden))
        conteudo[n] = zvtest::readFile(pasta + "/" + n);
    return conteudo;
}

const QString kFalhaZip = QStringLiteral("ZIP: Seu Backup não finalizou corretamente");
const QString kSucessoZip = QStringLiteral("ZIP: Backup Finalizado.");

} // namespace

class tst_Compactar : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_backup, m_logBkp;

    // A run's files: the backup, the log-database backup, and other files of several kinds.
    void prepararRun(TContextoTeste &c)
    {
        const QString d = m_dir.path();
        m_backup = escrever(d + "/run/BKP20240131_1530.FBK", QByteArray("banco ").repeated(5000));
        m_logBkp = escrever(d + "/run/LOGBKP20240131_1530.FBK", QByteArray("log ").repeated(3000));
        c.opcoes.sArquivo = m_backup;
        c.opcoes.sLogBkp = m_logBkp;
    }

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup() { QDir(m_dir.path()).removeRecursively(); QDir().mkpath(m_dir.path()); }

    void packingPutsTheListedFilesIntoTheArchive_data()
    {
        QTest::addColumn<bool>("ckArquivos");
        QTest::addColumn<bool>("visivel");
        QTest::addColumn<bool>("automatica");
        QTest::addColumn<QStringList>("esperados");
        const QStringList base{"BKP20240131_1530.FBK", "LOGBKP20240131_1530.FBK"};
        const QStringList outros{"contrato.doc", "MEMO.DOC", "nota.txt"};
        QTest::newRow("interactive, other files not ticked") << false << true << false << base;
        QTest::newRow("interactive, other files ticked") << true << true << false << base + outros;
        QTest::newRow("automatic run, hidden window") << false << false << true << base + outros;
        // Without a notification area the window is only minimised and still counts as visible.
        QTest::newRow("automatic run, minimised window") << false << true << true << base + outros;
        QTest::newRow("hidden window, not automatic") << false << false << false << base;
    }
    void packingPutsTheListedFilesIntoTheArchive()
    {
        QFETCH(bool, ckArquivos);
        QFETCH(bool, visivel);
        QFETCH(bool, automatica);
        QFETCH(QStringList, esperados);
        TContextoTeste c;
        prepararRun(c);
        const QString d = m_dir.path();
        escrever(d + "/docs/contrato.doc", "a");
        escrever(d + "/docs/MEMO.DOC", "b");
        escrever(d + "/docs/ignorado.txt", "c");
        QDir().mkpath(d + "/docs/pasta.doc"); // a folder matching the pattern is no file
        escrever(d + "/outros/nota.txt", "d");
        c.opcoes.lOutrosArquivos = {d + "/docs/*.doc", d + "/outros/nota.txt", d + "/outros/sumiu.txt"};
        if (ckArquivos)
            c.opcoes.bOutrosArquivos = true;
        c.janela = visivel;
        c.opcoes.bAutomatica = automatica;

        TCompactar z(c, c, c, c.opcoes);
        z.CompactarBackup();
        const QString zip = d + "/run/BKP20240131_1530.zip";
        QStringList nomes = nomesNoZip(zip);
        QCOMPARE(nomes, esperados);
        QCOMPARE(c.linhas, QStringList({"", "ZIP: Aguarde... Incluindo arquivos", kSucessoZip}));
        QCOMPARE(c.registros, QStringList{"Concluído"});
        // Stored with the folder path, without a leading slash.
        QCOMPARE(zv::archive::ZipArchive::entryNames(zip).first(), TCompactar::NomeGuardado(m_backup));
        QVERIFY(!TCompactar::NomeGuardado(m_backup).startsWith('/'));
        QVERIFY(TCompactar::NomeGuardado(m_backup).endsWith("run/BKP20240131_1530.FBK"));
        // The archive holds them, so the plain backup files go.
        QVERIFY(!QFile::exists(m_backup));
        QVERIFY(!QFile::exists(m_logBkp));
        QVERIFY(!c.progressoVisivel);
    }

    void plainBackupFilesStayWhenThereIsNoCompleteArchive_data()
    {
        QTest::addColumn<bool>("disqueteCancelado");
        QTest::addColumn<QString>("linhaMantidos");
        QTest::addColumn<bool>("erro");
        QTest::newRow("floppy prompt cancelled")
            << true << "ZIP: Arquivos de backup mantidos: compactação cancelada" << false;
        QTest::newRow("adding fails")
            << false << "ZIP: Arquivos de backup mantidos: o arquivo compactado não está completo" << true;
    }
    void plainBackupFilesStayWhenThereIsNoCompleteArchive()
    {
        QFETCH(bool, disqueteCancelado);
        QFETCH(QString, linhaMantidos);
        QFETCH(bool, erro);
        TContextoTeste c;
        const QString pasta = m_dir.path() + (disqueteCancelado ? "/A:" : "/run");
        m_backup = escrever(pasta + "/BKP.FBK", "backup");
        m_logBkp = escrever(pasta + "/LOGBKP.FBK", "log");
        c.opcoes.sArquivo = m_backup;
        c.opcoes.sLogBkp = m_logBkp;
        TCompactar z(c, c, c, c.opcoes);
        QByteArray anterior;
        if (disqueteCancelado) {
            c.drive = false;
            c.respostaMensagem = false;
        } else {
            // An earlier run's good archive under the same name; this run's packing breaks off.
            zv::archive::ZipArchive().create(pasta + "/BKP.zip", {{escrever(pasta + "/antes.txt", "earlier"), "antes.txt"}});
            anterior = ler(pasta + "/BKP.zip");
            z.Zip().setProgressHandler([&](const zv::archive::Progress &) { z.Zip().cancel(); });
        }

        QString excecao;
        try {
            z.CompactarBackup();
        } catch (const zv::Error &e) {
            excecao = e.message();
        }
        if (!disqueteCancelado)
            QCOMPARE(ler(pasta + "/BKP.zip"), anterior);
        QCOMPARE(ler(m_backup), QByteArray("backup"));
        QCOMPARE(ler(m_logBkp), QByteArray("log"));
        QVERIFY(c.linhas.contains(linhaMantidos));
        QCOMPARE(c.linhas.last(), kFalhaZip);
        QVERIFY(c.mensagens.last().startsWith("Zip|Erro na realização do Backup !"));
        QCOMPARE(!excecao.isEmpty(), erro);
        if (erro) {
            QVERIFY(excecao.startsWith("O Erro Abaixo foi Enviado pela DLL de Compressão:\r\r("));
            QVERIFY(excecao.endsWith(")\rBackup não foi realizado com Sucesso!"));
            QCOMPARE(c.linhas.at(2), "ZIP: " + c.registros.first());
        } else {
            QVERIFY(c.mensagens.first().startsWith("Validação|O Disquete não esta no Drive"));
            QVERIFY(c.registros.isEmpty());
        }
    }

    void floppyReadyAfterThePromptPacksAsUsual()
    {
        TContextoTeste c;
        m_backup = escrever(m_dir.path() + "/A:/BKP.FBK", "backup");
        c.opcoes.sArquivo = m_backup;
        c.drive = false; // the operator inserts the disk and presses OK
        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        QCOMPARE(c.linhas.last(), kSucessoZip);
        QVERIFY(QFile::exists(m_dir.path() + "/A:/BKP.zip"));
    }

    void messageBoxOnlyWhenNobodyWaitsElsewhere_data()
    {
        QTest::addColumn<bool>("visivel");
        QTest::addColumn<QString>("opcao");
        QTest::addColumn<bool>("automatica");
        QTest::addColumn<bool>("mostra");
        QTest::newRow("interactive") << true << "" << false << true;
        QTest::newRow("shutdown after") << true << "ckDesligar" << false << false;
        QTest::newRow("upload after") << true << "ckFTP" << false << false;
        QTest::newRow("automatic run") << true << "" << true << false;
        QTest::newRow("hidden window") << false << "" << false << false;
    }
    void messageBoxOnlyWhenNobodyWaitsElsewhere()
    {
        QFETCH(bool, visivel);
        QFETCH(QString, opcao);
        QFETCH(bool, automatica);
        QFETCH(bool, mostra);
        TContextoTeste c;
        prepararRun(c);
        c.janela = visivel;
        c.opcoes.bAutomatica = automatica;
        c.opcoes.bDesligar = opcao == u"ckDesligar";
        c.opcoes.bFTP = opcao == u"ckFTP";
        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        QCOMPARE(c.mensagens, mostra ? QStringList{"Zip|Backup realizado com Sucesso !"} : QStringList{});
    }

    void componentMessagesBecomeLogLines_data()
    {
        using zv::archive::EventKind;
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<QString>("linha");
        QTest::newRow("adding, verbose") << int(EventKind::Adding) << true << "Compactando a/b.FBK";
        QTest::newRow("adding, quiet") << int(EventKind::Adding) << false << "";
        QTest::newRow("nothing found, quiet") << int(EventKind::NothingFound) << false << "Nenhum Arquivo foi Encontrado";
        QTest::newRow("extracted, verbose") << int(EventKind::Extracting) << true << "Arquivo Descompactado a/b.FBK";
        QTest::newRow("extracted, quiet") << int(EventKind::Extracting) << false << "";
    }
    void componentMessagesBecomeLogLines()
    {
        QFETCH(int, tipo);
        QFETCH(bool, verbose);
        QFETCH(QString, linha);
        TContextoTeste c;
        if (verbose)
            c.opcoes.bVerbose = true;
        TCompactar(c, c, c, c.opcoes).ZipMessage({zv::archive::EventKind(tipo), "a/b.FBK"});
        QCOMPARE(c.linhas, linha.isEmpty() ? QStringList{} : QStringList{linha});
    }

    void verbosePackingNamesEveryFile()
    {
        TContextoTeste c;
        prepararRun(c);
        c.opcoes.bVerbose = true;
        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        QVERIFY(c.linhas.contains("Compactando " + TCompactar::NomeGuardado(m_backup)));
        QVERIFY(c.linhas.contains("Compactando " + TCompactar::NomeGuardado(m_logBkp)));
    }

    void listedExtensionsAreStoredWithoutCompression()
    {
        TContextoTeste c;
        prepararRun(c);
        const QByteArray repetido = QByteArray("x").repeated(100000);
        c.opcoes.lOutrosArquivos = {escrever(m_dir.path() + "/o/dados.GZ", repetido)};
        c.opcoes.bOutrosArquivos = true;
        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        // Stored: the archive is larger than that file alone; deflated it would be tiny.
        QVERIFY(QFileInfo(m_dir.path() + "/run/BKP20240131_1530.zip").size() > repetido.size());
    }

    void extractionFindsTheMainAndTheLogBackup_data()
    {
        QTest::addColumn<QStringList>("entradas");
        QTest::addColumn<QString>("principal");
        QTest::addColumn<QString>("log");
        QTest::newRow("both") << QStringList{"x/LOGBKP20240131_1530.FBK", "x/BKP20240131_1530.FBK"}
                              << "BKP20240131_1530.FBK" << "LOGBKP20240131_1530.FBK";
        QTest::newRow("old extension") << QStringList{"x/BKP.SBK", "x/leia.txt"} << "BKP.SBK" << "";
        QTest::newRow("only another archive") << QStringList{"x/BKP20240131_1530.zip"} << "" << "";
        QTest::newRow("log in a folder name only")
            << QStringList{"LOGISTICA/BKP20240131_1530.FBK"} << "BKP20240131_1530.FBK" << "";
    }
    void extractionFindsTheMainAndTheLogBackup()
    {
        QFETCH(QStringList, entradas);
        QFETCH(QString, principal);
        QFETCH(QString, log);
        const QString d = m_dir.path();
        QList<zv::archive::Entry> lista;
        for (const QString &e : entradas)
            lista.append({escrever(d + "/src/" + QFileInfo(e).fileName(), e.toUtf8()), e});
        zv::archive::ZipArchive zip;
        zip.create(d + "/bkp/X.zip", lista);

        TContextoTeste c;
        c.opcoes.sArquivo = d + "/bkp/X.zip";
        TCompactar z(c, c, c, c.opcoes);
        QString p = "stale", l = "stale";
        QVERIFY(z.ExtrairBackup(p, l));
        QCOMPARE(z.BKPDIR, d + "/bkp/BKP");
        QCOMPARE(p, principal.isEmpty() ? QString() : z.BKPDIR + "/" + principal);
        QCOMPARE(l, log.isEmpty() ? QString() : z.BKPDIR + "/" + log);
        QCOMPARE(c.linhas, QStringList({"ZIP: Aguarde... Extraindo arquivos", "ZIP: Arquivos Extraidos com Sucesso"}));
        for (const QString &e : entradas)
            QCOMPARE(ler(z.BKPDIR + "/" + QFileInfo(e).fileName()), e.toUtf8());
    }

    void extractionGoesToAPrivateFolderItMadeItself_data()
    {
        QTest::addColumn<QString>("achado"); // what stands at "BKP" beforehand
        QTest::addColumn<bool>("usaBKP");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("empty folder") << "vazia" << true;
        QTest::newRow("an earlier extraction") << "anterior" << false;
        QTest::newRow("link to another user's folder") << "link" << false;
        QTest::newRow("another user's folder with a planted backup") << "alheia" << false;
    }
    void extractionGoesToAPrivateFolderItMadeItself()
    {
        QFETCH(QString, achado);
        QFETCH(bool, usaBKP);
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        TContextoTeste c;
        prepararRun(c);
        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        const QString run = pastaAberta(m_dir.path() + "/run");
        const QString zip = run + "/BKP20240131_1530.zip";
        const QString bkp = run + "/BKP";
        const QString plantado = bkp + "/BKP20240131_1530.FBK";
        const QString deles = pastaAberta(m_dir.path() + "/deles");
        if (achado == "vazia") {
            QDir().mkdir(bkp);
        } else if (achado == "anterior") {
            escrever(plantado, "an earlier extraction, changed since");
        } else if (achado == "link") {
            zvtest::giveToOther(deles);
            QVERIFY(QFile::link(deles, bkp));
            zvtest::giveToOther(bkp);
        } else if (achado == "alheia") {
            escrever(plantado, "the other user's rows");
            zvtest::giveToOther(plantado);
            pastaAberta(bkp);
            zvtest::giveToOther(bkp);
        }
        const QByteArray antes = ler(plantado);

        c.opcoes.sArquivo = zip;
        c.linhas.clear();
        QString p, l;
        TCompactar z(c, c, c, c.opcoes);
        QVERIFY(z.ExtrairBackup(p, l));
        if (usaBKP) {
            QCOMPARE(z.BKPDIR, bkp);
            QCOMPARE(c.linhas, QStringList({"ZIP: Aguarde... Extraindo arquivos", "ZIP: Arquivos Extraidos com Sucesso"}));
        } else {
            QVERIFY2(z.BKPDIR.startsWith(bkp + "-"), qPrintable(z.BKPDIR));
            QCOMPARE(c.linhas, QStringList({"ZIP: Aguarde... Extraindo arquivos",
                                         "ZIP: Não foi possível Remover o Diretório \"" + bkp + "\"",
                                         "ZIP: Extraindo em \"" + z.BKPDIR + "\"",
                                         "ZIP: Arquivos Extraidos com Sucesso"}));
            // What was found there is left as it was.
            QCOMPARE(ler(plantado), antes);
            QCOMPARE(QDir(deles).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
        }
        QCOMPARE(p, z.BKPDIR + "/BKP20240131_1530.FBK");
        QCOMPARE(l, z.BKPDIR + "/LOGBKP20240131_1530.FBK");
        QCOMPARE(ler(p), QByteArray("banco ").repeated(5000));
        const QFileInfo pasta(z.BKPDIR);
        QVERIFY(pasta.isDir() && !pasta.isSymLink());
        QCOMPARE(pasta.ownerId(), uint(::geteuid()));
        QCOMPARE(modo(z.BKPDIR) & 0067u, 0u); // the server's group may pass through, nobody else
    }

    void archiveAndExtractedFilesAreReadableOnlyByTheUserAndTheServer()
    {
        QVERIFY2(::getpwnam("firebird"), "the database server's account is missing");
        const mode_t umaskAntes = ::umask(0);
        const auto restaurar = qScopeGuard([&] { ::umask(umaskAntes); });
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        TContextoTeste c;
        prepararRun(c);
        c.opcoes.bOutrosArquivos = true;
        c.opcoes.lOutrosArquivos = {escrever(m_dir.path() + "/docs/nota.txt", "notes")};
        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        const QString zip = m_dir.path() + "/run/BKP20240131_1530.zip";
        QCOMPARE(modo(zip), 0600u);
        QVERIFY(!zvtest::otherCanRead(zip));

        c.opcoes.sArquivo = zip;
        QString p, l;
        TCompactar z(c, c, c, c.opcoes);
        QVERIFY(z.ExtrairBackup(p, l));
        QCOMPARE(modo(z.BKPDIR), 0710u);
        QCOMPARE(grupo(z.BKPDIR), QString("firebird"));
        for (const QString &backup : {p, l}) {
            QCOMPARE(modo(backup), 0640u);
            QCOMPARE(grupo(backup), QString("firebird"));
            QVERIFY(servidorLe(backup)); // the restore needs it
            QVERIFY(!zvtest::otherCanRead(backup));
        }
        const QString nota = z.BKPDIR + "/nota.txt";
        QCOMPARE(ler(nota), QByteArray("notes"));
        QCOMPARE(modo(nota), 0600u);
        QVERIFY(!servidorLe(nota));
        QVERIFY(!zvtest::otherCanRead(nota));
    }

    void secondRunInTheSameMinuteReplacesTheArchiveWhole()
    {
        TContextoTeste c;
        prepararRun(c);
        c.opcoes.bOutrosArquivos = true;
        c.opcoes.lOutrosArquivos = {escrever(m_dir.path() + "/docs/primeira.txt", "first run only")};
        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        const QString zip = m_dir.path() + "/run/BKP20240131_1530.zip";
        QCOMPARE(nomesNoZip(zip).size(), 3);

        TContextoTeste segunda;
        m_backup = escrever(m_dir.path() + "/run/BKP20240131_1530.FBK", "second run");
        segunda.opcoes.sArquivo = m_backup;
        TCompactar(segunda, segunda, segunda, segunda.opcoes).CompactarBackup();
        QCOMPARE(segunda.linhas.last(), kSucessoZip);
        const auto conteudo = conteudoDoZip(zip, m_dir.path() + "/x");
        QCOMPARE(conteudo.keys(), QList<QString>{"BKP20240131_1530.FBK"});
        QCOMPARE(conteudo.value("BKP20240131_1530.FBK"), QByteArray("second run"));
    }

    void plantedArchiveNameIsRefusedAndNeverOpened_data()
    {
        QTest::addColumn<QString>("plantado");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("link to the user's own archive") << "zip" << "é um link simbólico: não foi aberto nem substituído";
        QTest::newRow("link to a file that is no archive") << "texto" << "é um link simbólico: não foi aberto nem substituído";
        QTest::newRow("another user's file") << "alheio" << "pertence a outro usuário: não foi substituído";
    }
    void plantedArchiveNameIsRefusedAndNeverOpened()
    {
        QFETCH(QString, plantado);
        QFETCH(QString, motivo);
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        TContextoTeste c;
        prepararRun(c);
        pastaAberta(m_dir.path() + "/run");
        const QString zip = m_dir.path() + "/run/BKP20240131_1530.zip";
        const QString meuZip = m_dir.path() + "/meu.zip";
        zv::archive::ZipArchive().create(meuZip, {{escrever(m_dir.path() + "/meu.txt", "mine"), "meu.txt"}});
        const QString texto = escrever(m_dir.path() + "/privado.txt", "private");
        const QByteArray antesZip = ler(meuZip);
        if (plantado == "alheio") {
            escrever(zip, "their file");
        } else {
            QVERIFY(QFile::link(plantado == "zip" ? meuZip : texto, zip));
        }
        zvtest::giveToOther(zip);

        QString excecao;
        try {
            TCompactar(c, c, c, c.opcoes).CompactarBackup();
        } catch (const zv::Error &e) {
            excecao = e.message();
        }
        const QString mensagem = "\"" + zip + "\" " + motivo;
        QVERIFY2(excecao.contains(mensagem), qPrintable(excecao));
        QVERIFY(c.linhas.contains("ZIP: " + mensagem));
        QCOMPARE(c.registros, QStringList{mensagem});
        QCOMPARE(c.linhas.last(), kFalhaZip);
        // The plain backups are the only copy now; nothing that stood there changed.
        QCOMPARE(ler(m_backup), QByteArray("banco ").repeated(5000));
        QVERIFY(QFile::exists(m_logBkp));
        QCOMPARE(ler(meuZip), antesZip);
        QCOMPARE(ler(texto), QByteArray("private"));
        QCOMPARE(QFileInfo(zip).isSymLink(), plantado != "alheio");
        if (plantado == "alheio")
            QCOMPARE(ler(zip), QByteArray("their file"));
    }

    void otherFilesSkipWhatIsNoRegularFile()
    {
        TContextoTeste c;
        prepararRun(c);
        const QString docs = m_dir.path() + "/docs";
        escrever(docs + "/a.txt", "a");
        QCOMPARE(::mkfifo(QFile::encodeName(docs + "/cano.txt").constData(), 0666), 0);
        QVERIFY(QFile::link("/dev/null", docs + "/nulo.txt"));
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(sock >= 0);
        const auto fechar = qScopeGuard([&] { ::close(sock); });
        sockaddr_un endereco{};
        endereco.sun_family = AF_UNIX;
        const QByteArray caminhoSock = QFile::encodeName(docs + "/tomada.txt");
        QVERIFY(size_t(caminhoSock.size()) < sizeof(endereco.sun_path));
        std::memcpy(endereco.sun_path, caminhoSock.constData(), size_t(caminhoSock.size()));
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&endereco), sizeof(endereco)), 0);
        c.opcoes.lOutrosArquivos = {docs + "/*.txt", docs + "/cano.txt"};
        c.opcoes.bOutrosArquivos = true;

        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        QCOMPARE(nomesNoZip(m_dir.path() + "/run/BKP20240131_1530.zip"),
                 QStringList({"BKP20240131_1530.FBK", "LOGBKP20240131_1530.FBK", "a.txt"}));
        const QString ignorado = "ZIP: Ignorado, não é um arquivo comum: ";
        QCOMPARE(c.linhas.filter(ignorado), QStringList({ignorado + docs + "/cano.txt", ignorado + docs + "/nulo.txt",
                                                      ignorado + docs + "/tomada.txt", ignorado + docs + "/cano.txt"}));
        QCOMPARE(c.linhas.last(), kSucessoZip);
    }

    void patternsKeepTheirWindowsMeaning_data()
    {
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QStringList>("achados");
        QTest::newRow("every file") << "*.*" << QStringList{".oculto", "b.tar.gz", "LEIAME", "nota.TXT"};
        QTest::newRow("one extension, any case") << "*.txt" << QStringList{"nota.TXT"};
        QTest::newRow("a name with any extension or none") << "LEIA*.*" << QStringList{"LEIAME"};
    }
    void patternsKeepTheirWindowsMeaning()
    {
        QFETCH(QString, padrao);
        QFETCH(QStringList, achados);
        TContextoTeste c;
        prepararRun(c);
        const QString docs = m_dir.path() + "/docs";
        for (const char *nome : {"LEIAME", "nota.TXT", "b.tar.gz", ".oculto"})
            escrever(docs + "/" + nome, nome);
        QDir().mkpath(docs + "/pasta.d");
        c.opcoes.lOutrosArquivos = {docs + "/" + padrao};
        c.opcoes.bOutrosArquivos = true;
        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        QCOMPARE(nomesNoZip(m_dir.path() + "/run/BKP20240131_1530.zip").mid(2), achados);
    }

    void otherFilesFollowLinksOnlyToFilesOfTheirOwner_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QStringList>("achados");
        QTest::addColumn<bool>("ignorado");
        QTest::newRow("link to another user's private file") << "alheio" << QStringList{} << true;
        QTest::newRow("plain entry naming that link") << "entrada" << QStringList{} << true;
        QTest::newRow("link to the user's own file") << "proprio" << QStringList{"segredo.txt"} << false;
        QTest::newRow("link within another user's listed folder")
            << "compartilhada" << QStringList{"real.txt", "segredo.txt"} << false;
    }
    void otherFilesFollowLinksOnlyToFilesOfTheirOwner()
    {
        QFETCH(QString, caso);
        QFETCH(QStringList, achados);
        QFETCH(bool, ignorado);
        TContextoTeste c;
        prepararRun(c);
        const QString d = m_dir.path();
        const QString listada = pastaAberta(d + "/listada");
        const QString link = listada + "/segredo.txt";
        QString alvo;
        if (caso == "compartilhada") {
            alvo = escrever(listada + "/real.txt", "their shared text");
            zvtest::giveToOther(alvo);
            zvtest::giveToOther(listada);
        } else if (caso == "proprio") {
            alvo = escrever(d + "/meu/texto.txt", "the user's text");
        } else {
            alvo = escrever(d + "/alheio/segredo.txt", "their private text");
            ::chmod(QFile::encodeName(alvo).constData(), 0600);
            zvtest::giveToOther(alvo);
        }
        QVERIFY(QFile::link(alvo, link));
        zvtest::giveToOther(link);
        c.opcoes.lOutrosArquivos = {caso == "entrada" ? link : listada + "/*.txt"};
        c.opcoes.bOutrosArquivos = true;

        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        const QString zip = d + "/run/BKP20240131_1530.zip";
        QCOMPARE(nomesNoZip(zip).mid(2), achados);
        const QString linha = "ZIP: Ignorado, link para arquivo de outro usuário: " + link;
        QCOMPARE(c.linhas.contains(linha), ignorado);
        if (!achados.isEmpty())
            QCOMPARE(conteudoDoZip(zip, d + "/x").value("segredo.txt"), ler(alvo));
    }

    void staleArchiveTemporariesGoAtTheNextRun()
    {
        TContextoTeste c;
        prepararRun(c);
        const QString run = m_dir.path() + "/run";
        escrever(run + "/BKP20240131_1529.zip.AbCdEf", "left by a killed run");
        escrever(run + "/BKP20240131_1530.zip.Xy12Zw/BKP20240131_1530.zip", "staged, never renamed");
        escrever(run + "/outro.zip.AbCdEf", "another program's");
        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        QCOMPARE(QDir(run).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"BKP20240131_1530.zip", "outro.zip.AbCdEf"}));
    }

    void copyIntoTheCopyFolderNeverFollowsAPlantedLink()
    {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        TContextoTeste c;
        prepararRun(c);
        TCompactar(c, c, c, c.opcoes).CompactarBackup();
        const QString zip = m_dir.path() + "/run/BKP20240131_1530.zip";
        const QString copia = pastaAberta(m_dir.path() + "/copia");
        const QString destino = copia + "/BKP20240131_1530.zip";
        const QString privado = escrever(m_dir.path() + "/privado.txt", "private");
        QVERIFY(QFile::link(privado, destino));
        zvtest::giveToOther(destino);

        QVERIFY_THROWS_EXCEPTION(zv::Error, TCompactar::CopiarArquivo(zip, destino));
        try {
            TCompactar::CopiarArquivo(zip, destino);
        } catch (const zv::Error &e) {
            QCOMPARE(e.message(), "Cópia não realizada: \"" + destino + "\" é um link simbólico: não foi aberto nem substituído");
        }
        QCOMPARE(ler(privado), QByteArray("private"));
        QVERIFY(QFileInfo(destino).isSymLink());

        QFile::remove(destino);
        escrever(copia + "/BKP20240131_1530.zip.Qw12Er", "a copy cut short");
        TCompactar::CopiarArquivo(zip, destino);
        QCOMPARE(ler(destino), ler(zip));
        QCOMPARE(modo(destino), 0600u);
        QVERIFY(!zvtest::otherCanRead(destino));
        QCOMPARE(QDir(copia).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"BKP20240131_1530.zip"});
    }

    void hostileEntryNamesLandInsideTheExtractionFolder()
    {
        const QString d = m_dir.path() + "/a/b";
        QDir().mkpath(d);
        QFile::copy(QStringLiteral(ZV_FIXTURES_DIR "/zip-hostile-names.zip"), d + "/X.zip");
        TContextoTeste c;
        c.opcoes.sArquivo = d + "/X.zip";
        QString p, l;
        QVERIFY(TCompactar(c, c, c, c.opcoes).ExtrairBackup(p, l));
        QCOMPARE(QDir(d).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"BKP", "X.zip"}));
        QCOMPARE(QDir(m_dir.path() + "/a").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"b"});
        QCOMPARE(QDir(d + "/BKP").count(), 2u + 7u);
    }

    void damagedArchiveFailsTheExtraction()
    {
        TContextoTeste c;
        c.opcoes.sArquivo = escrever(m_dir.path() + "/X.zip", "not an archive");
        QString p, l;
        QVERIFY_THROWS_EXCEPTION(zv::Error, TCompactar(c, c, c, c.opcoes).ExtrairBackup(p, l));
        QCOMPARE(c.linhas.last(), QString("ZIP: Falha ao Extrair Arquivos"));
        QVERIFY(!c.progressoVisivel);
        QVERIFY(p.isEmpty() && l.isEmpty());
    }

    void archiveNameReplacesTheExtension_data()
    {
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("zip");
        QTest::newRow("FBK") << "/b/BKP20240131_1530.FBK" << "/b/BKP20240131_1530.zip";
        QTest::newRow("dotted folder") << "/b.c/BKP" << "/b.c/BKP.zip";
    }
    void archiveNameReplacesTheExtension()
    {
        QFETCH(QString, backup);
        QFETCH(QString, zip);
        QCOMPARE(TCompactar::NomeArquivoZip(backup), zip);
    }
};

QTEST_GUILESS_MAIN(tst_Compactar)
#include "tst_Compactar.moc"
