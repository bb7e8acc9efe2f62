/*
 * Qt Test cases for the in-process report side. They check that the data module registers the
 * export filters, that TRelatoriosFR runs the selected stored report through a recording
 * IJanelasRelatorio, and that TRelatorio's two passes read the same snapshot. The database tests
 * create their own Firebird database, then open the repository or a TConexao from a TLinhaComando
 * built in the test. Recorded fill options let the tests fill a report the same way its window
 * would.
 */
#include "BancoRepositorio.h"

#include "platform/report/export/ExportFilters.h"
#include "reports/core/uConexaoRelatorios.h"
#include "reports/core/uDm.h"
#include "reports/core/uRelatoriosFR.h"
#include "reports/core/uRepositorioRelatorios.h"

#include <QProcess>
#include <QtTest>

namespace {

// The layout's own DESDE value is 12, and the query returns months from DESDE on;
// ReportOptions.Name differs from the stored row's name, so the test can tell which name reaches
// the window.
const char *const Layout = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4" ReportOptions.Name="Nome no layout">
  <TfrxDataPage Name="Data" Height="1000" Width="1000">
    <TfrxIBXQuery Name="Meses" UserName="Q1" SQL.Text="select MES from MESES where MES &gt;= :DESDE order by MES">
      <Parameters><item Name="DESDE" DataType="ftInteger" Value="12"/></Parameters>
    </TfrxIBXQuery>
  </TfrxDataPage>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="20" Width="718" DataSet="Q1" DataSetName="Q1">
      <TfrxMemoView Name="mmMes" Left="0" Top="0" Width="300" Height="18" Text="Mês [YUXNomeMesFR(&#60;Q1.&#34;MES&#34;&#62;)]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)";

// A header total and a footer total over the same rows; the summary calls a function that lets
// another user commit a row between the counting pass and the printing pass.
const char *const LayoutTotais = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4">
  <TfrxDataPage Name="Data" Height="1000" Width="1000">
    <TfrxIBXQuery Name="Vendas" UserName="Q1" SQL.Text="select VALOR from VENDAS order by VALOR"/>
  </TfrxDataPage>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">
    <TfrxHeader Name="Header1" Height="20" Left="0" Top="20" Width="718">
      <TfrxMemoView Name="mmTotal" Left="0" Top="0" Width="300" Height="18" Text="Total [SUM(&#60;Q1.&#34;VALOR&#34;&#62;, MasterData1)]"/>
    </TfrxHeader>
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="50" Width="718" DataSet="Q1" DataSetName="Q1">
      <TfrxMemoView Name="mmValor" Left="0" Top="0" Width="300" Height="18" Text="Valor [Q1.&#34;VALOR&#34;]"/>
    </TfrxMasterData>
    <TfrxFooter Name="Footer1" Height="20" Left="0" Top="80" Width="718">
      <TfrxMemoView Name="mmSoma" Left="0" Top="0" Width="300" Height="18" Text="Soma [SUM(&#60;Q1.&#34;VALOR&#34;&#62;, MasterData1)]"/>
    </TfrxFooter>
    <TfrxReportSummary Name="ReportSummary1" Height="20" Left="0" Top="120" Width="718">
      <TfrxMemoView Name="mmOutro" Left="0" Top="0" Width="300" Height="18" Text="[OutroUsuario(0)]"/>
    </TfrxReportSummary>
  </TfrxReportPage>
</TfrxReport>)";

// The windows of a run, recorded instead of shown.
class JanelasFalsas : public IJanelasRelatorio {
public:
    // Reports passed to Visualizar, in call order, with the fill options and names passed
    // alongside them at the same index.
    QList<TRelatorio *> vistos;
    QList<zv::report::FillOptions> opcoes;
    QStringList nomes, mensagens;
    // The answer PedirParametros gives; false acts as a cancelled dialog.
    bool confirmarParametros = true;
    // Counts EncerrarVisualizacoes calls, so the test can check the previews are closed only once.
    int encerradas = 0;
    void Visualizar(TRelatorio &relatorio, const zv::report::FillOptions &o, const QString &nome) override
    {
        vistos << &relatorio;
        opcoes << o;
        nomes << nome;
    }
    void EncerrarVisualizacoes() override { ++encerradas; }
    void Imprimir(const zv::report::PreparedReport &) override {}
    bool PedirParametros(TRelatorio &) override { return confirmarParametros; }
    // Messages are recorded as "title: text" for exact comparison.
    void Informar(const QString &texto, const QString &titulo) override { mensagens << titulo + QStringLiteral(": ") + texto; }
};

QStringList textos(const zv::report::PreparedReport &p)
{
    QStringList out;
    // Collects the text of every Text item, page by page in order, and skips every other kind of
    // item.
    for (int i = 0; i < p.pageCount(); ++i) {
        const zv::report::PreparedPage page = p.page(i);
        for (const auto &item : page.items)
            if (item.kind == zv::report::PreparedItem::Kind::Text)
                out << page.text(item);
    }
    return out;
}

} // namespace

class tst_RelatoriosFR : public QObject {
    Q_OBJECT

private slots:
    void dataModuleRegistersItsFilters();
    void runsTheSelectedReport();
    void headerTotalAgreesWithFooterWhenAnotherUserCommitsBetweenPasses();
};

// The preview windows build their export menus from the engine's registry: the data module's
// filters must be there once it exists.
void tst_RelatoriosFR::dataModuleRegistersItsFilters()
{
    // Getting the data module registers its filters, and the global registry must then list the
    // same filters in the same order, PDF first.
    const Tdm &dm = Tdm::dm();
    QList<const zv::report::ExportFilter *> registrados;
    for (const auto &f : zv::report::exportFilters())
        registrados << f.get();
    QCOMPARE(registrados, dm.Filtros());
    QCOMPARE(registrados.constFirst()->description(), QStringLiteral("Arquivo PDF"));
}

void tst_RelatoriosFR::headerTotalAgreesWithFooterWhenAnotherUserCommitsBetweenPasses()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    // The table starts with 1 and 2, so both totals are 3 unless the insert made between the
    // passes is seen.
    const QString banco = bancoteste::criar(fb, QStringLiteral("instantaneo"),
        {QStringLiteral("create table VENDAS (VALOR integer)"), QStringLiteral("insert into VENDAS values (1)"),
         QStringLiteral("insert into VENDAS values (2)")});
    const TLinhaComando linha({zv::fb::connectionString(fb.serverText(), banco), fb.user, fb.password, fb.clientLib});
    TConexao conexao(linha);
    // A second attachment commits on its own, the way another user would.
    zv::fb::Attachment outro = bancoteste::conectar(fb, banco);
    TRelatorio relatorio;
    relatorio.Carregar(QByteArray(LayoutTotais));
    relatorio.Funcoes.add(QStringLiteral("function OutroUsuario(X: Integer): string"), QStringLiteral("Teste"), QString());
    int chamadas = 0;
    // The first call inserts 100, so the printing pass would see 103 if it read a fresh view
    // instead of the counting pass's snapshot.
    relatorio.Funcoes.setCallback([&](const QString &, std::span<const zv::report::Value>) {
        // Once, at the end of the counting pass: the printing pass reads the rows again.
        if (chamadas++ == 0)
            outro.executeAndCommit(QStringLiteral("insert into VENDAS values (100)"));
        return zv::report::Value::fromText(QString());
    });
    relatorio.Preparar(conexao);
    // One call per pass: the summary is evaluated once while counting and once while printing.
    QCOMPARE(chamadas, 2);
    QCOMPARE(textos(relatorio.Paginas), (QStringList{QStringLiteral("Total 3"), QStringLiteral("Valor 1"),
                                                     QStringLiteral("Valor 2"), QStringLiteral("Soma 3")}));
    // The report's reading leaves the connection's own transaction alone; the next run sees the
    // committed row.
    QVERIFY(!conexao.EmTransacao());
    // A new Preparar reads a new snapshot, so it sees the committed row: 1 + 2 + 100 = 103.
    relatorio.Preparar(conexao);
    QCOMPARE(textos(relatorio.Paginas), (QStringList{QStringLiteral("Total 103"), QStringLiteral("Valor 1"),
                                                     QStringLiteral("Valor 2"), QStringLiteral("Valor 100"),
                                                     QStringLiteral("Soma 103")}));
}

void tst_RelatoriosFR::runsTheSelectedReport()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString banco = bancoteste::criar(fb, QStringLiteral("executar"),
        {QStringLiteral("create table MESES (MES integer)"), QStringLiteral("insert into MESES values (11)"),
         QStringLiteral("insert into MESES values (12)"), QStringLiteral("insert into MESES values (13)"),
         QStringLiteral("insert into FR_PASTAS (CODIGO, NOME) values (1, 'Pessoal')"),
         QStringLiteral("insert into FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO, LAYOUT) values (1, 0, 'Meses', 0, 0, '%1')")
             .arg(QString::fromUtf8(Layout))});
    // DESDE given on the command line wins over the layout's value.
    TRepositorioRelatorios repositorio{TLinhaComando({zv::fb::connectionString(fb.serverText(), banco), fb.user, fb.password,
                                                      fb.clientLib, QStringLiteral("N"), QStringLiteral("<>"), QStringLiteral("<>"),
                                                      QStringLiteral("DESDE"), QStringLiteral("13")})};
    // The folders and the rows of folder 1 are loaded into the cache that RelatorioSelecionado is
    // looked up in.
    repositorio.AbrirPastas();
    repositorio.AbrirRelatorios(1);
    JanelasFalsas janelas;
    TRelatoriosFR runner(repositorio, &janelas);

    // Nothing selected: nothing runs, nothing is exported.
    QCOMPARE(runner.ExecutarRelatorio(true), nullptr);
    QVERIFY(!runner.PrepararExportacao());
    QVERIFY(janelas.mensagens.isEmpty());

    // A name no longer in the cached rows.
    runner.RelatorioSelecionado = QStringLiteral("Sumiu");
    // A name missing from the cached rows fails export preparation and asks the user to select a
    // report through Informar.
    QVERIFY(!runner.PrepararExportacao());
    QCOMPARE(janelas.mensagens, QStringList{QStringLiteral("Atenção: Selecione um Relatório")});

    // Viewing twice: two report objects, each named after the report row and filled by its window.
    runner.RelatorioSelecionado = QStringLiteral("Meses");
    // Each call makes a new TRelatorio and hands it to Visualizar under the stored row's name.
    TRelatorio *primeiro = runner.ExecutarRelatorio(true);
    TRelatorio *segundo = runner.ExecutarRelatorio(true);
    QVERIFY(primeiro && segundo && primeiro != segundo);
    QCOMPARE(janelas.vistos, (QList<TRelatorio *>{primeiro, segundo}));
    QCOMPARE(janelas.nomes, (QStringList{QStringLiteral("Meses"), QStringLiteral("Meses")}));
    // Each report of a run carries four registered script functions.
    QCOMPARE(primeiro->Funcoes.functions().size(), 4);
    // The window fills through the run's own queries, as often as it needs to.
    for (int vez = 0; vez < 2; ++vez)
        QCOMPARE(textos(zv::report::fillReport(primeiro->LayoutPreenchimento(), janelas.opcoes[0])),
                 QStringList{QStringLiteral("Mês 13º Salário")});
    // The title comes from the stored row's name, not from the layout's ReportOptions.Name.
    QCOMPARE(zv::report::fillReport(segundo->LayoutPreenchimento(), janelas.opcoes[1]).title, QStringLiteral("Meses"));
    primeiro->Preparar(repositorio.Conexao());
    QCOMPARE(textos(primeiro->Paginas), QStringList{QStringLiteral("Mês 13º Salário")});

    // Before the connection closes the previews let go of the queries, once.
    runner.LiberarFontes();
    // The second call finds nothing left to close, so the windows are closed once.
    runner.LiberarFontes();
    QCOMPARE(janelas.encerradas, 1);

    // A cancelled parameter dialog stops the run before any window.
    janelas.confirmarParametros = false;
    // A refused parameter dialog returns null, and no new window is recorded.
    QCOMPARE(runner.ExecutarRelatorio(true), nullptr);
    QCOMPARE(janelas.vistos.size(), 2);

    // Export fills the work report with the layout's own values, not the command line's.
    QVERIFY(runner.PrepararExportacao());
    QCOMPARE(textos(runner.RelatorioAtual().Paginas), (QStringList{QStringLiteral("Mês Dezembro"), QStringLiteral("Mês 13º Salário")}));
    const QString pdf = fb.makeFolder(QStringLiteral("executar-pdf")) + QStringLiteral("/meses.pdf");
    // The data module's PDF filter writes the file, and pdfinfo then shows its author and creator
    // fields; " +" allows for pdfinfo's column padding after each label.
    runner.Exportar(Tdm::dm().frxPDFExport1, pdf);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString campos = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(campos.contains(QRegularExpression(QStringLiteral("Author: +Zorvanti S/C Ltda. - Software"))), qPrintable(campos));
    QVERIFY2(campos.contains(QRegularExpression(QStringLiteral("Creator: +Zorvanti S/C Ltda. - Software"))), qPrintable(campos));
}

QTEST_MAIN(tst_RelatoriosFR)
#include "tst_RelatoriosFR.moc"
