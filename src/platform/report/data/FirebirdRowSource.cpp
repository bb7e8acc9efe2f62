/*
 * Runs a report dataset's SQL on a Firebird attachment. The constructor rewrites named parameters
 * into positional ones and prepares the statement once. open() binds values by the recorded names
 * and executes it, and next() and value() walk the cursor, turning each column type into a report
 * Value.
 */
#include "platform/report/data/FirebirdRowSource.h"

#include "platform/firebird/Attachment.h"
#include "platform/firebird/Statement.h"

namespace zv::report {

struct FirebirdRowSource::Impl {
    fb::Transaction &transaction;
    fb::Statement statement;
    QStringList parameterNames;
    bool open = false;
};

// Makes one pass and tracks the quote it is inside, so a ':X' inside a literal stays as written; a
// doubled quote closes the literal and reopens it. Example: "A = :id AND B = ':x'" gives "A = ?
// AND B = ':x'" and adds "ID" to names. A name used twice is listed twice and is bound twice.
QString FirebirdRowSource::positionalSql(const QString &sql, QStringList &names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            // A colon that is not followed by a letter or '_', as in '::' or ':1', goes to the
            // last branch and is copied unchanged.
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            names.append(sql.mid(i + 1, j - i - 1).toUpper());
            out += u'?';
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

FirebirdRowSource::FirebirdRowSource(fb::Attachment &attachment, fb::Transaction &transaction, const QString &sql)
{
    QStringList names;
    const QString positional = positionalSql(sql, names);
    d.reset(new Impl{transaction, attachment.prepare(transaction, positional), names});
    for (int i = 0; i < d->statement.columnCount(); ++i)
        m_fields.append(d->statement.column(i).alias);
}

FirebirdRowSource::~FirebirdRowSource() = default;

void FirebirdRowSource::open(const ParameterValues &parameters)
{
    // Reopening closes the previous cursor first. Each position gets the value of its upper-cased
    // name, which matches the upper-case keys of ParameterValues. A name missing from parameters
    // gives a null Value, which is bound as NULL.
    if (d->open)
        d->statement.closeCursor();
    d->statement.clearParameters();
    for (int i = 0; i < d->parameterNames.size(); ++i) {
        const Value v = parameters.value(d->parameterNames[i]);
        switch (v.type()) {
        case Value::Type::Null: d->statement.setNull(i); break;
        case Value::Type::Bool: d->statement.setBool(i, v.toBool()); break;
        case Value::Type::Integer: d->statement.setInt64(i, v.toInteger()); break;
        case Value::Type::Decimal: d->statement.setDecimal(i, v.toDecimal()); break;
        case Value::Type::Double: d->statement.setDouble(i, v.toDouble()); break;
        case Value::Type::DateTime: d->statement.setDayNumber(i, v.toDayNumber()); break;
        case Value::Type::Text: d->statement.setText(i, v.text()); break;
        }
    }
    d->statement.execute(d->transaction);
    d->open = true;
}

bool FirebirdRowSource::next()
{
    // Returns false until open() has run.
    return d->open && d->statement.next();
}

Value FirebirdRowSource::value(int field) const
{
    const fb::Statement &s = d->statement;
    if (s.isNull(field))
        return Value();
    const fb::Column &c = s.column(field);
    switch (c.type) {
    case fb::ColumnType::SmallInt:
    case fb::ColumnType::Integer:
    case fb::ColumnType::BigInt: return Value::fromInteger(s.toInt64(field));
    case fb::ColumnType::Decimal: return Value::fromDecimal(s.toDecimal(field));
    case fb::ColumnType::Float:
    case fb::ColumnType::Double: return Value::fromDouble(s.toDouble(field));
    case fb::ColumnType::Date:
    case fb::ColumnType::Time:
    case fb::ColumnType::Timestamp: return Value::fromDateTime(s.toDayNumber(field));
    case fb::ColumnType::Boolean: return Value::fromBool(s.toBool(field));
    case fb::ColumnType::Blob:
        // Blobs of any sub-type other than 1 become text with one character per byte.
        if (c.subType != 1)
            return Value::fromText(QString::fromLatin1(s.toBytes(field)));
        [[fallthrough]];
    default: return Value::fromText(s.toText(field));
    }
}

} // namespace zv::report
