/*
 * Turns a textual filter into a predicate over records, checked against the dataset's fields while
 * parsing. A recursive-descent Parser gives OR the lowest precedence, then AND, then NOT,
 * parentheses and single comparisons. Each rule returns a closure that combines the closures below
 * it. Field names, operators and literals are resolved once at parse time, so evaluating a record
 * needs no further parsing. likeMatch provides SQL-style % and _ matching for LIKE.
 */
#include "platform/dataset/FilterExpression.h"

#include "platform/core/Error.h"
#include "platform/dataset/DataSet.h"

#include <memory>

namespace zv::data {

// For example, "abcd" against "a%d": after 'a', % records its position. The 'd' then fails on 'b'
// and on 'c', each time restarting one character further on, and finally matches, ending with the
// pattern used up. Characters compare exactly, and there is no escape for % or _.
bool likeMatch(const QString &text, const QString &pattern)
{
    // Greedy matching with one backtrack point: linear in practice, never exponential.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || (pattern[p] != u'%' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing % signs match the empty rest, so "ab" matches "ab%%".
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

namespace {

using Pred = std::function<bool(const RecordRef &)>;

enum class Op { Eq, Ne, Lt, Le, Gt, Ge, Like };

class Parser {
public:
    Parser(const QString &text, const DataSet &ds) : m_s(text), m_ds(ds) {}

    Pred parse()
    {
        // OR binds loosest: "a = 1 OR b = 2 AND c = 3" groups as a = 1 OR (b = 2 AND c = 3).
        Pred p = orExpr();
        skipSpace();
        // Leftover text, such as ".3" after the number "1.2", makes the whole expression fail.
        if (m_i != m_s.size())
            fail();
        return p;
    }

private:
    [[noreturn]] void fail() const
    {
        throw zv::Error(QStringLiteral("Invalid filter expression: %1").arg(m_s));
    }

    void skipSpace()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }

    bool keyword(const char *word)
    {
        skipSpace();
        const QLatin1String w(word);
        if (m_s.mid(m_i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_i + w.size();
        // A keyword must end at a word boundary, so "ORDERNO" is not read as OR followed by DERNO.
        if (end < m_s.size() && (m_s[end].isLetterOrNumber() || m_s[end] == u'_'))
            return false;
        m_i = end;
        return true;
    }

    bool symbol(QChar c)
    {
        skipSpace();
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }

    QString identifier()
    {
        skipSpace();
        const qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'_'))
            ++m_i;
        if (start == m_i)
            fail();
        return m_s.mid(start, m_i - start);
    }

    Pred orExpr()
    {
        Pred left = andExpr();
        while (keyword("OR")) {
            Pred right = andExpr();
            left = [l = std::move(left), r = std::move(right)](const RecordRef &rec) { return l(rec) || r(rec); };
        }
        return left;
    }

    Pred andExpr()
    {
        Pred left = factor();
        while (keyword("AND")) {
            Pred right = factor();
            left = [l = std::move(left), r = std::move(right)](const RecordRef &rec) { return l(rec) && r(rec); };
        }
        return left;
    }

    Pred factor()
    {
        // Nesting is bounded so that no input can exhaust the stack.
        if (++m_depth > 100)
            fail();
        struct Leave {
            // Decrements on every exit, including a throw, so the depth count stays right.
            int &depth;
            ~Leave() { --depth; }
        } leave{m_depth};
        // NOT applies only to the next factor: "NOT a = 1 AND b = 2" means (NOT a = 1) AND b = 2.
        if (keyword("NOT")) {
            Pred inner = factor();
            return [p = std::move(inner)](const RecordRef &rec) { return !p(rec); };
        }
        if (symbol(u'(')) {
            Pred inner = orExpr();
            if (!symbol(u')'))
                fail();
            return inner;
        }
        return comparison();
    }

    Pred comparison()
    {
        int fold = 0; // 1 upper, -1 lower
        if (keyword("UPPER"))
            fold = 1;
        else if (keyword("LOWER"))
            fold = -1;
        QString name;
        if (fold != 0) {
            if (!symbol(u'('))
                fail();
            name = identifier();
            if (!symbol(u')'))
                fail();
        } else {
            name = identifier();
        }
        // The field index is fixed when parsing; an unknown name fails here rather than on each
        // record.
        const int col = m_ds.fieldIndex(name);
        if (col < 0)
            throw zv::Error(QStringLiteral("Field '%1' not found").arg(name));
        const FieldDef f = m_ds.fields().at(col);

        Op op;
        skipSpace();
        // Two-character operators are checked before '<' and '>', otherwise "<=" would read as '<'
        // followed by a literal starting with '='.
        if (keyword("LIKE"))
            op = Op::Like;
        else if (m_s.mid(m_i, 2) == u"<>")
            op = Op::Ne, m_i += 2;
        else if (m_s.mid(m_i, 2) == u"<=")
            op = Op::Le, m_i += 2;
        else if (m_s.mid(m_i, 2) == u">=")
            op = Op::Ge, m_i += 2;
        else if (symbol(u'='))
            op = Op::Eq;
        else if (symbol(u'<'))
            op = Op::Lt;
        else if (symbol(u'>'))
            op = Op::Gt;
        else
            fail();

        bool quoted = false;
        const QString literal = literalText(quoted);
        // LIKE, UPPER/LOWER and text fields compare as strings. Other fields compare as typed
        // values.
        const bool textSide = op == Op::Like || fold != 0 || isTextType(f.type);

        auto fieldText = [col, f, fold](const RecordRef &rec, QString &out) {
            const QVariant v = rec.value(col);
            if (!v.isValid())
                return false;
            // Null never matches. Non-text fields show their displayText, so LIKE on a number
            // field tests its regional text form.
            out = isTextType(f.type) ? v.toString() : displayText(f, v);
            if (fold > 0)
                out = out.toUpper();
            else if (fold < 0)
                out = out.toLower();
            return true;
        };
        if (op == Op::Like) {
            return [fieldText, literal](const RecordRef &rec) {
                QString s;
                return fieldText(rec, s) && likeMatch(s, literal);
            };
        }
        if (textSide) {
            return [fieldText, literal, op](const RecordRef &rec) {
                QString s;
                if (!fieldText(rec, s))
                    return false;
                // A plain QString::compare: exact and case-sensitive, unlike compareText.
                return holds(op, QString::compare(s, literal));
            };
        }
        // Other types: the literal must read as a value of the field's type.
        const QVariant key = coerceValue(f, literal);
        return [col, f, key, op](const RecordRef &rec) {
            const QVariant v = rec.value(col);
            if (!v.isValid())
                return false;
            return holds(op, compareValues(f, v, key));
        };
    }

    static bool holds(Op op, int c)
    {
        switch (op) {
        case Op::Eq:
            return c == 0;
        case Op::Ne:
            return c != 0;
        case Op::Lt:
            return c < 0;
        case Op::Le:
            return c <= 0;
        case Op::Gt:
            return c > 0;
        case Op::Ge:
            return c >= 0;
        case Op::Like:
            break;
        }
        return false;
    }

    QString literalText(bool &quoted)
    {
        skipSpace();
        if (m_i >= m_s.size())
            fail();
        // Inside quotes a doubled quote stands for one, so 'O''Brien' gives O'Brien. A missing
        // closing quote fails.
        if (m_s[m_i] == u'\'') {
            quoted = true;
            QString out;
            ++m_i;
            for (;;) {
                if (m_i >= m_s.size())
                    fail();
                if (m_s[m_i] == u'\'') {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == u'\'') {
                        out += u'\'';
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    return out;
                }
                out += m_s[m_i++];
            }
        }
        // A number: sign, digits and at most one decimal point.
        const qsizetype start = m_i;
        // An unquoted literal is one optional sign, then digits with at most one '.'. "-12.5"
        // passes, and "+" alone fails because no digit follows.
        if (m_s[m_i] == u'-' || m_s[m_i] == u'+')
            ++m_i;
        bool digits = false, point = false;
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i];
            if (c >= u'0' && c <= u'9')
                digits = true;
            else if (c == u'.' && !point)
                point = true;
            else
                break;
            ++m_i;
        }
        if (!digits)
            fail();
        return m_s.mid(start, m_i - start);
    }

    QString m_s;
    const DataSet &m_ds;
    qsizetype m_i = 0;
    int m_depth = 0;
};

} // namespace

Pred parseFilter(const QString &expression, const DataSet &ds)
{
    return Parser(expression, ds).parse();
}

} // namespace zv::data
