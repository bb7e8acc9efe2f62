/*
 * Checks PDF export and page rendering of filled reports, and reads the exported files back with
 * the Poppler command-line tools pdftotext, pdfinfo and pdffonts. The salesReport helper fills a
 * list layout fixture from in-memory rows. Each test then either exports the result with PdfExport
 * or renders it with PageRenderer. The tests inspect texts, document information, fonts, word
 * positions, page counts, leftover files after a cancelled or failed export, and pixels. Brazilian
 * regional settings are set once before any test, so amounts are expected with a decimal comma, as
 * in "3,25".
 */
#include "ReportTestHelpers.h"

#include "platform/core/Error.h"
#include "platform/core/RegionalSettings.h"
#include "platform/report/data/RowSource.h"
#include "platform/report/export/PdfExport.h"
#include "platform/report/fill/Fill.h"
#include "platform/report/render/PageRenderer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv::report;

namespace {

// Returns the program's standard output. If the program cannot start, runs longer than 60 seconds
// or exits non-zero, it returns a marker holding the standard error instead, so the caller's
// contains checks fail and print the reason.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Row i holds "Cliente i" and the amount i*100+25 at two decimal places, so row 3 gives 325 →
// 3.25. The subject is set after the fill, so the exported document information takes it from the
// prepared report.
PreparedReport salesReport(int rows)
{
    QList<QList<Value>> data;
    for (int i = 1; i <= rows; ++i)
        data.append({Value::fromText(QStringLiteral("Cliente %1").arg(i)), Value::fromDecimal(zv::Decimal(i * 100 + 25, 2))});
    MemoryRowSource q1({QStringLiteral("NOME"), QStringLiteral("VALOR")}, data);
    FillOptions options;
    // The options hold the address of the local q1, which must outlive the fillReport call below.
    options.sources.insert(QStringLiteral("Q1"), &q1);
    PreparedReport r = fillReport(zvtest::loadLayout(QStringLiteral("report-list-with-sums.fr3")), options);
    r.subject = QStringLiteral("Vendas do mês");
    return r;
}

} // namespace

class tst_ReportPdfExport : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all slots, so every expected text uses comma decimals.
    void initTestCase() { zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian()); }

    void pdfKeepsTextsAndDocumentInformation()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vendas.pdf"));
        const PreparedReport r = salesReport(3);
        PdfExport pdf;
        QCOMPARE(pdf.defaultExtension(), QStringLiteral("pdf"));
        pdf.exportToFile(r, path);

        // With -layout the words of a printed row stay on one line. The "-" argument sends the
        // text to standard output.
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        // With three rows the total is 1,25 + 2,25 + 3,25 = 6,75, and everything fits on a single
        // page.
        for (const QString &expected : {QStringLiteral("Lista de vendas"), QStringLiteral("Cliente 2"), QStringLiteral("3,25"),
                                        QStringLiteral("Total: 6,75"), QStringLiteral("Página 1 de 1")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));

        const QString info = run(QStringLiteral("pdfinfo"), {path});
        // Only the subject is set by this test, so the title and author checked here reach the
        // file from the filled report itself.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Lista de vendas"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Equipe de Vendas"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Subject:\\s+Vendas do mês"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Quiravel"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))), qPrintable(info));
        const QString fonts = run(QStringLiteral("pdffonts"), {path});
        // The first two lines of pdffonts output are the column heading and its underline, which
        // mid(2) drops, leaving one line per font.
        const QStringList fontLines = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
        // Without this check, an empty font list would let the loop below pass without testing
        // anything.
        QVERIFY(!fontLines.isEmpty());
        // Every font embedded, with a Unicode map so that texts can be searched and copied.
        for (const QString &line : fontLines)
            QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+yes\\s+\\d+\\s+\\d+\\s*$"))), qPrintable(fonts));
    }

    void pdfTextsStandWhereTheFillPlacedThem()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vendas.pdf"));
        const PreparedReport r = salesReport(3);
        PdfExport().exportToFile(r, path);
        const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        // Points are 72 per inch, the fill's pixels 96: a text starts at its item's left plus the gap.
        auto xMin = [&](const QString &word) {
            // Captures xMin from the word elements that -bbox prints. A missing word yields -1,
            // which then fails the distance check.
            const auto m = QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>%1</word>").arg(word)).match(boxes);
            return m.hasMatch() ? m.captured(1).toDouble() : -1;
        };
        // A 10 mm margin in 96-dpi pixels is about 37.8. "Cliente" is expected at (37.8 + 2) *
        // 0.75 ≈ 29.85 pt, within 1 pt.
        const double margin = 10 * 96 / 25.4;
        QVERIFY2(qAbs(xMin(QStringLiteral("Cliente")) - (margin + 2) * 0.75) < 1, qPrintable(boxes));
        // Right-aligned amounts end at the item's right edge less the gap.
        const auto m = QRegularExpression(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>3,25</word>")).match(boxes);
        QVERIFY(m.hasMatch());
        // (37.8 + 400 + 120 - 2) * 0.75 ≈ 416.85 pt is where the right edge of "3,25" must fall.
        QVERIFY2(qAbs(m.captured(1).toDouble() - (margin + 400 + 120 - 2) * 0.75) < 1, qPrintable(m.captured(0)));
    }

    void pdfPagesFollowThePreparedPages()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("longo.pdf"));
        // 120 rows overflow one page, and the test needs several pages before it compares counts.
        const PreparedReport r = salesReport(120);
        QVERIFY(r.pageCount() > 1);
        PdfExport().exportToFile(r, path);
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(r.pageCount()))), qPrintable(info));
        // "-f" with no "-l" extracts from that page to the end, which here is only the last page.
        // It must hold the last row and a footer naming the last page out of the total.
        const QString last = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(r.pageCount()), path, QStringLiteral("-")});
        QVERIFY2(last.contains(QStringLiteral("Cliente 120")), qPrintable(last));
        QVERIFY2(last.contains(QStringLiteral("Página %1 de %1").arg(r.pageCount())), qPrintable(last));
    }

    void failedOrCancelledExportLeavesNothingUnderTheName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vendas.pdf"));
        const PreparedReport r = salesReport(120);
        // The progress callback refuses once two steps are done, so exportToFile throws
        // ExportCancelled part way through. The listing includes hidden files, so no temporary
        // file may remain in the directory either.
        QVERIFY_THROWS_EXCEPTION(ExportCancelled, PdfExport().exportToFile(r, path, [](int done, int) { return done < 2; }));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        // An earlier file under the name stays as it was.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        // The same cancellation, now with a file already under the name: its bytes must be
        // unchanged afterwards.
        QVERIFY_THROWS_EXCEPTION(ExportCancelled, PdfExport().exportToFile(r, path, [](int done, int) { return done < 2; }));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("anterior"));

        // A path inside a directory that does not exist must throw zv::Error, not ExportCancelled.
        QVERIFY_THROWS_EXCEPTION(zv::Error, PdfExport().exportToFile(r, dir.filePath(QStringLiteral("nao-existe/vendas.pdf"))));
    }

    void barcodesAreDrawnAsBars()
    {
        // A report built in code instead of a fixture: one master data band printed for a single
        // row, holding one Code128 barcode.
        Report report;
        Page page;
        Band band;
        band.kind = Band::Kind::MasterData;
        band.name = QStringLiteral("MasterData1");
        band.rowCount = 1;
        band.geometry = {0, 0, 718, 120};
        ReportObject barcode;
        barcode.kind = ReportObject::Kind::Barcode;
        barcode.name = QStringLiteral("bcCodigo");
        barcode.barcodeType = QStringLiteral("bcCode128");
        barcode.barcodeExpression = QStringLiteral("'7891234567895' + IntToStr(<Line#>)");
        barcode.geometry = {100, 10, 300, 80};
        band.objects.append(barcode);
        page.bands.append(band);
        report.pages.append(page);
        const PreparedReport r = fillReport(report, {});
        const PreparedPage p = r.page(0);
        QCOMPARE(p.items.size(), size_t(1));
        QCOMPARE(p.items[0].kind, PreparedItem::Kind::Barcode);
        // The line number of the single row, 1, is appended to the constant part of the
        // expression.
        QCOMPARE(p.text(p.items[0]), QStringLiteral("78912345678951"));

        // At zoom 1.0 one image pixel is one fill pixel. The scan line lies 50 pixels below the
        // page margin and runs from 100 to 400 pixels right of it, across the barcode's geometry.
        const QImage image = PageRenderer(r).image(0, 1.0);
        const int y = qRound(10 * 96 / 25.4 + 50);
        int edges = 0;
        bool wasDark = false;
        for (int x = qRound(10 * 96 / 25.4 + 100); x < qRound(10 * 96 / 25.4 + 400); ++x) {
            const bool dark = qGray(image.pixel(x, y)) < 128;
            // Counts every change between dark and light. More than 40 changes means many bars,
            // not a single block or a short text.
            edges += dark != wasDark;
            wasDark = dark;
        }
        QVERIFY2(edges > 40, qPrintable(QString::number(edges)));
    }

    void previewImageHasThePageSizeAtTheZoom()
    {
        const PreparedReport r = salesReport(3);
        const QImage image = PageRenderer(r).image(0, 0.5);
        // A4 at 96 dpi is about 793.7 × 1122.5 pixels, so zoom 0.5 gives qRound(396.85) = 397 by
        // qRound(561.26) = 561.
        QCOMPARE(image.size(), QSize(qRound(210 * 96 / 25.4 * 0.5), qRound(297 * 96 / 25.4 * 0.5)));
        // Something was painted on the white page.
        bool dark = false;
        // Both loops stop at the first dark pixel found.
        for (int y = 0; y < image.height() && !dark; ++y)
            for (int x = 0; x < image.width() && !dark; ++x)
                dark = qGray(image.pixel(x, y)) < 128;
        QVERIFY(dark);
    }
};

QTEST_MAIN(tst_ReportPdfExport)
#include "tst_ReportPdfExport.moc"
