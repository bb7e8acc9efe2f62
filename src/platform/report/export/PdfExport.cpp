/*
 * Writes a report as PDF with QPdfWriter, then appends an incremental update that carries the
 * document information. exportTo paints the pages through PageRenderer and lets the writer finish
 * the file. appendInformation then reads the end of that file to find the old trailer, and writes
 * a new information object, a cross-reference section and a trailer after it.
 */
#include "platform/report/export/PdfExport.h"

#include "platform/report/render/PageRenderer.h"

#include <QIODevice>
#include <QPdfWriter>
#include <QRegularExpression>

namespace zv::report {

namespace {

// A PDF text string in UTF-16 with its byte-order mark, as hex.
QByteArray pdfText(const QString &text)
{
    QByteArray utf16("\xFE\xFF", 2);
    for (QChar c : text) {
        // Writes the high byte first, one pair per UTF-16 code unit, so characters outside the
        // basic plane go out as their surrogate pair.
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex() + '>';
}

// Qt's writer sets only the title and the creator. An incremental update (a new information
// dictionary, its cross-reference entry and a trailer pointing back at the old one) adds the
// author and the subject without rewriting the file.
void appendInformation(QIODevice &device, const PreparedReport &report, const QString &creator)
{
    if (device.isSequential() || !device.isReadable())
        return;
    const qint64 end = device.size();
    const qint64 tailStart = qMax<qint64>(0, end - 4096);
    device.seek(tailStart);
    const QByteArray tail = device.read(end - tailStart);
    const auto trailer = QRegularExpression(QStringLiteral("trailer\\s*<<(.*?)>>\\s*startxref\\s*(\\d+)"),
                                            QRegularExpression::DotMatchesEverythingOption)
                             .match(QString::fromLatin1(tail));
    if (!trailer.hasMatch())
        return;
    const QString dict = trailer.captured(1);
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(dict);
    const auto root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(dict);
    if (!size.hasMatch() || !root.hasMatch())
        return;
    // /Size is one more than the highest object number, so it is the first free number. With /Size
    // 12 the update writes object 12, an xref subsection "12 1", and a trailer with /Size 13 and
    // /Prev set to the old startxref.
    const int object = size.captured(1).toInt();
    device.seek(end);
    QByteArray update = "\n";
    const qint64 offset = end + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<";
    update += "\n/Title " + pdfText(report.title);
    update += "\n/Author " + pdfText(report.author);
    update += "\n/Subject " + pdfText(report.subject);
    update += "\n/Creator " + pdfText(creator);
    update += "\n/Producer " + pdfText(creator);
    update += "\n>>\nendobj\n";
    // Offsets count from the start of the file: the object starts one byte past the old end, after
    // the newline, and the xref starts where the object's text ends.
    const qint64 xref = end + update.size();
    update += "xref\n" + QByteArray::number(object) + " 1\n"
        + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<< /Size " + QByteArray::number(object + 1) + " /Root " + root.captured(1).toLatin1()
        + " /Info " + QByteArray::number(object) + " 0 R /Prev " + trailer.captured(2).toLatin1() + " >>\n";
    update += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    device.write(update);
}

} // namespace

void PdfExport::exportTo(const PreparedReport &report, QIODevice &device, const Progress &progress) const
{
    {
        // The writer is scoped so that it finishes its output before appendInformation reads the
        // device back.
        QPdfWriter writer(&device);
        writer.setTitle(report.title);
        writer.setCreator(creator);
        writer.setResolution(600);
        if (!PageRenderer(report).paintAll(writer, progress))
            throw ExportCancelled();
    }
    appendInformation(device, report, creator);
}

} // namespace zv::report
