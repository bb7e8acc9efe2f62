/*
 * Checks the core value types: Decimal parsing, printing, rounding, arithmetic and comparison;
 * conversion between date-times and fractional day numbers; and the regional settings chosen for a
 * locale. Data-driven cases pair a _data function, which declares columns and adds rows, with a
 * test function that fetches each column by name. The names and types in QFETCH must therefore
 * match addColumn exactly.
 */
#include "platform/core/DayNumber.h"
#include "platform/core/Decimal.h"
#include "platform/core/RegionalSettings.h"

#include <QLocale>
#include <QTest>

using zv::Decimal;

class tst_CoreTypes : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the input text, the expected unscaled integer and scale (value = unscaled /
    // 10^scale), and the text toString must print. For example, " +12.340 " is trimmed, loses its
    // plus sign and keeps its trailing zero, giving 12340 at scale 3.
    void decimalParsesAndPrints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("unscaled");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("printed");
        QTest::newRow("integer") << "42" << qint64(42) << 0 << "42";
        QTest::newRow("negative fraction") << "-0.05" << qint64(-5) << 2 << "-0.05";
        QTest::newRow("plus sign and blanks") << " +12.340 " << qint64(12340) << 3 << "12.340";
        // Edge of the range: nineteen digits that fit exactly in qint64 must parse without
        // overflow.
        QTest::newRow("max int64") << "9223372036854775807" << std::numeric_limits<qint64>::max() << 0
                                   << "9223372036854775807";
        // A leading point is accepted, and printing adds the missing zero: 5 at scale 1 prints as
        // 0.5.
        QTest::newRow("point first") << ".5" << qint64(5) << 1 << "0.5";
    }
    void decimalParsesAndPrints()
    {
        QFETCH(QString, text);
        QFETCH(qint64, unscaled);
        QFETCH(int, scale);
        QFETCH(QString, printed);
        // fromString gives a value that tests false on failure and is read through ->, so
        // QVERIFY(d) must pass before it is dereferenced.
        const auto d = Decimal::fromString(text);
        QVERIFY(d);
        QCOMPARE(d->unscaled(), unscaled);
        QCOMPARE(d->scale(), scale);
        QCOMPARE(d->toString(), printed);
    }

    // Every row must fail to parse: no digits, more than one point, a non-digit character,
    // thousands grouping, and a twenty-digit number beyond qint64.
    void decimalRejectsMalformedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("sign only") << "-";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("letters") << "12a";
        QTest::newRow("grouping") << "1,234.5";
        QTest::newRow("overflow") << "99999999999999999999";
    }
    void decimalRejectsMalformedText()
    {
        QFETCH(QString, text);
        QVERIFY(!Decimal::fromString(text));
    }

    void decimalRounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<QString>("expected");
        // Rounding modes travel through the data table as int and are cast back in decimalRounds.
        const int away = int(Decimal::Rounding::HalfAwayFromZero);
        const int even = int(Decimal::Rounding::HalfEven);
        const int trunc = int(Decimal::Rounding::TowardZero);
        QTest::newRow("half away up") << "2.5" << 0 << away << "3";
        QTest::newRow("half away negative") << "-2.5" << 0 << away << "-3";
        // Under HalfEven a tie goes to the even neighbour, so 2.5 becomes 2 but 3.5 becomes 4.
        // Anything above half, like 2.51, still rounds up.
        QTest::newRow("half even down") << "2.5" << 0 << even << "2";
        QTest::newRow("half even up") << "3.5" << 0 << even << "4";
        QTest::newRow("above half even") << "2.51" << 0 << even << "3";
        // TowardZero drops digits without rounding, so -1.99 at scale 1 becomes -1.9, not -2.0.
        QTest::newRow("truncate negative") << "-1.99" << 1 << trunc << "-1.9";
        // A larger scale only pads with zeros: 1.5 at scale 3 is 1.500.
        QTest::newRow("widen") << "1.5" << 3 << away << "1.500";
    }
    void decimalRounds()
    {
        QFETCH(QString, text);
        QFETCH(int, scale);
        QFETCH(int, rounding);
        QFETCH(QString, expected);
        // fromString is dereferenced without a check, so the text in every row must be valid.
        QCOMPARE(Decimal::fromString(text)->withScale(scale, Decimal::Rounding(rounding)).toString(), expected);
    }

    void decimalFromDoubleIsTheDecimalTheUserTyped()
    {
        // 0.1 + 0.2 as a double is 0.30000000000000004; four decimals make it 0.3000.
        QCOMPARE(Decimal::fromDouble(0.1 + 0.2, 4).toString(), QStringLiteral("0.3000"));
        // The double nearest 12.345 lies just below it. The expected 12.35 shows that rounding
        // follows the decimal digits, not the binary value.
        QCOMPARE(Decimal::fromDouble(12.345, 2).toString(), QStringLiteral("12.35"));
        QCOMPARE(Decimal::fromDouble(-1234.5, 4).toString(), QStringLiteral("-1234.5000"));
    }

    void decimalComparesAcrossScales()
    {
        // Equality ignores scale: 1.50 and 1.5 are equal.
        QVERIFY(*Decimal::fromString(u"1.50") == *Decimal::fromString(u"1.5"));
        QVERIFY(*Decimal::fromString(u"-0.01") < Decimal::fromInteger(0));
        // Adding scales 2 and 1 gives a result at scale 2: 1.25 + 0.70 prints as 1.95.
        QCOMPARE((*Decimal::fromString(u"1.25") + *Decimal::fromString(u"0.7")).toString(), QStringLiteral("1.95"));
        // normalized drops trailing fractional zeros, so 120.500 prints as 120.5.
        QCOMPARE(Decimal::fromString(u"120.500")->normalized().toString(), QStringLiteral("120.5"));
    }

    void dayNumbersRoundTrip_data()
    {
        QTest::addColumn<QDateTime>("dt");
        QTest::addColumn<double>("days");
        QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        QTest::newRow("noon of day one") << QDateTime(QDate(1899, 12, 31), QTime(12, 0)) << 1.5;
        QTest::newRow("2020") << QDateTime(QDate(2020, 12, 25), QTime(6, 0)) << 44190.25;
        // Before day zero the fraction still counts forward from midnight: -1.25 is day -1 at
        // 06:00, not one and a quarter days earlier. In the 2020 row, 0.25 of a day is six hours.
        QTest::newRow("before day zero") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
    }
    void dayNumbersRoundTrip()
    {
        QFETCH(QDateTime, dt);
        QFETCH(double, days);
        // Checks both directions, plus dateOfDayNumber, which returns the date and writes the time
        // through its pointer.
        QCOMPARE(zv::toDayNumber(dt), days);
        QCOMPARE(zv::fromDayNumber(days), dt);
        QTime time;
        QCOMPARE(zv::dateOfDayNumber(days, &time), dt.date());
        QCOMPARE(time, dt.time());
    }

    void dayNumberRoundsToTheMillisecond()
    {
        // Half a millisecond short of midnight is the next day, in both forms.
        const double days = 44190.0 + (86400000.0 - 0.4) / 86400000.0;
        QTime time;
        // The fraction is 0.4 ms short of the next midnight. Rounding to the nearest millisecond
        // makes it a whole day, so the date moves forward and the time is 00:00 rather than
        // 23:59:59.999.
        QCOMPARE(zv::dateOfDayNumber(days, &time), QDate(2020, 12, 26));
        QCOMPARE(time, QTime(0, 0));
        QCOMPARE(zv::fromDayNumber(days), QDateTime(QDate(2020, 12, 26), QTime(0, 0)));
    }

    void cLocaleFallsBackToBrazilianSettings()
    {
        // The C locale yields a comma decimal separator, dot grouping and day-first dates instead
        // of its own separators. A real locale such as US English keeps its own point and its
        // month-first format.
        const auto s = zv::RegionalSettings::fromLocale(QLocale::c());
        QCOMPARE(s.decimalSeparator, QChar(u','));
        QCOMPARE(s.thousandSeparator, QChar(u'.'));
        QCOMPARE(s.shortDateFormat, QStringLiteral("dd/MM/yyyy"));
        const auto us = zv::RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(us.decimalSeparator, QChar(u'.'));
        QCOMPARE(us.shortDateFormat, QStringLiteral("MM/dd/yyyy"));
    }
};

// Builds main around a QCoreApplication only, since no test here needs widgets.
QTEST_GUILESS_MAIN(tst_CoreTypes)
#include "tst_CoreTypes.moc"
