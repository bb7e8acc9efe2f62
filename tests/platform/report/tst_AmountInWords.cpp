/*
 * Checks that AmountInWords spells amounts in Portuguese currency words. A data-driven table pairs
 * amount texts with expected phrases, followed by checks on double inputs and on a custom set of
 * currency names. Each table amount is parsed with Decimal::fromString before conversion, so the
 * rows carry no binary rounding.
 */
#include "platform/report/expr/AmountInWords.h"

#include <QTest>

using zv::Decimal;
using zv::report::AmountInWords;

class tst_AmountInWords : public QObject {
    Q_OBJECT
private slots:
    void words_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        // The public vectors.
        QTest::newRow("1") << "1" << "um real";
        QTest::newRow("2") << "2" << "dois reais";
        QTest::newRow("100") << "100" << "cem reais";
        QTest::newRow("101") << "101" << "cento e um reais";
        QTest::newRow("1000") << "1000" << "mil reais";
        QTest::newRow("1001") << "1001" << "mil e um reais";
        QTest::newRow("250050") << "250050" << "duzentos e cinquenta mil e cinquenta reais";
        QTest::newRow("6000000") << "6000000" << "seis milhões de reais";
        QTest::newRow("1,35") << "1.35" << "um real e trinta e cinco centavos";
        QTest::newRow("101,22") << "101.22" << "cento e um reais e vinte e dois centavos";
        QTest::newRow("15415,16") << "15415.16" << "quinze mil quatrocentos e quinze reais e dezesseis centavos";
        QTest::newRow("1852700") << "1852700" << "um milhão oitocentos e cinquenta e dois mil e setecentos reais";
        QTest::newRow("0,05") << "0.05" << "cinco centavos";
        QTest::newRow("1452") << "1452" << "mil quatrocentos e cinquenta e dois reais";
        // Edges of the same rules.
        QTest::newRow("zero") << "0" << "zero reais";
        QTest::newRow("one cent") << "0.01" << "um centavo";
        QTest::newRow("one real one cent") << "1.01" << "um real e um centavo";
        QTest::newRow("teens") << "14.17" << "quatorze reais e dezessete centavos";
        QTest::newRow("whole hundred after million") << "1100000" << "um milhão e cem mil reais";
        QTest::newRow("million with cents") << "1000000.50" << "um milhão de reais e cinquenta centavos";
        // Units after a million join with e and take no de: 1000001 reads um milhão e um reais,
        // against seis milhões de reais for a whole million.
        QTest::newRow("million and units") << "1000001" << "um milhão e um reais";
        QTest::newRow("billions") << "2000000000" << "dois bilhões de reais";
        QTest::newRow("one billion and thousands") << "1000250000" << "um bilhão duzentos e cinquenta mil reais";
        // 0.005 is half a cent; the expected text shows it rounds up to one cent rather than down
        // to zero reais.
        QTest::newRow("rounds half cent up") << "0.005" << "um centavo";
        QTest::newRow("negative") << "-2.5" << "menos dois reais e cinquenta centavos";
    }
    void words()
    {
        QFETCH(QString, amount);
        QFETCH(QString, words);
        const auto value = Decimal::fromString(amount);
        // Fails the row when the amount text does not parse, before the optional is dereferenced.
        QVERIFY(value);
        QCOMPARE(AmountInWords().text(*value), words);
    }

    void readsDoublesAtTheirDecimalText()
    {
        // 1.35 as a double is 1.3500000000000000888; the words still say 35 cents.
        QCOMPARE(AmountInWords().text(1.35), QStringLiteral("um real e trinta e cinco centavos"));
        QCOMPARE(AmountInWords().text(0.0), QStringLiteral("zero reais"));
    }

    void usesTheGivenCurrencyWords()
    {
        // The four words are the singular and plural unit, then the singular and plural cent, as
        // the expected texts show: 1.01 takes the singular of each, and 2000 takes the plural
        // unit.
        const AmountInWords dollars({QStringLiteral("dólar"), QStringLiteral("dólares"), QStringLiteral("cent"),
                                     QStringLiteral("cents")});
        QCOMPARE(dollars.text(Decimal(101, 2)), QStringLiteral("um dólar e um cent"));
        QCOMPARE(dollars.text(Decimal(2000, 0)), QStringLiteral("dois mil dólares"));
    }
};

QTEST_GUILESS_MAIN(tst_AmountInWords)
#include "tst_AmountInWords.moc"
