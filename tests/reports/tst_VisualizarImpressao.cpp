/*
 * Drives the print preview window through its widgets and checks zoom, the page box, the outline,
 * search, printing, export, toolbar layout and the main window's bookkeeping. Each test builds a
 * Janela, which fills a generated list report and opens the preview on it through
 * VisualizarRelatorio. The QPointer inside Janela lets a test see the window delete itself.
 * Messages and errors reach the test through the UiServicesDouble: initTestCase routes every
 * message into m_mensagens, and init clears that list and the error list, so each test can assert
 * that it reported nothing. Answers for the dialog, the printer and the file are queued on the
 * same double before the click that asks for them.
 */
#include "platform/core/RegionalSettings.h"
#include "platform/report/GeneratedListReport.h"
#include "platform/report/PdfText.h"
#include "platform/report/data/RowSource.h"
#include "platform/report/export/PdfExport.h"
#include "platform/report/export/ExportFilters.h"
#include "platform/report/preview/Preview.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "support/UiServicesDouble.h"
#include "reports/ui/uVisualizarImpressao.h"
#include "shared/ui/FramebtnFechar.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace zv::report;

namespace {

using ListReport = zvtest::GeneratedListReport;

// The main window's part, as the shell plays it: records the calls.
struct BarraGravada : TPapelJanelaPrincipal {
    // Every call made to the bar, in order, as one line of text each, so a test can look for an
    // entry or read the last one.
    QStringList chamadas;
    // Windows added and not yet removed; its size is the number of previews the bar still lists.
    QList<QWidget *> janelas;
    // Returned by Explorador; left null, so the recorder plays a shell whose explorer is gone.
    QWidget *explorador = nullptr;
    // Keeps the form so RetiraJanela can drop it later, and records its object name, caption and
    // code: a form named fVisualizarImpressao, captioned Vendas with code R, gives "Adiciona
    // fVisualizarImpressao Vendas R".
    void AdicionaJanela(QWidget *Form, const QString &Caption, const QString &Codigo, const QString &) override
    {
        janelas.append(Form);
        chamadas << QStringLiteral("Adiciona %1 %2 %3").arg(Form->objectName(), Caption, Codigo);
    }
    void RetiraJanela(QWidget *Form) override
    {
        // removeAll drops every entry of that form, so a window added twice still leaves the list
        // with one removal.
        janelas.removeAll(Form);
        chamadas << QStringLiteral("Retira");
    }
    void MarcaJanela(const QString &Nome) override { chamadas << QStringLiteral("Marca %1").arg(Nome); }
    // Does nothing; no test here reads MDI parenting.
    void TornarFilhaMDI(QWidget *) override {}
    QWidget *Explorador() override { return explorador; }
};

// A window over a filled report, as the explorer's viewing run leaves it.
struct Janela {
    // Declared before w, and members are built in declaration order, so the report exists before
    // the constructor body opens the window on it.
    ListReport list;
    // Turns null by itself when the window is deleted, as Esc does, so later reads see that it is
    // gone.
    QPointer<TfVisualizarImpressao> w;
    // rows sets how many rows the generated list gets; a given model replaces the list's report,
    // but the list's options are still used.
    explicit Janela(qint64 rows = 120, Report *model = nullptr) : list(rows)
    {
        // Opens the preview with the layout name Vendas, which later shows in the layout label and
        // in the bar's caption.
        w = VisualizarRelatorio(model ? *model : list.report, list.options, QStringLiteral("Vendas"));
    }
    // When the window already deleted itself, data() is null and deleting null does nothing.
    ~Janela() { delete w.data(); }
    TfVisualizarImpressao *operator->() const { return w; }
};

} // namespace

class tst_VisualizarImpressao : public QObject {
    Q_OBJECT

    zvtest::UiServicesDouble m_ui;
    // Each message as caption|text, filled by the onMessage hook set in initTestCase.
    QStringList m_mensagens;
    // A reference into the double's error list, so errors the window raises land here directly.
    QStringList &m_erros = m_ui->errors;

private slots:
    void initTestCase()
    {
        // Brazilian settings make the comma the decimal separator and the dot the thousands
        // separator, which the expected zoom texts depend on.
        zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian());
        m_ui->onMessage = [this](const zv::MessageRequest &r) { m_mensagens << r.caption + u'|' + r.text; };
    }
    void init()
    {
        // Cleared before each test so every emptiness check sees only that test's output.
        m_mensagens.clear();
        m_erros.clear();
    }

    // entry is a combo index and zoom the factor it must set; the indices not listed are not
    // checked here.
    void zoomEntriesSetTheirFactor_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<double>("zoom");
        QTest::newRow("25%") << 0 << 0.25;
        QTest::newRow("50%") << 1 << 0.5;
        QTest::newRow("100%") << 3 << 1.0;
        QTest::newRow("200%") << 5 << 2.0;
    }
    void zoomEntriesSetTheirFactor()
    {
        QFETCH(int, entry);
        QFETCH(double, zoom);
        Janela j;
        // setCurrentIndex alone never emits activated, so the signal is emitted by hand to run the
        // window's handler as a user's pick would.
        j->cbPorcentagem->setCurrentIndex(entry);
        emit j->cbPorcentagem->activated(entry);
        QCOMPARE(j->frxPreview1->zoom(), zoom);
        // Picking a fixed entry leaves any fit mode for the default one.
        QCOMPARE(j->frxPreview1->zoomMode(), Preview::ZoomMode::Default);
    }

    // keys are typed, zoom is the factor expected and text what the box holds; 10 is raised to
    // 0.25, the lowest factor, and the letter and comma in "1x5,0" are dropped, so it reads 150.
    void typedZoomIsAWholePercentage_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("text");
        QTest::newRow("50") << QStringLiteral("50") << 0.5 << QStringLiteral("50");
        QTest::newRow("10 raised") << QStringLiteral("10") << 0.25 << QStringLiteral("10");
        QTest::newRow("letters refused") << QStringLiteral("1x5,0") << 1.5 << QStringLiteral("150");
    }
    void typedZoomIsAWholePercentage()
    {
        QFETCH(QString, keys);
        QFETCH(double, zoom);
        QFETCH(QString, text);
        Janela j;
        // Emptied so the typed keys make up the whole value.
        j->cbPorcentagem->lineEdit()->clear();
        QTest::keyClicks(j->cbPorcentagem, keys);
        QCOMPARE(j->cbPorcentagem->currentText(), text);
        // The factor follows each key before Return is pressed.
        QCOMPARE(j->frxPreview1->zoom(), zoom);
        QTest::keyClick(j->cbPorcentagem, Qt::Key_Return);
        // Return only appends the percent sign; the factor is unchanged.
        QCOMPARE(j->cbPorcentagem->currentText(), text + u'%');
        QCOMPARE(j->frxPreview1->zoom(), zoom);
        QVERIFY(m_erros.isEmpty());
    }

    // TextoPorcentagem writes the factor times 100 with two decimals in the regional format:
    // 1.3529 gives 135,29% and 12.5 gives 1.250,00%, with the dot grouping thousands.
    void fittedZoomShowsAsARegionalPercentage_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("text");
        QTest::newRow("fit") << 1.3529 << QStringLiteral("135,29%");
        QTest::newRow("grouped") << 12.5 << QStringLiteral("1.250,00%");
        QTest::newRow("floor") << 0.25 << QStringLiteral("25,00%");
    }
    void fittedZoomShowsAsARegionalPercentage()
    {
        QFETCH(double, factor);
        QFETCH(QString, text);
        QCOMPARE(TextoPorcentagem(factor), text);
    }

    void openingFitsThePageWidthAndShowsItsZoom()
    {
        Janela j;
        // Waits until the window is exposed so the page-width fit is computed from a real viewport
        // size.
        QVERIFY(QTest::qWaitForWindowExposed(j.w));
        // The window opens on entry 6, which stands for page-width fitting.
        QCOMPARE(j->cbPorcentagem->currentIndex(), 6);
        QCOMPARE(j->frxPreview1->zoomMode(), Preview::ZoomMode::PageWidth);
        // The box shows the fitted factor in regional form, hence the comma checked next.
        QCOMPARE(j->cbPorcentagem->currentText(), TextoPorcentagem(j->frxPreview1->zoom()));
        QVERIFY(j->cbPorcentagem->currentText().contains(u','));
        // The 120 rows fill three pages, and the box shows the current page over the page count.
        QCOMPARE(j->edtPagina->text(), QStringLiteral("1/3"));
    }

    // Typed pages are clamped into 1..3: 0 goes to page 1 and 99 to page 3, while the letters and
    // the slash in "a/2b" are refused, which leaves 2.
    void pageBoxGoesToTheClampedPage_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("1/3");
        QTest::newRow("second") << QStringLiteral("2") << QStringLiteral("2/3");
        QTest::newRow("beyond") << QStringLiteral("99") << QStringLiteral("3/3");
        QTest::newRow("letters and slash refused") << QStringLiteral("a/2b") << QStringLiteral("2/3");
    }
    void pageBoxGoesToTheClampedPage()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        Janela j;
        j->edtPagina->clear();
        QTest::keyClicks(j->edtPagina, keys);
        // The slash can never be typed, even though the box shows one after navigating.
        QVERIFY(!j->edtPagina->text().contains(u'/'));
        QTest::keyClick(j->edtPagina, Qt::Key_Return);
        QCOMPARE(j->edtPagina->text(), shown);
        QVERIFY(m_erros.isEmpty());
    }

    // Return on a box still showing "page/count" fails to convert: exactly one error naming that
    // text is reported and the page stays where it was.
    void pageBoxStillShowingTheCountIsAConversionError()
    {
        Janela j;
        // Moving to page 2 rewrites the box to 2/3, which Return then submits unchanged.
        j->frxPreview1->setPageNo(2);
        QTest::keyClick(j->edtPagina, Qt::Key_Return);
        QCOMPARE(m_erros.size(), 1);
        QVERIFY(m_erros[0].contains(QStringLiteral("2/3")));
        QCOMPARE(j->frxPreview1->pageNo(), 2);
    }

    void navigationButtonsWriteThePageBox()
    {
        Janela j;
        j->btnUltimo->click();
        QCOMPARE(j->edtPagina->text(), QStringLiteral("3/3"));
        j->btnAnterior->click();
        QCOMPARE(j->edtPagina->text(), QStringLiteral("2/3"));
        j->btnPrimeiro->click();
        QCOMPARE(j->edtPagina->text(), QStringLiteral("1/3"));
        j->btnProximo->click();
        QCOMPARE(j->edtPagina->text(), QStringLiteral("2/3"));
    }

    // where names the page or band given an outline text, and visible can hide that band; the
    // button is enabled only for the page or a visible band, and a page header's text does not
    // count.
    void outlineButtonFollowsTheOutlineTexts_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none") << QString() << true << false;
        QTest::newRow("master data") << QStringLiteral("MasterData1") << true << true;
        QTest::newRow("hidden master data") << QStringLiteral("MasterData1") << false << false;
        QTest::newRow("page header is not outlined") << QStringLiteral("PageHeader1") << true << false;
        QTest::newRow("page") << QStringLiteral("Page1") << true << true;
    }
    void outlineButtonFollowsTheOutlineTexts()
    {
        QFETCH(QString, where);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        // Built on its own so it can be edited before a window opens on it.
        ListReport list(5);
        Page &page = list.report.pages[0];
        if (page.name == where)
            page.outlineText = QStringLiteral("Pasta");
        for (Band &b : page.bands)
            if (b.name == where) {
                b.outlineText = QStringLiteral("[Q1.\"NOME\"]");
                b.visible = visible;
            }
        // Passes the edited report as the model; the Janela's own list is made with the same 5
        // rows.
        Janela j(5, &list.report);
        QCOMPARE(j->btnOutline->isEnabled(), enabled);
        // The preview and its report carry the same outline flag as the button.
        QCOMPARE(j->frxPreview1->outlineVisible(), enabled);
        QCOMPARE(j->frxPreview1->report()->outlineVisible, enabled);
        if (enabled) {
            // Exposed first so widths are real and hiding the outline can widen the page.
            QVERIFY(QTest::qWaitForWindowExposed(j.w));
            const double zoom = j->frxPreview1->zoom();
            const QString text = j->cbPorcentagem->currentText();
            j->btnOutline->click();
            QVERIFY(!j->frxPreview1->outlineVisible());
            QCOMPARE(j->frxPreview1->zoomMode(), Preview::ZoomMode::PageWidth);
            // QTRY retries until the refit has happened; with the outline gone the page-width zoom
            // comes out larger.
            QTRY_VERIFY(j->frxPreview1->zoom() > zoom);
            // The box text follows the new factor.
            QVERIFY(text != j->cbPorcentagem->currentText());
        }
    }

    // F3 before any search leaves the page as it is and reports nothing.
    void f3BeforeAnySearchDoesNothing()
    {
        Janela j;
        // Shown and made active so key presses reach the view.
        j->show();
        QVERIFY(QTest::qWaitForWindowActive(j.w));
        j->frxPreview1->setPageNo(2);
        QTest::keyClick(j->frxPreview1->view(), Qt::Key_F3);
        QCOMPARE(j->frxPreview1->pageNo(), 2);
        QVERIFY(m_mensagens.isEmpty());
        QVERIFY(m_erros.isEmpty());
        // After a search, F3 goes on to the next occurrence.
        QVERIFY(j->frxPreview1->search(QStringLiteral("Cliente 1"), true, true));
        QTest::keyClick(j->frxPreview1->view(), Qt::Key_F3);
        QTest::keyClick(j->frxPreview1->view(), Qt::Key_F3);
        // findNext still succeeding shows that the search state survived the two F3 presses.
        QVERIFY(j->frxPreview1->findNext());
    }

    // procurado is typed into the dialog, aceito is its answer and pagina the page expected after
    // it: "Cliente 100" sits on page 3, while a cancel or a miss stays on page 1.
    void searchEndsWithItsMessage_data()
    {
        QTest::addColumn<QString>("procurado");
        QTest::addColumn<bool>("aceito");
        QTest::addColumn<int>("pagina");
        QTest::addRow("cancelled") << QString() << false << 1;
        QTest::addRow("found") << QStringLiteral("Cliente 100") << true << 3;
        QTest::addRow("not found") << QStringLiteral("Fornecedor") << true << 1;
    }

    // Found, not found or cancelled, the search ends with its message.
    void searchEndsWithItsMessage()
    {
        QFETCH(QString, procurado);
        QFETCH(bool, aceito);
        QFETCH(int, pagina);
        Janela j;
        // Cleared so the list records only the dialog this click opens.
        m_ui->dialogs.clear();
        // The queued answer finds the search box by object name, fills it, and accepts or cancels.
        m_ui->dialogAnswers << [&](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("searchText"))->setText(procurado);
            return aceito;
        };
        j->btnLocalizar->click();
        QCOMPARE(m_ui->dialogs, QStringList{QStringLiteral("searchDialog")});
        QCOMPARE(j->frxPreview1->pageNo(), pagina);
        // The same caption and text end all three outcomes.
        QCOMPARE(m_mensagens, QStringList{QStringLiteral("Visualizar|Término da Busca")});
    }

    // The print button asks for the printer through the services and prints every page there.
    void printButtonPrintsThroughTheDialog()
    {
        Janela j;
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("impresso.pdf"));
        // Reset so the count covers this click only.
        m_ui->printDialogs = 0;
        // Sends the chosen printer's output to a PDF file so the printed text can be read back.
        m_ui->onPrintDialog = [&](QPrinter *impressora) {
            impressora->setOutputFormat(QPrinter::PdfFormat);
            impressora->setOutputFileName(pdf);
        };
        m_ui->printAnswers << true;
        j->btnImprimir->click();
        // Unhooked before the locals it captures by reference go out of scope.
        m_ui->onPrintDialog = nullptr;
        QCOMPARE(m_ui->printDialogs, 1);
        // Each page carries "Página ", so three matches mean all three pages were printed.
        QCOMPARE(zvtest::pdfText(pdf).count(QStringLiteral("Página ")), 3);
        QVERIFY(m_erros.isEmpty());
    }

    // The export menu's entry asks for the file through the services and writes the PDF there.
    void exportMenuWritesTheChosenFile()
    {
        // Registered only while the window is built, so its menu takes the entry then, and
        // unregistered right after.
        const auto filtro = std::make_shared<PdfExport>();
        registerExportFilter(filtro);
        Janela j;
        unregisterExportFilter(filtro.get());
        QTemporaryDir pasta;
        m_ui->fileRequests.clear();
        // The queued save path is where the window writes the export.
        m_ui->files << QStringList{pasta.filePath(QStringLiteral("vendas.pdf"))};
        // The only registered filter gives the menu's first action.
        j->ExportPopup->actions().constFirst()->trigger();
        QCOMPARE(m_ui->fileRequests.size(), 1);
        QCOMPARE(m_ui->fileRequests[0].kind, zv::FileRequest::Save);
        const QString texto = zvtest::pdfText(pasta.filePath(QStringLiteral("vendas.pdf")));
        // Row 120 is the last one, so finding it shows the whole report was written; the extracted
        // text is printed on failure.
        QVERIFY2(texto.contains(QStringLiteral("Cliente 120")), qPrintable(texto));
        QVERIFY(m_erros.isEmpty());
    }

    // However narrow the window is made, the close button stays clear of the toolbar and whole.
    void closeButtonNeverCoversTheToolbar()
    {
        Janela j;
        // Leaves any maximized state so the resize takes effect.
        j->setWindowState(Qt::WindowNoState);
        j->show();
        j->resize(300, 400);
        QVERIFY(QTest::qWaitForWindowExposed(j.w));
        const QRect fechar = j->fraBtnFechar1->geometry();
        // The close frame starts to the right of the Voltar button and ends inside Panel2.
        QVERIFY(fechar.left() > j->btnVoltar->geometry().right());
        QVERIFY(fechar.right() < j->Panel2->width());
    }

    // Two windows share the bar under distinct object names; Esc deletes one and removes it from
    // the bar, and Voltar on the other still marks the explorer by name while Explorador returns
    // null.
    void escClosesTheWindowAndLeavesTheBar()
    {
        BarraGravada barra;
        // Installs the recorder; it is set back to null at the end so later tests never reach this
        // local.
        DefinirJanelaPrincipal(&barra);
        {
            // Scoped so both windows are destroyed before the bar is checked for emptiness.
            Janela j;
            Janela k;
            QCOMPARE(j->objectName(), QStringLiteral("fVisualizarImpressao"));
            // The second window gets the _1 suffix.
            QCOMPARE(k->objectName(), QStringLiteral("fVisualizarImpressao_1"));
            QCOMPARE(barra.janelas.size(), 2);
            QVERIFY(barra.chamadas.contains(QStringLiteral("Adiciona fVisualizarImpressao Vendas R")));
            QVERIFY(barra.chamadas.contains(QStringLiteral("Adiciona fVisualizarImpressao_1 Vendas R")));
            // Each window prepares its own report.
            QVERIFY(j->frxPreview1->report() != k->frxPreview1->report());

            j->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(j.w));
            QVERIFY(barra.chamadas.contains(QStringLiteral("Marca fVisualizarImpressao")));
            QTest::keyClick(j->frxPreview1->view(), Qt::Key_Escape);
            // QTRY waits for the QPointer to turn null once the window is deleted.
            QTRY_VERIFY(j.w.isNull());
            QCOMPARE(barra.janelas.size(), 1);

            // "Voltar" with the explorer gone does not fail.
            k->btnVoltar->click();
            // With the explorer null, the bar is still asked to mark it by name.
            QCOMPARE(barra.chamadas.last(), QStringLiteral("Marca fExplorerRelatoriosFR"));
        }
        // k's destructor removed the second window as well.
        QVERIFY(barra.janelas.isEmpty());
        QVERIFY(m_erros.isEmpty());
        DefinirJanelaPrincipal(nullptr);
    }

    void exportMenuListsTheFiltersButTheDotMatrixOne()
    {
        // A minimal filter whose name, description and extension come from one string; its export
        // writes nothing.
        struct Named : ExportFilter {
            QString n;
            explicit Named(QString name) : n(std::move(name)) {}
            QString name() const override { return n; }
            QString description() const override { return n + QStringLiteral(" arquivo"); }
            QString defaultExtension() const override { return QStringLiteral("x"); }
            void exportTo(const PreparedReport &, QIODevice &, const Progress &) const override {}
        };
        const auto pdf = std::make_shared<Named>(QStringLiteral("PDF"));
        // Named with the dot-matrix constant, so the menu has to leave it out.
        const auto dm = std::make_shared<Named>(QString::fromLatin1(kDotMatrixFilterName));
        const auto xls = std::make_shared<Named>(QStringLiteral("XLS"));
        registerExportFilter(pdf);
        registerExportFilter(dm);
        registerExportFilter(xls);
        Janela j;
        const QList<QAction *> itens = j->ExportPopup->actions();
        // Of the three registered filters, only two get an entry; each action's text is the
        // description plus "...", and its data is the filter's registry index, PDF 0 and XLS 2.
        QCOMPARE(itens.size(), 2);
        QCOMPARE(itens[0]->text(), QStringLiteral("PDF arquivo..."));
        QCOMPARE(itens[0]->data().toInt(), 0);
        QCOMPARE(itens[1]->text(), QStringLiteral("XLS arquivo..."));
        QCOMPARE(itens[1]->data().toInt(), 2);
        // Unregistered so later tests never see them.
        for (const auto *f : {pdf.get(), dm.get(), xls.get()})
            unregisterExportFilter(f);
    }

    void toolMenuSelectsTheTool()
    {
        Janela j;
        // Triggering a menu action sets the preview's tool.
        j->mnZoom->trigger();
        QCOMPARE(j->frxPreview1->tool(), PageView::Tool::Zoom);
        j->mnMao->trigger();
        QCOMPARE(j->frxPreview1->tool(), PageView::Tool::Hand);
    }

    void layoutNameReplacesTheLabel()
    {
        Janela j;
        // The layout name given at opening replaces the label text.
        QCOMPARE(j->lbLayout->text(), QStringLiteral("Vendas"));
    }
};

QTEST_MAIN(tst_VisualizarImpressao)
#include "tst_VisualizarImpressao.moc"
