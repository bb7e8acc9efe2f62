#include "backup/core/uCompactar.h"
#include "backup/core/uContextoZipFTP.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window as packing sees it: plain values in, everything shown recorded.
class ContextoTeste : public TContextoZipFTP {
public:
    QStringList log;
    QStringList historico;
    QStringList mensagens; // "caption|text"
    bool respostaOk = true;
    bool driveA = true;
    bool visivel = true;
    bool automatica = false;
    QSet<QString> opcoes;
    QHash<QString, QString> textos;
    QString logBkp;
    QStringList outros;
    bool progressoVisivel = false;
    QList<qint64> posicoes;

    void AdicionarLog(const QString &linha) override { log << linha; }
    void ProcessarMensagens() override {}
    void RegistraMensagemLog(const QString &m) override { historico << m; }
    bool Mensagem(const QString &texto, const QString &titulo, TIcone, bool) override
    {
        mensagens << titulo + u'|' + texto;
        return respostaOk;
    }
    void CursorEspera(bool) override {}
    void MostrarProgresso(bool v) override { progressoVisivel = v; }
    void DefinirProgresso(qint64 p, qint64) override { posicoes << p; }
    void TextoProgresso(const QString &) override {}
    void MostrarBotaoCancelarFTP(bool) override {}
    void MostrarBotaoFechar(bool) override {}
    bool JanelaVisivel() const override { return visivel; }
    bool JanelaNormal() const override { return true; }
    bool ExecucaoAutomatica() const override { return automatica; }
    bool Opcao(const QString &nome) const override { return opcoes.contains(nome); }
    QString Texto(const QString &nome) const override { return textos.value(nome); }
    void DefinirTexto(const QString &nome, const QString &v) override { textos[nome] = v; }
    QString LogBkp() const override { return logBkp; }
    QStringList OutrosArquivos() const override { return outros; }
    QStringList ListaFTP() const override { return {}; }
    QString ArquivoHistorico() const override { return {}; }
    TDestinoFTP DestinoFTP() const override { return {}; }
    bool DriveDisponivel(QChar) override { return driveA; }
};

const auto escrever = zvtest::writeFile;
const auto ler = zvtest::readFile;

QStringList nomesNoZip(const QString &zip)
{
    QStringList nomes;
    for (const QString &n : zv::archive::ZipArchive::entryNames(zip))
        nomes << QFileInfo(n).fileName();
    return nomes;
}

const QString kFalhaZip = QStringLiteral("ZIP: Seu Backup não finalizou corretamente");
const QString kSucessoZip = QStringLiteral("ZIP: Backup Finalizado.");

} // namespace

class tst_Compactar : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_backup, m_logBkp;

    // A run's files: the backup, the log-database backup, and other files of several kinds.
    void prepararRun(ContextoTeste &c)
    {
        const QString d = m_dir.path();
        m_backup = escrever(d + "/run/BKP20240131_1530.FBK", QByteArray("banco ").repeated(5000));
        m_logBkp = escrever(d + "/run/LOGBKP20240131_1530.FBK", QByteArray("log ").repeated(3000));
        c.textos["edtArquivo"] = m_backup;
        c.logBkp = m_logBkp;
    }

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup() { QDir(m_dir.path()).removeRecursively(); QDir().mkpath(m_dir.path()); }

    void packingPutsTheListedFilesIntoTheArchive_data()
    {
        QTest::addColumn<bool>("ckArquivos");
        QTest::addColumn<bool>("visivel");
        QTest::addColumn<QStringList>("esperados");
        const QStringList base{"BKP20240131_1530.FBK", "LOGBKP20240131_1530.FBK"};
        const QStringList outros{"contrato.doc", "MEMO.DOC", "nota.txt"};
        QTest::newRow("interactive, other files not ticked") << false << true << base;
        QTest::newRow("interactive, other files ticked") << true << true << base + outros;
        QTest::newRow("hidden window (automatic run)") << false << false << base + outros;
    }
    void packingPutsTheListedFilesIntoTheArchive()
    {
        QFETCH(bool, ckArquivos);
        QFETCH(bool, visivel);
        QFETCH(QStringList, esperados);
        ContextoTeste c;
        prepararRun(c);
        const QString d = m_dir.path();
        escrever(d + "/docs/contrato.doc", "a");
        escrever(d + "/docs/MEMO.DOC", "b");
        escrever(d + "/docs/ignorado.txt", "c");
        QDir().mkpath(d + "/docs/pasta.doc"); // a folder matching the pattern is no file
        escrever(d + "/outros/nota.txt", "d");
        c.outros = {d + "/docs/*.doc", d + "/outros/nota.txt", d + "/outros/sumiu.txt"};
        if (ckArquivos)
            c.opcoes << "ckArquivos";
        c.visivel = visivel;

        TCompactar z(c);
        z.CompactarBackup();
        const QString zip = d + "/run/BKP20240131_1530.zip";
        QStringList nomes = nomesNoZip(zip);
        QCOMPARE(nomes, esperados);
        QCOMPARE(c.log, QStringList({"", "ZIP: Aguarde... Incluindo arquivos", kSucessoZip}));
        QCOMPARE(c.historico, QStringList{"Concluído"});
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
        ContextoTeste c;
        const QString pasta = m_dir.path() + (disqueteCancelado ? "/A:" : "/run");
        m_backup = escrever(pasta + "/BKP.FBK", "backup");
        m_logBkp = escrever(pasta + "/LOGBKP.FBK", "log");
        c.textos["edtArquivo"] = m_backup;
        c.logBkp = m_logBkp;
        if (disqueteCancelado) {
            c.driveA = false;
            c.respostaOk = false;
        } else {
            escrever(pasta + "/BKP.zip", "this is not an archive"); // the component cannot open it
        }

        QString excecao;
        try {
            TCompactar(c).CompactarBackup();
        } catch (const zv::Error &e) {
            excecao = e.message();
        }
        QCOMPARE(ler(m_backup), QByteArray("backup"));
        QCOMPARE(ler(m_logBkp), QByteArray("log"));
        QVERIFY(c.log.contains(linhaMantidos));
        QCOMPARE(c.log.last(), kFalhaZip);
        QVERIFY(c.mensagens.last().startsWith("Zip|Erro na realização do Backup !"));
        QCOMPARE(!excecao.isEmpty(), erro);
        if (erro) {
            QVERIFY(excecao.startsWith("O Erro Abaixo foi Enviado pela DLL de Compressão:\r\r("));
            QVERIFY(excecao.endsWith(")\rBackup não foi realizado com Sucesso!"));
            QCOMPARE(c.log.at(2), "ZIP: " + c.historico.first());
        } else {
            QVERIFY(c.mensagens.first().startsWith("Validação|O Disquete não esta no Drive"));
            QVERIFY(c.historico.isEmpty());
        }
    }

    void floppyReadyAfterThePromptPacksAsUsual()
    {
        ContextoTeste c;
        m_backup = escrever(m_dir.path() + "/A:/BKP.FBK", "backup");
        c.textos["edtArquivo"] = m_backup;
        c.driveA = false; // the operator inserts the disk and presses OK
        TCompactar(c).CompactarBackup();
        QCOMPARE(c.log.last(), kSucessoZip);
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
        ContextoTeste c;
        prepararRun(c);
        c.visivel = visivel;
        c.automatica = automatica;
        c.opcoes << opcao;
        TCompactar(c).CompactarBackup();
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
        QTest::newRow("copying, verbose") << int(EventKind::Copying) << true << "Copiando a/b.FBK";
        QTest::newRow("copying, quiet") << int(EventKind::Copying) << false << "";
    }
    void componentMessagesBecomeLogLines()
    {
        QFETCH(int, tipo);
        QFETCH(bool, verbose);
        QFETCH(QString, linha);
        ContextoTeste c;
        if (verbose)
            c.opcoes << "ckVerbose";
        TCompactar(c).ZipMessage({zv::archive::EventKind(tipo), "a/b.FBK"});
        QCOMPARE(c.log, linha.isEmpty() ? QStringList{} : QStringList{linha});
    }

    void verbosePackingNamesEveryFile()
    {
        ContextoTeste c;
        prepararRun(c);
        c.opcoes << "ckVerbose";
        TCompactar(c).CompactarBackup();
        QVERIFY(c.log.contains("Compactando " + TCompactar::NomeGuardado(m_backup)));
        QVERIFY(c.log.contains("Compactando " + TCompactar::NomeGuardado(m_logBkp)));
    }

    void listedExtensionsAreStoredWithoutCompression()
    {
        ContextoTeste c;
        prepararRun(c);
        const QByteArray repetido = QByteArray("x").repeated(100000);
        c.outros = {escrever(m_dir.path() + "/o/dados.GZ", repetido)};
        c.opcoes << "ckArquivos";
        TCompactar(c).CompactarBackup();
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
        zip.add(d + "/bkp/X.zip", lista);

        ContextoTeste c;
        c.textos["edtArquivo"] = d + "/bkp/X.zip";
        TCompactar z(c);
        QString p = "stale", l = "stale";
        QVERIFY(z.ExtrairBackup(p, l));
        QCOMPARE(z.BKPDIR, d + "/bkp/BKP");
        QCOMPARE(p, principal.isEmpty() ? QString() : z.BKPDIR + "/" + principal);
        QCOMPARE(l, log.isEmpty() ? QString() : z.BKPDIR + "/" + log);
        QCOMPARE(c.log, QStringList({"ZIP: Aguarde... Extraindo arquivos", "ZIP: Arquivos Extraidos com Sucesso"}));
        for (const QString &e : entradas)
            QCOMPARE(ler(z.BKPDIR + "/" + QFileInfo(e).fileName()), e.toUtf8());
    }

    void secondExtractionOverwritesInTheKeptFolder()
    {
        ContextoTeste c;
        prepararRun(c);
        TCompactar(c).CompactarBackup();
        const QString zip = m_dir.path() + "/run/BKP20240131_1530.zip";
        c.textos["edtArquivo"] = zip;
        c.log.clear();
        QString p, l;
        TCompactar z(c);
        QVERIFY(z.ExtrairBackup(p, l));
        QCOMPARE(QFileInfo(p).fileName(), QString("BKP20240131_1530.FBK"));
        QCOMPARE(QFileInfo(l).fileName(), QString("LOGBKP20240131_1530.FBK"));
        escrever(p, "changed after the first extraction");

        c.log.clear();
        QVERIFY(z.ExtrairBackup(p, l));
        QCOMPARE(c.log, QStringList({"ZIP: Aguarde... Extraindo arquivos",
                                     "ZIP: Não foi possível Remover o Diretório \"" + z.BKPDIR + "\"",
                                     "ZIP: Arquivos Extraidos com Sucesso"}));
        QCOMPARE(ler(p), QByteArray("banco ").repeated(5000));
    }

    void hostileEntryNamesLandInsideTheExtractionFolder()
    {
        const QString d = m_dir.path() + "/a/b";
        QDir().mkpath(d);
        QFile::copy(QStringLiteral(ZV_FIXTURES_DIR "/zip-hostile-names.zip"), d + "/X.zip");
        ContextoTeste c;
        c.textos["edtArquivo"] = d + "/X.zip";
        QString p, l;
        QVERIFY(TCompactar(c).ExtrairBackup(p, l));
        QCOMPARE(QDir(d).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"BKP", "X.zip"}));
        QCOMPARE(QDir(m_dir.path() + "/a").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"b"});
        QCOMPARE(QDir(d + "/BKP").count(), 2u + 7u);
    }

    void damagedArchiveFailsTheExtraction()
    {
        ContextoTeste c;
        c.textos["edtArquivo"] = escrever(m_dir.path() + "/X.zip", "not an archive");
        QString p, l;
        QVERIFY_THROWS_EXCEPTION(zv::Error, TCompactar(c).ExtrairBackup(p, l));
        QCOMPARE(c.log.last(), QString("ZIP: Falha ao Extrair Arquivos"));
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
