/*
 * Compiles an object's text into an ordered list of parts, literal runs and bracketed expressions,
 * and evaluates it by joining the literals with each expression's formatted value. An expression
 * may end in an inline format, split off at compile time, which replaces the display format the
 * caller passes; each expression part refers to its compiled expression by index.
 */
#include "platform/report/expr/TextTemplate.h"

#include "platform/report/expr/DisplayFormat.h"

namespace zv::report {

namespace {

// Index of the "]" closing the "[" at `open`, skipping quoted text and nested brackets; -1 if none.
qsizetype closingBracket(const QString &text, qsizetype open)
{
    // Depth counts the "[" at `open` itself, so its match brings it back to 0: in "[a[1]]" it
    // rises to 2 and the last "]" returns 5. Brackets inside quotes do not count, and only the
    // quote character that opened a quote closes it.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// Splits "expr #n%2,2f" into the expression and its format, outside quotes.
bool splitInlineFormat(QString &expression, DisplayFormat &format)
{
    QChar quote;
    // Stopping two characters before the end keeps a kind letter and a non-empty picture after any
    // "#" taken.
    for (qsizetype i = 0; i + 2 < expression.size(); ++i) {
        const QChar c = expression[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        // "#13" is a character code in the language, so the mark needs a kind letter after it.
        if (c == u'#' && i > 0 && expression[i - 1].isSpace()) {
            const QChar kind = expression[i + 1].toLower();
            QString picture = expression.mid(i + 2);
            if (kind == u'n') {
                format.kind = DisplayFormat::Kind::Numeric;
                // "%2,2f" asks for a comma as the decimal separator.
                if (picture.startsWith(u'%') && picture.contains(u',')) {
                    format.decimalSeparator = QStringLiteral(",");
                    // Traced: "<Q1."VALOR"> #n%2,2f" leaves "<Q1."VALOR"> " as the expression,
                    // with kind Numeric, formatString "%2.2f" and decimalSeparator ",".
                    picture.replace(u',', u'.');
                }
            } else if (kind == u'd') {
                format.kind = DisplayFormat::Kind::DateTime;
            } else if (kind == u'b') {
                format.kind = DisplayFormat::Kind::Boolean;
            } else {
                // Any other letter leaves the "#" in the expression, and the scan goes on.
                continue;
            }
            format.formatString = picture;
            // The "#" and everything after it leave the expression; the space before it stays.
            expression.truncate(i);
            return true;
        }
    }
    return false;
}

} // namespace

TextTemplate TextTemplate::compile(const QString &text, const CompileContext &context)
{
    TextTemplate t;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'[', i);
        const qsizetype close = open < 0 ? -1 : closingBracket(text, open);
        // An unmatched "[" makes the rest of the text literal, later bracket pairs included: in "a
        // [b [c]" the only "]" brings the depth back to 1, not 0.
        if (close < 0) {
            literal += QStringView(text).mid(i);
            break;
        }
        literal += QStringView(text).mid(i, open - i);
        // Literal runs become parts of their own, and empty ones are not stored: "Total: [SUM(x)]
        // kg" gives the parts "Total: ", expression 0 and " kg".
        if (!literal.isEmpty()) {
            t.m_parts.append({literal, -1, false, {}});
            literal.clear();
        }
        Part part;
        QString source = text.mid(open + 1, close - open - 1);
        part.ownFormat = splitInlineFormat(source, part.format);
        t.m_expressions.push_back(Expression::compile(source, context));
        part.expression = int(t.m_expressions.size() - 1);
        t.m_parts.append(part);
        i = close + 1;
    }
    if (!literal.isEmpty())
        t.m_parts.append({literal, -1, false, {}});
    return t;
}

QString TextTemplate::evaluate(Environment &environment, const DisplayFormat &format,
                               const RegionalSettings &settings) const
{
    QString out;
    for (const auto &p : m_parts) {
        if (p.expression < 0) {
            out += p.literal;
            continue;
        }
        // Expressions are evaluated in order, and an evaluation error leaves the template at once.
        const Value v = m_expressions[size_t(p.expression)].evaluate(environment);
        out += formatValue(v, p.ownFormat ? p.format : format, settings);
    }
    return out;
}

} // namespace zv::report
