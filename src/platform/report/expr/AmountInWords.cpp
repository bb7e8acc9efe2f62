/*
 * Spells a currency amount in Portuguese words. text() rounds to cents and splits the magnitude
 * into whole units and hundredths. It spells each part through whole() and group(), then adds the
 * currency word in singular or plural. whole() cuts the number into groups of three digits and
 * joins them with scale words, and group() spells one group from the word tables.
 */
#include "platform/report/expr/AmountInWords.h"

#include <QStringList>

namespace zv::report {

namespace {

const char *const kUnits[] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
                              "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis",
                              "dezessete", "dezoito", "dezenove"};
const char *const kTens[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta",
                             "oitenta", "noventa"};
const char *const kHundreds[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos",
                                 "seiscentos", "setecentos", "oitocentos", "novecentos"};

// Singular and plural of each group of three digits above the units.
const char *const kScales[][2] = {{"", ""},
                                  {"mil", "mil"},
                                  {"milhão", "milhões"},
                                  {"bilhão", "bilhões"},
                                  {"trilhão", "trilhões"},
                                  {"quatrilhão", "quatrilhões"},
                                  {"quintilhão", "quintilhões"}};

// 1 to 999.
QString group(int n)
{
    // Example: 342 takes kHundreds[3], kTens[4] and kUnits[2] joined by " e ", giving "trezentos e
    // quarenta e dois"; 115 gives "cento e quinze", while 100 alone has its own word.
    if (n == 100)
        return QStringLiteral("cem");
    QStringList parts;
    if (n >= 100)
        parts.append(QString::fromUtf8(kHundreds[n / 100]));
    const int rest = n % 100;
    if (rest >= 20) {
        parts.append(QString::fromUtf8(kTens[rest / 10]));
        if (rest % 10)
            parts.append(QString::fromUtf8(kUnits[rest % 10]));
    } else if (rest > 0) {
        parts.append(QString::fromUtf8(kUnits[rest]));
    }
    return parts.join(QStringLiteral(" e "));
}

// A whole number above zero.
QString whole(quint64 n)
{
    // Seven groups of three digits hold any quint64, whose largest value has twenty digits;
    // kScales has one entry per group.
    int groups[7] = {};
    int count = 0;
    while (n > 0) {
        groups[count++] = int(n % 1000);
        n /= 1000;
    }
    QString out;
    for (int i = count - 1; i >= 0; --i) {
        // For 1,100 the groups are 1 and 100, giving "mil", then " e " because 100 is whole
        // hundreds, so "mil e cem". For 1,234 the join is a plain space: "mil duzentos e trinta e
        // quatro".
        const int g = groups[i];
        if (g == 0)
            continue;
        if (!out.isEmpty()) {
            // The connector stands before a lower group below one hundred or of whole hundreds.
            out += (g < 100 || g % 100 == 0) ? QStringLiteral(" e ") : QStringLiteral(" ");
        }
        if (i == 1 && g == 1)
            out += QStringLiteral("mil"); // not "um mil"
        else if (i == 0)
            out += group(g);
        else
            out += group(g) + u' ' + QString::fromUtf8(kScales[i][g == 1 ? 0 : 1]);
    }
    return out;
}

} // namespace

QString AmountInWords::text(const Decimal &amount) const
{
    const Decimal cents = amount.withScale(2, Decimal::Rounding::HalfAwayFromZero);
    const bool negative = cents.sign() < 0;
    // Negating in unsigned arithmetic gives the magnitude even for the smallest qint64.
    const quint64 total = negative ? quint64(0) - quint64(cents.unscaled()) : quint64(cents.unscaled());
    const quint64 units = total / 100;
    const int hundredths = int(total % 100);

    QString out;
    if (units > 0) {
        out = whole(units);
        // Whole millions and above take "de": "um milhão de reais".
        if (units >= 1000000 && units % 1000000 == 0)
            out += QStringLiteral(" de");
        out += u' ' + (units == 1 ? m_currency.unit : m_currency.units);
    }
    // With no whole units the cents stand alone: 0.35 gives "trinta e cinco centavos".
    if (hundredths > 0) {
        if (!out.isEmpty())
            out += QStringLiteral(" e ");
        out += group(hundredths) + u' ' + (hundredths == 1 ? m_currency.cent : m_currency.cents);
    }
    // Reached only when both parts are zero after rounding, and it is spelled with the plural
    // unit.
    if (out.isEmpty())
        return QStringLiteral("zero ") + m_currency.units;
    return negative ? QStringLiteral("menos ") + out : out;
}

QString AmountInWords::text(double amount) const
{
    return text(Decimal::fromDouble(amount, 2));
}

} // namespace zv::report
