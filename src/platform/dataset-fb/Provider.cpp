/*
 * Moves data between SQL run through an fb::Attachment and a DataSet. Named ":NAME" marks are
 * rewritten to positional "?" by positional(). PreparedQuery keeps the mark names so that fill()
 * can bind each mark by name from the SqlParam list, map result columns to fields and hand the
 * rows to the data set. resolveChanges goes the other way: it turns each changed stored row, in
 * change order, into an INSERT, UPDATE or DELETE on one table located by key fields. It collects
 * the refused rows instead of stopping at the first failure. bind() converts a value by its
 * field's declared type, bindAny() by the variant's own type.
 */
#include "platform/dataset-fb/Provider.h"

#include "platform/core/DayNumber.h"
#include "platform/core/Decimal.h"
#include "platform/core/Error.h"
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Statement.h"

#include <QDateTime>

#include <algorithm>
#include <exception>

namespace zv::data {

namespace {

// Replaces ":NAME" marks by "?" and lists the name of each mark in order.
QString positional(const QString &sql, QStringList *marks)
{
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A doubled quote ('it''s') ends this scan at the first quote and starts a new one at
            // the second, which copies the same characters unchanged.
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The newline itself is not consumed here; the plain branch copies it.
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$'))
                ++j;
            // Repeated names are kept, one entry per "?", because every positional slot needs its
            // own bound value.
            if (marks)
                marks->append(sql.mid(i + 1, j - i - 1));
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString quoted(const QString &identifier)
{
    // Embedded double quotes are doubled, so A"B becomes "A""B".
    QString s = identifier;
    s.replace(u'"', QLatin1String("\"\""));
    return u'"' + s + u'"';
}

// An invalid variant binds SQL null whatever the type. Currency goes as a double. A time is sent
// as a fraction of a day: 12:00 gives 43200000 / 86400000 = 0.5.
void bind(fb::Statement &st, int index, const QVariant &v, FieldType type)
{
    if (!v.isValid()) {
        st.setNull(index);
        return;
    }
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        st.setInt64(index, v.toLongLong());
        return;
    case FieldType::Float:
    case FieldType::Currency:
        st.setDouble(index, v.toDouble());
        return;
    case FieldType::Decimal:
        st.setDecimal(index, v.value<zv::Decimal>());
        return;
    case FieldType::Boolean:
        st.setBool(index, v.toBool());
        return;
    case FieldType::Date:
        st.setDayNumber(index, zv::toDayNumber(v.toDate()));
        return;
    case FieldType::Time:
        st.setDayNumber(index, v.toTime().msecsSinceStartOfDay() / 86400000.0);
        return;
    case FieldType::DateTime:
        st.setDayNumber(index, zv::toDayNumber(v.toDateTime()));
        return;
    case FieldType::Blob:
    case FieldType::Graphic:
        st.setBytes(index, v.toByteArray());
        return;
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        st.setText(index, v.toString());
        return;
    }
}

// A parameter value of unknown field type: by the variant's own type.
void bindAny(fb::Statement &st, int index, const QVariant &v)
{
    if (!v.isValid()) {
        st.setNull(index);
        return;
    }
    // Every integer kind, signed or not, is sent as a 64-bit value.
    switch (v.typeId()) {
    case QMetaType::Bool:
        st.setBool(index, v.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        st.setInt64(index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        st.setDouble(index, v.toDouble());
        return;
    case QMetaType::QDate:
        st.setDayNumber(index, zv::toDayNumber(v.toDate()));
        return;
    case QMetaType::QDateTime:
        st.setDayNumber(index, zv::toDayNumber(v.toDateTime()));
        return;
    case QMetaType::QTime:
        st.setDayNumber(index, v.toTime().msecsSinceStartOfDay() / 86400000.0);
        return;
    case QMetaType::QByteArray:
        st.setBytes(index, v.toByteArray());
        return;
    // zv::Decimal has no fixed QMetaType constant to switch on, so it is matched by id here. Any
    // other type is sent as its text.
    default:
        if (v.typeId() == QMetaType::fromType<zv::Decimal>().id())
            st.setDecimal(index, v.value<zv::Decimal>());
        else
            st.setText(index, v.toString());
    }
}

// Turns a column's byte length into characters: a UTF8 VARCHAR(10) reports 40 bytes, and 40 / 4 =
// 10. Any charset id not listed counts one byte per character.
int bytesPerCharacter(int charsetId)
{
    switch (charsetId) {
    case 3: // UNICODE_FSS
        return 3;
    case 4: // UTF8
        return 4;
    default:
        return 1;
    }
}

// The alias wins over the column name. A Decimal column stores its scale in size, with precision
// fixed at 18. Float and Double both become Float, and blob subtype 1 becomes Memo. False for an
// unsupported column, which fill() then leaves out.
bool fieldOf(const fb::Column &c, FieldDef &f)
{
    f = FieldDef();
    f.name = c.alias.isEmpty() ? c.name : c.alias;
    f.required = !c.nullable;
    switch (c.type) {
    case fb::ColumnType::SmallInt: f.type = FieldType::SmallInt; break;
    case fb::ColumnType::Integer: f.type = FieldType::Integer; break;
    case fb::ColumnType::BigInt: f.type = FieldType::LargeInt; break;
    case fb::ColumnType::Decimal:
        f.type = FieldType::Decimal;
        f.size = c.scale;
        f.precision = 18;
        break;
    case fb::ColumnType::Float:
    case fb::ColumnType::Double: f.type = FieldType::Float; break;
    case fb::ColumnType::Date: f.type = FieldType::Date; break;
    case fb::ColumnType::Time: f.type = FieldType::Time; break;
    case fb::ColumnType::Timestamp: f.type = FieldType::DateTime; break;
    case fb::ColumnType::Char:
    case fb::ColumnType::VarChar:
        f.type = FieldType::String;
        f.size = c.length / bytesPerCharacter(c.charsetId);
        break;
    case fb::ColumnType::Blob: f.type = c.subType == 1 ? FieldType::Memo : FieldType::Blob; break;
    case fb::ColumnType::Boolean: f.type = FieldType::Boolean; break;
    case fb::ColumnType::Unsupported: return false;
    }
    return true;
}

// The value is read by the column's own type and only then fitted to the field. The two types can
// differ when the data set brings its own fields. A null column gives an invalid QVariant.
QVariant readColumn(const fb::Statement &st, int i, const FieldDef &f)
{
    if (st.isNull(i))
        return {};
    const fb::Column &c = st.column(i);
    QVariant raw;
    switch (c.type) {
    case fb::ColumnType::SmallInt:
    case fb::ColumnType::Integer:
    case fb::ColumnType::BigInt: raw = st.toInt64(i); break;
    case fb::ColumnType::Decimal: raw = QVariant::fromValue(st.toDecimal(i)); break;
    case fb::ColumnType::Float:
    case fb::ColumnType::Double: raw = st.toDouble(i); break;
    case fb::ColumnType::Date: raw = zv::fromDayNumber(st.toDayNumber(i)).date(); break;
    case fb::ColumnType::Time: raw = zv::fromDayNumber(st.toDayNumber(i)).time(); break;
    case fb::ColumnType::Timestamp: raw = zv::fromDayNumber(st.toDayNumber(i)); break;
    case fb::ColumnType::Char:
    case fb::ColumnType::VarChar: raw = st.toText(i); break;
    case fb::ColumnType::Blob: raw = c.subType == 1 ? QVariant(st.toText(i)) : QVariant(st.toBytes(i)); break;
    case fb::ColumnType::Boolean: raw = st.toBool(i); break;
    case fb::ColumnType::Unsupported: return {};
    }
    // Blobs keep their bytes whatever the field; other values take the field's type and size.
    if (isBlobType(f.type) && f.type != FieldType::Memo)
        return raw.typeId() == QMetaType::QByteArray ? raw : QVariant(raw.toString().toUtf8());
    return coerceValue(f, raw);
}

} // namespace

// Each name is listed once, compared without case, keeping the first spelling: ":a ... :A" gives
// just "a".
QStringList sqlParameterNames(const QString &sql)
{
    QStringList marks;
    positional(sql, &marks);
    QStringList out;
    for (const QString &m : marks) {
        if (!out.contains(m, Qt::CaseInsensitive))
            out << m;
    }
    return out;
}

void fillFromQuery(DataSet &ds, fb::Attachment &attachment, fb::Transaction &tx, const QString &sql,
                   const QList<SqlParam> &params)
{
    // A one-shot query: the statement is prepared, used for one fill and then discarded.
    PreparedQuery(attachment, tx, sql).fill(ds, tx, params);
}

PreparedQuery::PreparedQuery(fb::Attachment &attachment, fb::Transaction &tx, const QString &sql)
    : m_sql(sql), m_statement(std::make_unique<fb::Statement>(attachment.prepare(tx, positional(sql, &m_marks))))
{
}

PreparedQuery::~PreparedQuery() = default;

void PreparedQuery::fill(DataSet &ds, fb::Transaction &tx, const QList<SqlParam> &params)
{
    fb::Statement &st = *m_statement;
    // Each mark takes the first parameter of the same name, compared without case. A repeated mark
    // gets the same value at each position, and a mark with no parameter binds null.
    for (int i = 0; i < m_marks.size(); ++i) {
        const auto it = std::find_if(params.begin(), params.end(),
                                     [&](const SqlParam &p) { return p.name.compare(m_marks.at(i), Qt::CaseInsensitive) == 0; });
        bindAny(st, i, it == params.end() ? QVariant() : it->value);
    }
    st.execute(tx);

    // Which column feeds which field.
    QList<FieldDef> fields;
    QList<int> source; // column per field, -1 for none
    // A data set that already has fields keeps them. Each non-calculated field must have a result
    // column of the same name, or fill throws before any row is read. Calculated fields get -1 and
    // stay invalid in every row.
    const bool own = !ds.fields().isEmpty();
    if (own) {
        fields = ds.fields();
        for (const FieldDef &f : fields) {
            int col = -1;
            if (!f.calculated) {
                col = st.columnIndex(f.name);
                if (col < 0)
                    throw zv::Error(QStringLiteral("Field '%1' not found").arg(f.name));
            }
            source << col;
        }
    } else {
        for (int c = 0; c < st.columnCount(); ++c) {
            FieldDef f;
            if (fieldOf(st.column(c), f)) {
                fields << f;
                source << c;
            }
        }
    }
    QList<StoredRow> rows;
    while (st.next()) {
        StoredRow r;
        r.values.resize(fields.size());
        for (int k = 0; k < fields.size(); ++k) {
            if (source.at(k) >= 0)
                r.values[k] = readColumn(st, source.at(k), fields.at(k));
        }
        rows << std::move(r);
    }
    // The built field list is passed only when the fields came from the result columns.
    ds.loadStoredRows(own ? QList<FieldDef>() : fields, rows);
}

QList<RefusedChange> resolveChanges(const DataSet &ds, fb::Attachment &attachment, fb::Transaction &tx,
                                    const QString &table, const QStringList &keyFields)
{
    const QList<FieldDef> &fields = ds.fields();
    QList<int> keys;
    // Keys are resolved before any SQL runs: an unknown key field or an empty key list throws and
    // sends nothing.
    for (const QString &k : keyFields) {
        const int i = ds.fieldIndex(k);
        if (i < 0)
            throw zv::Error(QStringLiteral("Field '%1' not found").arg(k));
        keys << i;
    }
    if (keys.isEmpty())
        throw zv::Error(QStringLiteral("No key fields for updating table %1").arg(table));

    QList<StoredRow> changes;
    for (const StoredRow &r : ds.storedRows()) {
        if (r.status != RowStatus::Unchanged)
            changes << r;
    }
    // A stable sort on changeOrder sends statements in the order the changes were made; rows with
    // equal order keep their stored order.
    std::stable_sort(changes.begin(), changes.end(), [](const StoredRow &a, const StoredRow &b) { return a.changeOrder < b.changeOrder; });

    QList<RefusedChange> refused;
    for (const StoredRow &r : changes) {
        // The row as read identifies it: the original values of a modified row, the row itself otherwise.
        const QVector<QVariant> &asRead = r.status == RowStatus::Modified ? r.original : r.values;
        QString sql;
        QList<QPair<QVariant, FieldType>> values;
        if (r.status == RowStatus::Inserted) {
            QStringList names, marks;
            for (int i = 0; i < fields.size(); ++i) {
                // Calculated fields and invalid (null) values are left out of the INSERT. A row
                // with nothing left uses DEFAULT VALUES.
                if (fields.at(i).calculated || !r.values.value(i).isValid())
                    continue;
                names << quoted(fields.at(i).name);
                marks << QStringLiteral("?");
                values.append({r.values.value(i), fields.at(i).type});
            }
            if (names.isEmpty())
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table));
            else
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        } else {
            QStringList where;
            // A null key value (a key column the table allows empty) must still find its row.
            for (int k : keys)
                where << quoted(fields.at(k).name) + QStringLiteral(" IS NOT DISTINCT FROM ?");
            if (r.status == RowStatus::Modified) {
                QStringList sets;
                for (int i = 0; i < fields.size(); ++i) {
                    // Only fields whose value differs from the original are set. A modified row
                    // with no difference sends nothing and is not reported as refused.
                    if (fields.at(i).calculated || r.values.value(i) == r.original.value(i))
                        continue;
                    sets << quoted(fields.at(i).name) + QStringLiteral(" = ?");
                    values.append({r.values.value(i), fields.at(i).type});
                }
                if (sets.isEmpty())
                    continue; // nothing to send
                sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quoted(table), sets.join(QLatin1String(", ")), where.join(QLatin1String(" AND ")));
            } else {
                sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(table), where.join(QLatin1String(" AND ")));
            }
            // Key values are bound after any SET values, matching the order of the "?" marks. They
            // come from the row as read, so a row whose key was edited is still found by its old
            // key.
            for (int k : keys)
                values.append({asRead.value(k), fields.at(k).type});
            // The client reports no row count; a constant returned tells whether a row was touched.
            sql += QStringLiteral(" RETURNING 1");
        }
        RefusedChange change{r.status, r.values, r.original, QString()};
        // Each change runs on its own: a failure is recorded and the loop goes on, so later
        // changes still run in the same transaction.
        try {
            fb::Statement st = attachment.prepare(tx, sql);
            for (int i = 0; i < values.size(); ++i)
                bind(st, i, values.at(i).first, values.at(i).second);
            st.execute(tx);
            if (r.status != RowStatus::Inserted) {
                // An INSERT counts as done once it executes. An UPDATE or DELETE that returns no
                // row matched nothing and is refused.
                const bool touched = st.next() && !st.isNull(0);
                if (!touched) {
                    change.message = QStringLiteral("Record not found or changed by another user");
                    refused << change;
                }
            }
        } catch (const std::exception &e) {
            change.message = QString::fromUtf8(e.what());
            // A zv::Error's own message replaces the text from what().
            if (const auto *z = dynamic_cast<const zv::Error *>(&e))
                change.message = z->message();
            refused << change;
        }
    }
    return refused;
}

} // namespace zv::data
