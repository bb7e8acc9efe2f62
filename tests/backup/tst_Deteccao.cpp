/*
 * Tests that work out which product is installed from the settings files found in a folder, and
 * that build that product's database connection from those files. Before each test, init creates a
 * fresh temporary folder and points the accounts-file lookup at it, so passwords come from
 * built-in defaults unless a test writes its own accounts file there. Each case writes its
 * settings files with gravar, then builds TZorvantiInterno or TZorvantiConexoes, or calls
 * CarregarConexao, always with the fixed date k2024 so that year-dependent paths are predictable.
 * The last group checks the helpers that split a server-side database path into folder and name
 * and place SYSTEM.DAT beside it.
 */
#include "backup/core/uContasInternas.h"
#include "backup/core/uTZorvantiConexoes.h"
#include "backup/core/uTZorvantiInterno.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Replaces the whole file with conteudo. If the open fails, QVERIFY2 records a failure naming the
// file, but it returns only from this helper, so the calling test keeps running.
void gravar(const QString &arquivo, const QByteArray &conteudo)
{
    QFile f(arquivo);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(arquivo));
    f.write(conteudo);
}

// A fixed "today" for the connection loader. Rows with no ANO key expect 2024 in their paths, such
// as ARQ2024\PLAX2024.FDB, so the results never depend on the real date.
const QDate k2024(2024, 5, 17);

} // namespace

class tst_Deteccao : public QObject {
    Q_OBJECT

private slots:
    void init();
    void detectaPrimeiraLinhaComArquivo_data();
    void detectaPrimeiraLinhaComArquivo();
    void colunasDaLinhaDetectada();
    void conexaoPorLinha_data();
    void conexaoPorLinha();
    void semArquivoFicaPlaxComPadroes();
    void textosDaJanela();
    void leArquivoWindows1252();
    void senhasVemDoArquivoDeContas();
    void caminhosDoServidor_data();
    void caminhosDoServidor();

private:
    // Held by unique_ptr so that init can replace it for every test and data row. Reassigning
    // destroys the previous QTemporaryDir, which removes that folder by default.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The path of the current temporary folder, kept so each test can build file names from it.
    QString m_pasta;
};

// Qt calls init before every test function and before every data row, so no settings file from one
// case can leak into the next.
void tst_Deteccao::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_pasta = m_dir->path();
    // The accounts file of the test's own folder, so that nothing beside the test binary counts.
    TContasInternas::DefinirPasta(m_pasta);
}

void tst_Deteccao::detectaPrimeiraLinhaComArquivo_data()
{
    QTest::addColumn<QStringList>("arquivos");
    QTest::addColumn<int>("sistema");
    // A null QString in the expected column lets the comparison below expect ArquivoIni() to be a
    // null string rather than a path.
    QTest::addColumn<QString>("arquivoIni"); // name of the file found; empty: none

    QTest::newRow("nenhum") << QStringList{} << int(vaqPLAX) << QString();
    QTest::newRow("yux vence drev") << QStringList{"drev.ini", "yuxcon.ini"} << int(vaqYUX) << "yuxcon.ini";
    QTest::newRow("ZIF.ini e VESP") << QStringList{"ZIF.ini"} << int(vaqVESP) << "ZIF.ini";
    QTest::newRow("servidor ZIF antes de ZIF.ini")
        << QStringList{"ZIF.ini", "ZORVANTI_ZIF_SERVER.ini"} << int(vaqZIF) << "ZORVANTI_ZIF_SERVER.ini";
    QTest::newRow("plax vence wusk") << QStringList{"WUSK.ini", "plax.ini"} << int(vaqPLAX) << "plax.ini";
    QTest::newRow("ultima linha") << QStringList{"TUXAR.ini"} << int(vaqTUXAR) << "TUXAR.ini";
    QTest::newRow("caixa diferente") << QStringList{"YUXCON.INI"} << int(vaqYUX) << "YUXCON.INI";
    QTest::newRow("outro nome nao conta") << QStringList{"yuxcon.ini.bak", "jeqd.ini"} << int(vaqPLAX) << QString();
}

// Only the file name matters here, so every file gets the same one-section body.
void tst_Deteccao::detectaPrimeiraLinhaComArquivo()
{
    QFETCH(QStringList, arquivos);
    QFETCH(int, sistema);
    QFETCH(QString, arquivoIni);
    for (const QString &a : arquivos)
        gravar(m_pasta + u'/' + a, "[X]\n");
    // A folder named like a settings file is not a settings file.
    QDir(m_pasta).mkdir(QStringLiteral("drev.ini"));

    const TZorvantiInterno interno(m_pasta);
    QCOMPARE(int(interno.Sistema()), sistema);
    // ArquivoIni is the folder plus the name exactly as written on disk, so the "caixa diferente"
    // row expects the upper-case YUXCON.INI.
    QCOMPARE(interno.ArquivoIni(), arquivoIni.isEmpty() ? QString() : m_pasta + u'/' + arquivoIni);
}

// An empty yuxcon.ini is enough to select the YUX row. Every value checked here comes from the
// detected row, not from the file's contents.
void tst_Deteccao::colunasDaLinhaDetectada()
{
    gravar(m_pasta + QStringLiteral("/yuxcon.ini"), "");
    const TZorvantiInterno yux(m_pasta);
    QCOMPARE(yux.TabelaTabdef(), QStringLiteral("SCRIPTS"));
    QCOMPARE(yux.CampoTabdef(), QStringLiteral("CODIGO"));
    QCOMPARE(yux.PrefixoVersaoTabdef(), QStringLiteral("7.0.3."));
    QCOMPARE(yux.InstaladorTabdef(), QStringLiteral("YUXDEF7.exe"));
    QCOMPARE(yux.NomeInstalador(), QStringLiteral("YUXDEF7"));
    QCOMPARE(yux.ArquivoXml(), QStringLiteral("YUXDOW.xml"));
    QCOMPARE(yux.SiglaSite(), QStringLiteral("YUX"));
    QCOMPARE(yux.ConexaoTABDEFOffLine(), QStringLiteral("localhost:C:\\Zorvanti\\YUX_7\\YUX_DADOS\\YUXDEF.FDB"));
    // Only checked for being non-empty, so the test is not tied to the online connection string.
    QVERIFY(!yux.ConexaoTABDEFOnLine().isEmpty());

    // Without any settings file every column stays empty, the detected row included.
    const TZorvantiInterno nada(m_pasta + QStringLiteral("/vazia-inexistente"));
    // The fallback reports PLAX as the product, yet the empty checks below show that no PLAX row
    // values are filled in.
    QCOMPARE(nada.Sistema(), vaqPLAX);
    QVERIFY(nada.InstaladorTabdef().isEmpty());
    QVERIFY(nada.ServidorExe().isEmpty());
    QVERIFY(nada.NomeInstalador().isEmpty());
}

// Each row gives a product's settings file and the connection expected from it. The servidor
// column joins the host and the port with '/' when a port is set (srv01 with PORTA=3051 gives
// "srv01/3051"), while porta holds the port alone. SYSTEM.DAT is always expected in the same
// folder as the FDB. The user column selects which default password the test expects.
void tst_Deteccao::conexaoPorLinha_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("sigla");
    QTest::addColumn<QString>("servidor"); // the window's server text (with the port)
    QTest::addColumn<QString>("porta");
    QTest::addColumn<QString>("caminhoFDB");
    QTest::addColumn<QString>("caminhoDAT");
    QTest::addColumn<QString>("usuario");

    // The path YUX rows expect when the file has no Caminho key.
    const QString yuxPadrao = QStringLiteral("C:\\ZORVANTI\\YUX_7\\YUX_DADOS\\YUX.FDB");
    const QString yuxDat = QStringLiteral("C:\\ZORVANTI\\YUX_7\\YUX_DADOS\\SYSTEM.DAT");

    // For YUX, a PROTOCOLO other than 2, and an unreadable one such as "tcp", gives localhost and
    // ignores NOME.
    QTest::newRow("yux protocolo 1 ignora NOME")
        << "yuxcon.ini" << QByteArray("[SERVIDOR]\nPROTOCOLO=1\nNOME=srv01\n") << "YUX" << "localhost" << ""
        << yuxPadrao << yuxDat << "VAQYUX";
    QTest::newRow("yux protocolo 2 usa NOME")
        << "yuxcon.ini" << QByteArray("[SERVIDOR]\nPROTOCOLO=2\nNOME=srv01\n") << "YUX" << "srv01" << ""
        << yuxPadrao << yuxDat << "VAQYUX";
    QTest::newRow("yux com porta")
        << "yuxcon.ini" << QByteArray("[SERVIDOR]\nPROTOCOLO=2\nNOME=srv01\nPORTA=3051\n") << "YUX" << "srv01/3051"
        << "3051" << yuxPadrao << yuxDat << "VAQYUX";
    QTest::newRow("yux protocolo ilegivel conta 1")
        << "yuxcon.ini" << QByteArray("[SERVIDOR]\nPROTOCOLO=tcp\nNOME=srv01\n") << "YUX" << "localhost" << ""
        << yuxPadrao << yuxDat << "VAQYUX";
    QTest::newRow("yux protocolo 2 sem NOME")
        << "yuxcon.ini" << QByteArray("[SERVIDOR]\nPROTOCOLO=2\n") << "YUX" << "localhost" << "" << yuxPadrao
        << yuxDat << "VAQYUX";
    // Section and key names are matched without regard to case: [yux]/caminho and [servidor]/nome
    // behave like their upper-case forms.
    QTest::newRow("yux caminho e nomes sem caixa")
        << "yuxcon.ini" << QByteArray("[yux]\ncaminho=C:\\Dados\\YUX.FDB\n[servidor]\nprotocolo=2\nnome=srv02\n")
        << "YUX" << "srv02" << "" << "C:\\Dados\\YUX.FDB" << "C:\\Dados\\SYSTEM.DAT" << "VAQYUX";
    QTest::newRow("yux caminho do Linux")
        << "yuxcon.ini" << QByteArray("[YUX]\nCaminho=/srv/firebird/YUX.FDB\n") << "YUX" << "localhost" << ""
        << "/srv/firebird/YUX.FDB" << "/srv/firebird/SYSTEM.DAT" << "VAQYUX";
    // PLAX builds its path as Caminho_Base_Dados + ARQ<year>\PLAX<year>.FDB. Without ANO the year
    // is taken from k2024; with ANO=2019 the path becomes D:\Base\ARQ2019\PLAX2019.FDB.
    QTest::newRow("plax sem ANO usa o ano corrente")
        << "plax.ini" << QByteArray("[PLAX]\nCaminho_Base_Dados=D:\\Base\\\n") << "PLAX" << "localhost" << ""
        << "D:\\Base\\ARQ2024\\PLAX2024.FDB" << "D:\\Base\\ARQ2024\\SYSTEM.DAT" << "PIIROGJ1";
    QTest::newRow("plax com ANO")
        << "plax.ini" << QByteArray("[PLAX]\nServidor=srvp\nCaminho_Base_Dados=D:\\Base\\\nANO=2019\n") << "PLAX"
        << "srvp" << "" << "D:\\Base\\ARQ2019\\PLAX2019.FDB" << "D:\\Base\\ARQ2019\\SYSTEM.DAT" << "PIIROGJ1";
    // DREV takes its port from PORTACON rather than PORTA, and adds BOLQ_DADOS\DREVDADOS.FDB to
    // the base folder.
    QTest::newRow("drev com PORTACON")
        << "drev.ini" << QByteArray("[DREV]\nServidor=srvd\nCaminho_Base_Dados=E:\\\nPORTACON=3055\n") << "DREV"
        << "srvd/3055" << "3055" << "E:\\BOLQ_DADOS\\DREVDADOS.FDB" << "E:\\BOLQ_DADOS\\SYSTEM.DAT" << "SYSDBA";
    // Here Porta=1 leaves both the port and the server suffix empty, while the VESP row below,
    // with Porta=3052, does use its port.
    QTest::newRow("zif")
        << "ZORVANTI_ZIF_SERVER.ini" << QByteArray("[ZIF]\nServidor=srvz\nCaminho_Base_Dados=C:\\Z\\\nPorta=1\n")
        << "ZIF" << "srvz" << "" << "C:\\Z\\DADOS\\ZIF.FDB" << "C:\\Z\\DADOS\\SYSTEM.DAT" << "SYSDBA";
    QTest::newRow("kwo") << "ZORVANTI_KWO_SERVER.ini" << QByteArray("[KWO]\nCaminho_Base_Dados=C:\\K\\\n") << "KWO"
                         << "localhost" << "" << "C:\\K\\DADOS\\KWO.FDB" << "C:\\K\\DADOS\\SYSTEM.DAT" << "SYSDBA";
    // VESP and JEQD read a different section from their own: the [VESP] and [JEQD] sections with
    // Servidor=errado must be ignored.
    QTest::newRow("vesp le a secao ZIF")
        << "ZIF.ini" << QByteArray("[VESP]\nServidor=errado\n[ZIF]\nServidor=srvv\nCaminho_Base_Dados=C:\\V\\\nPorta=3052\n")
        << "VESP" << "srvv/3052" << "3052" << "C:\\V\\SECRETARIA.FDB" << "C:\\V\\SYSTEM.DAT" << "SYSDBA";
    QTest::newRow("gux") << "ZORVANTI_GUX_SERVER.ini" << QByteArray("[GUX]\nCaminho_Base_Dados=C:\\G\\\n") << "GUX"
                         << "localhost" << "" << "C:\\G\\DADOS\\GUX.FDB" << "C:\\G\\DADOS\\SYSTEM.DAT" << "SYSDBA";
    QTest::newRow("jeqd le a secao JEQ")
        << "ZORVANTI_JEQD_SERVER.ini" << QByteArray("[JEQD]\nServidor=errado\n[JEQ]\nServidor=srvj\nCaminho_Base_Dados=C:\\J\\\n")
        << "JEQD" << "srvj" << "" << "C:\\J\\DADOS\\JEQ.FDB" << "C:\\J\\DADOS\\SYSTEM.DAT" << "SYSDBA";
    QTest::newRow("wusk") << "WUSK.ini" << QByteArray("[WUSK]\nCaminho_Base_Dados=C:\\W\\\n") << "WUSK" << "localhost"
                          << "" << "C:\\W\\DADOS\\WUSK.FDB" << "C:\\W\\DADOS\\SYSTEM.DAT" << "PIIROGJ1";
    // TUXAR puts the year in both the folder and the file name: ANO=2021 gives
    // DADOS2021\TUXAR2021.FDB.
    QTest::newRow("tuxar com ANO")
        << "TUXAR.ini" << QByteArray("[TUXAR]\nCaminho_Base_Dados=C:\\T\\\nANO=2021\n") << "TUXAR" << "localhost" << ""
        << "C:\\T\\DADOS2021\\TUXAR2021.FDB" << "C:\\T\\DADOS2021\\SYSTEM.DAT" << "SYSDBA";
    // A Servidor value that is only blanks becomes localhost. With no Caminho_Base_Dados the path
    // stays relative.
    QTest::newRow("servidor em branco vira localhost")
        << "drev.ini" << QByteArray("[DREV]\nServidor=   \n") << "DREV" << "localhost" << ""
        << "BOLQ_DADOS\\DREVDADOS.FDB" << "BOLQ_DADOS\\SYSTEM.DAT" << "SYSDBA";
    // Both double and single quotes are stripped, and the blank inside the value is kept.
    QTest::newRow("valor entre aspas perde as aspas")
        << "drev.ini" << QByteArray("[DREV]\nServidor=\"srv aspas\"\nCaminho_Base_Dados='C:\\Meus Dados\\'\n")
        << "DREV" << "srv aspas" << "" << "C:\\Meus Dados\\BOLQ_DADOS\\DREVDADOS.FDB"
        << "C:\\Meus Dados\\BOLQ_DADOS\\SYSTEM.DAT" << "SYSDBA";
}

// The expected password is whatever the accounts lookup returns for the expected user. Because
// init pointed that lookup at an empty folder, this is the built-in default, which must not be
// empty.
void tst_Deteccao::conexaoPorLinha()
{
    QFETCH(QString, arquivo);
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, sigla);
    QFETCH(QString, servidor);
    QFETCH(QString, porta);
    QFETCH(QString, caminhoFDB);
    QFETCH(QString, caminhoDAT);
    QFETCH(QString, usuario);
    gravar(m_pasta + u'/' + arquivo, conteudo);

    const TConexaoCarregada c = CarregarConexao(m_pasta, k2024);
    QCOMPARE(c.sSiglaSistema, sigla);
    QCOMPARE(c.campos.sServidor, servidor);
    QCOMPARE(c.campos.sPorta, porta);
    QCOMPARE(c.campos.sCaminhoFDB, caminhoFDB);
    QCOMPARE(c.campos.sCaminhoDAT, caminhoDAT);
    QCOMPARE(c.campos.sUsuario, usuario);
    QCOMPARE(c.campos.sSenha, TContasInternas::SenhaBanco(usuario));
    QVERIFY(!c.campos.sSenha.isEmpty());
}

// With no settings file at all, both the connection class and the loader fall back to PLAX with
// localhost, no port, and a relative path dated from k2024.
void tst_Deteccao::semArquivoFicaPlaxComPadroes()
{
    const TZorvantiConexoes conexao(m_pasta, k2024);
    QCOMPARE(conexao.Sistema(), vaqPLAX);
    QCOMPARE(conexao.SiglaSistema(), QStringLiteral("PLAX"));
    QCOMPARE(conexao.Servidor(), QStringLiteral("localhost"));
    QCOMPARE(conexao.CaminhoFDB(), QStringLiteral("ARQ2024\\PLAX2024.FDB"));
    QVERIFY(conexao.Porta().isEmpty());

    const TConexaoCarregada c = CarregarConexao(m_pasta, k2024);
    QVERIFY(c.sCaption.endsWith(QStringLiteral("[PLAX]")));
    QCOMPARE(c.campos.sCaminhoDAT, QStringLiteral("ARQ2024\\SYSTEM.DAT"));
}

// All four window texts are built from the detected acronym.
void tst_Deteccao::textosDaJanela()
{
    gravar(m_pasta + QStringLiteral("/yuxcon.ini"), "[SERVIDOR]\nPROTOCOLO=2\nNOME=srv01\nPORTA=3051\n");
    const TConexaoCarregada c = CarregarConexao(m_pasta, k2024);
    QCOMPARE(c.sCaption, QStringLiteral("Zorvanti S/C Ltda. - Software [YUX]"));
    QCOMPARE(c.sLbSis, QStringLiteral("YUX"));
    QCOMPARE(c.sTituloBalao, QStringLiteral("YUX Backup - Zorvanti"));
    QCOMPARE(c.sHint, QStringLiteral("YUX Backup - Zorvanti"));
}

// The bytes are copied as they are, so the test reads the real encoding. The CRLF check fails
// early if the stored fixture lost its Windows line endings. The expected strings show that the
// accented names are decoded from Windows-1252 and that the port 3050 is appended to the server.
void tst_Deteccao::leArquivoWindows1252()
{
    // Written on Windows: CRLF lines, Windows-1252 bytes for the accented folder name.
    QFile fixture(QStringLiteral(ZV_FIXTURES_DIR "/config-windows1252/drev.ini"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    QVERIFY(bytes.contains("\r\n"));
    gravar(m_pasta + QStringLiteral("/drev.ini"), bytes);

    const TConexaoCarregada c = CarregarConexao(m_pasta, k2024);
    QCOMPARE(c.campos.sCaminhoFDB, QStringLiteral("C:\\Gestão Contábil\\BOLQ_DADOS\\DREVDADOS.FDB"));
    QCOMPARE(c.campos.sServidor, QStringLiteral("servidor-são-paulo/3050"));
}

// Looking up a user ignores case, and an unknown user gives an empty password.
void tst_Deteccao::senhasVemDoArquivoDeContas()
{
    // Built-in defaults while there is no accounts file.
    QCOMPARE(TContasInternas::SenhaBanco(QStringLiteral("PIIROGJ1")), QStringLiteral("vuzo"));
    QCOMPARE(TContasInternas::SenhaBanco(QStringLiteral("VAQYUX")), QStringLiteral("gax"));
    QCOMPARE(TContasInternas::SenhaBanco(QStringLiteral("SYSDBA")), QStringLiteral("plonkvesh"));
    QCOMPARE(TContasInternas::SenhaBanco(QStringLiteral("sysdba")), QStringLiteral("plonkvesh"));
    QVERIFY(TContasInternas::SenhaBanco(QStringLiteral("OUTRO")).isEmpty());

    // The file (found without regard to the case of its name, sections and keys) overrides them;
    // an empty value leaves the default.
    gravar(m_pasta + QStringLiteral("/backupcontas.INI"),
           "[banco]\r\nsysdba=trocada\r\nVAQYUX=\r\nNOVO=n1\r\n[FTP]\r\nSenha=f1\r\n");
    QCOMPARE(TContasInternas::SenhaBanco(QStringLiteral("SYSDBA")), QStringLiteral("trocada"));
    QCOMPARE(TContasInternas::SenhaBanco(QStringLiteral("VAQYUX")), QStringLiteral("gax"));
    QCOMPARE(TContasInternas::SenhaBanco(QStringLiteral("PIIROGJ1")), QStringLiteral("vuzo"));
    QCOMPARE(TContasInternas::SenhaBanco(QStringLiteral("novo")), QStringLiteral("n1"));
    // Valor(section, key, fallback) returns the fallback only when the key is missing, as the
    // Usuario case shows.
    QCOMPARE(TContasInternas::Valor(QStringLiteral("ftp"), QStringLiteral("SENHA"), QStringLiteral("p")),
             QStringLiteral("f1"));
    QCOMPARE(TContasInternas::Valor(QStringLiteral("FTP"), QStringLiteral("Usuario"), QStringLiteral("p")),
             QStringLiteral("p"));

    // The connection of a detected product takes its password from the same place.
    gravar(m_pasta + QStringLiteral("/drev.ini"), "[DREV]\n");
    QCOMPARE(CarregarConexao(m_pasta, k2024).campos.sSenha, QStringLiteral("trocada"));
}

// The last separator, whether '\' or '/', splits the folder (which keeps the separator) from the
// name. In "C:\a/b\YUX.FDB" the last separator is the backslash before YUX, so the folder is
// "C:\a/b\". A drive with no separator ("C:") counts as the folder. An empty path gives an empty
// folder and name and a bare SYSTEM.DAT.
void tst_Deteccao::caminhosDoServidor_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("pasta");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("dat");

    QTest::newRow("windows") << "C:\\Dados\\YUX.FDB" << "C:\\Dados\\" << "YUX.FDB" << "C:\\Dados\\SYSTEM.DAT";
    QTest::newRow("linux") << "/srv/db/YUX.FDB" << "/srv/db/" << "YUX.FDB" << "/srv/db/SYSTEM.DAT";
    QTest::newRow("misturado") << "C:\\a/b\\YUX.FDB" << "C:\\a/b\\" << "YUX.FDB" << "C:\\a/b\\SYSTEM.DAT";
    QTest::newRow("ultima barra normal") << "C:\\a\\b/YUX.FDB" << "C:\\a\\b/" << "YUX.FDB" << "C:\\a\\b/SYSTEM.DAT";
    QTest::newRow("unc") << "\\\\srv\\d\\YUX.FDB" << "\\\\srv\\d\\" << "YUX.FDB" << "\\\\srv\\d\\SYSTEM.DAT";
    QTest::newRow("so o nome") << "YUX.FDB" << "" << "YUX.FDB" << "SYSTEM.DAT";
    QTest::newRow("unidade sem barra") << "C:YUX.FDB" << "C:" << "YUX.FDB" << "C:SYSTEM.DAT";
    QTest::newRow("vazio") << "" << "" << "" << "SYSTEM.DAT";
}

void tst_Deteccao::caminhosDoServidor()
{
    QFETCH(QString, caminho);
    QFETCH(QString, pasta);
    QFETCH(QString, nome);
    QFETCH(QString, dat);
    QCOMPARE(PastaCaminhoServidor(caminho), pasta);
    QCOMPARE(NomeCaminhoServidor(caminho), nome);
    QCOMPARE(CaminhoDAT(caminho), dat);
}

// Runs with a QCoreApplication and no GUI. The moc include is required because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_Deteccao)
#include "tst_Deteccao.moc"
