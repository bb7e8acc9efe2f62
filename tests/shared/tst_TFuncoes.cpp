/*
 * Checks the helpers in TFuncoes, TFuncoesJanela and the platform layer against fixed expected
 * values: number and date formatting and parsing, SQL literal building, fixed-width text, code
 * tables, file copying, image loading and window placement. Most checks are QtTest data-driven
 * pairs: the _data slot fills a table and the slot of the same name runs once per row through
 * QFETCH. Brazilian regional settings are set once for the whole run, so expected text uses a
 * decimal comma and day/month/year order. Dialogs go to a recording UI double, and its message
 * list is emptied before each test so every count starts at zero.
 */
#include "shared/core/Funcoes.h"
#include "shared/core/uTFuncoes.h"
#include "shared/ui/uTFuncoesJanela.h"
#include "support/UiServicesDouble.h"

#include "platform/core/Error.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/RegionalSettings.h"
#include "platform/widgets/MessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <ctime>
#include <memory>

using Currency = zv::Decimal;

// These registrations let QTest columns and QFETCH hold these types. Without them the data tables
// for decimals, optionals and the placement enums would not compile.
Q_DECLARE_METATYPE(zv::Decimal)
Q_DECLARE_METATYPE(std::optional<zv::Decimal>)
Q_DECLARE_METATYPE(std::optional<qint32>)
Q_DECLARE_METATYPE(THorizontal)
Q_DECLARE_METATYPE(TVertical)

namespace {

// Builds a test decimal from a dot-separated literal and fixes its scale at four places. For
// example "1234.5" becomes unscaled 12345000 at scale 4. Only valid literals are passed, because
// the parsed result is dereferenced directly.
Currency cur(const char *text)
{
    // Fixing the scale at four means comparisons and unscaled values match what parseDecimal and
    // the TFuncoes helpers return.
    return zv::Decimal::fromString(QString::fromLatin1(text))->withScale(4);
}

} // namespace

// Each private slot is one QtTest case. QtTest runs initTestCase first, init before every case and
// cleanupTestCase last.
class tst_TFuncoes : public QObject {
    Q_OBJECT

private:
    // Replaces the message boxes shown by TFuncoesJanela. Each shown message is recorded with its
    // text, caption, icon and buttons so tests can inspect it instead of blocking on a dialog.
    std::unique_ptr<zvtest::UiServicesDouble> m_ui;

private slots:
    void initTestCase()
    {
        // Every expected string below assumes these settings: comma decimals, dot grouping,
        // day/month/year short dates. This is set before the UI double exists so no test sees
        // other settings.
        zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian());
        // Creating the double here is what sends later dialog calls into record() rather than to
        // real windows.
        m_ui = std::make_unique<zvtest::UiServicesDouble>();
    }
    // Clears recorded messages before every case so counts such as size() == 1 see only that
    // case's dialogs.
    void init() { m_ui->record().messages.clear(); }
    // Destroys the double after all cases, while the application object still exists.
    void cleanupTestCase() { m_ui.reset(); }

    // ---- number and date formats of the platform layer ----

    void formatNumber_data()
    {
        // Each row gives a decimal, a format pattern and the expected text under the Brazilian
        // settings. The pattern's ',' means grouping and '.' means decimal point, whatever the
        // regional characters are.
        QTest::addColumn<Currency>("valor");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("grouping two decimals") << cur("1234.5") << ",0.00" << "1.234,50";
        QTest::newRow("millions") << cur("1234567.891") << "#,##0.00" << "1.234.567,89";
        QTest::newRow("negative") << cur("-1234.5") << ",0.00" << "-1.234,50";
        // The two "half away" rows pin rounding away from zero at the midpoint: 0.5 becomes 1 and
        // -0.5 becomes -1, not banker's rounding.
        QTest::newRow("half away up") << cur("0.5") << "0" << "1";
        QTest::newRow("half away down") << cur("-0.5") << "0" << "-1";
        // -0.4 rounds to zero, and the sign must vanish rather than give "-0".
        QTest::newRow("no minus zero") << cur("-0.4") << "0" << "0";
        QTest::newRow("point without decimals") << cur("12.345") << ",0." << "12";
        // '#' digits are optional. With 0.05 the integer zero is dropped, leaving only the comma
        // and the two decimals: ",05".
        QTest::newRow("optional digits") << cur("0.05") << "#.##" << ",05";
        QTest::newRow("zero in hashes") << cur("0") << "#" << "";
        QTest::newRow("minimum digits") << cur("5") << "000" << "005";
        // 999.995 at two places rounds to 1000.00, so the carry adds a fourth integer digit that
        // the pattern never asked for.
        QTest::newRow("carry into new digit") << cur("999.995") << "0.00" << "1000,00";
        // Patterns split by ';' into positive, negative and zero sections. The negative section
        // supplies its own brackets and no minus sign is added.
        QTest::newRow("negative section") << cur("-3") << "0;(0)" << "(3)";
        QTest::newRow("zero section") << cur("0") << "0;(0);zero" << "zero";
        QTest::newRow("positive with sections") << cur("3") << "0;(0);zero" << "3";
        // Double-quoted text is copied literally. The grouping inside "#,##0.00" still applies to
        // the number after it.
        QTest::newRow("quoted prefix") << cur("1234") << "\"R$ \"#,##0.00" << "R$ 1.234,00";
        // 0.001 rounds to 0.00 at the two allowed places. The optional second decimal is zero, so
        // it is dropped, but the required first one stays: "0,0".
        QTest::newRow("optional decimal rounds off") << cur("0.001") << "0.0#" << "0,0";
        // Asking for more places than the scale-4 value holds pads with zeros instead of failing.
        QTest::newRow("more decimals than held") << cur("1.5") << "0.000000" << "1,500000";
    }
    void formatNumber()
    {
        QFETCH(Currency, valor);
        QFETCH(QString, padrao);
        QFETCH(QString, esperado);
        // zv::formatNumber gets no settings argument here, so it must be reading the current
        // Brazilian ones set in initTestCase.
        QCOMPARE(zv::formatNumber(valor, padrao), esperado);
    }

    void formatNumberOfDoubles()
    {
        // The double overload rounds half away as well: 2.5 gives 3.
        QCOMPARE(zv::formatNumber(2.5, u"0"), QStringLiteral("3"));
        // 0.1 + 0.2 is 0.30000000000000004 in binary. At two places it must print 0,30.
        QCOMPARE(zv::formatNumber(0.1 + 0.2, u"0.00"), QStringLiteral("0,30"));
        // The nearest double to 1.005 lies just below it, yet the row expects 1,01. The double
        // path has to absorb that binary error before it rounds.
        QCOMPARE(zv::formatNumber(1.005, u"0.00"), QStringLiteral("1,01"));
    }

    void formatGeneral_data()
    {
        // The general format prints at most fifteen significant digits. It switches to exponent
        // form when the integer part needs more, or when the value is below 0.00001.
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("decimal comma") << 1234.5 << "1234,5";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("whole") << 10.0 << "10";
        QTest::newRow("tenth") << 0.1 << "0,1";
        QTest::newRow("negative") << -2.5 << "-2,5";
        // One third shows exactly fifteen significant digits after the leading zero.
        QTest::newRow("fifteen digits") << 1.0 / 3 << "0,333333333333333";
        QTest::newRow("fifteen integer digits") << 999999999999999.0 << "999999999999999";
        // 1e15 needs sixteen integer digits, one more than fits, so it goes to exponent form with
        // no mantissa decimals: "1E15".
        QTest::newRow("sixteen integer digits") << 1e15 << "1E15";
        // 123456789012345678 rounded to fifteen significant digits is 1.23456789012346 times ten
        // to the seventeenth. The mantissa keeps the regional comma and the exponent uses a
        // capital E.
        QTest::newRow("rounded to fifteen") << 123456789012345678.0 << "1,23456789012346E17";
        // 0.00001 is the smallest value still shown in fixed form. The next row, a tenth of it,
        // already switches to "1E-6".
        QTest::newRow("smallest fixed") << 0.00001 << "0,00001";
        QTest::newRow("below fixed") << 0.000001 << "1E-6";
        // 0.9999999999999999 has sixteen nines. Rounding to fifteen digits carries into the units,
        // giving "1".
        QTest::newRow("rounding carries") << 0.9999999999999999 << "1";
    }
    void formatGeneral()
    {
        QFETCH(double, valor);
        QFETCH(QString, esperado);
        QCOMPARE(zv::formatGeneral(valor), esperado);
    }

    void formatGeneralOfDecimals()
    {
        // Currency(unscaled, scale) means unscaled / 10^scale. So 12340000 at scale 4 is 1234,
        // printed without a decimal part.
        QCOMPARE(zv::formatGeneral(Currency(12340000, 4)), QStringLiteral("1234"));
        QCOMPARE(zv::formatGeneral(Currency(-1, 4)), QStringLiteral("-0,0001"));
        // The largest int64 at scale 4 is 922337203685477.5807. At fifteen significant digits the
        // .5807 rounds the last integer digit up to ...478.
        QCOMPARE(zv::formatGeneral(Currency(9223372036854775807LL, 4)), QStringLiteral("922337203685478"));
    }

    void parseDecimal_data()
    {
        QTest::addColumn<QString>("texto");
        // An empty optional means parseDecimal must refuse the text. A filled one gives the
        // scale-4 value it must return.
        QTest::addColumn<std::optional<Currency>>("esperado");
        QTest::newRow("comma") << "1234,5" << std::optional(cur("1234.5"));
        // Surrounding blanks and a leading sign are accepted. Only the regional comma is allowed
        // as the decimal mark.
        QTest::newRow("blanks and sign") << " -0,5 " << std::optional(cur("-0.5"));
        QTest::newRow("plus") << "+7" << std::optional(cur("7"));
        QTest::newRow("only decimals") << ",30" << std::optional(cur("0.3"));
        QTest::newRow("trailing comma") << "8," << std::optional(cur("8"));
        // An exponent is applied before scaling: 1,5E3 is 1500.
        QTest::newRow("exponent") << "1,5E3" << std::optional(cur("1500"));
        // Digits past four places round half to even. 0.00005 sits exactly between 0 and 0.0001,
        // so it goes to the even 0. 0.00015 sits between 0.0001 and 0.0002, so it goes to the even
        // 0.0002.
        QTest::newRow("half to even down") << "0,00005" << std::optional(cur("0"));
        QTest::newRow("half to even up") << "0,00015" << std::optional(cur("0.0002"));
        // Anything above the midpoint rounds up, even past the tie digit: 0.000051 gives 0.0001.
        QTest::newRow("above half") << "0,000051" << std::optional(cur("0.0001"));
        // This is exactly int64 max at scale 4, the largest value that still fits.
        QTest::newRow("largest") << "922337203685477,5807" << std::optional(Currency(9223372036854775807LL, 4));
        // 922337203685478 times 10^4 exceeds int64, so the text is refused instead of wrapping.
        QTest::newRow("too large") << "922337203685478" << std::optional<Currency>();
        // A dot is never taken as grouping or as a decimal mark under these settings. Both
        // "1.234,50" and "1.5" are refused.
        QTest::newRow("thousands refused") << "1.234,50" << std::optional<Currency>();
        QTest::newRow("point refused") << "1.5" << std::optional<Currency>();
        QTest::newRow("letters") << "abc" << std::optional<Currency>();
        QTest::newRow("empty") << "" << std::optional<Currency>();
        // A sign, comma or exponent marker with no digits around it is not a number.
        QTest::newRow("comma alone") << "," << std::optional<Currency>();
        QTest::newRow("exponent without digits") << "1e" << std::optional<Currency>();
    }
    void parseDecimal()
    {
        QFETCH(QString, texto);
        QFETCH(std::optional<Currency>, esperado);
        const auto lido = zv::parseDecimal(texto);
        // The presence check comes first so that the dereferences below run only when a value was
        // both expected and returned.
        QCOMPARE(lido.has_value(), esperado.has_value());
        if (esperado) {
            // The scale is checked apart from the value, because equal decimals at different
            // scales could still compare equal.
            QCOMPARE(lido->scale(), 4);
            QCOMPARE(lido->unscaled(), esperado->unscaled());
        }
    }

    void parseInt32_data()
    {
        QTest::addColumn<QString>("texto");
        // An empty optional means parseInt32 must refuse the text.
        QTest::addColumn<std::optional<qint32>>("esperado");
        QTest::newRow("plain") << "42" << std::optional<qint32>(42);
        // Leading blanks are skipped but a trailing blank makes the text invalid, so the two rows
        // differ.
        QTest::newRow("leading blanks") << "  42" << std::optional<qint32>(42);
        QTest::newRow("trailing blank") << "42 " << std::optional<qint32>();
        QTest::newRow("plus") << "+5" << std::optional<qint32>(5);
        QTest::newRow("minimum") << "-2147483648" << std::optional<qint32>(std::numeric_limits<qint32>::min());
        QTest::newRow("maximum") << "2147483647" << std::optional<qint32>(2147483647);
        // 2147483648 is one past int32 max. It is refused, not wrapped.
        QTest::newRow("overflow") << "2147483648" << std::optional<qint32>();
        // Both '$' and "0x" introduce hexadecimal.
        QTest::newRow("dollar hex") << "$FF" << std::optional<qint32>(255);
        QTest::newRow("0x hex") << "0x10" << std::optional<qint32>(16);
        // Eight hex F's fill all 32 bits, so the result is read as the signed value -1 and is not
        // refused as an overflow.
        QTest::newRow("hex all bits") << "$FFFFFFFF" << std::optional<qint32>(-1);
        QTest::newRow("decimal point") << "1.0" << std::optional<qint32>();
        QTest::newRow("empty") << "" << std::optional<qint32>();
        QTest::newRow("sign alone") << "-" << std::optional<qint32>();
        // Leading zeros still mean decimal, not octal: "0016" is 16.
        QTest::newRow("leading zeros") << "0016" << std::optional<qint32>(16);
    }
    void parseInt32()
    {
        QFETCH(QString, texto);
        QFETCH(std::optional<qint32>, esperado);
        QCOMPARE(zv::parseInt32(texto), esperado);
    }

    void shortDates()
    {
        // Short dates are zero-padded to two-digit day and month with a four-digit year, using the
        // regional '/' separator.
        QCOMPARE(zv::formatShortDate(QDate(2020, 12, 25)), QStringLiteral("25/12/2020"));
        QCOMPARE(zv::formatShortDate(QDate(2020, 1, 5)), QStringLiteral("05/01/2020"));
        QCOMPARE(zv::parseShortDate(u"25/12/2020"), std::optional(QDate(2020, 12, 25)));
        // Parsing accepts one-digit day and month.
        QCOMPARE(zv::parseShortDate(u"1/2/2020"), std::optional(QDate(2020, 2, 1)));
        // A two-digit year 30 is read as 2030.
        QCOMPARE(zv::parseShortDate(u"25/12/30"), std::optional(QDate(2030, 12, 25)));
        // Dates that do not exist, such as 31 February, are refused rather than moved to the next
        // valid day.
        QCOMPARE(zv::parseShortDate(u"31/02/2020"), std::optional<QDate>());
        // Only the regional separator is accepted, and a missing year is not filled in.
        QCOMPARE(zv::parseShortDate(u"25-12-2020"), std::optional<QDate>());
        QCOMPARE(zv::parseShortDate(u"25/12"), std::optional<QDate>());
        zv::RegionalSettings us = zv::RegionalSettings::brazilian();
        // The explicit settings overload follows the given field order: with MM/dd/yyyy,
        // "12/25/2020" reads month first.
        us.shortDateFormat = QStringLiteral("MM/dd/yyyy");
        QCOMPARE(zv::parseShortDate(u"12/25/2020", us), std::optional(QDate(2020, 12, 25)));
    }

    void formatDateTime_data()
    {
        // Each pattern is applied to a fixed moment at 08:05:09 and 7 ms, so every field is easy
        // to tell apart in the output.
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("run log") << "DD/MM/YYYY HH:NN:SS" << "25/12/2020 08:05:09";
        // Single-letter fields are not padded. "n" is minutes, so "d/m/yy h:n:s" gives 25/12/20
        // 8:5:9.
        QTest::newRow("short fields") << "d/m/yy h:n:s" << "25/12/20 8:5:9";
        // "mm" right after an hour field means minutes, not month, so hh:mm gives 08:05.
        QTest::newRow("minutes after hour") << "hh:mm" << "08:05";
        QTest::newRow("dots") << "dd.mm.yyyy" << "25.12.2020";
        // Both single- and double-quoted text is copied literally, and the quotes are removed.
        QTest::newRow("quoted text") << "'Dia' dd \"de\" mm" << "Dia 25 de 12";
        // zzz prints milliseconds padded to three digits: 7 becomes 007.
        QTest::newRow("milliseconds") << "ss.zzz" << "09.007";
        // ddddd expands to the whole regional short date.
        QTest::newRow("short date") << "ddddd" << "25/12/2020";
    }
    void formatDateTime()
    {
        QFETCH(QString, padrao);
        QFETCH(QString, esperado);
        // The fixed moment is 25/12/2020 08:05:09.007. Every expected string in the table comes
        // from it.
        const QDateTime dt(QDate(2020, 12, 25), QTime(8, 5, 9, 7));
        QCOMPARE(zv::formatDateTime(padrao, dt), esperado);
    }

    void formatDateTimeUsesTheRegionalSeparators()
    {
        zv::RegionalSettings rs = zv::RegionalSettings::brazilian();
        // Changing only the separators shows that '/' and ':' in a pattern are placeholders. The
        // output uses the given settings' characters: '-' for dates and '.' for times.
        rs.dateSeparator = u'-';
        rs.timeSeparator = u'.';
        const QDateTime dt(QDate(2020, 12, 25), QTime(8, 5, 9));
        QCOMPARE(zv::formatDateTime(u"dd/mm/yyyy hh:nn", dt, rs), QStringLiteral("25-12-2020 08.05"));
    }

    // ---- command line ----

    void hasParam_data()
    {
        // parte is the 1-based position of the first parameter that contains param as a substring.
        // It is 0 when there is none.
        QTest::addColumn<QStringList>("parametros");
        QTest::addColumn<QString>("param");
        QTest::addColumn<bool>("tem");
        QTest::addColumn<int>("parte");
        // Both calls take an explicit parameter list here, so the real process arguments are not
        // involved.
        QTest::newRow("exact") << QStringList{"x", "Projeto"} << "Projeto" << true << 2;
        // Matching is case sensitive, so "projeto" finds neither an exact nor a partial match.
        QTest::newRow("letter case counts") << QStringList{"Projeto"} << "projeto" << false << 0;
        // HasParam is true because "jet" appears exactly at position 3. HasParamParte returns 2
        // because "Projeto" already contains "jet" earlier in the list.
        QTest::newRow("part only") << QStringList{"a", "Projeto", "jet"} << "jet" << true << 2;
        QTest::newRow("part of none") << QStringList{"abc"} << "x" << false << 0;
        QTest::newRow("no parameters") << QStringList{} << "Projeto" << false << 0;
    }
    void hasParam()
    {
        QFETCH(QStringList, parametros);
        QFETCH(QString, param);
        QFETCH(bool, tem);
        QFETCH(int, parte);
        QCOMPARE(TFuncoes::HasParam(param, parametros), tem);
        QCOMPARE(TFuncoes::HasParamParte(param, parametros), parte);
    }

    void hasParamLeavesOutTheProgramPath()
    {
        // Argument zero is the program path. The overloads without a list read the process
        // arguments and must skip it, so searching for the path itself finds nothing.
        const QString programa = QCoreApplication::arguments().first();
        QVERIFY(!TFuncoes::HasParam(programa));
        QCOMPARE(TFuncoes::HasParamParte(programa), 0);
    }

    // ---- SQL ----

    void dataToSQLText_data()
    {
        // Dates come out quoted in day.month.year order. Blank input, or the word null in any case
        // with surrounding blanks, becomes the bare SQL NULL.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("date") << "25/12/2020" << "'25.12.2020'";
        QTest::newRow("empty") << "" << "NULL";
        QTest::newRow("blank") << "   " << "NULL";
        QTest::newRow("null lower") << "null" << "NULL";
        QTest::newRow("null mixed with blanks") << " NuLl " << "NULL";
        // Any other text is still quoted, with each single quote doubled so it stays inside the
        // literal.
        QTest::newRow("quote doubled") << "O'Brien" << "'O''Brien'";
    }
    void dataToSQLText()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(TFuncoes::DataToSQL(texto), esperado);
    }

    void dateLiterals()
    {
        // Date literals always use dots between fields, whatever the regional separator.
        QCOMPARE(TFuncoes::DataToSQL(QDate(2020, 12, 25)), QStringLiteral("'25.12.2020'"));
        QCOMPARE(TFuncoes::DataToSQL(QDate(1899, 12, 31)), QStringLiteral("'31.12.1899'"));
        // Day zero and every earlier date count as empty and give NULL. The day after it is the
        // first date turned into a literal.
        QCOMPARE(TFuncoes::DataToSQL(QDate(1899, 12, 30)), QStringLiteral("NULL"));
        QCOMPARE(TFuncoes::DataToSQL(QDate(1800, 1, 1)), QStringLiteral("NULL"));
        // An invalid or default QDate is treated as empty too.
        QCOMPARE(TFuncoes::DataToSQL(QDate()), QStringLiteral("NULL"));

        QCOMPARE(TFuncoes::DataHoraToSQL(QDateTime(QDate(2020, 12, 25), QTime(13, 5, 9))),
                 QStringLiteral("'25.12.2020 13:05:09'"));
        // A date-time exactly at day zero, midnight, is NULL.
        QCOMPARE(TFuncoes::DataHoraToSQL(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), QStringLiteral("NULL"));
        // Half a day after day zero is already greater than zero.
        QCOMPARE(TFuncoes::DataHoraToSQL(QDateTime(QDate(1899, 12, 30), QTime(12, 0))),
                 QStringLiteral("'30.12.1899 12:00:00'"));
        // A default QDateTime is NULL as well.
        QCOMPARE(TFuncoes::DataHoraToSQL(QDateTime()), QStringLiteral("NULL"));

        // The literals do not follow the regional separators.
        zv::RegionalSettings outro = zv::RegionalSettings::brazilian();
        // Both regional separators are changed to show the literal ignores them.
        outro.dateSeparator = u'-';
        outro.timeSeparator = u'.';
        zv::RegionalSettings::setCurrent(outro);
        const QString dh = TFuncoes::DataHoraToSQL(QDateTime(QDate(2020, 12, 25), QTime(13, 5, 9)));
        // The settings are restored before the comparison. QCOMPARE returns from the slot when it
        // fails, and that would leave the altered separators in place for every later test.
        zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian());
        QCOMPARE(dh, QStringLiteral("'25.12.2020 13:05:09'"));

        // SQLToData turns dotted SQL dates back into regional short dates, dropping surrounding
        // quotes.
        QCOMPARE(TFuncoes::SQLToData("25.12.2020"), QStringLiteral("25/12/2020"));
        QCOMPARE(TFuncoes::SQLToData("'25.12.2020'"), QStringLiteral("25/12/2020"));
        // Letters are discarded too, so "a1b" leaves just "1".
        QCOMPARE(TFuncoes::SQLToData("a1b"), QStringLiteral("1"));
    }

    void numberLiterals()
    {
        // Number literals always use a dot and drop trailing zeros of the scale: 1234.5000 gives
        // 1234.5, and whole values have no point.
        QCOMPARE(TFuncoes::ValorSQL(cur("1234.5")), QStringLiteral("1234.5"));
        QCOMPARE(TFuncoes::ValorSQL(cur("0")), QStringLiteral("0"));
        QCOMPARE(TFuncoes::ValorSQL(cur("-0.0001")), QStringLiteral("-0.0001"));
        QCOMPARE(TFuncoes::ValorSQL(cur("1000000")), QStringLiteral("1000000"));
        QCOMPARE(TFuncoes::FloatSQL(1234.5), QStringLiteral("1234.5"));
        QCOMPARE(TFuncoes::FloatSQL(0), QStringLiteral("0"));
        QCOMPARE(TFuncoes::FloatSQL(0.1), QStringLiteral("0.1"));
        // Doubles are cut to fifteen significant digits, as in formatGeneral, but with a dot.
        QCOMPARE(TFuncoes::FloatSQL(1.0 / 3), QStringLiteral("0.333333333333333"));
        // Small doubles use exponent form with a capital E: -2.5e-7 gives "-2.5E-7".
        QCOMPARE(TFuncoes::FloatSQL(-2.5e-7), QStringLiteral("-2.5E-7"));
    }

    void conditions()
    {
        // A non-empty value gives a plain equality with the quoted text.
        QCOMPARE(TFuncoes::SQLBrancoNulo("NOME", "Ana"), QStringLiteral("NOME = 'Ana'"));
        // An empty value matches both the empty string and NULL, joined by OR in brackets.
        QCOMPARE(TFuncoes::SQLBrancoNulo("NOME", ""), QStringLiteral("((NOME = '') OR (NOME IS NULL))"));
        QCOMPARE(TFuncoes::SQLBrancoNulo("NOME", "d'Ávila"), QStringLiteral("NOME = 'd''Ávila'"));
        // Equal bounds collapse to "= 'A'" instead of a BETWEEN.
        QCOMPARE(TFuncoes::DefineBetween("A", "A"), QStringLiteral(" = 'A'"));
        QCOMPARE(TFuncoes::DefineBetween("A", "B"), QStringLiteral(" BETWEEN 'A' AND 'B'"));
        // The bounds are compared case sensitively, so "a" and "A" still give a BETWEEN.
        QCOMPARE(TFuncoes::DefineBetween("a", "A"), QStringLiteral(" BETWEEN 'a' AND 'A'"));
        // Quotes are doubled in every bound, also in the equality form.
        QCOMPARE(TFuncoes::DefineBetween("O'", "O'"), QStringLiteral(" = 'O'''"));
        QCOMPARE(TFuncoes::DefineBetween("x", "O'B"), QStringLiteral(" BETWEEN 'x' AND 'O''B'"));
        // WhereAnd returns the connector to append: "  and " when the statement already has WHERE,
        // otherwise " Where ".
        QCOMPARE(TFuncoes::WhereAnd("select * from t WHERE x = 1"), QStringLiteral("  and "));
        QCOMPARE(TFuncoes::WhereAnd("select * from t"), QStringLiteral(" Where "));
        // Booleans are stored as "S" and "N".
        QCOMPARE(TFuncoes::ConverteBoolean(true), QStringLiteral("S"));
        QCOMPARE(TFuncoes::ConverteBoolean(false), QStringLiteral("N"));
    }

    void tabelaSQL_data()
    {
        // TabelaSQL returns the word after FROM in upper case. CR, LF, tabs and runs of blanks all
        // count as separators.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("tabela");
        QTest::newRow("alias and where") << "select a from clientes c where x = 1" << "CLIENTES";
        QTest::newRow("line breaks and tab") << "SELECT *\r\nFROM\tPedidos\r\nWHERE 1=1" << "PEDIDOS";
        QTest::newRow("double blanks") << "select * from   itens" << "ITENS";
        QTest::newRow("table at the end") << "select x from tabela" << "TABELA";
        // With no FROM, the expected text starts at the fifth character and stops at the next
        // blank, so "abcdefgh ijk" gives "EFGH".
        QTest::newRow("without from") << "abcdefgh ijk" << "EFGH";
    }
    void tabelaSQL()
    {
        QFETCH(QString, sql);
        QFETCH(QString, tabela);
        QCOMPARE(TFuncoes::TabelaSQL(sql), tabela);
    }

    void coalesce()
    {
        // Coalesce turns the first non-null argument into text. When both are null it returns an
        // empty string.
        QCOMPARE(TFuncoes::Coalesce(QVariant(), QVariant(QStringLiteral("x"))), QStringLiteral("x"));
        // A zero fallback is still a value, so it shows as "0" instead of being skipped.
        QCOMPARE(TFuncoes::Coalesce(QVariant(), QVariant(0)), QStringLiteral("0"));
        QCOMPARE(TFuncoes::Coalesce(QVariant(), QVariant()), QString());
        QCOMPARE(TFuncoes::Coalesce(QVariant(5), QVariant(0)), QStringLiteral("5"));
        // Doubles and decimals use the regional comma and no trailing zeros: 1234.50 shows as
        // "1234,5".
        QCOMPARE(TFuncoes::Coalesce(QVariant(1.5), QVariant(0)), QStringLiteral("1,5"));
        QCOMPARE(TFuncoes::Coalesce(QVariant::fromValue(cur("1234.50")), QVariant(0)), QStringLiteral("1234,5"));
        QCOMPARE(TFuncoes::Coalesce(QVariant(), QVariant::fromValue(cur("-0.25"))), QStringLiteral("-0,25"));
        // Booleans show as "True" and "False" in English, not in the regional language.
        QCOMPARE(TFuncoes::Coalesce(QVariant(true), QVariant()), QStringLiteral("True"));
        QCOMPARE(TFuncoes::Coalesce(QVariant(QDate(2020, 12, 25)), QVariant()), QStringLiteral("25/12/2020"));
        // A date-time shows its seconds even when they are zero.
        QCOMPARE(TFuncoes::Coalesce(QVariant(QDateTime(QDate(2020, 12, 25), QTime(8, 5))), QVariant()),
                 QStringLiteral("25/12/2020 08:05:00"));
        // At exactly midnight the time part is left out and only the date is shown.
        QCOMPARE(TFuncoes::Coalesce(QVariant(QDateTime(QDate(2020, 12, 25), QTime(0, 0))), QVariant()),
                 QStringLiteral("25/12/2020"));
    }

    // ---- fixed width ----

    void qtdeEspaco_data()
    {
        // nVer picks the cleaning mode. tam is the exact output width: text is cut or padded to
        // it. A zero or negative width gives an empty string.
        QTest::addColumn<QString>("car");
        QTest::addColumn<int>("tam");
        QTest::addColumn<int>("nVer");
        QTest::addColumn<QString>("esperado");
        // Mode 2 removes accents and symbols and collapses double blanks. It then cuts to ten
        // characters and pads on the right: "José da  Silva" becomes "Jose da Si".
        QTest::newRow("mode 2 cleans and cuts") << "José da  Silva" << 10 << 2 << "Jose da Si";
        // Mode 3 keeps the text unchanged and pads on the left, so it ends up right-aligned.
        QTest::newRow("mode 3 keeps and right-aligns") << "José da  Silva" << 20 << 3 << "      José da  Silva";
        QTest::newRow("empty") << "" << 5 << 2 << "     ";
        // Mode 1 removes symbols without removing accents first. Accented letters count as symbols
        // and vanish: "Ação (1)" becomes "Ao 1".
        QTest::newRow("mode 1 drops accents") << "Ação (1)" << 10 << 1 << "Ao 1      ";
        QTest::newRow("mode 2 symbols") << "Ação (1)" << 8 << 2 << "Acao 1  ";
        // Mode 0 only collapses double blanks. Accents stay.
        QTest::newRow("mode 0 collapses only") << "José  a" << 8 << 0 << "José a  ";
        // When mode 3 text is too long, the leftmost characters are kept.
        QTest::newRow("mode 3 cuts from the left") << "abcdef" << 3 << 3 << "abc";
        QTest::newRow("zero width") << "abc" << 0 << 2 << "";
        QTest::newRow("negative width") << "abc" << -2 << 0 << "";
    }
    void qtdeEspaco()
    {
        QFETCH(QString, car);
        QFETCH(int, tam);
        QFETCH(int, nVer);
        QFETCH(QString, esperado);
        QCOMPARE(TFuncoes::QtdeEspaco(car, tam, nVer), esperado);
        // The free function must match the member one on every row.
        QCOMPARE(QtdeEspaco(car, tam, nVer), esperado);
    }

    void zeraEsquerdaInteiroETexto()
    {
        // Integers are padded on the left with zeros and never cut: 1234 at width 3 stays "1234".
        QCOMPARE(TFuncoes::ZeraEsquerda(42, 5), QStringLiteral("00042"));
        QCOMPARE(TFuncoes::ZeraEsquerda(7, 3), QStringLiteral("007"));
        QCOMPARE(TFuncoes::ZeraEsquerda(1234, 3), QStringLiteral("1234"));
        // A negative number is padded as text, so zeros go before the minus sign: "-42" becomes
        // "00-42".
        QCOMPARE(TFuncoes::ZeraEsquerda(-42, 5), QStringLiteral("00-42"));
        QCOMPARE(TFuncoes::ZeraEsquerda(0, 0), QStringLiteral("0"));
        // In the text overload blanks become zeros after padding. "1 2" padded to five gives
        // "00102".
        QCOMPARE(TFuncoes::ZeraEsquerda(QStringLiteral("1 2"), 5), QStringLiteral("00102"));
        QCOMPARE(TFuncoes::ZeraEsquerda(QStringLiteral("abc"), 2), QStringLiteral("abc"));
        // An empty string gives width zeros.
        QCOMPARE(TFuncoes::ZeraEsquerda(QString(), 3), QStringLiteral("000"));
    }

    void zeraEsquerdaValor_data()
    {
        // The value is rounded half away to casas decimals. The decimal mark and any grouping are
        // then dropped, and the digits are padded on the left to tamanho.
        QTest::addColumn<Currency>("valor");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<int>("casas");
        QTest::addColumn<QString>("esperado");
        // 1234.5 at two places is 1234,50, which gives digits 123450, padded to seven: "0123450".
        QTest::newRow("two decimals") << cur("1234.5") << 7 << 2 << "0123450";
        QTest::newRow("grouping removed") << cur("1234567.891") << 10 << 2 << "0123456789";
        // 12.345 rounds half away to 12.35. That gives digits 1235, padded to six: "001235".
        QTest::newRow("half away") << cur("12.345") << 6 << 2 << "001235";
        QTest::newRow("zero") << cur("0") << 4 << 2 << "0000";
        QTest::newRow("no decimals half away") << cur("2.5") << 6 << 0 << "000003";
        // -2.5 rounds to -3. The minus stays inside the padding: "0000-3".
        QTest::newRow("negative") << cur("-2.5") << 6 << 0 << "0000-3";
        QTest::newRow("three decimals") << cur("1.2346") << 8 << 3 << "00001235";
        // Four places add zeros: 5 becomes 50000, padded to six.
        QTest::newRow("four decimals") << cur("5") << 6 << 4 << "050000";
        // A result longer than tamanho is not cut.
        QTest::newRow("longer than size") << cur("123456") << 3 << 2 << "12345600";
    }
    void zeraEsquerdaValor()
    {
        QFETCH(Currency, valor);
        QFETCH(int, tamanho);
        QFETCH(int, casas);
        QFETCH(QString, esperado);
        QCOMPARE(TFuncoes::ZeraEsquerda(valor, quint16(tamanho), quint8(casas)), esperado);
        QCOMPARE(ZeraEsquerda(valor, quint16(tamanho), quint8(casas)), esperado);
        // The two-argument overload defaults to two places, so it is checked only on rows that use
        // two.
        if (casas == 2)
            QCOMPARE(TFuncoes::ZeraEsquerda(valor, quint16(tamanho)), esperado);
    }

    void nTotcomZero_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<QString>("esperado");
        // The text overload strips grouping dots and the comma before padding: "1.234,50" becomes
        // 123450, padded to seven.
        QTest::newRow("grouped") << "1.234,50" << 7 << "0123450";
        // Empty, blank or non-numeric text gives all zeros at the requested width.
        QTest::newRow("empty") << "" << 4 << "0000";
        QTest::newRow("blank") << "  " << 4 << "0000";
        QTest::newRow("not a number") << "abc" << 4 << "0000";
        // "0,00" gives 000, which already fills width 3.
        QTest::newRow("zero with decimals") << "0,00" << 3 << "000";
        QTest::newRow("not cut") << "12345678" << 4 << "12345678";
        // The sign is kept and the zeros go before it.
        QTest::newRow("negative keeps sign") << "-5" << 4 << "00-5";
    }
    void nTotcomZero()
    {
        QFETCH(QString, texto);
        QFETCH(int, tamanho);
        QFETCH(QString, esperado);
        QCOMPARE(TFuncoes::nTotcomZero(texto, quint8(tamanho)), esperado);
    }

    void nTotcomZeroValor()
    {
        // The decimal overload first writes the value in general form without trailing zeros. So
        // 1234.5 gives 12345, not 123450, then it is padded.
        QCOMPARE(TFuncoes::nTotcomZero(cur("1234.5"), 7), QStringLiteral("0012345"));
        QCOMPARE(TFuncoes::nTotcomZero(cur("10"), 4), QStringLiteral("0010"));
        // 0.05 is written "0,05", so the digits kept are 005, padded to four: "0005".
        QCOMPARE(TFuncoes::nTotcomZero(cur("0.05"), 4), QStringLiteral("0005"));
        QCOMPARE(TFuncoes::nTotcomZero(cur("0"), 3), QStringLiteral("000"));
    }

    void zerosAndLetters()
    {
        // RemoveZeroEsquerda drops every blank and then the leading zeros. "0 0 1 0" becomes "10",
        // and all zeros become empty.
        QCOMPARE(TFuncoes::RemoveZeroEsquerda("00 12 3"), QStringLiteral("123"));
        QCOMPARE(TFuncoes::RemoveZeroEsquerda("000"), QString());
        QCOMPARE(TFuncoes::RemoveZeroEsquerda("0 0 1 0"), QStringLiteral("10"));
        // RetiraZeroEsquerda only drops leading zeros and stops at the first other character, so
        // the blank in "0 1" survives.
        QCOMPARE(TFuncoes::RetiraZeroEsquerda("00120"), QStringLiteral("120"));
        QCOMPARE(TFuncoes::RetiraZeroEsquerda("000"), QString());
        QCOMPARE(TFuncoes::RetiraZeroEsquerda("0 1"), QStringLiteral(" 1"));
        // Only ASCII letters become zeros. Digits, symbols and accented letters stay, so "é" is
        // unchanged.
        QCOMPARE(TFuncoes::SubstituiLetraPorZero("AB12cd-é"), QStringLiteral("001200-é"));
    }

    // ---- numbers ----

    void numbers()
    {
        // peganumero keeps only the digits, so a minus sign inside is lost. With no digits it
        // returns "0".
        QCOMPARE(TFuncoes::peganumero("a1b2-3"), QStringLiteral("123"));
        QCOMPARE(TFuncoes::peganumero("abc"), QStringLiteral("0"));
        QCOMPARE(TFuncoes::peganumero(""), QStringLiteral("0"));
        QVERIFY(TFuncoes::EhNumero("123"));
        // EhNumero accepts exactly the 32-bit signed range. One past int32 max is refused.
        QVERIFY(TFuncoes::EhNumero("-2147483648"));
        QVERIFY(!TFuncoes::EhNumero("2147483648"));
        QVERIFY(!TFuncoes::EhNumero("12a"));
        QVERIFY(!TFuncoes::EhNumero(""));
        // StrToChar returns the first character, or NUL for empty text.
        QCOMPARE(TFuncoes::StrToChar("abc"), QChar(u'a'));
        QCOMPARE(TFuncoes::StrToChar(""), QChar(0));
        // PosDireita gives the 1-based position of the last occurrence of a one-character needle.
        // A longer needle, a missing one or an empty one gives 0.
        QCOMPARE(TFuncoes::PosDireita("a", "banana"), 6);
        QCOMPARE(TFuncoes::PosDireita("b", "banana"), 1);
        QCOMPARE(TFuncoes::PosDireita("x", "banana"), 0);
        QCOMPARE(TFuncoes::PosDireita("an", "banana"), 0);
        QCOMPARE(TFuncoes::PosDireita("", "banana"), 0);
    }

    void decimals_data()
    {
        // decimal is the two-place fraction taken after rounding to cents, without its sign.
        // truncado is the value cut to two places toward zero.
        QTest::addColumn<Currency>("valor");
        QTest::addColumn<Currency>("decimal");
        QTest::addColumn<Currency>("truncado");
        QTest::newRow("plain") << cur("12.34") << cur("34") << cur("12.34");
        // 12.345 rounds to 12.35 for the fraction, so 35, while truncation gives 12.34.
        QTest::newRow("rounded for the decimal") << cur("12.345") << cur("35") << cur("12.34");
        QTest::newRow("whole") << cur("7") << cur("0") << cur("7");
        // -12.349 rounds to -12.35, giving fraction 35 with the sign dropped. Truncation moves
        // toward zero, to -12.34.
        QTest::newRow("negative") << cur("-12.349") << cur("35") << cur("-12.34");
        // 1234.0599 rounds to 1234.06, so the fraction is 6, not 06.
        QTest::newRow("grouped") << cur("1234.0599") << cur("6") << cur("1234.05");
    }
    void decimals()
    {
        QFETCH(Currency, valor);
        QFETCH(Currency, decimal);
        QFETCH(Currency, truncado);
        QCOMPARE(TFuncoes::GetDecimal(valor), decimal);
        QCOMPARE(TFuncoes::Truncar2(valor), truncado);
    }

    // ---- cleaning ----

    void retiraAcento_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        // Ordinal indicators are mapped too: ª becomes a and the degree sign becomes o. The
        // masculine ordinal º is left as it is.
        QTest::newRow("ordinals and degree") << "ª°º" << "aoº";
        QTest::newRow("capital A") << "ÀÁÂÃÄ" << "AAAAA";
        QTest::newRow("capital E I") << "ÇÈÉÊËÌÍÎÏ" << "CEEEEIIII";
        QTest::newRow("capital N O U") << "ÑÒÓÔÕÖÙÚÛÜ" << "NOOOOOUUUU";
        QTest::newRow("small a c e") << "àáâãäçèéêë" << "aaaaaceeee";
        QTest::newRow("small i n o u") << "ìíîïñòóôõöùúûü" << "iiiinooooouuuu";
        // Only the listed accented letters are replaced. Other Latin-1 letters, symbols and the
        // euro sign pass through unchanged.
        QTest::newRow("unchanged") << "ÅÝÿÆØ×÷ÐÞß€" << "ÅÝÿÆØ×÷ÐÞß€";
        QTest::newRow("sentence") << "Ação (1)" << "Acao (1)";
    }
    void retiraAcento()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(TFuncoes::RetiraAcento(texto), esperado);
        // The free function must give the same result as the member.
        QCOMPARE(RetiraAcento(texto), esperado);
    }

    void retiraSimbolos()
    {
        // RetiraSimbolos also drops non-ASCII letters, so removing accents first is what keeps
        // "Acao" whole.
        QCOMPARE(TFuncoes::RetiraSimbolos("Ação (1)"), QStringLiteral("Ao 1"));
        QCOMPARE(TFuncoes::RetiraSimbolos(TFuncoes::RetiraAcento("Ação (1)")), QStringLiteral("Acao 1"));
        // Every character in this punctuation set is removed.
        QCOMPARE(TFuncoes::RetiraSimbolos(",.:/*-\"()[]{}|\\'"), QString());
        // Characters outside that set, such as _ ; ! ~ @ and the blank, are kept.
        QCOMPARE(TFuncoes::RetiraSimbolos("a_b;c!~ @"), QStringLiteral("a_b;c!~ @"));
        // Control characters such as tab and DEL are removed. The string is split after \x7f so
        // 'c' is not read as another hex digit.
        QCOMPARE(TFuncoes::RetiraSimbolos(QStringLiteral("a\tb\x7f" "c")), QStringLiteral("abc"));
        QCOMPARE(RetiraSimbolos("x-y"), QStringLiteral("xy"));
    }

    void retiraNaoCaracter_data()
    {
        // ASCII letters, digits and the symbols in the last row are kept. Every other character,
        // the blank included, is dropped, or turned into a blank when comEspaco is true.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("comEspaco");
        QTest::addColumn<QString>("esperado");
        // With comEspaco a blank counts as "other" and is replaced by a blank, so it looks kept.
        // Without it, it is dropped.
        QTest::newRow("blank replaced by blank") << "a-b c" << true << "a-b c";
        QTest::newRow("blank dropped") << "a-b c" << false << "a-bc";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("others dropped") << "x;y!z_" << false << "xyz_";
        // Accented letters and '@' are not kept, so each becomes a blank.
        QTest::newRow("others replaced") << "é@1" << true << "  1";
        QTest::newRow("kept symbols") << ",.:/*-\"()[]{}|_" << false << ",.:/*-\"()[]{}|_";
    }
    void retiraNaoCaracter()
    {
        QFETCH(QString, texto);
        QFETCH(bool, comEspaco);
        QFETCH(QString, esperado);
        QCOMPARE(TFuncoes::RetiraNaoCaracter(texto, comEspaco), esperado);
    }

    void blanksAndBreaks()
    {
        // Any run of blanks collapses to one blank, even a string made only of blanks.
        QCOMPARE(TFuncoes::RetiraEspacosDuplos("a    b  c"), QStringLiteral("a b c"));
        QCOMPARE(TFuncoes::RetiraEspacosDuplos("   "), QStringLiteral(" "));
        QCOMPARE(RetiraEspacosDuplos("a   b"), QStringLiteral("a b"));
        // CR, LF and NUL each become a single blank, so CR+LF gives two blanks. Tab is kept.
        QCOMPARE(TFuncoes::RetiraEnter("a\r\nb"), QStringLiteral("a  b"));
        QCOMPARE(TFuncoes::RetiraEnter(QStringLiteral("a") + QChar(0) + QStringLiteral("b\tc")),
                 QStringLiteral("a b\tc"));
    }

    void validaNomeSEFIP_data()
    {
        // mensagens are the texts the validator must show, in order, with caption SEFIP.
        // selecionado is the text it must leave selected in the edit.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<QString>("selecionado");
        const QString tres = QStringLiteral("Validação SEFIP...\r\rNão é permitido sequência de três caracteres "
                                            "iguais no mesmo Nome.");
        const QString dois = QStringLiteral("Validação SEFIP...\r\rNão é permitido dois espaços no nome.");
        QTest::newRow("valid") << "JOSE DA SILVA" << true << QStringList{} << "";
        // On the first run of three equal characters, a message is shown and those characters are
        // selected.
        QTest::newRow("three equal") << "JOAAAO" << false << QStringList{tres} << "AAA";
        // Only the first triple is marked, even when a longer run comes later.
        QTest::newRow("first triple is marked") << "XBBBYYYY" << false << QStringList{tres} << "BBB";
        // Two blanks at the end give the second message and move the cursor to the end, so nothing
        // stays selected.
        QTest::newRow("two blanks at the end") << "JOSE  " << false << QStringList{dois} << "";
        // Both checks run. The triple message comes first, and the later cursor move clears its
        // selection.
        QTest::newRow("both") << "AAA  " << false << QStringList{tres, dois} << "";
        // A double blank inside the name is not checked, so it is accepted.
        QTest::newRow("inner pair not checked") << "JOSE  DA" << true << QStringList{} << "";
    }
    void validaNomeSEFIP()
    {
        QFETCH(QString, nome);
        QFETCH(bool, valido);
        QFETCH(QStringList, mensagens);
        QFETCH(QString, selecionado);
        QLineEdit edt;
        edt.setText(nome);
        // The cursor starts at 0 with no selection, so any selection afterwards was made by the
        // validator.
        edt.setCursorPosition(0);
        QCOMPARE(TFuncoesJanela::ValidaNomeSEFIP(&edt), valido);
        QCOMPARE(m_ui->record().messages.size(), mensagens.size());
        for (int i = 0; i < mensagens.size(); ++i) {
            QCOMPARE(m_ui->record().messages[i].text, mensagens[i]);
            QCOMPARE(m_ui->record().messages[i].caption, QStringLiteral("SEFIP"));
        }
        QCOMPARE(edt.selectedText(), selecionado);
        // When the blanks message was shown, the cursor must sit at the end of the text.
        if (mensagens.contains(QStringLiteral("Validação SEFIP...\r\rNão é permitido dois espaços no nome.")))
            QCOMPARE(edt.cursorPosition(), nome.size());
    }

    // ---- dates and hours ----

    void ultimoDiaDoMes30_data()
    {
        // A month's day 30 is returned, except in February, which keeps its real last day, 28 or
        // 29.
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QDate>("esperado");
        QTest::newRow("January mid") << QDate(2021, 1, 15) << QDate(2021, 1, 30);
        QTest::newRow("January 31st") << QDate(2021, 1, 31) << QDate(2021, 1, 30);
        QTest::newRow("leap February") << QDate(2024, 2, 10) << QDate(2024, 2, 29);
        QTest::newRow("February") << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("thirty days") << QDate(2021, 4, 30) << QDate(2021, 4, 30);
        QTest::newRow("December") << QDate(2021, 12, 31) << QDate(2021, 12, 30);
    }
    void ultimoDiaDoMes30()
    {
        QFETCH(QDate, data);
        QFETCH(QDate, esperado);
        QCOMPARE(TFuncoes::Ultimo_dia_do_mes_30(data), esperado);
    }

    void ultimoDiaMes_data()
    {
        // UltimoDiaMes moves to the last calendar day of the same month and keeps the time of day.
        QTest::addColumn<QDateTime>("data");
        QTest::addColumn<QDateTime>("esperado");
        QTest::newRow("keeps the time") << QDateTime(QDate(2021, 2, 10), QTime(13, 45))
                                        << QDateTime(QDate(2021, 2, 28), QTime(13, 45));
        QTest::newRow("leap day") << QDateTime(QDate(2020, 2, 29), QTime(0, 0))
                                  << QDateTime(QDate(2020, 2, 29), QTime(0, 0));
        QTest::newRow("first of December") << QDateTime(QDate(2021, 12, 1), QTime(8, 0))
                                           << QDateTime(QDate(2021, 12, 31), QTime(8, 0));
        QTest::newRow("31st stays") << QDateTime(QDate(2021, 1, 31), QTime(23, 59, 59))
                                    << QDateTime(QDate(2021, 1, 31), QTime(23, 59, 59));
    }
    void ultimoDiaMes()
    {
        QFETCH(QDateTime, data);
        QFETCH(QDateTime, esperado);
        QCOMPARE(TFuncoes::UltimoDiaMes(data), esperado);
    }

    // The last day's same time falls into the hour clocks skip when daylight-saving time starts.
    void ultimoDiaMesNoSaltoDoHorarioDeVerao_data()
    {
        // fuso is an IANA zone name put into TZ. hora is the wall time expected on the last day,
        // one hour later than the input because the input time does not exist that day.
        QTest::addColumn<QByteArray>("fuso");
        QTest::addColumn<QDateTime>("data");
        QTest::addColumn<QTime>("hora"); // the same instant read after the gap
        QTest::newRow("midnight gap") << QByteArray("Asia/Beirut") << QDateTime(QDate(2024, 3, 10), QTime(0, 30))
                                      << QTime(1, 30);
        QTest::newRow("night gap") << QByteArray("Europe/Berlin") << QDateTime(QDate(2024, 3, 15), QTime(2, 30))
                                   << QTime(3, 30);
    }
    void ultimoDiaMesNoSaltoDoHorarioDeVerao()
    {
        QFETCH(QByteArray, fuso);
        QFETCH(QTime, hora);
        // The old TZ is saved so the guard can restore it. tzset makes the C runtime, and so Qt
        // local time, use the new zone.
        const QByteArray antes = qgetenv("TZ");
        qputenv("TZ", fuso);
        ::tzset();
        // The guard runs on every exit path, including a failing QCOMPARE, so later tests never
        // run in the altered zone.
        const auto volta = qScopeGuard([&] {
            // An empty old value is treated as unset, so TZ is removed rather than left set to
            // empty.
            if (antes.isEmpty())
                qunsetenv("TZ");
            else
                qputenv("TZ", antes);
            ::tzset();
        });
        QFETCH(QDateTime, data);
        const QDateTime r = TFuncoes::UltimoDiaMes(data);
        // The result must stay valid even though the plain wall time falls in the skipped hour.
        QVERIFY(r.isValid());
        QCOMPARE(r.date(), QDate(2024, 3, 31));
        QCOMPARE(r.time(), hora);
        // Outside the gap the time of day is kept as it was.
        QCOMPARE(TFuncoes::UltimoDiaMes(data.addMonths(-1)).time(), data.time());
    }

    // Text is "hours,minutes". Minutes are turned into hundredths of an hour and rounded to two
    // places. The result has scale 4.
    void decimalToHoras_data()
    {
        QTest::addColumn<QString>("horas");
        QTest::addColumn<Currency>("esperado");
        QTest::newRow("half hour") << "8,30" << cur("8.5");
        // 20 minutes is 20/60 = 0.333..., so 8,20 gives 8.33.
        QTest::newRow("twenty minutes") << "8,20" << cur("8.33");
        // A single digit after the comma is read as tens of minutes. "8,5" means 50 minutes,
        // 0.8333, so 8.83.
        QTest::newRow("one digit is tens of minutes") << "8,5" << cur("8.83");
        QTest::newRow("zero minutes") << "8,00" << cur("8");
        QTest::newRow("no comma") << "8" << cur("8");
        // 59/60 = 0.98333, which rounds to 10.98.
        QTest::newRow("fifty-nine") << "10,59" << cur("10.98");
        // 1/60 = 0.01667 rounds up to 0.02, so even one minute is not lost.
        QTest::newRow("one minute") << "8,01" << cur("8.02");
        // Only two digits after the comma are read. The trailing 5 in "8,305" is ignored.
        QTest::newRow("only three characters count") << "8,305" << cur("8.5");
    }
    void decimalToHoras()
    {
        QFETCH(QString, horas);
        QFETCH(Currency, esperado);
        const Currency r = TFuncoes::DecimalToHoras(horas);
        QCOMPARE(r, esperado);
        QCOMPARE(r.scale(), 4);
    }

    void unguardedConversionsRaise_data()
    {
        // operacao chooses the function to call: 0 DecimalToHoras, 1 NomeMes, 2 ConverteEvento6,
        // anything else ConverteEvento7.
        QTest::addColumn<int>("operacao");
        QTest::addColumn<QString>("texto");
        QTest::newRow("hours before the comma") << 0 << "x,30";
        QTest::newRow("hours missing") << 0 << ",30";
        QTest::newRow("hours without comma") << 0 << "abc";
        QTest::newRow("month text") << 1 << "x";
        QTest::newRow("event 6") << 2 << "1a";
        QTest::newRow("event 7") << 3 << "";
    }
    // Each of these conversions raises zv::Error on text it cannot read, instead of returning a
    // default.
    void unguardedConversionsRaise()
    {
        QFETCH(int, operacao);
        QFETCH(QString, texto);
        switch (operacao) {
        case 0: QVERIFY_THROWS_EXCEPTION(zv::Error, TFuncoes::DecimalToHoras(texto)); break;
        case 1: QVERIFY_THROWS_EXCEPTION(zv::Error, TFuncoes::NomeMes(texto)); break;
        case 2: QVERIFY_THROWS_EXCEPTION(zv::Error, TFuncoes::ConverteEvento6(texto)); break;
        default: QVERIFY_THROWS_EXCEPTION(zv::Error, TFuncoes::ConverteEvento7(texto)); break;
        }
    }

    void dateTimeToHoras_data()
    {
        // dias is a day count with a fraction. The expected text is the total hours, not limited
        // to 24, then ':' and two-digit minutes.
        QTest::addColumn<double>("dias");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("day and a half") << 1.5 << "36:00";
        QTest::newRow("quarter day") << 0.25 << "6:00";
        QTest::newRow("zero") << 0.0 << "0:00";
        // Two days plus 13.5 hours is 48 + 13.5 = 61.5 hours, so "61:30".
        QTest::newRow("days hours minutes") << 2 + 13.5 / 24 << "61:30";
        QTest::newRow("minutes padded") << 59.0 / 1440 << "0:59";
        // 0.9999999999 days is 1439.99999986 minutes. It rounds to 1440, which carries into a
        // whole 24 hours instead of showing 23:60.
        QTest::newRow("rounds into next day") << 0.9999999999 << "24:00";
    }
    void dateTimeToHoras()
    {
        QFETCH(double, dias);
        QFETCH(QString, esperado);
        QCOMPARE(TFuncoes::DateTimeToHoras(dias), esperado);
    }

    void nomeMes()
    {
        // Both overloads map 1 to 12 onto these names.
        const QStringList nomes = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                   "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
        for (int m = 1; m <= 12; ++m) {
            QCOMPARE(TFuncoes::NomeMes(quint16(m)), nomes[m - 1]);
            QCOMPARE(TFuncoes::NomeMes(QString::number(m)), nomes[m - 1]);
        }
        // A number outside 1 to 12 gives that number followed by "º Salário".
        QCOMPARE(TFuncoes::NomeMes(quint16(0)), QStringLiteral("0º Salário"));
        QCOMPARE(TFuncoes::NomeMes(quint16(13)), QStringLiteral("13º Salário"));
        // The text overload puts the text unchanged in front of the suffix, so leading zeros stay.
        // A text that reads as 3 still gives the month name.
        QCOMPARE(TFuncoes::NomeMes(QStringLiteral("013")), QStringLiteral("013º Salário"));
        QCOMPARE(TFuncoes::NomeMes(QStringLiteral("03")), QStringLiteral("Março"));
        QCOMPARE(TFuncoes::NomeMes(QStringLiteral("0")), QStringLiteral("0º Salário"));
    }

    void saudacao_data()
    {
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("midnight") << QTime(0, 0) << "Bom dia";
        QTest::newRow("11:59") << QTime(11, 59, 59) << "Bom dia";
        QTest::newRow("12:00") << QTime(12, 0) << "Boa tarde";
        QTest::newRow("17:59") << QTime(17, 59, 59) << "Boa tarde";
        QTest::newRow("18:00") << QTime(18, 0) << "Boa noite";
        QTest::newRow("23:59") << QTime(23, 59, 59) << "Boa noite";
    }
    void saudacao()
    {
        QFETCH(QTime, hora);
        QFETCH(QString, esperado);
        QCOMPARE(TFuncoes::Saudacao(hora), esperado);
    }

    // ---- codes ----

    void eventos()
    {
        // Each pair maps a code read by ConverteEvento6 to the code it returns. ConverteEvento7
        // maps it back, padded to three digits.
        const int tabela[][2] = {{10, 902},  {11, 903},  {12, 904},  {13, 905},  {14, 906},  {15, 907},
                                 {16, 909},  {17, 908},  {18, 910},  {25, 911},  {26, 912},  {27, 913},
                                 {28, 938},  {29, 941},  {30, 915},  {31, 945},  {33, 916},  {34, 917},
                                 {99, 918},  {100, 919}, {101, 920}, {102, 921}, {103, 922}, {104, 923},
                                 {121, 924}, {122, 925}, {125, 926}, {126, 927}, {141, 928}};
        for (const auto &e : tabela) {
            QCOMPARE(TFuncoes::ConverteEvento6(QString::number(e[0])), QString::number(e[1]));
            // The left codes are padded on the way back, so 10 returns as "010".
            QCOMPARE(TFuncoes::ConverteEvento7(QString::number(e[1])),
                     QString::number(e[0]).rightJustified(3, u'0'));
        }
        QCOMPARE(TFuncoes::ConverteEvento7("902"), QStringLiteral("010"));
        // Leading zeros in the input are accepted in both directions.
        QCOMPARE(TFuncoes::ConverteEvento6("0016"), QStringLiteral("909"));
        QCOMPARE(TFuncoes::ConverteEvento7("0909"), QStringLiteral("016"));
        // A code not in the table is returned exactly as given, leading zeros included.
        QCOMPARE(TFuncoes::ConverteEvento6("500"), QStringLiteral("500"));
        QCOMPARE(TFuncoes::ConverteEvento6("010"), QStringLiteral("902"));
        QCOMPARE(TFuncoes::ConverteEvento7("0500"), QStringLiteral("0500"));
        // "10" is a left-column code, not a right-column one, so ConverteEvento7 does not
        // recognise it and returns it unchanged.
        QCOMPARE(TFuncoes::ConverteEvento7("10"), QStringLiteral("10"));
    }

    void rot128()
    {
        // Each UTF-16 unit is shifted up by 128 and wraps modulo 0x10000.
        QCOMPARE(TFuncoes::ROT128("A"), QString(QChar(u'A' + 128)));
        // 0xFFC0 + 128 = 0x10040, which wraps to 0x40, '@'. The undo shifts back across the wrap.
        QCOMPARE(TFuncoes::ROT128(QString(QChar(0xFFC0))), QStringLiteral("@"));
        QCOMPARE(TFuncoes::ROT128Desfaz(QStringLiteral("@")), QString(QChar(0xFFC0)));
        QString todos;
        // All 65536 code units, unpaired surrogates included, must survive an encode and decode
        // unchanged.
        for (int c = 0; c <= 0xFFFF; ++c)
            todos += QChar(char16_t(c));
        const QString cifrado = TFuncoes::ROT128(todos);
        QVERIFY(cifrado != todos);
        QCOMPARE(TFuncoes::ROT128Desfaz(cifrado), todos);
        QCOMPARE(TFuncoes::ROT128Desfaz(TFuncoes::ROT128("senha Çá 123")), QStringLiteral("senha Çá 123"));
        QCOMPARE(TFuncoes::ROT128(QString()), QString());
    }

    void geraGUID16()
    {
        // These fixed UUIDs pin the exact text made from a given QUuid.
        QCOMPARE(TFuncoes::GeraGUID16(QUuid(QStringLiteral("{00000001-0002-0003-0405-060708090a0b}"))),
                 QStringLiteral("123456789AB"));
        QCOMPARE(TFuncoes::GeraGUID16(QUuid(QStringLiteral("{12345678-9abc-def0-1122-334455667788}"))),
                 QStringLiteral("2468ACE012345678"));
        const QString a = TFuncoes::GeraGUID16();
        const QString b = TFuncoes::GeraGUID16();
        // A fresh GUID gives 11 to 16 upper-case hex digits, and two calls must differ.
        QVERIFY(a.size() <= 16 && a.size() >= 11);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(a).hasMatch());
        QVERIFY(a != b);
    }

    // ---- files and folders ----

    void yuxCopyFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray dados;
        // 200000 bytes in a repeating pattern, so a short or misplaced copy shows up in the
        // comparison.
        for (int i = 0; i < 200000; ++i)
            dados += char(i * 7);
        const QString fonte = dir.filePath("fonte.bin");
        const QString destino = dir.filePath("destino.bin");
        QFile f(fonte);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dados);
        f.close();
        // An older, longer destination is truncated.
        QFile d(destino);
        QVERIFY(d.open(QIODevice::WriteOnly));
        // The destination starts longer than the source. Equal content afterwards proves the copy
        // truncated it.
        d.write(QByteArray(300000, 'x'));
        d.close();

        // The destination handle was closed before the copy and is reopened afterwards to read
        // what the copy wrote.
        QVERIFY(TFuncoes::YUXCopyFile(fonte, destino));
        QVERIFY(d.open(QIODevice::ReadOnly));
        QCOMPARE(d.readAll(), dados);
        d.close();

        const QString vazio = dir.filePath("vazio.bin");
        QFile v(vazio);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.close();
        // An empty source still counts as copied and leaves an empty destination.
        QVERIFY(TFuncoes::YUXCopyFile(vazio, destino));
        QCOMPARE(QFileInfo(destino).size(), 0);

        // A source whose content differs from its stated size is reported as not copied.
        const QString proc = QStringLiteral("/proc/self/status");
        // This file reports size 0 yet has content. The check runs only where that holds, to show
        // a size mismatch makes the copy return false while bytes still reach the destination.
        if (QFileInfo(proc).isFile() && QFileInfo(proc).size() == 0) {
            QVERIFY(!TFuncoes::YUXCopyFile(proc, destino));
            QVERIFY(QFileInfo(destino).size() > 0);
        }
    }

    void yuxCopyFileErrors()
    {
        QTemporaryDir dir;
        const QString fonte = dir.filePath("fonte.txt");
        QFile f(fonte);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
        f.close();
        // Both a missing file and a directory must raise the invalid-source error.
        for (const QString &faltando : {dir.filePath("nao-existe.txt"), dir.path()}) {
            try {
                TFuncoes::YUXCopyFile(faltando, dir.filePath("d.txt"));
                // Reached only if no exception was thrown.
                QFAIL("no error for a missing source");
            } catch (const zv::Error &e) {
                QCOMPARE(e.message(), QStringLiteral("Arquivo Fonte Inválido"));
            }
        }
        try {
            // The destination's parent folder does not exist, so opening it fails.
            TFuncoes::YUXCopyFile(fonte, dir.filePath("sem-pasta/d.txt"));
            QFAIL("no error for a destination that cannot be created");
        } catch (const zv::Error &e) {
            // This error must differ from the source error and name the destination path.
            QVERIFY(e.message() != QStringLiteral("Arquivo Fonte Inválido"));
            QVERIFY(e.message().contains(QStringLiteral("sem-pasta")));
        }
    }

    void trataErroArquivo_data()
    {
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("titulo");
        // A folder on drive a: always gets the diskette message, whatever the error text.
        QTest::newRow("floppy") << "qualquer" << "a:\\dados"
                                << "Certifique-se de que o Disquete está no Drive, não está cheio e não está corrompido"
                                << "Validação Disquete";
        QTest::newRow("no access") << "I/O error 86" << "/tmp"
                                   << "A pasta indicada não está acessível ou você não possui permissão para acessa-la"
                                   << "Validação Local";
        // The error text is trimmed and its case ignored before it is matched: "  i/o error 32 "
        // still picks the in-use message.
        QTest::newRow("in use") << "  i/o error 32 " << "/tmp"
                                << "O Arquivo já está sendo Utilizado por Outro Aplicativo\rO Layout não pode ser Gerado"
                                << "Validação Local";
    }
    void trataErroArquivo()
    {
        QFETCH(QString, erro);
        QFETCH(QString, pasta);
        QFETCH(QString, mensagem);
        QFETCH(QString, titulo);
        // Each row must show exactly one Information message with an Ok button and must not throw.
        TFuncoesJanela::TrataErroArquivo(zv::Error(erro), pasta);
        QCOMPARE(m_ui->record().messages.size(), 1);
        QCOMPARE(m_ui->record().messages[0].text, mensagem);
        QCOMPARE(m_ui->record().messages[0].caption, titulo);
        QCOMPARE(m_ui->record().messages[0].icon, zv::MessageIcon::Information);
        QCOMPARE(m_ui->record().messages[0].buttons, zv::MessageButtons::Ok);
    }

    void trataErroArquivoRaisesOtherErrors()
    {
        try {
            // A non-zv exception is raised again as zv::Error with the same text, and no message
            // is shown.
            TFuncoesJanela::TrataErroArquivo(std::runtime_error("Disco cheio"), QStringLiteral("/tmp"));
            QFAIL("no error raised");
        } catch (const zv::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Disco cheio"));
        }
        QVERIFY(m_ui->record().messages.isEmpty());
    }

    void folders()
    {
        // An unknown alias gives an empty path.
        QCOMPARE(TFuncoes::DirAlias(QStringLiteral("QUALQUER")), QString());
        QVERIFY(!TFuncoes::DirMeusDocumentos().isEmpty());
        QVERIFY(!TFuncoes::DirDownloads().isEmpty());
    }

    void abreModuloStartsInTheProgramFolderWithoutAShell()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString script = dir.filePath("modulo.sh");
        const QString saida = dir.filePath("saida.txt");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes its working folder and then each argument on its own line. It writes
        // to a temporary name and renames it at the end, so the output file only appears once it
        // is complete.
        f.write("#!/bin/sh\nout=\"$1\"; shift\npwd > \"$out.tmp\"\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\nmv \"$out.tmp\" \"$out\"\n");
        f.close();

        // Through /bin/sh so that a temporary folder mounted without execution still works.
        TFuncoes::AbreModulo(QStringLiteral("/bin/sh"),
                             QStringLiteral("\"%1\" \"%2\" \"a b\" ;ls $HOME").arg(script, saida));
        // AbreModulo returns without waiting, so the test polls for up to 20 s until the output
        // exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saida), 20000);
        QFile r(saida);
        QVERIFY(r.open(QIODevice::ReadOnly));
        const QStringList linhas = QString::fromUtf8(r.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // The working folder must be the application folder. Quoted "a b" stays one argument, and
        // ";ls" and "$HOME" arrive literally, because no shell interprets the command line.
        QCOMPARE(linhas, (QStringList{QDir(QCoreApplication::applicationDirPath()).canonicalPath(), "a b", ";ls",
                                      "$HOME"}));
    }

    // ---- images ----

    void imagens()
    {
        QTemporaryDir dir;
        // The PNG has an alpha channel, an opaque red pixel and a fully transparent blue one, so
        // conversion must drop alpha without losing colour.
        QImage png(3, 2, QImage::Format_ARGB32);
        png.fill(Qt::transparent);
        png.setPixelColor(0, 0, QColor(255, 0, 0));
        png.setPixelColor(1, 0, QColor(0, 0, 255, 0));
        const QString arqPng = dir.filePath("a.png");
        QVERIFY(png.save(arqPng, "PNG"));
        // The JPEG is solid blue. Compression is lossy even at quality 100, so the checks below
        // allow a small margin.
        QImage jpg(8, 4, QImage::Format_RGB32);
        jpg.fill(QColor(0, 0, 255));
        // The upper-case ".JPEG" extension checks that extensions are matched without regard to
        // case.
        const QString arqJpg = dir.filePath("b.JPEG");
        QVERIFY(jpg.save(arqJpg, "JPEG", 100));
        const QString arqBmp = dir.filePath("c.bmp");
        // A BMP written from the PNG covers the third branch of AnyToBmp.
        QVERIFY(png.save(arqBmp, "BMP"));

        const QImage bmpPng = TFuncoesJanela::PngToBmp(arqPng);
        QCOMPARE(bmpPng.size(), QSize(3, 2));
        // The converted image must have no alpha channel, and opaque pixels must keep their exact
        // colour.
        QVERIFY(!bmpPng.hasAlphaChannel());
        QCOMPARE(bmpPng.pixelColor(0, 0), QColor(255, 0, 0));
        const QImage bmpJpg = TFuncoesJanela::JpgToBmp(arqJpg);
        QCOMPARE(bmpJpg.size(), QSize(8, 4));
        QVERIFY(qAbs(bmpJpg.pixelColor(4, 2).blue() - 255) < 8);
        QVERIFY(bmpJpg.pixelColor(4, 2).red() < 8);

        const auto porPng = TFuncoesJanela::AnyToBmp(arqPng);
        QVERIFY(porPng && porPng->size() == QSize(3, 2));
        const auto porJpg = TFuncoesJanela::AnyToBmp(arqJpg);
        QVERIFY(porJpg && porJpg->size() == QSize(8, 4));
        const auto porBmp = TFuncoesJanela::AnyToBmp(arqBmp);
        QVERIFY(porBmp && porBmp->size() == QSize(3, 2));
        // Supported types must not show any message.
        QVERIFY(m_ui->record().messages.isEmpty());

        // A missing file raises zv::Error instead of showing a message.
        QVERIFY_THROWS_EXCEPTION(zv::Error, TFuncoesJanela::AnyToBmp(dir.filePath("nada.png")));
        QVERIFY_THROWS_EXCEPTION(zv::Error, TFuncoesJanela::JpgToBmp(arqPng + QStringLiteral(".x")));
    }

    void anyToBmpRefusesOtherTypes_data()
    {
        // extensao is the extension the message is expected to quote: lower case with its dot, and
        // empty when the name has none.
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("extensao");
        QTest::newRow("gif") << "x.GIF" << ".gif";
        QTest::newRow("no extension") << "semext" << "";
    }
    void anyToBmpRefusesOtherTypes()
    {
        QFETCH(QString, arquivo);
        QFETCH(QString, extensao);
        // Unsupported types return an empty optional and show exactly one Information message with
        // caption "Validação".
        QVERIFY(!TFuncoesJanela::AnyToBmp(arquivo).has_value());
        QCOMPARE(m_ui->record().messages.size(), 1);
        QCOMPARE(m_ui->record().messages[0].text, QStringLiteral("Tipo de Imagem não Suportado [") + extensao +
                                          QStringLiteral("].\r\rTipos Suportados (bmp/jpg/png)"));
        QCOMPARE(m_ui->record().messages[0].caption, QStringLiteral("Validação"));
        QCOMPARE(m_ui->record().messages[0].icon, zv::MessageIcon::Information);
    }

    // ---- windows ----

    void formSize()
    {
        // The available geometry leaves out taskbars and panels, and it is the area FormSize
        // fills.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget w;
        w.setGeometry(50, 60, 100, 80);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TFuncoesJanela::FormSize(&w);
        // The frame starts at 0,0 and reaches the far right and bottom of the available area, so
        // its size is area.x + width by area.y + height.
        QCOMPARE(w.frameGeometry(), QRect(0, 0, area.x() + area.width(), area.y() + area.height()));
        QWidget outra;
        outra.resize(10, 10);
        // The free FormSize also moves a window that was never shown to 0,0.
        FormSize(&outra);
        QCOMPARE(outra.frameGeometry().topLeft(), QPoint(0, 0));
    }

    void formPos_data()
    {
        // efeito turns the sliding move on. tamanho is the client size, where width 0 means one
        // wider than the screen's work area.
        QTest::addColumn<THorizontal>("horz");
        QTest::addColumn<TVertical>("vert");
        QTest::addColumn<bool>("efeito");
        QTest::addColumn<QSize>("tamanho");
        // Each placement runs both with and without the slide, and both must end in the same spot.
        for (bool efeito : {false, true}) {
            const char *e = efeito ? " sliding" : "";
            QTest::addRow("left top%s", e) << horEsquerda << verTopo << efeito << QSize(200, 100);
            QTest::addRow("centre%s", e) << horCentro << verCentro << efeito << QSize(200, 100);
            QTest::addRow("right bottom%s", e) << horDireita << verRodape << efeito << QSize(200, 100);
            QTest::addRow("left bottom%s", e) << horEsquerda << verRodape << efeito << QSize(200, 100);
            QTest::addRow("right centre%s", e) << horDireita << verCentro << efeito << QSize(200, 100);
        }
        // Centred, a window wider than the work area gets a negative left position.
        QTest::addRow("wider than the screen") << horCentro << verTopo << false << QSize(0, 50);
    }
    void formPos()
    {
        QFETCH(THorizontal, horz);
        QFETCH(TVertical, vert);
        QFETCH(bool, efeito);
        QFETCH(QSize, tamanho);
        // Expected positions are worked out from the same available area FormPos uses.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // A zero width stands for "wider than the work area".
        if (tamanho.width() == 0)
            tamanho.setWidth(area.width() + 101);
        QWidget w;
        w.setGeometry(300, 200, tamanho.width(), tamanho.height());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The overflow must be odd to tell cutting toward zero from rounding down.
        if (tamanho.width() > area.width() && (w.frameGeometry().width() - area.width()) % 2 == 0)
            w.resize(w.width() + 1, w.height());
        // The frame size, not the client size, is what the expected positions are based on.
        const QSize fora = w.frameGeometry().size();

        TFuncoesJanela::FormPos(&w, horz, vert, efeito);

        // Left and top placements sit 7 and 5 pixels in. Right and bottom use the same margins
        // from the far edges.
        int left = 7;
        if (horz == horCentro)
            left = (area.width() - fora.width()) / 2;
        else if (horz == horDireita)
            left = area.x() + area.width() - fora.width() - 7;
        int top = 5;
        // Centring divides the leftover space by two and does not add area.x or area.y.
        if (vert == verCentro)
            top = (area.height() - fora.height()) / 2;
        else if (vert == verRodape)
            top = area.y() + area.height() - fora.height() - 5;
        // The window must be enabled again afterwards, since sliding disables it while it moves.
        QCOMPARE(w.frameGeometry().topLeft(), QPoint(left, top));
        QVERIFY(w.isEnabled());
        // C++ division cuts toward zero. With a 1000-pixel area and a 1101-pixel frame, -101 / 2
        // is -50, not -51, so 2 * left equals -101 + 1.
        if (tamanho.width() > area.width())
            QCOMPARE(2 * left, area.width() - fora.width() + 1); // cut toward zero, not down
    }

    void formPosSlidesToTheEdgeFirst()
    {
        QWidget w;
        w.setGeometry(40, 30, 200, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Each move that does not land on the final 7,5 is recorded, along with whether the window
        // was enabled at that moment.
        QList<QPoint> passos;
        bool habilitadaDurante = false;
        // The filter only watches Move events and returns false, so the window still handles every
        // event itself.
        struct Gravador : QObject {
            QList<QPoint> *passos;
            bool *habilitada;
            QWidget *janela;
            bool eventFilter(QObject *, QEvent *e) override
            {
                // The final jump to 7,5 is left out, so only the sliding steps are recorded.
                if (e->type() == QEvent::Move && janela->frameGeometry().topLeft() != QPoint(7, 5)) {
                    *passos << janela->frameGeometry().topLeft();
                    *habilitada = *habilitada || janela->isEnabled();
                }
                return false;
            }
        } gravador;
        gravador.passos = &passos;
        gravador.habilitada = &habilitadaDurante;
        gravador.janela = &w;
        w.installEventFilter(&gravador);
        // FormPos returns only after the slide ends. The filter is removed before the final
        // checks.
        TFuncoesJanela::FormPos(&w, horEsquerda, verTopo, true);
        w.removeEventFilter(&gravador);
        QCOMPARE(w.frameGeometry().topLeft(), QPoint(7, 5));
        QVERIFY(w.isEnabled());
        // One pixel a step, up and left together, until both edges are reached.
        QVERIFY(passos.size() >= 30);
        for (int i = 1; i < passos.size(); ++i) {
            const QPoint d = passos[i - 1] - passos[i];
            // Each step moves one pixel left and, until the top is reached, one pixel up. After y
            // reaches 0 only x keeps changing.
            QVERIFY2(d.x() == 1 && (d.y() == 1 || (d.y() == 0 && passos[i].y() == 0)), "not a one-pixel step");
        }
        // Passing through 10,0 shows the slide went diagonally until the top edge and then
        // straight left.
        QVERIFY(passos.contains(QPoint(10, 0)));
        QCOMPARE(passos.last(), QPoint(0, 0));
        // The window must stay disabled for every recorded step.
        QVERIFY(!habilitadaDurante);
    }

    void mostraMouse()
    {
        // Hiding sets a blank override cursor and returns true.
        QVERIFY(TFuncoesJanela::MostraMouse(false));
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        // A second hide must not stack another override. A single show then removes every
        // override.
        QVERIFY(TFuncoesJanela::MostraMouse(false));
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        QVERIFY(TFuncoesJanela::MostraMouse(true));
        QVERIFY(!QGuiApplication::overrideCursor());
        // Showing when nothing is hidden still returns true and leaves no override.
        QVERIFY(TFuncoesJanela::MostraMouse(true));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void formNomeOriginal_data()
    {
        // The rows expect a trailing _1, _2, _3 or _12 to be removed and _4 to be kept.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("original");
        QTest::newRow("second preview") << "fVisualizarImpressao_1" << "fVisualizarImpressao";
        QTest::newRow("_2") << "fX_2" << "fX";
        QTest::newRow("_3") << "fX_3" << "fX";
        QTest::newRow("_4 stays") << "fX_4" << "fX_4";
        // Only the trailing suffix is removed, so "_2a" inside the name stays.
        QTest::newRow("_1 before _2") << "f_2a_1" << "f_2a";
        QTest::newRow("tenth") << "fX_12" << "fX";
        QTest::newRow("plain") << "fX" << "fX";
    }
    void formNomeOriginal()
    {
        QFETCH(QString, nome);
        QFETCH(QString, original);
        QCOMPARE(TFuncoes::FormNomeOriginal(nome), original);
    }

    void freeObjects()
    {
        // Each QObject reports its destruction, so the count proves every object was deleted.
        int destruidos = 0;
        TFuncoes::TObjectList lista;
        for (int i = 0; i < 3; ++i) {
            auto *o = new QObject;
            connect(o, &QObject::destroyed, this, [&destruidos] { ++destruidos; });
            lista.append({QString::number(i), o});
        }
        // An entry with no object must be skipped without deleting anything.
        lista.append({QStringLiteral("sem objeto"), nullptr});
        TFuncoes::FreeObjects(lista);
        QCOMPARE(destruidos, 3);
        // FreeObjects also empties the list, not only deleting the objects.
        QVERIFY(lista.isEmpty());
    }
};

// QTEST_MAIN builds a QApplication, because QtWidgets is included, and runs every private slot of
// tst_TFuncoes.
QTEST_MAIN(tst_TFuncoes)
#include "tst_TFuncoes.moc"
