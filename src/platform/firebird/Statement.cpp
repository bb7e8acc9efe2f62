/*
 * Prepares SQL on an attachment, runs it with parameters typed by their values, and reads result
 * rows from a raw message buffer with type conversions. Attachment::prepare records the statement
 * type, each parameter's declared type and the output layout (offsets, null offsets and raw
 * types), and sizes `row` to the whole output message. The set* calls only store values. execute()
 * writes BLOB values first, builds input metadata that matches each value's kind, fills the input
 * buffer and then either opens a cursor or executes directly into `row`. next() makes a row
 * current, and the to* getters decode `row` at the column's offset. BLOB reads use the transaction
 * of the last execute().
 */
#include "platform/firebird/Statement.h"

#include "platform/firebird/AttachmentImpl.h"

#include <QDateTime>

#include "platform/core/DayNumber.h"

#include <cstring>
#include <limits>

namespace zv::fb {

using namespace detail;
using Firebird::IMessageMetadata;

namespace {

// Text longer than this goes into a BLOB parameter through a BLOB of our own instead of a string.
constexpr qsizetype kMaxInlineText = 32000;
// BLOB writes are split into segments of at most this size: 70000 bytes become 32768, 32768 and
// 4464.
constexpr unsigned kSegment = 32768;

// A negative scale on an integer type marks a fixed-point column, so SQL_LONG with scale -2 gives
// Decimal; the scale itself is stored positive in Column::scale.
ColumnType columnType(unsigned type, int scale)
{
    switch (type) {
    case SQL_SHORT: return scale < 0 ? ColumnType::Decimal : ColumnType::SmallInt;
    case SQL_LONG: return scale < 0 ? ColumnType::Decimal : ColumnType::Integer;
    case SQL_INT64: return scale < 0 ? ColumnType::Decimal : ColumnType::BigInt;
    case SQL_FLOAT: return ColumnType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return ColumnType::Double;
    case SQL_TYPE_DATE: return ColumnType::Date;
    case SQL_TYPE_TIME: return ColumnType::Time;
    case SQL_TIMESTAMP: return ColumnType::Timestamp;
    case SQL_TEXT: return ColumnType::Char;
    case SQL_VARYING: return ColumnType::VarChar;
    case SQL_BLOB: return ColumnType::Blob;
    case SQL_BOOLEAN: return ColumnType::Boolean;
    default: return ColumnType::Unsupported;
    }
}

// One slot per parameter. Which field matters depends on `kind`: i for Int and Bool, dec for Dec,
// d for Dbl and Day, bytes for Text and Bytes.
struct Param {
    enum Kind { Null, Int, Dec, Dbl, Bool, Text, Bytes, Day } kind = Null;
    qint64 i = 0;
    Decimal dec;
    double d = 0;
    QByteArray bytes; // encoded text or raw bytes
};

// The type, subtype and character set the server declared for a parameter, with the nullable bit
// removed. execute() uses it to choose BLOB writing, text character sets and date/time types.
struct Declared {
    unsigned type = 0;
    int subType = 0;
    unsigned charset = 0;
};

} // namespace

// columns, offsets, nullOffsets and rawTypes are parallel and indexed by column. `row` holds the
// current output message. `tra` is not owned.
struct Statement::Impl {
    Client *client = nullptr;
    Firebird::IAttachment *att = nullptr;
    TextCodec codec;
    int connCharsetId = -1;
    Ref<Firebird::IStatement> stmt;
    unsigned type = 0;
    Ref<IMessageMetadata> inMeta;
    Ref<IMessageMetadata> outMeta;
    QList<Declared> declared;
    QList<Param> params;
    QList<Column> columns;
    QList<unsigned> offsets;
    QList<unsigned> nullOffsets;
    QList<unsigned> rawTypes;
    QByteArray row;
    Ref<Firebird::IResultSet> cursor;
    Firebird::ITransaction *tra = nullptr; // of the last execute(), for BLOB reads
    bool singletonPending = false;
    bool hasRow = false;

    // The cursor is closed before the statement is freed. The reference is released only after a
    // successful free, and errors are swallowed.
    ~Impl()
    {
        closeCursorQuietly();
        if (stmt) {
            try {
                call(*client, [&](auto *st) { stmt->free(st); });
                (void)stmt.release();
            } catch (...) {
            }
        }
    }

    // A successful close releases the interface, so the pointer is only dropped; after a failed
    // close reset() drops the reference without closing again.
    void closeCursorQuietly()
    {
        if (!cursor)
            return;
        try {
            call(*client, [&](auto *st) { cursor->close(st); });
            (void)cursor.release();
        } catch (...) {
            cursor.reset();
        }
    }

    // Indexes are zero-based and are checked against the count found at prepare time.
    Param &paramRef(int index)
    {
        if (index < 0 || index >= params.size())
            throw Error(QStringLiteral("Parameter %1 out of range (%2 parameters)").arg(index).arg(params.size()));
        return params[index];
    }

    // Every getter calls this before reading `row`; it needs a valid index and a row made current
    // by next().
    void checkColumn(int index) const
    {
        if (index < 0 || index >= columns.size())
            throw Error(QStringLiteral("Column %1 out of range (%2 columns)").arg(index).arg(columns.size()));
        if (!hasRow)
            throw Error(QStringLiteral("No current row"));
    }
    const unsigned char *data(int index) const
    {
        return reinterpret_cast<const unsigned char *>(row.constData()) + offsets[index];
    }
    [[noreturn]] void cannot(int index, const char *what) const
    {
        throw Error(QStringLiteral("Column %1 cannot be read as %2").arg(columns[index].alias, QLatin1String(what)));
    }

    void writeBlob(Firebird::ITransaction *tra, const QByteArray &bytes, ISC_QUAD &id,
                         const QByteArray &bpb);
    QByteArray readBlob(int index) const;
    qint64 scaledInteger(int index) const;
    QString textOf(int index) const;
};

Statement::Statement(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Statement::Statement(Statement &&other) noexcept = default;
Statement &Statement::operator=(Statement &&other) noexcept = default;
Statement::~Statement() = default;

// The SQL is encoded with the connection's codec and prepared with SQL dialect 3. The metadata is
// prefetched so that the calls below can read it.
Statement Attachment::prepare(Transaction &tx, const QString &sql)
{
    if (!isAttached())
        throw Error(QStringLiteral("The database is not attached"));
    auto impl = std::make_unique<Statement::Impl>();
    impl->client = d->client;
    impl->att = d->att.get();
    impl->codec = d->codec;
    impl->connCharsetId = d->charsetId;
    const QByteArray text = d->codec.encode(sql);
    Client &c = *d->client;
    impl->stmt.reset(call(c, [&](auto *st) {
        return d->att->prepare(st, tx.handle(), unsigned(text.size()), text.constData(), 3,
                               Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    }));
    auto *s = impl->stmt.get();
    call(c, [&](auto *st) {
        impl->type = s->getType(st);
        impl->inMeta.reset(s->getInputMetadata(st));
        impl->outMeta.reset(s->getOutputMetadata(st));
        const unsigned nIn = impl->inMeta->getCount(st);
        for (unsigned i = 0; i < nIn; ++i) {
            // `& ~1u` strips the nullable flag so that the types compare equal to the SQL_*
            // constants used in execute().
            impl->declared.append({impl->inMeta->getType(st, i) & ~1u, impl->inMeta->getSubType(st, i),
                                   impl->inMeta->getCharSet(st, i)});
        }
        impl->params.resize(nIn);
        IMessageMetadata *m = impl->outMeta.get();
        const unsigned nOut = m->getCount(st);
        for (unsigned i = 0; i < nOut; ++i) {
            Column col;
            const unsigned t = m->getType(st, i) & ~1u;
            col.name = QString::fromUtf8(m->getField(st, i));
            col.alias = QString::fromUtf8(m->getAlias(st, i));
            col.relation = QString::fromUtf8(m->getRelation(st, i));
            const int scale = m->getScale(st, i);
            col.type = columnType(t, scale);
            // A NUMERIC(9,2) column reports scale -2 and is stored as scale 2.
            col.scale = scale < 0 ? -scale : 0;
            col.subType = m->getSubType(st, i);
            col.length = int(m->getLength(st, i));
            col.charsetId = int(m->getCharSet(st, i));
            col.nullable = m->isNullable(st, i);
            impl->columns.append(col);
            impl->rawTypes.append(t);
            impl->offsets.append(m->getOffset(st, i));
            impl->nullOffsets.append(m->getNullOffset(st, i));
        }
        // The buffer covers the whole output message; every value and its null indicator lie in it
        // at the recorded offsets.
        impl->row = QByteArray(int(m->getMessageLength(st)), '\0');
    });
    return Statement(std::move(impl));
}

// Only SELECT statements get a cursor in execute(); every other statement runs at once.
bool Statement::isQuery() const
{
    return d->type == isc_info_sql_stmt_select || d->type == isc_info_sql_stmt_select_for_upd;
}

int Statement::parameterCount() const
{
    return int(d->params.size());
}

// Parameters otherwise keep their values across executes.
void Statement::clearParameters()
{
    for (Param &p : d->params)
        p = Param{};
}

void Statement::setNull(int index)
{
    d->paramRef(index) = Param{};
}

// Each setter replaces the whole Param so that fields of an earlier kind do not linger.
void Statement::setInt64(int index, qint64 value)
{
    Param &p = d->paramRef(index);
    p = Param{};
    p.kind = Param::Int;
    p.i = value;
}

void Statement::setDecimal(int index, const Decimal &value)
{
    Param &p = d->paramRef(index);
    p = Param{};
    p.kind = Param::Dec;
    p.dec = value;
}

void Statement::setDouble(int index, double value)
{
    Param &p = d->paramRef(index);
    p = Param{};
    p.kind = Param::Dbl;
    p.d = value;
}

void Statement::setBool(int index, bool value)
{
    Param &p = d->paramRef(index);
    p = Param{};
    p.kind = Param::Bool;
    p.i = value ? 1 : 0;
}

// The text is encoded now with the connection's codec; its encoded length later decides whether it
// goes as a BLOB.
void Statement::setText(int index, const QString &value)
{
    Param &p = d->paramRef(index);
    p = Param{};
    p.kind = Param::Text;
    p.bytes = d->codec.encode(value);
}

void Statement::setBytes(int index, const QByteArray &value)
{
    Param &p = d->paramRef(index);
    p = Param{};
    p.kind = Param::Bytes;
    p.bytes = value;
}

// The day number is converted in execute(), where the declared type chooses between DATE, TIME and
// TIMESTAMP.
void Statement::setDayNumber(int index, double dayNumber)
{
    Param &p = d->paramRef(index);
    p = Param{};
    p.kind = Param::Day;
    p.d = dayNumber;
}

// createBlob fills `id`, which execute() then puts into the parameter slot. An empty `bpb` asks
// for no conversion. The interface is released only after close succeeds.
void Statement::Impl::writeBlob(Firebird::ITransaction *tr, const QByteArray &bytes, ISC_QUAD &id,
                                      const QByteArray &bpb)
{
    Ref<Firebird::IBlob> blob(call(*client, [&](auto *st) {
        return att->createBlob(st, tr, &id, unsigned(bpb.size()),
                               reinterpret_cast<const unsigned char *>(bpb.constData()));
    }));
    call(*client, [&](auto *st) {
        for (qsizetype pos = 0; pos < bytes.size(); pos += kSegment) {
            const unsigned n = unsigned(qMin<qsizetype>(kSegment, bytes.size() - pos));
            blob->putSegment(st, n, bytes.constData() + pos);
        }
        blob->close(st);
    });
    (void)blob.release(); // a successful close releases the interface
}

// Any earlier cursor and row are dropped so that a previous result cannot be read after this call.
void Statement::execute(Transaction &tx)
{
    if (!tx.isActive())
        throw Error(QStringLiteral("The transaction is not active"));
    d->closeCursorQuietly();
    d->hasRow = false;
    d->singletonPending = false;
    Client &c = *d->client;
    Firebird::ITransaction *tr = tx.handle();
    d->tra = tr;

    Ref<IMessageMetadata> inMeta;
    QByteArray inBuf;
    const int n = int(d->params.size());
    if (n > 0) {
        // Each parameter travels in the type of its value; blobs are written first.
        QList<ISC_QUAD> blobIds(n);
        QList<bool> asBlob(n, false);
        for (int i = 0; i < n; ++i) {
            const Param &p = d->params[i];
            const Declared &dc = d->declared[i];
            const bool blobParam = dc.type == SQL_BLOB;
            // A BLOB parameter gets a BLOB of our own for raw bytes or for text over 32000 encoded
            // bytes; shorter text travels inline as VARCHAR.
            if (blobParam && (p.kind == Param::Bytes || (p.kind == Param::Text && p.bytes.size() > kMaxInlineText))) {
                QByteArray bpb;
                if (p.kind == Param::Text && d->connCharsetId >= 0 && dc.subType == 1
                    && int(dc.charset & 0xFF) != d->connCharsetId) {
                    // Text BLOB in another character set: let the server transliterate.
                    bpb.append(char(isc_bpb_version1));
                    // Each entry is a tag, a length of 1 and a value; the source and target
                    // character sets are the connection's and the column's.
                    bpb.append(char(isc_bpb_source_type)).append(char(1)).append(char(1));
                    bpb.append(char(isc_bpb_source_interp)).append(char(1)).append(char(d->connCharsetId));
                    bpb.append(char(isc_bpb_target_type)).append(char(1)).append(char(1));
                    bpb.append(char(isc_bpb_target_interp)).append(char(1)).append(char(dc.charset & 0xFF));
                }
                d->writeBlob(tr, p.bytes, blobIds[i], bpb);
                asBlob[i] = true;
            }
        }
        // The builder starts from the server's input metadata and overrides each slot with the
        // value's own type, so the server converts, for example, BIGINT to a declared INTEGER. `|
        // 1` keeps a null indicator for every slot.
        call(c, [&](auto *st) {
            Ref<Firebird::IMetadataBuilder> b(d->inMeta->getBuilder(st));
            for (int i = 0; i < n; ++i) {
                const Param &p = d->params[i];
                const Declared &dc = d->declared[i];
                const unsigned ui = unsigned(i);
                auto setNumeric = [&](unsigned type, unsigned len, int scale) {
                    b->setType(st, ui, type | 1);
                    b->setLength(st, ui, len);
                    b->setScale(st, ui, scale);
                    b->setSubType(st, ui, 0);
                    b->setCharSet(st, ui, 0);
                };
                // NULL and BLOB slots keep the declared type; a BLOB slot carries the ISC_QUAD id
                // written above.
                if (asBlob[i] || p.kind == Param::Null) {
                    b->setType(st, ui, dc.type | 1);
                    continue;
                }
                switch (p.kind) {
                case Param::Int: setNumeric(SQL_INT64, 8, 0); break;
                // A Decimal travels as a scaled BIGINT: 12.34 with scale 2 is sent as 1234 with
                // scale -2.
                case Param::Dec: setNumeric(SQL_INT64, 8, -p.dec.scale()); break;
                case Param::Dbl: setNumeric(SQL_DOUBLE, 8, 0); break;
                case Param::Bool: setNumeric(SQL_BOOLEAN, 1, 0); break;
                case Param::Day: {
                    // Sent as DATE or TIME when the parameter is declared so, otherwise as an
                    // 8-byte TIMESTAMP (date, then time).
                    const unsigned t = (dc.type == SQL_TYPE_DATE || dc.type == SQL_TYPE_TIME) ? dc.type : unsigned(SQL_TIMESTAMP);
                    setNumeric(t, t == SQL_TIMESTAMP ? 8 : 4, 0);
                    break;
                }
                case Param::Text:
                case Param::Bytes: {
                    // Declared CHAR or VARCHAR parameters keep their own character set. Otherwise
                    // text uses the connection's set (0 when it is unknown), and bytes use set 1.
                    const bool textDeclared = dc.type == SQL_TEXT || dc.type == SQL_VARYING;
                    unsigned cs = 0;
                    if (p.kind == Param::Bytes)
                        cs = textDeclared ? dc.charset : 1u;
                    else
                        cs = textDeclared ? dc.charset : unsigned(qMax(0, d->connCharsetId));
                    b->setType(st, ui, SQL_VARYING | 1);
                    b->setSubType(st, ui, 0);
                    b->setScale(st, ui, 0);
                    b->setCharSet(st, ui, cs);
                    // The length is at least 1, so an empty value still gets a slot.
                    b->setLength(st, ui, unsigned(qMax<qsizetype>(1, p.bytes.size())));
                    break;
                }
                case Param::Null: break;
                }
            }
            // The built metadata supplies the offsets and total length of the zero-filled buffer.
            inMeta.reset(b->getMetadata(st));
            inBuf = QByteArray(int(inMeta->getMessageLength(st)), '\0');
            auto *buf = reinterpret_cast<unsigned char *>(inBuf.data());
            for (int i = 0; i < n; ++i) {
                const Param &p = d->params[i];
                const unsigned ui = unsigned(i);
                unsigned char *v = buf + inMeta->getOffset(st, ui);
                auto *nullInd = reinterpret_cast<short *>(buf + inMeta->getNullOffset(st, ui));
                *nullInd = p.kind == Param::Null ? -1 : 0;
                if (asBlob[i]) {
                    std::memcpy(v, &blobIds[i], sizeof(ISC_QUAD));
                    continue;
                }
                switch (p.kind) {
                case Param::Null: break;
                case Param::Int: std::memcpy(v, &p.i, 8); break;
                case Param::Dec: {
                    const qint64 u = p.dec.unscaled();
                    std::memcpy(v, &u, 8);
                    break;
                }
                case Param::Dbl: std::memcpy(v, &p.d, 8); break;
                case Param::Bool: *v = p.i ? 1 : 0; break;
                case Param::Day: {
                    int date = 0;
                    unsigned time = 0;
                    // The day number is split into date and time parts, and the type built above
                    // decides which of them go into the slot.
                    iscFromDayNumber(p.d, date, time);
                    const unsigned t = inMeta->getType(st, ui) & ~1u;
                    if (t == SQL_TYPE_DATE)
                        std::memcpy(v, &date, 4);
                    else if (t == SQL_TYPE_TIME)
                        std::memcpy(v, &time, 4);
                    else {
                        std::memcpy(v, &date, 4);
                        std::memcpy(v + 4, &time, 4);
                    }
                    break;
                }
                case Param::Text:
                case Param::Bytes: {
                    // VARCHAR layout: a two-byte length followed by the bytes.
                    const auto len = quint16(p.bytes.size());
                    std::memcpy(v, &len, 2);
                    std::memcpy(v + 2, p.bytes.constData(), size_t(p.bytes.size()));
                    break;
                }
                }
            }
        });
    }

    // Null when the statement has no output columns, so that execute() never writes into `row`.
    IMessageMetadata *outMeta = d->columns.isEmpty() ? nullptr : d->outMeta.get();
    if (isQuery()) {
        d->cursor.reset(call(c, [&](auto *st) {
            return d->stmt->openCursor(st, tr, inMeta.get(), inBuf.isEmpty() ? nullptr : inBuf.data(), outMeta, 0);
        }));
    } else {
        call(c, [&](auto *st) {
            d->stmt->execute(st, tr, inMeta.get(), inBuf.isEmpty() ? nullptr : inBuf.data(), outMeta,
                             outMeta ? d->row.data() : nullptr);
        });
        // A statement that is not a query but has outputs has already filled `row`; next() then
        // reports it once.
        d->singletonPending = outMeta != nullptr;
    }
}

// A pending singleton is returned once, after which there is no cursor and the next call returns
// false. For a cursor, any fetch result other than RESULT_OK closes it.
bool Statement::next()
{
    if (d->singletonPending) {
        d->singletonPending = false;
        d->hasRow = true;
        return true;
    }
    d->hasRow = false;
    if (!d->cursor)
        return false;
    const int r = call(*d->client, [&](auto *st) { return d->cursor->fetchNext(st, d->row.data()); });
    if (r == Firebird::IStatus::RESULT_OK) {
        d->hasRow = true;
        return true;
    }
    d->closeCursorQuietly();
    return false;
}

void Statement::closeCursor()
{
    d->closeCursorQuietly();
    d->hasRow = false;
}

int Statement::columnCount() const
{
    return int(d->columns.size());
}

const Column &Statement::column(int index) const
{
    if (index < 0 || index >= d->columns.size())
        throw Error(QStringLiteral("Column %1 out of range (%2 columns)").arg(index).arg(d->columns.size()));
    return d->columns[index];
}

// Matches aliases case-insensitively and returns the first match, or -1 when none matches.
int Statement::columnIndex(const QString &alias) const
{
    for (int i = 0; i < d->columns.size(); ++i) {
        if (d->columns[i].alias.compare(alias, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool Statement::isNull(int index) const
{
    d->checkColumn(index);
    short ind = 0;
    std::memcpy(&ind, d->row.constData() + d->nullOffsets[index], sizeof ind);
    return ind != 0;
}

// Reads 2, 4 or 8 bytes according to the raw type. The value is still scaled, so 12.34 in a
// two-decimal column reads as 1234.
qint64 Statement::Impl::scaledInteger(int index) const
{
    const unsigned char *v = data(index);
    switch (rawTypes[index]) {
    case SQL_SHORT: {
        qint16 x;
        std::memcpy(&x, v, 2);
        return x;
    }
    case SQL_LONG: {
        qint32 x;
        std::memcpy(&x, v, 4);
        return x;
    }
    default: {
        qint64 x;
        std::memcpy(&x, v, 8);
        return x;
    }
    }
}

// Opens the BLOB in the transaction of the last execute(). The total-length info (a two-byte
// length followed by a little-endian value) is used only to reserve memory when it is positive and
// under 2^31.
QByteArray Statement::Impl::readBlob(int index) const
{
    ISC_QUAD id;
    std::memcpy(&id, data(index), sizeof id);
    Ref<Firebird::IBlob> blob(call(*client, [&](auto *st) { return att->openBlob(st, tra, &id, 0, nullptr); }));
    QByteArray out;
    call(*client, [&](auto *st) {
        const unsigned char items[] = {isc_info_blob_total_length};
        unsigned char info[32] = {};
        blob->getInfo(st, sizeof items, items, sizeof info, info);
        if (info[0] == isc_info_blob_total_length) {
            const int len = int(info[1] | (info[2] << 8));
            qint64 total = 0;
            for (int k = len - 1; k >= 0; --k)
                total = (total << 8) | info[3 + k];
            if (total > 0 && total < (qint64(1) << 31))
                out.reserve(qsizetype(total));
        }
        QByteArray seg(65535, Qt::Uninitialized);
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(st, unsigned(seg.size()), seg.data(), &got);
            // RESULT_SEGMENT means the segment filled the buffer only in part; both results are
            // appended, and any other result ends the read.
            if (r == Firebird::IStatus::RESULT_OK || r == Firebird::IStatus::RESULT_SEGMENT)
                out.append(seg.constData(), got);
            else
                break;
        }
        blob->close(st);
    });
    (void)blob.release();
    return out;
}

// The codec follows the column's character set and falls back to the connection codec.
QString Statement::Impl::textOf(int index) const
{
    const Column &col = columns[index];
    const unsigned char *v = data(index);
    const TextCodec cc = TextCodec::forCharsetId(unsigned(col.charsetId), codec);
    if (rawTypes[index] == SQL_VARYING) {
        quint16 len;
        std::memcpy(&len, v, 2);
        return cc.decode(reinterpret_cast<const char *>(v + 2), len);
    }
    // CHAR values are padded to their full length, so trailing blanks are stripped except for
    // octets, where 0x20 is data.
    qsizetype len = col.length;
    if (cc.kind() != TextCodec::Kind::Octets) {
        while (len > 0 && v[len - 1] == ' ')
            --len;
    }
    return cc.decode(reinterpret_cast<const char *>(v), len);
}

// A NULL value reads as 0. A float is rounded to the nearest integer (2.5 gives 3), and text is
// parsed after trimming.
qint64 Statement::toInt64(int index) const
{
    d->checkColumn(index);
    if (isNull(index))
        return 0;
    switch (d->columns[index].type) {
    case ColumnType::SmallInt:
    case ColumnType::Integer:
    case ColumnType::BigInt: return d->scaledInteger(index);
    case ColumnType::Decimal: return toDecimal(index).integerPart();
    case ColumnType::Float:
    case ColumnType::Double: return qRound64(toDouble(index));
    case ColumnType::Boolean: return toBool(index) ? 1 : 0;
    case ColumnType::Char:
    case ColumnType::VarChar: {
        bool ok = false;
        const qint64 v = d->textOf(index).trimmed().toLongLong(&ok);
        if (!ok)
            d->cannot(index, "an integer");
        return v;
    }
    default: d->cannot(index, "an integer");
    }
}

// Integer columns have scale 0, so a value of 7 gives Decimal(7, 0). Floating-point values go
// through a 9-digit decimal and are normalized.
Decimal Statement::toDecimal(int index) const
{
    d->checkColumn(index);
    if (isNull(index))
        return {};
    const Column &col = d->columns[index];
    switch (col.type) {
    case ColumnType::SmallInt:
    case ColumnType::Integer:
    case ColumnType::BigInt:
    case ColumnType::Decimal: return Decimal(d->scaledInteger(index), col.scale);
    case ColumnType::Float:
    case ColumnType::Double: return Decimal::fromDouble(toDouble(index), 9).normalized();
    case ColumnType::Char:
    case ColumnType::VarChar: {
        const auto v = Decimal::fromString(d->textOf(index).trimmed());
        if (!v)
            d->cannot(index, "a decimal");
        return *v;
    }
    default: d->cannot(index, "a decimal");
    }
}

// Date and time columns give their day number, and fixed-point columns go through toDecimal.
double Statement::toDouble(int index) const
{
    d->checkColumn(index);
    if (isNull(index))
        return 0;
    const unsigned char *v = d->data(index);
    switch (d->columns[index].type) {
    case ColumnType::Float: {
        float f;
        std::memcpy(&f, v, 4);
        return f;
    }
    case ColumnType::Double: {
        double x;
        std::memcpy(&x, v, 8);
        return x;
    }
    case ColumnType::SmallInt:
    case ColumnType::Integer:
    case ColumnType::BigInt:
    case ColumnType::Decimal: return toDecimal(index).toDouble();
    case ColumnType::Date:
    case ColumnType::Time:
    case ColumnType::Timestamp: return toDayNumber(index);
    case ColumnType::Char:
    case ColumnType::VarChar: {
        bool ok = false;
        const double x = d->textOf(index).trimmed().toDouble(&ok);
        if (!ok)
            d->cannot(index, "a number");
        return x;
    }
    default: d->cannot(index, "a number");
    }
}

// Boolean columns read their byte; anything else goes through toInt64, so the text "0" is false
// and "2" is true.
bool Statement::toBool(int index) const
{
    d->checkColumn(index);
    if (isNull(index))
        return false;
    if (d->columns[index].type == ColumnType::Boolean)
        return *d->data(index) != 0;
    return toInt64(index) != 0;
}

// TIME alone gives a fraction of a day, so noon is 0.5; DATE has a time part of 0.
double Statement::toDayNumber(int index) const
{
    d->checkColumn(index);
    if (isNull(index))
        return 0;
    const unsigned char *v = d->data(index);
    switch (d->columns[index].type) {
    case ColumnType::Date: {
        int date;
        std::memcpy(&date, v, 4);
        return dayNumberFromIsc(date, 0);
    }
    case ColumnType::Time: {
        unsigned t;
        std::memcpy(&t, v, 4);
        return double(t) / double(kIscTimeUnitsPerDay);
    }
    case ColumnType::Timestamp: {
        int date;
        unsigned t;
        std::memcpy(&date, v, 4);
        std::memcpy(&t, v + 4, 4);
        return dayNumberFromIsc(date, t);
    }
    default: d->cannot(index, "a date");
    }
}

// A BLOB is read whole and decoded with the column's character set; dates and times are formatted
// in ISO order.
QString Statement::toText(int index) const
{
    d->checkColumn(index);
    if (isNull(index))
        return {};
    const Column &col = d->columns[index];
    switch (col.type) {
    case ColumnType::Char:
    case ColumnType::VarChar: return d->textOf(index);
    case ColumnType::SmallInt:
    case ColumnType::Integer:
    case ColumnType::BigInt: return QString::number(toInt64(index));
    case ColumnType::Decimal: return toDecimal(index).toString();
    case ColumnType::Float:
    case ColumnType::Double: return QString::number(toDouble(index), 'g', QLocale::FloatingPointShortest);
    case ColumnType::Boolean: return toBool(index) ? QStringLiteral("true") : QStringLiteral("false");
    case ColumnType::Date: return fromDayNumber(toDayNumber(index)).date().toString(Qt::ISODate);
    case ColumnType::Time: return fromDayNumber(toDayNumber(index)).time().toString(QStringLiteral("HH:mm:ss.zzz"));
    case ColumnType::Timestamp:
        return fromDayNumber(toDayNumber(index)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case ColumnType::Blob: {
        const QByteArray bytes = d->readBlob(index);
        return TextCodec::forCharsetId(unsigned(col.charsetId), d->codec).decode(bytes.constData(), bytes.size());
    }
    default: d->cannot(index, "text");
    }
}

// CHAR returns its full padded length and VARCHAR only its stored length; nothing is decoded.
QByteArray Statement::toBytes(int index) const
{
    d->checkColumn(index);
    if (isNull(index))
        return {};
    const Column &col = d->columns[index];
    const unsigned char *v = d->data(index);
    switch (col.type) {
    case ColumnType::Blob: return d->readBlob(index);
    case ColumnType::VarChar: {
        quint16 len;
        std::memcpy(&len, v, 2);
        return QByteArray(reinterpret_cast<const char *>(v + 2), len);
    }
    case ColumnType::Char: return QByteArray(reinterpret_cast<const char *>(v), col.length);
    default: d->cannot(index, "bytes");
    }
}

} // namespace zv::fb
