// Fills and exports a generated list report, or draws the same texts straight with QPdfWriter.
//   zv_bench_report ours|straight ROWS LAYOUT OUTPUT.pdf
#include "platform/core/RegionalSettings.h"
#include "platform/report/data/RowSource.h"
#include "platform/report/export/PdfExport.h"
#include "platform/report/fill/Fill.h"
#include "platform/report/fill/TextMeasure.h"
#include "platform/report/model/LayoutReader.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

using namespace zv::report;

namespace {

// Rows are spread over this many cities; with 1000 rows perCity is 17, so row 999 lands in Cidade
// 59 and city 60 stays unused.
constexpr int kCities = 60;
// Pixels per millimetre at 96 dpi, about 3.78; the straight path draws in 96-dpi units, so its
// millimetre margins are multiplied by this.
constexpr double kPx = 96 / 25.4;

// Row i: rows are ordered by city, as the report's query would order them.
struct Row {
    qint64 code;
    QString name;
    QString city;
    zv::Decimal amount;
};

Row makeRow(qint64 i, qint64 rows)
{
    // Ceiling of rows / kCities, held at 1 so the division below never fails: 0 rows gives (0 +
    // 59) / 60 = 0, raised to 1.
    const qint64 perCity = qMax<qint64>(1, (rows + kCities - 1) / kCities);
    // Codes start at 1, city numbers are zero-padded to two digits, and the amount (i * 7919) %
    // 1000000 + 1 is never zero: row 1 gives 7920.
    return {i + 1, QStringLiteral("Cliente número %1 da lista").arg(i + 1),
            QStringLiteral("Cidade %1").arg(i / perCity + 1, 2, 10, QChar(u'0')),
            zv::Decimal((i * 7919) % 1000000 + 1, 2)};
}

// Returns 2 when the layout cannot be opened; otherwise fills every page from generated rows,
// writes the PDF and prints the page count for comparison with straight.
int ours(qint64 rows, const QString &layoutPath, const QString &output)
{
    QFile f(layoutPath);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    const Report report = readLayout(f.readAll());
    GeneratedRowSource source({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CIDADE"), QStringLiteral("VALOR")},
                              [rows](qint64 i, std::vector<Value> &v) {
                                  // The source asks for rows by index until the callback returns
                                  // false; values go into v in the order of the four column names.
                                  if (i >= rows)
                                      return false;
                                  Row r = makeRow(i, rows);
                                  v[0] = Value::fromInteger(r.code);
                                  v[1] = Value::fromText(std::move(r.name));
                                  v[2] = Value::fromText(std::move(r.city));
                                  v[3] = Value::fromDecimal(r.amount);
                                  return true;
                              });
    FillOptions options;
    options.sources.insert(QStringLiteral("Q1"), &source);
    const PreparedReport prepared = fillReport(report, options);
    PdfExport().exportToFile(prepared, output);
    std::fprintf(stderr, "%d pages\n", prepared.pageCount());
    return 0;
}

// The same texts at the same places, drawn as directly as Qt allows.
int straight(qint64 rows, const QString &output)
{
    QPdfWriter writer(output);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(600);
    QPainter p(&writer);
    // At 600 dpi with no margins, scaling by 600 / 96 makes one painter unit one 96-dpi pixel, the
    // unit of every coordinate below.
    p.scale(600 / 96.0, 600 / 96.0);
    Font titleFont; titleFont.name = QStringLiteral("DejaVu Sans"); titleFont.height = -16; titleFont.style = Font::Bold;
    Font cityFont = titleFont; cityFont.height = -13;
    Font rowFont; rowFont.name = QStringLiteral("DejaVu Sans"); rowFont.height = -12;
    const QFont title = toQFont(titleFont), city = toQFont(cityFont), plain = toQFont(rowFont);
    // Page bounds in 96-dpi pixels with 10 mm margins, bottom keeping 22 px for the footer: 297 mm
    // is about 1122.5 px, less 37.8 and 22 gives about 1062.7.
    const double left = 10 * kPx, top = 10 * kPx, bottom = 297 * kPx - 10 * kPx - 22;
    const zv::RegionalSettings &rs = zv::RegionalSettings::current();
    auto money = [&](const zv::Decimal &d) {
        return Value::fromDecimal(d).toString(rs); // the plain text; formatting differs little
    };
    double y = 0;
    // Each cell is inset 2 px left and right and 1 px top and bottom, shifted by the left margin,
    // then word-wrapped.
    auto text = [&](const QFont &f, double x, double yy, double w, double h, int flags, const QString &s) {
        p.setFont(f);
        p.drawText(QRectF(left + x + 2, yy + 1, w - 4, h - 2), flags | Qt::TextWordWrap, s);
    };
    auto pageStart = [&] {
        y = top;
        text(title, 0, y + 4, 400, 20, Qt::AlignLeft, QStringLiteral("Clientes por cidade"));
        y += 30;
    };
    int page = 1;
    // Straight drawing cannot know the total ahead; an estimate stands in for it.
    const int totalPagesGuess = int((rows * 18 + kCities * 44) / (bottom - top - 30)) + 1;
    auto pageEnd = [&] {
        text(plain, 410, bottom + 2, 300, 18, Qt::AlignRight,
             QStringLiteral("Página %1 de %2").arg(page).arg(totalPagesGuess));
    };
    // A band of height h that would cross bottom starts a new page: the footer goes on the old
    // page, then the page number rises before the next header.
    auto room = [&](double h) {
        if (y + h > bottom) {
            pageEnd();
            writer.newPage();
            ++page;
            pageStart();
        }
    };
    pageStart();
    QString currentCity;
    qint64 count = 0;
    zv::Decimal sum;
    for (qint64 i = 0; i < rows; ++i) {
        const Row r = makeRow(i, rows);
        if (r.city != currentCity) {
            // No footer before the first city; each later change of city closes the previous group
            // first, then resets its count and sum.
            if (i > 0) {
                room(22);
                text(plain, 0, y + 2, 710, 18, Qt::AlignRight, QStringLiteral("%1 clientes, total %2").arg(count).arg(money(sum)));
                y += 22;
            }
            currentCity = r.city;
            count = 0;
            sum = zv::Decimal();
            room(22);
            text(city, 0, y + 2, 400, 18, Qt::AlignLeft, QStringLiteral("Cidade: ") + r.city);
            y += 22;
        }
        ++count;
        sum = sum + r.amount;
        room(18);
        text(plain, 0, y, 80, 18, Qt::AlignLeft, QString::number(r.code));
        text(plain, 80, y, 300, 18, Qt::AlignLeft, r.name);
        text(plain, 380, y, 200, 18, Qt::AlignLeft, r.city);
        text(plain, 580, y, 130, 18, Qt::AlignRight, money(r.amount));
        y += 18;
    }
    // The last group has no following city to close it; with 0 rows this still draws a footer
    // reading 0 clientes.
    room(22);
    text(plain, 0, y + 2, 710, 18, Qt::AlignRight, QStringLiteral("%1 clientes, total %2").arg(count).arg(money(sum)));
    pageEnd();
    p.end();
    std::fprintf(stderr, "%d pages\n", page);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "uso: zv_bench_report ours|straight ROWS LAYOUT OUTPUT.pdf\n");
        return 2;
    }
    // Both paths format amounts with the same regional settings; any first argument other than
    // ours runs straight, which ignores LAYOUT, and a non-numeric ROWS reads as 0.
    zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian());
    const qint64 rows = args[2].toLongLong();
    if (args[1] == u"ours")
        return ours(rows, args[3], args[4]);
    return straight(rows, args[4]);
}
