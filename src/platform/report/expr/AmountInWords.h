#pragma once

#include "platform/core/Decimal.h"

#include <QString>

namespace zv::report {

// A currency amount in Brazilian Portuguese words: "mil e um reais",
// "um milhão de reais", "um real e trinta e cinco centavos". Amounts are rounded to cents,
// half away from zero; negative amounts start with "menos".
class AmountInWords {
public:
    struct Currency {
        QString unit = QStringLiteral("real");
        QString units = QStringLiteral("reais");
        QString cent = QStringLiteral("centavo");
        QString cents = QStringLiteral("centavos");
    };

    AmountInWords() = default;
    explicit AmountInWords(Currency currency) : m_currency(std::move(currency)) {}

    QString text(const Decimal &amount) const;
    QString text(double amount) const;

private:
    Currency m_currency;
};

} // namespace zv::report
