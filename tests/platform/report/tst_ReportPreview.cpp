/*
 * Tests the report Preview widget: zoom and fit modes, page navigation, a fill that runs while
 * pages are being shown, stopping that fill, releasing the data sources, the page image cache,
 * search, the outline tree, page settings, printing and export, and the export filter registry.
 * Almost every test fills a generated list report into a Shown preview and drives the preview
 * through its public calls. It then reads back page numbers, emitted signals, viewport grabs and
 * prepared pages. Print, file and other dialogs are answered by a UiServicesDouble, which records
 * each request and replays answers queued by the test, so no user is involved.
 */
#include "GeneratedListReport.h"
#include "PdfText.h"

#include "platform/core/RegionalSettings.h"
#include "platform/report/data/RowSource.h"
#include "platform/report/model/LayoutReader.h"
#include "platform/report/export/ExportFilters.h"
#include "platform/report/export/PdfExport.h"
#include "platform/report/preview/Preview.h"
#include "platform/report/render/PageRenderer.h"
#include "support/UiServicesDouble.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace zv::report;

namespace {

using ListReport = zvtest::GeneratedListReport;

// The preview is sized and shown on construction, so its viewport has a real size before
// showReport. The fit-mode and grab checks measure against that size.
struct Shown {
    Preview preview;
    Shown() { preview.resize(800, 600); preview.show(); }
};

} // namespace

class tst_ReportPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian()); }

    void zoomIsRaisedToItsFloorAndLeavesTheFitMode_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("zoom");
        // Asked zooms below 0.25 are raised to 0.25, and zooms at or above it are kept.
        QTest::newRow("below floor") << 0.1 << 0.25;
        QTest::newRow("floor") << 0.25 << 0.25;
        QTest::newRow("half") << 0.5 << 0.5;
        QTest::newRow("double") << 2.0 << 2.0;
    }
    void zoomIsRaisedToItsFloorAndLeavesTheFitMode()
    {
        QFETCH(double, asked);
        QFETCH(double, zoom);
        ListReport list(10);
        Shown s;
        s.preview.showReport(list.report, list.options);
        // Starting from WholePage shows that an explicit zoom also drops the fit mode back to
        // Default.
        s.preview.setZoomMode(Preview::ZoomMode::WholePage);
        s.preview.setZoom(asked);
        QCOMPARE(s.preview.zoom(), zoom);
        QCOMPARE(s.preview.zoomMode(), Preview::ZoomMode::Default);
    }

    void fitModesFitThePageIntoTheView()
    {
        ListReport list(10);
        Shown s;
        s.preview.showReport(list.report, list.options);
        const QSize vp = s.preview.view()->viewport()->size();
        // A4 in 96-dpi pixels: about 793.7 by 1122.5.
        const double pageW = 210 * 96 / 25.4;
        const double pageH = 297 * 96 / 25.4;

        s.preview.setZoomMode(Preview::ZoomMode::PageWidth);
        QVERIFY(pageW * s.preview.zoom() <= vp.width());
        // The fitted page must not exceed the viewport and may fall short of it by less than 60
        // pixels.
        QVERIFY(pageW * s.preview.zoom() > vp.width() - 60);

        s.preview.setZoomMode(Preview::ZoomMode::WholePage);
        QVERIFY(pageH * s.preview.zoom() <= vp.height());
        QVERIFY(pageH * s.preview.zoom() > vp.height() - 60);
        QCOMPARE(s.preview.zoomMode(), Preview::ZoomMode::WholePage);
    }

    void manyPagesStandInTheMiddleOfTheView()
    {
        ListReport list(1000);
        Shown s;
        s.preview.resize(1200, 500);
        s.preview.showReport(list.report, list.options);
        // QTRY_VERIFY processes events and retries until the count passes or the timeout ends.
        QTRY_VERIFY(s.preview.pageCount() > 8);
        s.preview.setZoomMode(Preview::ZoomMode::ManyPages);
        // Along a line through the first row of pages: white paper between grey margins.
        const QImage shot = s.preview.view()->viewport()->grab().toImage();
        // Scans the middle row of the grab: left is the first white pixel and right the last one.
        const int y = shot.height() / 2;
        int left = -1, right = -1;
        for (int x = 0; x < shot.width(); ++x) {
            if (QColor(shot.pixel(x, y)) == Qt::white) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        QVERIFY2(left > 0, "no page on the line");
        const int spare = shot.width() - 1 - right;
        // The grey space before the first page and after the last must match within 2 pixels, so
        // the row of pages is centred.
        QVERIFY2(qAbs(left - spare) <= 2, qPrintable(QStringLiteral("%1 left, %2 right").arg(left).arg(spare)));
        QVERIFY(right - left > shot.width() / 2); // several pages a row
    }

    void goingToAPageIsClampedAndSignalled_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("page");
        // 120 rows make 3 pages. A request for 0 is clamped to 1 and a request for 99 to 3.
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("second") << 2 << 2;
        QTest::newRow("beyond") << 99 << 3;
    }
    void goingToAPageIsClampedAndSignalled()
    {
        QFETCH(int, asked);
        QFETCH(int, page);
        ListReport list(120);
        Shown s;
        s.preview.showReport(list.report, list.options);
        QCOMPARE(s.preview.pageCount(), 3);
        // Starting at page 3 means the "beyond" case changes nothing, which is why the signal is
        // not checked for page 3.
        s.preview.setPageNo(3);
        // Created after the first setPageNo, so the spy records only the change made by the asked
        // page.
        QSignalSpy changed(&s.preview, &Preview::pageChanged);
        s.preview.setPageNo(asked);
        QCOMPARE(s.preview.pageNo(), page);
        if (page != 3) {
            QVERIFY(!changed.isEmpty());
            QCOMPARE(changed.last().at(0).toInt(), page);
        }
    }

    void navigationStepsThroughThePages()
    {
        ListReport list(120);
        Shown s;
        s.preview.showReport(list.report, list.options);
        s.preview.lastPage();
        QCOMPARE(s.preview.pageNo(), 3);
        s.preview.priorPage();
        QCOMPARE(s.preview.pageNo(), 2);
        s.preview.firstPage();
        QCOMPARE(s.preview.pageNo(), 1);
        // priorPage on the first page stays on page 1.
        s.preview.priorPage();
        QCOMPARE(s.preview.pageNo(), 1);
        s.preview.nextPage();
        QCOMPARE(s.preview.pageNo(), 2);
    }

    void firstPageShowsBeforeTheFillEnds()
    {
        ListReport list(20000);
        Shown s;
        bool fillingWhenShown = false;
        int pagesWhenShown = -1;
        // Records the fill state and page count at the moment the first page is shown.
        connect(&s.preview, &Preview::firstPageShown, &s.preview, [&] {
            fillingWhenShown = s.preview.isFilling();
            pagesWhenShown = s.preview.pageCount();
        });
        s.preview.showReport(list.report, list.options);
        QVERIFY(fillingWhenShown);
        QVERIFY(pagesWhenShown >= 1);
        // When the first page appears, fewer than a tenth of the final pages exist.
        QVERIFY(pagesWhenShown < s.preview.pageCount() / 10);
        // showReport returns only after the fill has ended.
        QVERIFY(!s.preview.isFilling());
    }

    void stoppedFillKeepsThePagesItFilled_data()
    {
        QTest::addColumn<bool>("fromProgress");
        QTest::addRow("cancelled") << false;
        QTest::addRow("progress refused") << true;
    }

    // Stopped past the pages kept in memory, so pages read back from the temporary file count too.
    void stoppedFillKeepsThePagesItFilled()
    {
        QFETCH(bool, fromProgress);
        constexpr int kStopAt = 70;
        ListReport list(20000);
        if (fromProgress)
            list.options.progress = [](int pages) { return pages < kStopAt; };
        Shown s;
        if (!fromProgress)
            connect(&s.preview, &Preview::pagesAdded, &s.preview, [&](int count) {
                if (count == kStopAt)
                    s.preview.cancelFill();
            });
        QSignalSpy added(&s.preview, &Preview::pagesAdded);
        s.preview.showReport(list.report, list.options);
        QVERIFY(!s.preview.isFilling());
        QCOMPARE(s.preview.pageCount(), kStopAt);
        QCOMPARE(s.preview.prepared()->pageCount(), kStopAt);
        QCOMPARE(added.constLast().at(0).toInt(), kStopAt);
        QCOMPARE(s.preview.pageNo(), 1);
        // Texts naming the page count name the pages that exist.
        const PreparedPage last = s.preview.prepared()->page(kStopAt - 1);
        bool counted = false;
        for (const PreparedItem &item : last.items)
            counted = counted || last.text(item) == QStringLiteral("Página %1 de %1").arg(kStopAt);
        QVERIFY(counted);
        // The kept pages are painted and searched.
        s.preview.lastPage();
        QCOMPARE(s.preview.pageNo(), kStopAt);
        s.preview.view()->viewport()->repaint();
        QVERIFY(!PageRenderer(*s.preview.prepared()).image(kStopAt - 1, 0.5).isNull());
        QVERIFY(s.preview.search(QStringLiteral("Cliente 3001"), true, true));
        // Row 3001 is found past page 60, so search reaches the late kept pages.
        QVERIFY(s.preview.pageNo() > 60);
    }

    // A preview going away stops its fill without copying what was filled.
    void fillCancelledWithoutKeepingLeavesNoPageToPaint()
    {
        ListReport list(20000);
        Shown s;
        // Passing false to cancelFill drops the pages. The result is 0 pages, page number 0, and a
        // repaint that has nothing to draw.
        connect(&s.preview, &Preview::firstPageShown, &s.preview, [&] { s.preview.cancelFill(false); });
        s.preview.showReport(list.report, list.options);
        QVERIFY(!s.preview.isFilling());
        QCOMPARE(s.preview.pageCount(), 0);
        QCOMPARE(s.preview.pageNo(), 0);
        s.preview.view()->viewport()->repaint();
    }

    void releasedSourcesStopTheFillAndRefuseAnother()
    {
        ListReport list(20000);
        Shown s;
        // Releasing the sources during the fill stops it.
        connect(&s.preview, &Preview::firstPageShown, &s.preview, [&] { s.preview.releaseSources(); });
        s.preview.showReport(list.report, list.options);
        QVERIFY(!s.preview.isFilling());
        // The data went away: the pages go with it, the view holds nothing to paint.
        QCOMPARE(s.preview.pageCount(), 0);
        QCOMPARE(s.preview.pageNo(), 0);
        s.preview.view()->viewport()->repaint();
        // Page settings need a new fill, and with the sources gone it throws zv::Error.
        QVERIFY_THROWS_EXCEPTION(zv::Error, s.preview.applyPageSettings(0, list.report.pages[0]));
    }

    void onlyPagesInViewAreRenderedWithABoundedCache()
    {
        ListReport list(2000);
        Shown s;
        s.preview.showReport(list.report, list.options);
        // More than twice the cache limit, stepping through every third page, sends many different
        // pages through the view while the cache stays within its bound.
        QVERIFY(s.preview.pageCount() > 2 * PageView::kCacheLimit);
        s.preview.setZoomMode(Preview::ZoomMode::PageWidth);
        for (int p = 1; p <= s.preview.pageCount(); p += 3) {
            s.preview.setPageNo(p);
            s.preview.view()->viewport()->repaint();
        }
        QVERIFY(s.preview.view()->cachedImages() > 0);
        QVERIFY(s.preview.view()->cachedImages() <= PageView::kCacheLimit);
    }

    void searchFindsTextAndRepeatGoesOn()
    {
        ListReport list(120);
        Shown s;
        s.preview.showReport(list.report, list.options);
        QVERIFY(!s.preview.hasSearched());
        // With the second argument false, lowercase "cliente 100" matches row 100 on page 3. With
        // true, the same text is not found, so that argument makes case count.
        QVERIFY(s.preview.search(QStringLiteral("cliente 100"), false, true));
        QCOMPARE(s.preview.pageNo(), 3);
        QVERIFY(!s.preview.search(QStringLiteral("cliente 100"), true, true));
        // "Cliente 1", "Cliente 10", "Cliente 11", ... in row order.
        QVERIFY(s.preview.search(QStringLiteral("Cliente 1"), true, true));
        QCOMPARE(s.preview.pageNo(), 1);
        QVERIFY(s.preview.findNext());
        QVERIFY(s.preview.findNext());
        // A text that is absent returns false.
        QVERIFY(!s.preview.search(QStringLiteral("nada disso"), false, true));
    }

    void outlineListsVisibleOutlineTexts()
    {
        ListReport list(10);
        list.report.pages[0].outlineText = QStringLiteral("Vendas");
        for (Band &b : list.report.pages[0].bands) {
            if (b.kind == Band::Kind::MasterData)
                b.outlineText = QStringLiteral("[Q1.\"NOME\"]");
            if (b.kind == Band::Kind::PageHeader)
                b.outlineText = QStringLiteral("Cabeçalho");
        }
        Shown s;
        s.preview.showReport(list.report, list.options);
        QTreeWidget *tree = s.preview.outline();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Vendas"));
        // One entry per printed row, the page header's text left out.
        QCOMPARE(tree->topLevelItem(0)->childCount(), 10);
        QCOMPARE(tree->topLevelItem(0)->child(9)->text(0), QStringLiteral("Cliente 10"));
        // The outline starts hidden.
        QVERIFY(!s.preview.outlineVisible());
        s.preview.setOutlineVisible(true);
        QVERIFY(s.preview.outlineVisible());
    }

    void outlineEntriesAreEvaluatedAndGoWhereTheirBandWasPrinted()
    {
        QFile f(QStringLiteral(ZV_FIXTURES_DIR "/report-groups-with-outline.fr3"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const Report report = readLayout(f.readAll());
        const auto txt = [](const char *s) { return Value::fromText(QString::fromUtf8(s)); };
        MemoryRowSource q1({QStringLiteral("CIDADE"), QStringLiteral("NOME")},
                           {{txt("Curitiba"), txt("Ana")}, {txt("Curitiba"), txt("Bruno")}, {txt("Londrina"), txt("Carla")}});
        FillOptions options;
        options.sources = {{QStringLiteral("Q1"), &q1}};
        Shown s;
        s.preview.showReport(report, options);
        QCOMPARE(s.preview.pageCount(), 2);

        // The page's entry holds each city's, which holds its rows; texts are values, not expressions.
        QTreeWidget *tree = s.preview.outline();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *raiz = tree->topLevelItem(0);
        QCOMPARE(raiz->text(0), QStringLiteral("Clientes"));
        QCOMPARE(raiz->childCount(), 2);
        QTreeWidgetItem *londrina = raiz->child(1);
        QCOMPARE(raiz->child(0)->text(0), QStringLiteral("Cidade Curitiba"));
        QCOMPARE(londrina->text(0), QStringLiteral("Cidade Londrina"));
        QCOMPARE(raiz->child(0)->childCount(), 2);
        QCOMPARE(raiz->child(0)->child(1)->text(0), QStringLiteral("Bruno"));
        QCOMPARE(londrina->childCount(), 1);
        QCOMPARE(londrina->child(0)->text(0), QStringLiteral("Carla"));

        // Entries point to their band's page and place: Bruno's row lies below Ana's.
        const QList<OutlineEntry> &entries = s.preview.prepared()->outline;
        // Six entries: the page, two cities and three rows. Bruno's entry lies lower than the one
        // before it.
        QCOMPARE(entries.size(), 6);
        QCOMPARE(entries[3].text, QStringLiteral("Bruno"));
        QVERIFY(entries[3].top > entries[2].top);
        QCOMPARE(entries[4].page, 1);

        // At zoom 1 the scroll position compares directly with an entry's top in fill pixels.
        s.preview.setZoom(1);
        s.preview.setOutlineVisible(true);
        QSignalSpy changed(&s.preview, &Preview::pageChanged);
        // Emitting itemClicked stands for a click on Carla's entry, which lies on page 2.
        emit tree->itemClicked(londrina->child(0), 0);
        QCOMPARE(s.preview.pageNo(), 2);
        QCOMPARE(changed.last().at(0).toInt(), 2);
        // The scroll value at Carla's entry on page 2, kept to compare with the next jump.
        const int topoPagina2 = s.preview.view()->verticalScrollBar()->value();
        emit tree->itemClicked(raiz->child(0)->child(1), 0);
        QCOMPARE(s.preview.pageNo(), 1);
        // Bruno's row is well down the first page, not at its top.
        QVERIFY(s.preview.view()->verticalScrollBar()->value() > int(entries[3].top) - PageView::kGap - 2);
        QVERIFY(s.preview.view()->verticalScrollBar()->value() < topoPagina2);
    }

    void pageSettingsFillAgain()
    {
        ListReport list(120);
        Shown s;
        s.preview.showReport(list.report, list.options);
        QCOMPARE(s.preview.pageCount(), 3);
        Page settings = list.report.pages[0];
        // A landscape A4 page is 297 mm wide. Fewer rows fit on it, so the refill makes more than
        // 3 pages.
        settings.landscape = true;
        s.preview.applyPageSettings(s.preview.modelPageOf(0), settings);
        QCOMPARE(s.preview.prepared()->page(0).widthMm, 297.0);
        QVERIFY(s.preview.pageCount() > 3);
    }

    // The print dialog comes from the UI services, offers the pages there are, and a refusal
    // prints nothing.
    void printAsksThroughTheServicesAndPrintsThePages()
    {
        ListReport list(120);
        Shown s;
        s.preview.showReport(list.report, list.options);
        zvtest::UiServicesDouble ui;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("impresso.pdf"));
        int offeredTo = 0;
        ui->onPrintDialog = [&](QPrinter *printer) {
            // Records the last page the dialog offers, then sends the printout to a PDF file
            // instead of a printer.
            offeredTo = printer->toPage();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
        };
        // The first print is refused and writes nothing. The second is accepted.
        ui->printAnswers << false << true;
        s.preview.print();
        QVERIFY(!QFile::exists(path));
        s.preview.print();
        QCOMPARE(ui->printDialogs, 2);
        QCOMPARE(offeredTo, 3);
        const QString text = zvtest::pdfText(path);
        // The trailing space in "Cliente 1 " keeps it from matching Cliente 10 to 19 or 100 to
        // 120.
        for (const QString &expected : {QStringLiteral("Cliente 1 "), QStringLiteral("Cliente 120"), QStringLiteral("Página 3 de 3")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    }

    // The file name comes from the UI services; the filter's extension is added when missing and
    // a cancelled chooser writes nothing.
    void exportAsksForTheFileThroughTheServices()
    {
        const auto pdf = std::make_shared<PdfExport>();
        // The registry is global, so the filter is removed before any assertion can fail and leave
        // it registered for later tests.
        registerExportFilter(pdf);
        ListReport list(120);
        Shown s;
        s.preview.showReport(list.report, list.options);
        zvtest::UiServicesDouble ui;
        QTemporaryDir dir;
        // An empty answer stands for a cancelled chooser. The second answer has no extension, so
        // the export must write vendas.pdf.
        ui->files << QStringList() << QStringList{dir.filePath(QStringLiteral("vendas"))};
        s.preview.exportTo(*exportFilters().back());
        QVERIFY(QDir(dir.path()).isEmpty());
        s.preview.exportTo(*exportFilters().back());
        unregisterExportFilter(pdf.get());
        QCOMPARE(ui->fileRequests.size(), 2);
        QCOMPARE(ui->fileRequests[0].kind, zv::FileRequest::Save);
        QCOMPARE(ui->fileRequests[0].title, QStringLiteral("Arquivo PDF"));
        QCOMPARE(ui->fileRequests[0].filter, QStringLiteral("Arquivo PDF|*.pdf"));
        const QString text = zvtest::pdfText(dir.filePath(QStringLiteral("vendas.pdf")));
        for (const QString &expected : {QStringLiteral("Cliente 1 "), QStringLiteral("Cliente 120"), QStringLiteral("Página 3 de 3")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    }

    // The search and page-settings dialogs are run by the UI services, which a test answers.
    void searchAndPageSettingsDialogsRunThroughTheServices()
    {
        ListReport list(120);
        Shown s;
        s.preview.showReport(list.report, list.options);
        zvtest::UiServicesDouble ui;
        // Answers are used in order: the first fills the search dialog and the second the
        // page-settings dialog.
        ui->dialogAnswers << [](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("searchText"))->setText(QStringLiteral("Cliente 100"));
            return true;
        } << [](QDialog &d) {
            d.findChild<QComboBox *>(QStringLiteral("orientation"))->setCurrentIndex(1);
            d.findChild<QDoubleSpinBox *>(QStringLiteral("leftMargin"))->setValue(30);
            return true;
        };
        QVERIFY(s.preview.find());
        QVERIFY(s.preview.pageNo() > 1);
        s.preview.pageSettings();
        // The dialogs must be requested under these object names, in this order.
        QCOMPARE(ui->dialogs, (QStringList{QStringLiteral("searchDialog"), QStringLiteral("pageSettingsDialog")}));
        QCOMPARE(s.preview.prepared()->page(0).widthMm, 297.0);
        QCOMPARE(s.preview.report()->pages[0].leftMargin, 30.0);
        // Unanswered, the dialog counts as cancelled.
        QVERIFY(!s.preview.find());
    }

    void exportFiltersKeepTheirRegistrationOrder()
    {
        struct Named : ExportFilter {
            QString n;
            explicit Named(QString name) : n(std::move(name)) {}
            QString name() const override { return n; }
            QString description() const override { return n + QStringLiteral(" file"); }
            QString defaultExtension() const override { return QStringLiteral("x"); }
            // Does nothing: only names and order are checked.
            void exportTo(const PreparedReport &, QIODevice &, const Progress &) const override {}
        };
        const auto a = std::make_shared<Named>(QStringLiteral("A"));
        const auto b = std::make_shared<Named>(QStringLiteral("B"));
        registerExportFilter(a);
        registerExportFilter(b);
        // Exactly two filters means the registry was empty when this test began.
        QCOMPARE(exportFilters().size(), size_t(2));
        QCOMPARE(exportFilters()[0]->description(), QStringLiteral("A file"));
        QCOMPARE(exportFilters()[1]->description(), QStringLiteral("B file"));
        unregisterExportFilter(a.get());
        unregisterExportFilter(b.get());
        QVERIFY(exportFilters().empty());
    }
};

QTEST_MAIN(tst_ReportPreview)
#include "tst_ReportPreview.moc"
