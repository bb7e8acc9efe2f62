#pragma once

#include "platform/report/expr/Expression.h"
#include "platform/report/model/Report.h"

#include <QList>

namespace zv::report {

// The text of an object with its bracketed expressions compiled once: "Total: [SUM(...)]".
// An expression may end in an inline format, "[<Q1."VALOR"> #n%2,2f]" (n numeric, d date-time,
// b boolean), which wins over the object's display format.
class TextTemplate {
public:
    // Throws zv::Error naming the object and the expression when one is malformed. A "[" with
    // no matching "]" is plain text.
    static TextTemplate compile(const QString &text, const CompileContext &context);

    bool hasExpressions() const { return !m_expressions.empty(); }
    const std::vector<Expression> &expressions() const { return m_expressions; }

    QString evaluate(Environment &environment, const DisplayFormat &format,
                     const RegionalSettings &settings = RegionalSettings::current()) const;

private:
    struct Part {
        QString literal; // when expression < 0
        int expression = -1;
        bool ownFormat = false;
        DisplayFormat format;
    };
    QList<Part> m_parts;
    std::vector<Expression> m_expressions;
};

} // namespace zv::report
