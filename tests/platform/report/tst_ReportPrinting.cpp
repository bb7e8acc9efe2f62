/*
 * Fills a list layout that has sums from in-memory rows under Brazilian regional settings. It
 * prints the prepared report through printReport to a QPrinter that writes a PDF into a temporary
 * directory, then reads the PDF back with the external pdftotext and pdfinfo tools. The first test
 * checks the footer, the formatted total and the page size. The second narrows the printer to a
 * page range and checks that only those pages come out.
 */
#include "ReportTestHelpers.h"

#include "platform/core/RegionalSettings.h"
#include "platform/report/data/RowSource.h"
#include "platform/report/fill/Fill.h"
#include "platform/report/print/Printing.h"

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv::report;

class tst_ReportPrinting : public QObject {
    Q_OBJECT

private slots:
    void printerGetsEveryPageInItsPaperSize()
    {
        // Set before fillReport so the single value 7 is summed and printed with a comma decimal,
        // as 7,00.
        zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian());
        MemoryRowSource q1({QStringLiteral("NOME"), QStringLiteral("VALOR")},
                           {{Value::fromText(QStringLiteral("Ana")), Value::fromInteger(7)}});
        FillOptions options;
        options.sources.insert(QStringLiteral("Q1"), &q1);
        const PreparedReport r = fillReport(zvtest::loadLayout(QStringLiteral("report-list-with-sums.fr3")), options);

        // A printer writing to a file stands in for a real one.
        QTemporaryDir dir;
        // The directory and the PDF in it are deleted when dir goes out of scope at the end of the
        // test.
        const QString path = dir.filePath(QStringLiteral("impresso.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QVERIFY(printReport(r, printer));

        QProcess text;
        // The "-" argument makes pdftotext write the text to standard output, which is read once
        // the process ends. If the tool cannot run, waitForFinished returns false and the test
        // stops there.
        text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("Total: 7,00")) && out.contains(QStringLiteral("Página 1 de 1")), qPrintable(out));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished());
        const QString pdfInfo = QString::fromUtf8(info.readAllStandardOutput());
        // Each side may read as either of two whole numbers of points plus any fraction, so
        // rounding in the PDF writer does not fail the check.
        QVERIFY2(pdfInfo.contains(QRegularExpression(QStringLiteral("Page size:\\s+59[56][.0-9]* x 84[12][.0-9]* pts"))), qPrintable(pdfInfo));
    }

    // The range left in the print dialog is what reaches the printer.
    void printerGetsOnlyThePagesInItsRange()
    {
        zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian());
        QList<QList<Value>> rows;
        // 400 rows fill at least three pages, which the range 2 to 3 below needs.
        for (int i = 0; i < 400; ++i)
            rows.append({Value::fromText(QStringLiteral("Nome %1").arg(i)), Value::fromInteger(i)});
        MemoryRowSource q1({QStringLiteral("NOME"), QStringLiteral("VALOR")}, rows);
        FillOptions options;
        options.sources.insert(QStringLiteral("Q1"), &q1);
        const PreparedReport r = fillReport(zvtest::loadLayout(QStringLiteral("report-list-with-sums.fr3")), options);
        QVERIFY(r.pageCount() >= 3);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("faixa.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        QVERIFY(printReport(r, printer));

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        // Appending the real total, e.g. " de 9", ties each match to a page footer and keeps
        // "Página 2" from matching inside "Página 20 de 9".
        const QString de = QStringLiteral(" de %1").arg(r.pageCount());
        QVERIFY2(!out.contains(QStringLiteral("Página 1") + de), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Página 2") + de) && out.contains(QStringLiteral("Página 3") + de), qPrintable(out));
        // With exactly three pages there is no page 4 to exclude, so this check only bites on
        // longer reports.
        QVERIFY2(r.pageCount() == 3 || !out.contains(QStringLiteral("Página 4") + de), qPrintable(out));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished());
        // The PDF must hold exactly the two pages of the range.
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    }
};

QTEST_MAIN(tst_ReportPrinting)
#include "tst_ReportPrinting.moc"
