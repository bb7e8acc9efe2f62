/*
 * Drives the report-viewing path end to end on a real database. abrir creates a CLIENTES table,
 * the folder 'Vendas' and three reports whose layouts are built by layout and banda, then shows a
 * TfPrincipal on it. duploClique selects a report in the explorer's list and double-clicks it. The
 * tests then inspect the preview windows gathered by previews, the frame's window strip (Janelas)
 * and what the UI double recorded. cleanup destroys the frame and resets the double after each
 * test, so no window or record carries into the next one.
 */
#include "BancoRepositorio.h"

#include "platform/report/preview/Preview.h"
#include "platform/widgets/FlatListView.h"
#include "reports/core/uRelatoriosFR.h"
#include "reports/ui/uExplorerRelatoriosFR.h"
#include "reports/ui/uPrincipal.h"
#include "reports/ui/uTYUXJanelaItem.h"
#include "reports/ui/uTYUXJanelas.h"
#include "reports/ui/uVisualizarImpressao.h"
#include "shared/ui/FrameBotao.h"
#include "shared/ui/FramebtnFechar.h"
#include "support/UiServicesDouble.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// A one-query layout: the query (with its parameter items) and the bands of its page.
QString layout(const QString &sql, const QString &parametros, const QString &bandas)
{
    // Placeholders: %1 is the query's SQL, %2 its parameter items, %3 the page's bands. The
    // query's UserName "Q1" is the name that the bands' DataSet and memo expressions refer to.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4">
  <TfrxDataPage Name="Data" Height="1000" Width="1000">
    <TfrxIBXQuery Name="Consulta" UserName="Q1" SQL.Text="%1"><Parameters>%2</Parameters></TfrxIBXQuery>
  </TfrxDataPage>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">%3</TfrxReportPage>
</TfrxReport>)").arg(sql, parametros, bandas);
}

QString banda(const QString &campo)
{
    // Master band printing one field of Q1 per row. &#34; encodes the quotes around the field name
    // inside the memo's bracketed expression.
    return QStringLiteral(R"(<TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="60" Width="718" DataSet="Q1" DataSetName="Q1">
      <TfrxMemoView Name="mmCampo" Left="0" Top="0" Width="300" Height="18" Text="[Q1.&#34;%1&#34;]"/></TfrxMasterData>)").arg(campo);
}

// Customers grouped by city, the city as the group's outline text.
const QString LayoutClientes = layout(QStringLiteral("select NOME, CIDADE from CLIENTES order by CIDADE, NOME"), {},
    QStringLiteral(R"(<TfrxGroupHeader Name="ghCidade" Height="20" Left="0" Top="20" Width="718" Condition="Q1.&#34;CIDADE&#34;" OutlineText="&#60;Q1.&#34;CIDADE&#34;&#62;">
      <TfrxMemoView Name="mmCidade" Left="0" Top="0" Width="300" Height="18" Text="[Q1.&#34;CIDADE&#34;]"/></TfrxGroupHeader>)") + banda(QStringLiteral("NOME")));

// Millions of rows: a fill that cannot end before the test stops it, however the machine is loaded.
const QString LayoutGrande = layout(QStringLiteral("select a.RDB$TYPE as N from RDB$TYPES a cross join RDB$TYPES b cross join RDB$TYPES c"), {},
                                    banda(QStringLiteral("N")));

// A query parameter that neither the layout nor the command line gives.
const QString LayoutComParametro = layout(QStringLiteral("select NOME from CLIENTES where CIDADE = :CIDADE"),
                                          QStringLiteral(R"(<item Name="CIDADE" DataType="ftString"/>)"), banda(QStringLiteral("NOME")));

// Insert for folder 3 with the given code, TIPO 0 and MODIFICADO 0; the layout text goes inside a
// quoted SQL literal.
QString inserirRelatorio(int codigo, const QString &nome, const QString &layout)
{
    return QStringLiteral("insert into FR_RELATORIOS (PASTA, CODIGO, NOME, TIPO, MODIFICADO, LAYOUT) values (3, %1, '%2', 0, 0, '%3')")
        .arg(codigo)
        .arg(nome, layout);
}

// Preview windows among the MDI sub-windows, in the area's list order; the explorer and any other
// sub-window are skipped.
QList<TfVisualizarImpressao *> previews(const TfPrincipal &principal)
{
    QList<TfVisualizarImpressao *> saida;
    for (QMdiSubWindow *sub : principal.AreaJanelas()->subWindowList())
        if (auto *v = qobject_cast<TfVisualizarImpressao *>(sub->widget()))
            saida << v;
    return saida;
}

} // namespace

// The viewing path from the explorer into a preview window inside the frame, on a real database.
class tst_VisualizacaoRelatorios : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void doubleClickOpensPreviewInTheFrameWithItsButton();
    void eachRunOfOneReportGivesItsWindow();
    void startUpRunEndsInPreview();
    void closingTheExplorerStopsTheFillAndVoltarDoesNotFail();
    void missingParameterIsToldAndNothingShows();
    void printingAsksForThePrinterAndOpensNoWindow();

private:
    // The frame on a fresh database, shown, with its explorer; null without a server.
    TfPrincipal *abrir(const QString &nome, const QString &pasta = QStringLiteral("<>"),
                       const QString &relatorio = QStringLiteral("<>"));
    // Selects 'Vendas', makes the named report current and double-clicks its row on screen.
    void duploClique(const QString &relatorio);

    // Records errors, messages and print dialogs instead of showing them; cleanup clears it.
    zvtest::UiServicesDouble ui;
    // Owns the frame so cleanup can destroy it between tests.
    std::unique_ptr<TfPrincipal> principal;
    // Server found by abrir; empty when none is available.
    std::optional<zvtest::FirebirdServer> fb;
};

void tst_VisualizacaoRelatorios::cleanup()
{
    principal.reset();
    ui->errors.clear();
    ui->messages.clear();
    ui->printDialogs = 0;
}

TfPrincipal *tst_VisualizacaoRelatorios::abrir(const QString &nome, const QString &pasta, const QString &relatorio)
{
    // Returns null without a server, so the tests fail with "no server or window" rather than run.
    fb = zvtest::firebirdServer();
    if (!fb)
        return nullptr;
    const QString banco = bancoteste::criar(*fb, nome,
        {QStringLiteral("create table CLIENTES (NOME varchar(40), CIDADE varchar(40))"),
         QStringLiteral("insert into CLIENTES values ('Ana', 'Curitiba')"),
         QStringLiteral("insert into CLIENTES values ('Bruno', 'Curitiba')"),
         QStringLiteral("insert into CLIENTES values ('Carla', 'Londrina')"),
         QStringLiteral("insert into FR_PASTAS (CODIGO, NOME) values (3, 'Vendas')"),
         inserirRelatorio(1, QStringLiteral("Clientes por Cidade"), LayoutClientes),
         inserirRelatorio(2, QStringLiteral("Tipos"), LayoutGrande),
         inserirRelatorio(3, QStringLiteral("Clientes da Cidade"), LayoutComParametro)});
    // Read-only mode "N", with pasta and relatorio forwarded; startUpRunEndsInPreview fills them
    // to run a report at start-up.
    principal = std::make_unique<TfPrincipal>(TLinhaComando(
        {zv::fb::connectionString(fb->serverText(), banco), fb->user, fb->password, fb->clientLib, QStringLiteral("N"), pasta, relatorio}));
    principal->show();
    // The explorer pointer must be set once the frame is exposed; otherwise there is nothing to
    // click.
    if (!QTest::qWaitForWindowExposed(principal.get()) || !fExplorerRelatoriosFR)
        return nullptr;
    return principal.get();
}

void tst_VisualizacaoRelatorios::duploClique(const QString &relatorio)
{
    TfExplorerRelatoriosFR *e = fExplorerRelatoriosFR;
    e->SelecionarPasta(QStringLiteral("Vendas"));
    const QAbstractItemModel *m = e->lvRelatorios->model();
    // Exact match on the display text, first hit only.
    const QModelIndexList itens = m->match(m->index(0, 0), Qt::DisplayRole, relatorio, 1, Qt::MatchExactly);
    QVERIFY(!itens.isEmpty());
    // The row is made current and must have a valid rectangle, since both clicks go to its centre.
    e->lvRelatorios->setCurrentRow(itens.first().row());
    const QRect r = e->lvRelatorios->rowRect(itens.first().row());
    QVERIFY2(r.isValid(), "report row not on screen");
    // A double click is a click followed by a double-click event on the same row.
    QTest::mouseClick(e->lvRelatorios->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(e->lvRelatorios->viewport(), Qt::LeftButton, {}, r.center());
}

void tst_VisualizacaoRelatorios::doubleClickOpensPreviewInTheFrameWithItsButton()
{
    TfPrincipal *p = abrir(QStringLiteral("duplo"));
    QVERIFY2(p, "no server or window");
    // While only the explorer is open, the window strip is hidden.
    QVERIFY(!p->pnlJanelas->isVisible());
    duploClique(QStringLiteral("Clientes por Cidade"));
    QVERIFY2(ui->errors.isEmpty(), qPrintable(ui->errors.join(u'\n')));

    const QList<TfVisualizarImpressao *> vs = previews(*p);
    QCOMPARE(vs.size(), 1);
    TfVisualizarImpressao *v = vs.first();
    QCOMPARE(p->AreaJanelas()->activeSubWindow()->widget(), v);
    // The preview opens maximized in the MDI area as the active sub-window.
    QVERIFY(v->parentWidget()->isMaximized());
    QCOMPARE(v->lbLayout->text(), QStringLiteral("Clientes por Cidade"));
    // Three customers fit on one page, and the fill has finished by the time the double click
    // returns.
    QCOMPARE(v->frxPreview1->pageCount(), 1);
    QVERIFY(!v->frxPreview1->isFilling());

    // The strip shows both windows, the preview's button pressed.
    QVERIFY(p->pnlJanelas->isVisible());
    // Two entries: the explorer at 0 and the preview at 1, only the preview's button pressed.
    QCOMPARE(p->Janelas().Quantidade(), 2);
    const QToolButton *botao = p->Janelas().Item(1)->Botao();
    QCOMPARE(botao->text(), QStringLiteral("Clientes por Cidade"));
    QVERIFY(botao->isChecked());
    QVERIFY(!p->Janelas().Item(0)->Botao()->isChecked());

    // The group's outline text, evaluated per group, offers the tree.
    QVERIFY(v->btnOutline->isEnabled());
    QVERIFY(v->frxPreview1->outlineVisible());
    // One outline item per city, Curitiba and Londrina, in the query's CIDADE order.
    QCOMPARE(v->frxPreview1->outline()->topLevelItemCount(), 2);
    QCOMPARE(v->frxPreview1->outline()->topLevelItem(1)->text(0), QStringLiteral("Londrina"));

    // Closing the preview takes its button away and hides the strip.
    v->fraBtnFechar1->btnSair->click();
    // QTRY_COMPARE waits for the removal to come through the event loop.
    QTRY_COMPARE(p->Janelas().Quantidade(), 1);
    QVERIFY(!p->pnlJanelas->isVisible());
}

// Double click, the Visualizar button and Enter each open their own preview, with no reuse of an
// earlier window.
void tst_VisualizacaoRelatorios::eachRunOfOneReportGivesItsWindow()
{
    TfPrincipal *p = abrir(QStringLiteral("duas"));
    QVERIFY2(p, "no server or window");
    duploClique(QStringLiteral("Clientes por Cidade"));
    fExplorerRelatoriosFR->btnVisualizar->click();
    // Enter on the list runs the report as a double click does.
    QTest::keyClick(fExplorerRelatoriosFR->lvRelatorios, Qt::Key_Return);
    const QList<TfVisualizarImpressao *> vs = previews(*p);
    QCOMPARE(vs.size(), 3);
    // Object names get _1 and _2 suffixes, so the three windows stay distinct.
    QCOMPARE(vs[0]->objectName(), QStringLiteral("fVisualizarImpressao"));
    QCOMPARE(vs[1]->objectName(), QStringLiteral("fVisualizarImpressao_1"));
    QCOMPARE(vs[2]->objectName(), QStringLiteral("fVisualizarImpressao_2"));
    // Each window has its own report object.
    QVERIFY(vs[0]->frxPreview1->report() != vs[1]->frxPreview1->report());
    QCOMPARE(vs[1]->frxPreview1->pageCount(), 1);
    QCOMPARE(vs[2]->lbLayout->text(), QStringLiteral("Clientes por Cidade"));
    // Explorer plus three previews; the newest one has the pressed button.
    QCOMPARE(p->Janelas().Quantidade(), 4);
    QVERIFY(p->Janelas().Item(3)->Botao()->isChecked());
}

void tst_VisualizacaoRelatorios::startUpRunEndsInPreview()
{
    // "vend" and "clientes p" still pick 'Vendas' and 'Clientes por Cidade', so the start-up
    // lookup matches a case-insensitive prefix.
    TfPrincipal *p = abrir(QStringLiteral("inicio"), QStringLiteral("vend"), QStringLiteral("clientes p"));
    QVERIFY2(p, "no server or window");
    // The run comes after the frame is shown, so the test waits up to ten seconds for the window.
    QTRY_COMPARE_WITH_TIMEOUT(previews(*p).size(), 1, 10000);
    QCOMPARE(previews(*p).first()->lbLayout->text(), QStringLiteral("Clientes por Cidade"));
    QTRY_VERIFY(!previews(*p).first()->frxPreview1->isFilling());
    QVERIFY2(ui->errors.isEmpty(), qPrintable(ui->errors.join(u'\n')));
}

void tst_VisualizacaoRelatorios::closingTheExplorerStopsTheFillAndVoltarDoesNotFail()
{
    TfPrincipal *p = abrir(QStringLiteral("fechar"));
    QVERIFY2(p, "no server or window");
    // The explorer closes (its connection with it) while the preview is still filling.
    QPointer<QMdiSubWindow> subExplorador = qobject_cast<QMdiSubWindow *>(fExplorerRelatoriosFR->parentWidget());
    QVERIFY(subExplorador);
    bool fechado = false;
    // Application-wide event filter: each widget polished while it is installed is checked, and
    // every Preview among them is handed to f.
    struct Gancho : QObject {
        std::function<void(zv::report::Preview *)> f;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Polish)
                if (auto *pv = qobject_cast<zv::report::Preview *>(o))
                    f(pv);
            return false;
        }
    } gancho;
    gancho.f = [&](zv::report::Preview *pv) {
        // At the first page shown, a zero-time timer closes the explorer from the event loop and
        // first records whether the fill was still running.
        connect(pv, &zv::report::Preview::firstPageShown, pv, [&, pv] {
            QTimer::singleShot(0, pv, [&, pv] {
                fechado = pv->isFilling();
                subExplorador->close();
            });
        });
    };
    // Installed only around the double click, so only the preview it creates is hooked.
    qApp->installEventFilter(&gancho);
    duploClique(QStringLiteral("Tipos"));
    qApp->removeEventFilter(&gancho);
    // Confirms the explorer closed mid-fill, so the rest of the test covers the interrupted case.
    QVERIFY(fechado);
    QTRY_VERIFY(!subExplorador);
    // The explorer pointer is cleared once its window goes.
    QVERIFY(!fExplorerRelatoriosFR);
    QVERIFY2(ui->errors.isEmpty(), qPrintable(ui->errors.join(u'\n')));

    TfVisualizarImpressao *v = previews(*p).value(0);
    QVERIFY(v);
    QVERIFY(!v->frxPreview1->isFilling());
    // The stopped fill leaves no page behind that could not be painted.
    QCOMPARE(v->frxPreview1->pageCount(), 0);
    // Painting the now empty view must succeed.
    v->frxPreview1->view()->viewport()->repaint();

    // Filling again has no connection to read from: a message, not a crash.
    QVERIFY_THROWS_EXCEPTION(zv::Error, v->frxPreview1->applyPageSettings(0, v->frxPreview1->report()->pages[0]));

    // Voltar with the explorer gone reports no error.
    v->btnVoltar->click();
    QVERIFY(ui->errors.isEmpty());
    // The explorer's button went with it.
    QCOMPARE(p->Janelas().Quantidade(), 1);
    // The one button left is the preview's, titled with the report name.
    QCOMPARE(p->Janelas().Item(0)->Botao()->text(), QStringLiteral("Tipos"));
}

// The CIDADE parameter gets no value, so the run shows a single message naming it and opens no
// window and no strip entry.
void tst_VisualizacaoRelatorios::missingParameterIsToldAndNothingShows()
{
    TfPrincipal *p = abrir(QStringLiteral("parametro"));
    QVERIFY2(p, "no server or window");
    duploClique(QStringLiteral("Clientes da Cidade"));
    QVERIFY(previews(*p).isEmpty());
    QCOMPARE(ui->messages.size(), 1);
    QVERIFY(ui->messages.first().text.contains(QStringLiteral("CIDADE")));
    QCOMPARE(p->Janelas().Quantidade(), 1);
}

void tst_VisualizacaoRelatorios::printingAsksForThePrinterAndOpensNoWindow()
{
    TfPrincipal *p = abrir(QStringLiteral("imprimir"));
    QVERIFY2(p, "no server or window");
    duploClique(QStringLiteral("Clientes por Cidade"));
    // Closes the preview opened by duploClique, so printing starts with only the explorer open.
    p->AreaJanelas()->subWindowList().last()->close();
    QTRY_COMPARE(p->Janelas().Quantidade(), 1);
    // Printing asks for a printer once through the double and adds no preview window.
    fExplorerRelatoriosFR->btnImprimir->click();
    QCOMPARE(ui->printDialogs, 1);
    QVERIFY(previews(*p).isEmpty());
    QCOMPARE(p->Janelas().Quantidade(), 1);
    QVERIFY2(ui->errors.isEmpty(), qPrintable(ui->errors.join(u'\n')));
}

// Widgets are shown, so QTEST_MAIN provides a full GUI application.
QTEST_MAIN(tst_VisualizacaoRelatorios)
#include "tst_VisualizacaoRelatorios.moc"
