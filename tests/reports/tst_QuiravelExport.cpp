/*
 * Runs the command-line exporter as a separate process against a Firebird test database that
 * initTestCase fills with a VENDAS table, a folder 'Vendas' and two stored reports. exportar
 * starts the program with the connection arguments from base plus each test's own arguments, and
 * returns the exit code and the standard error text. Layout files are written into m_pasta by
 * escreverLayout, and the PDF text is read back with pdftotext for content checks. The error cases
 * check the exit code and message, and also that a failed run leaves no output file or sibling of
 * it behind.
 */
#include "BancoRepositorio.h"

#include "platform/firebird/Attachment.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

// The exporter as scripts run it: a real product database with the repository and a sales
// table, stored layouts and layout files, and the PDF's text read back with pdftotext.
class tst_QuiravelExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void storedReportToPdf();
    void layoutFileWithTheScriptFunctions();
    void errorsLeaveNoOutput_data();
    void errorsLeaveNoOutput();

private:
    // Exit code of a run, or -1 when the process did not exit normally, plus everything it wrote
    // to standard error.
    struct Resultado {
        int saida;
        QString erros;
    };
    Resultado exportar(const QStringList &args);
    QStringList base() const;
    QString escreverLayout(const QString &nome, const QByteArray &conteudo);
    static QString textoPdf(const QString &arquivo);

    // Server details, database path and output folder, all set once in initTestCase and shared by
    // every test.
    zvtest::FirebirdServer m_fb;
    QString m_banco;
    QString m_pasta;
};

namespace {

// The list-with-sums fixture reading its rows from the sales table, from a given amount up.
QByteArray layoutVendas(const QString &sql = QStringLiteral("select NOME, VALOR from VENDAS where VALOR &gt;= :MINIMO order by NOME"))
{
    // The fixture is read as bytes, and a data page holding the query with a float parameter
    // MINIMO is inserted just before the first report page. The SQL goes into an XML attribute,
    // which is why its comparison is written as &gt;=.
    QFile f(QStringLiteral(ZV_FIXTURES_DIR "/report-list-with-sums.fr3"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture report-list-with-sums.fr3 missing");
    QByteArray xml = f.readAll();
    const QByteArray dados = "<TfrxDataPage Name=\"Data\" Height=\"1000\" Width=\"1000\">\n"
                             "    <TfrxDBXQuery Name=\"Vendas\" UserName=\"Q1\" SQL.Text=\"" + sql.toUtf8() + "\">\n"
                             "      <Parameters><item Name=\"MINIMO\" DataType=\"ftFloat\"/></Parameters>\n"
                             "    </TfrxDBXQuery>\n  </TfrxDataPage>\n  ";
    xml.insert(xml.indexOf("<TfrxReportPage"), dados);
    return xml;
}

QString literal(QByteArray bytes)
{
    // Doubles each single quote so the layout can be embedded in the SQL string literal of the
    // INSERT in initTestCase.
    return QString::fromUtf8(bytes).replace(u'\'', QStringLiteral("''"));
}

} // namespace

void tst_QuiravelExport::initTestCase()
{
    // The rows are Ana 1452, Bruno 5.5 and Cecília 100.25. 'Por cliente' stores a valid layout,
    // while 'Quebrado' stores plain text so the invalid-layout case has something to load.
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    m_fb = fb;
    m_banco = bancoteste::criar(fb, QStringLiteral("exportar"),
        {QStringLiteral("create table VENDAS (NOME varchar(40), VALOR numeric(15,2))"),
         QStringLiteral("insert into VENDAS values ('Ana', 1452)"),
         QStringLiteral("insert into VENDAS values ('Bruno', 5.5)"),
         QStringLiteral("insert into VENDAS values ('Cecília', 100.25)"),
         QStringLiteral("insert into FR_PASTAS (CODIGO, NOME) values (1, 'Vendas')"),
         QStringLiteral("insert into FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO, LAYOUT) values (1, 0, 'Por cliente', 0, 0, '%1')")
             .arg(literal(layoutVendas())),
         QStringLiteral("insert into FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO, LAYOUT) values (1, 0, 'Quebrado', 0, 0, 'nada disso')")});
    m_pasta = fb.makeFolder(QStringLiteral("exportar-saida"));
}

QStringList tst_QuiravelExport::base() const
{
    // Connection string, user and password come first, then the client library passed through
    // --client.
    return {zv::fb::connectionString(m_fb.serverText(), m_banco), m_fb.user, m_fb.password, QStringLiteral("--client"), m_fb.clientLib};
}

tst_QuiravelExport::Resultado tst_QuiravelExport::exportar(const QStringList &args)
{
    QProcess p;
    p.setProgram(QStringLiteral(ZV_QUIRAVEL_EXPORT));
    p.setArguments(args);
    p.start();
    // Waits up to 120 seconds. A crash maps to -1 so it can never match an expected exit code.
    if (!p.waitForFinished(120000))
        qFatal("quiravel-export did not finish");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

QString tst_QuiravelExport::escreverLayout(const QString &nome, const QByteArray &conteudo)
{
    const QString caminho = m_pasta + u'/' + nome;
    QFile f(caminho);
    // A short write is treated like a failed open and stops the whole run.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        qFatal("cannot write %s", qPrintable(caminho));
    return caminho;
}

QString tst_QuiravelExport::textoPdf(const QString &arquivo)
{
    QProcess p;
    // "-layout" keeps the page columns, and "-" sends the text to standard output; an empty string
    // on timeout or failure makes the content checks fail while printing what was read.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

void tst_QuiravelExport::storedReportToPdf()
{
    const QString saida = m_pasta + QStringLiteral("/vendas.pdf");
    // With MINIMO=10, Bruno's 5.5 is left out, so the total is 1452 + 100.25 = 1552.25, printed
    // with a dot for thousands and a comma for decimals.
    const Resultado r = exportar(base() + QStringList{"--report", "Vendas/Por cliente", "--param", "MINIMO=10", "--format", "pdf",
                                                      "--output", saida});
    QVERIFY2(r.saida == 0, qPrintable(r.erros));
    const QString texto = textoPdf(saida);
    QVERIFY2(texto.contains(QStringLiteral("Lista de vendas")), qPrintable(texto));
    QVERIFY(texto.contains(QStringLiteral("Ana")));
    QVERIFY(texto.contains(QStringLiteral("Cecília")));
    QVERIFY(texto.contains(QStringLiteral("1.452,00")));
    QVERIFY2(!texto.contains(QStringLiteral("Bruno")), qPrintable(texto)); // below the given minimum
    QVERIFY(texto.contains(QStringLiteral("Total: 1.552,25")));
    QVERIFY(texto.contains(QStringLiteral("Página 1 de 1")));
    // Only the output itself is left in the folder.
    const QStringList sobra = QDir(m_pasta).entryList({QStringLiteral("vendas*")}, QDir::Files);
    QCOMPARE(sobra, QStringList{QStringLiteral("vendas.pdf")});
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {saida});
    QVERIFY(info.waitForFinished(30000));
    // The author text printed by pdfinfo comes from the exporter's fixed document information.
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("Zorvanti S/C Ltda. - Software")));
}

void tst_QuiravelExport::layoutFileWithTheScriptFunctions()
{
    // An IBX query filtered on QUEM, and a memo calling the script functions ValorExtenso and
    // YUXNomeMesFR.
    const QString layout = escreverLayout(QStringLiteral("funcoes.fr3"), R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4">
  <TfrxDataPage Name="Data" Height="1000" Width="1000">
    <TfrxIBXQuery Name="Vendas" UserName="Q1" SQL.Text="select NOME, VALOR from VENDAS where NOME = :QUEM">
      <Parameters><item Name="QUEM" DataType="ftString"/></Parameters>
    </TfrxIBXQuery>
  </TfrxDataPage>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="20" Width="718" DataSet="Q1" DataSetName="Q1">
      <TfrxMemoView Name="mmA" Left="0" Top="0" Width="700" Height="18" Text="[Q1.&#34;NOME&#34;]: [ValorExtenso(&#60;Q1.&#34;VALOR&#34;&#62;)], [YUXNomeMesFR(13)]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)");
    const QString saida = m_pasta + QStringLiteral("/funcoes.pdf");
    // "PDF" in upper case is accepted as a format, and QUEM=Ana selects only the 1452 row.
    const Resultado r = exportar(base() + QStringList{"--layout", layout, "--param", "QUEM=Ana", "--format", "PDF", "--output", saida});
    QVERIFY2(r.saida == 0, qPrintable(r.erros));
    // simplified collapses the line breaks and padding that -layout adds, so the sentence can be
    // matched in one piece.
    const QString texto = textoPdf(saida).simplified();
    QVERIFY2(texto.contains(QStringLiteral("Ana: mil quatrocentos e cinquenta e dois reais, 13º Salário")), qPrintable(texto));
}

void tst_QuiravelExport::errorsLeaveNoOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("saida");
    QTest::addColumn<QString>("mensagem");
    const QStringList pdf{"--format", "pdf"};
    QTest::newRow("unknown report") << QStringList{"--report", "Vendas/Nenhum", "--param", "MINIMO=1"} + pdf << 3
                                    << QStringLiteral("O relatório \"Nenhum\" não existe na pasta \"Vendas\".");
    QTest::newRow("unknown folder") << QStringList{"--report", "Compras/Por cliente"} + pdf << 3
                                    << QStringLiteral("A pasta \"Compras\" não existe.");
    QTest::newRow("stored layout not a layout") << QStringList{"--report", "Vendas/Quebrado"} + pdf << 3 << QStringLiteral("Layout inválido");
    QTest::newRow("layout file missing") << QStringList{"--layout", "/nao/existe.fr3"} + pdf << 3
                                         << QStringLiteral("Não foi possível abrir o layout");
    QTest::newRow("missing parameter") << QStringList{"--report", "Vendas/Por cliente"} + pdf << 4
                                       << QStringLiteral("Falta o valor do parâmetro MINIMO");
    // Parameter names are case-sensitive, so "minimo" leaves MINIMO without a value.
    QTest::newRow("parameter name is exact") << QStringList{"--report", "Vendas/Por cliente", "--param", "minimo=1"} + pdf << 4
                                             << QStringLiteral("Falta o valor do parâmetro MINIMO");
    QTest::newRow("failed query") << QStringList{"--layout", "@consulta-falha", "--param", "MINIMO=1"} + pdf << 5
                                  << QStringLiteral("Não foi possível preparar o relatório");
    // The broken expression is reported with the name of the memo that holds it.
    QTest::newRow("malformed expression") << QStringList{"--layout", "@expressao-falha", "--param", "MINIMO=1"} + pdf << 5
                                          << QStringLiteral("mmValor");
    QTest::newRow("unknown format") << QStringList{"--report", "Vendas/Por cliente", "--param", "MINIMO=1", "--format", "doc"} << 2
                                    << QStringLiteral("Formato desconhecido: \"doc\"");
    QTest::newRow("unwritable output") << QStringList{"--report", "Vendas/Por cliente", "--param", "MINIMO=1", "--output",
                                                      "@arquivo/sub/saida.pdf"} + pdf << 6
                                       << QStringLiteral("Não foi possível gravar");
}

void tst_QuiravelExport::errorsLeaveNoOutput()
{
    QFETCH(QStringList, args);
    QFETCH(int, saida);
    QFETCH(QString, mensagem);
    // The data tag with hyphens for spaces names this case's files; for example "failed query"
    // gives failed-query.pdf and failed-query.fr3.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    QString arquivo = m_pasta + u'/' + tag + QStringLiteral(".pdf");
    for (QString &a : args) {
        // The query marker becomes a layout that reads from the table SEM_TABELA, and the
        // expression marker becomes a layout whose VALOR expression ends in a dangling "*".
        if (a == u"@consulta-falha")
            a = escreverLayout(tag + QStringLiteral(".fr3"), layoutVendas(QStringLiteral("select NOME, VALOR from SEM_TABELA where VALOR &gt;= :MINIMO")));
        else if (a == u"@expressao-falha")
            a = escreverLayout(tag + QStringLiteral(".fr3"), layoutVendas().replace("[Q1.&#34;VALOR&#34;]", "[Q1.&#34;VALOR&#34; * ]"));
        else if (a.startsWith(u"@arquivo")) {
            // A regular file is created under the tag's name, and the output is placed beneath it,
            // so its directory can never be created.
            escreverLayout(tag, "um arquivo, não uma pasta");
            // mid(8) drops the eight characters of "@arquivo". For the tag "unwritable-output" the
            // output becomes m_pasta/unwritable-output/sub/saida.pdf.
            arquivo = m_pasta + u'/' + tag + a.mid(8);
            // The emptied marker is removed just below, which leaves "--output" waiting for the
            // path inserted after it.
            a.clear();
        }
    }
    args.removeAll(QString());
    // Cases without --output get the per-tag path appended, so each case checks its own file.
    if (!args.contains(QStringLiteral("--output")))
        args << QStringLiteral("--output") << arquivo;
    else
        args.insert(args.indexOf(QStringLiteral("--output")) + 1, arquivo);
    const Resultado r = exportar(base() + args);
    QCOMPARE(r.saida, saida);
    QVERIFY2(r.erros.contains(mensagem), qPrintable(r.erros));
    QVERIFY(!QFile::exists(arquivo));
    // Besides the output itself, no file starting with the output's name, such as a partly written
    // copy, may remain.
    QCOMPARE(QDir(m_pasta).entryList({tag + QStringLiteral(".pdf*")}, QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(tst_QuiravelExport)
#include "tst_QuiravelExport.moc"
