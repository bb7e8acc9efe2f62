/*
 * Reads and writes XML data packets: a DATAPACKET root holding METADATA (FIELDS and PARAMS) and
 * ROWDATA, which together carry a dataset's field definitions, its rows and its pending changes.
 * readPacket decodes the bytes and collects fields, params and rows in one streaming pass. It then
 * checks the field names and pairs the original and new versions of modified rows, first through
 * CHANGE_LOG and then by RowState, before handing StoredRows to the dataset. writePacket does the
 * reverse, writing each row with its RowState and a CHANGE_LOG sorted by change order. The
 * RowState bits are 4 for an insert, 2 for a delete, 1 for the original of a modify and 8 for its
 * new version.
 */
#include "platform/dataset/DataPacket.h"

#include "platform/core/Decimal.h"
#include "platform/core/Error.h"
#include "platform/dataset/DataSet.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <map>

namespace zv::data {

namespace {

// Base text of every error for malformed input; notPacket appends a detail after a colon.
const QString kNotPacket = QStringLiteral("The file is not a valid data packet");

// Always throws, which lets readValue's bad lambda end without returning a value.
[[noreturn]] void notPacket(const QString &detail = {})
{
    throw zv::Error(detail.isEmpty() ? kNotPacket : kNotPacket + QStringLiteral(": ") + detail);
}

// Bytes 0x80-0x9F of Windows-1252; the rest of the code page equals Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Packets written on Windows carry one-byte text without declaring it; ours are UTF-8.
QString decode(const QByteArray &bytes)
{
    // A UTF-8 byte order mark is stripped and the rest is decoded as UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // A UTF-16 mark picks the byte order; malformed UTF-16 throws instead of falling back to
    // one-byte text.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        QString s = d(bytes.mid(2));
        if (d.hasError())
            notPacket();
        return s;
    }
    // Stateless strict decode: bytes that are valid UTF-8 are taken as UTF-8, otherwise the
    // Windows-1252 fallback below is used.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString s = utf8(bytes);
    if (!utf8.hasError())
        return s;
    // The fallback cannot fail, since every byte becomes one QChar; hence the reserve. For
    // example, byte 0xE9 becomes U+00E9, while byte 0x85 takes entry 5 of kCp1252High.
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out.append(u >= 0x80 && u < 0xA0 ? QChar(kCp1252High[u - 0x80]) : QChar(u));
    }
    return out;
}

// A name that can stand as an attribute name as it is.
bool isPlainName(const QString &name)
{
    // The first character must be a letter or underscore; later ones may also be digits, '.' or
    // '-'. So "_a.b-1" passes, while "1a" and "a b" fail. Field names and packet params both go
    // through this check.
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == u'_'))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-'))
            return false;
    }
    return true;
}

// A field as read from the packet, with its raw SUBTYPE text kept alongside the definition.
struct PacketField {
    FieldDef def;
    QString subtype;
};

// Matches names without regard to case, and the first match wins. A missing attribute gives an
// empty string, so toInt yields 0 and the "true" tests fail.
QString attr(const QXmlStreamAttributes &attrs, QLatin1String name)
{
    for (const QXmlStreamAttribute &a : attrs) {
        if (a.name().compare(name, Qt::CaseInsensitive) == 0)
            return a.value().toString();
    }
    return QString();
}

// Maps fieldtype, refined by SUBTYPE, onto FieldType, and throws on an unknown type. A missing
// WIDTH leaves the size at 0.
PacketField readField(const QXmlStreamAttributes &a)
{
    PacketField pf;
    FieldDef &f = pf.def;
    f.name = attr(a, QLatin1String("attrname"));
    if (f.name.isEmpty())
        notPacket(QStringLiteral("field without a name"));
    const QString type = attr(a, QLatin1String("fieldtype")).toLower();
    pf.subtype = attr(a, QLatin1String("SUBTYPE"));
    const QString sub = pf.subtype.toLower();
    const int width = attr(a, QLatin1String("WIDTH")).toInt();
    if (type == u"string") {
        f.type = FieldType::String;
        f.size = width;
    } else if (type == u"string.uni") {
        f.type = FieldType::WideString;
        // For example, WIDTH="40" gives a size of 20; fieldType doubles it back when writing.
        f.size = width / 2; // the width counts bytes of two-byte characters
    } else if (type == u"i1" || type == u"ui1" || type == u"i2" || type == u"ui2") {
        f.type = FieldType::SmallInt;
    } else if (type == u"i4" || type == u"ui4") {
        f.type = FieldType::Integer;
    } else if (type == u"i8" || type == u"ui8") {
        f.type = FieldType::LargeInt;
    } else if (type == u"r8" || type == u"r4") {
        // r4 and r8 both become Float unless SUBTYPE is Money, compared without case.
        f.type = sub == u"money" ? FieldType::Currency : FieldType::Float;
    } else if (type == u"fixed" || type == u"fixedfmt") {
        f.type = FieldType::Decimal;
        // For decimals, size holds the scale and precision holds the width; DECIMALS is clamped,
        // so "-3" becomes 0.
        f.size = qBound(0, attr(a, QLatin1String("DECIMALS")).toInt(), zv::Decimal::kMaxScale);
        f.precision = width;
    } else if (type == u"boolean") {
        f.type = FieldType::Boolean;
    } else if (type == u"date") {
        f.type = FieldType::Date;
    } else if (type == u"time") {
        f.type = FieldType::Time;
    } else if (type == u"datetime" || type == u"sqldatetime") {
        f.type = FieldType::DateTime;
    } else if (type == u"bin.hex") {
        // Any bin.hex subtype other than text, widetext or graphics, including none at all,
        // becomes Blob.
        if (sub == u"text" || sub == u"widetext")
            f.type = FieldType::Memo;
        else if (sub == u"graphics")
            f.type = FieldType::Graphic;
        else
            f.type = FieldType::Blob;
    } else {
        notPacket(QStringLiteral("field type \"%1\"").arg(type));
    }
    // Only "true", in any case, sets required or readOnly; any other value or a missing attribute
    // leaves them false.
    f.required = attr(a, QLatin1String("required")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    f.readOnly = attr(a, QLatin1String("readonly")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return pf;
}

// Reads exactly n decimal digits starting at `from`; out is left untouched on failure. It returns
// false past the end or on a non-digit, e.g. "12a4" with n 4.
bool digitsAt(QStringView s, qsizetype from, qsizetype n, int &out)
{
    if (from + n > s.size())
        return false;
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const QChar c = s[i];
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    out = v;
    return true;
}

// "hh:mm:SSSSS", the last part being seconds times 1000 plus milliseconds; shorter forms too.
bool parseTime(QStringView s, QTime &out)
{
    // Accepts "hh:mm", "hh:mm:ss" or "hh:mm:SSSSS". For example, "13:05:07250" gives 7250 ms,
    // which is 13:05:07.250. Ranges are left to QTime, so "25:00" fails at isValid.
    int h = 0, m = 0, ms = 0;
    if (!digitsAt(s, 0, 2, h) || s.size() < 5 || s[2] != u':' || !digitsAt(s, 3, 2, m))
        return false;
    if (s.size() > 5) {
        if (s[5] != u':')
            return false;
        const QStringView rest = s.mid(6);
        if (rest.size() == 5) {
            if (!digitsAt(rest, 0, 5, ms))
                return false;
        } else if (rest.size() == 2) {
            int sec = 0;
            if (!digitsAt(rest, 0, 2, sec))
                return false;
            ms = sec * 1000;
        } else {
            return false;
        }
    }
    out = QTime(h, m, ms / 1000, ms % 1000);
    return out.isValid();
}

// Exactly eight digits, yyyymmdd; QDate rejects impossible days such as the 30th of February.
bool parseDate(QStringView s, QDate &out)
{
    int y = 0, mo = 0, d = 0;
    if (s.size() != 8 || !digitsAt(s, 0, 4, y) || !digitsAt(s, 4, 2, mo) || !digitsAt(s, 6, 2, d))
        return false;
    out = QDate(y, mo, d);
    return out.isValid();
}

// Turns one attribute's text into a value of the field's type. Text that does not parse, or that
// coerceValue or withScale refuses, throws a packet error naming the field and the first 40
// characters.
QVariant readValue(const FieldDef &f, const QString &text)
{
    // Declared to return QVariant so that each case can write `return bad();`, though notPacket
    // never returns.
    auto bad = [&]() -> QVariant {
        notPacket(QStringLiteral("value \"%1\" of field %2").arg(text.left(40), f.name));
    };
    switch (f.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        // Text types are not parsed; coerceValue alone shapes them.
        return coerceValue(f, text);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok)
            return bad();
        // An error from coerceValue is rethrown as a packet error.
        try {
            return coerceValue(f, n);
        } catch (const zv::Error &) {
            return bad();
        }
    }
    case FieldType::Float:
    case FieldType::Currency: {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok)
            return bad();
        // Currency is carried as a double, the same as Float.
        return d;
    }
    case FieldType::Decimal: {
        // The separator is always '.', whatever the locale; the value then takes the field's scale
        // from size.
        const auto d = zv::Decimal::fromString(text, u'.');
        if (!d)
            return bad();
        try {
            return QVariant::fromValue(d->withScale(f.size));
        } catch (const zv::Error &) {
            return bad();
        }
    }
    case FieldType::Boolean: {
        const QString t = text.trimmed();
        // Only TRUE or FALSE in any case, after trimming, is accepted; "1" or "yes" throw.
        if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return false;
        return bad();
    }
    case FieldType::Date: {
        QDate d;
        if (!parseDate(text, d))
            return bad();
        return d;
    }
    case FieldType::Time: {
        QTime t;
        if (!parseTime(text, t))
            return bad();
        return t;
    }
    case FieldType::DateTime: {
        QDate d;
        QTime t(0, 0);
        // Either a date alone, which becomes midnight, or "yyyymmddThh:mm:SSSSS" split at the
        // first 'T'.
        const qsizetype sep = text.indexOf(u'T');
        if (sep < 0) {
            if (!parseDate(text, d))
                return bad();
        } else if (!parseDate(QStringView(text).left(sep), d) || !parseTime(QStringView(text).mid(sep + 1), t)) {
            return bad();
        }
        return QDateTime(d, t);
    }
    case FieldType::Blob:
    case FieldType::Graphic: {
        // Base64 over Latin-1; any invalid character aborts the decode and throws.
        const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            return bad();
        return *r;
    }
    }
    // Reached only for a FieldType value the switch does not list.
    return bad();
}

// A row as read. Attribute names are stored upper-cased so lookups ignore case. A missing RowState
// leaves state 0, an unchanged row.
struct PacketRow {
    QHash<QString, QString> attrs; // by upper-case attribute name
    int state = 0;
};

} // namespace

// Fills ds from the packet, or throws zv::Error before ds is touched when the packet is malformed
// or lacks one of the dataset's own fields.
void readPacket(const QByteArray &bytes, DataSet &ds)
{
    // Reading from a QString means this decode decides the text encoding, not the XML declaration.
    const QString text = decode(bytes);
    QXmlStreamReader xml(text);
    // Names are taken literally, prefixes included.
    xml.setNamespaceProcessing(false);

    QList<PacketField> fields;
    QList<QPair<QString, QString>> params;
    QString changeLog;
    std::vector<PacketRow> rows;
    bool seenRoot = false, seenFields = false;

    // Element names are matched without regard to case.
    auto is = [](QStringView name, const char *what) { return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0; };

    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The first start element must be DATAPACKET; anything else throws.
        if (!seenRoot) {
            if (!is(xml.name(), "DATAPACKET"))
                notPacket(QStringLiteral("root element \"%1\"").arg(xml.name().toString().left(40)));
            seenRoot = true;
            continue;
        }
        const QStringView name = xml.name();
        // Container elements are not skipped, so the loop visits their children next; FIELDS must
        // appear at least once.
        if (is(name, "METADATA") || is(name, "ROWDATA") || is(name, "FIELDS")) {
            if (is(name, "FIELDS"))
                seenFields = true;
            continue; // descend
        }
        if (is(name, "FIELD")) {
            fields.append(readField(xml.attributes()));
            // skipCurrentElement moves past any children of the FIELD.
            xml.skipCurrentElement(); // nested field lists are not used here
        } else if (is(name, "PARAMS")) {
            // CHANGE_LOG is kept aside for pairing. For other names only the first occurrence is
            // kept, compared with case.
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                if (a.name().compare(QLatin1String("CHANGE_LOG"), Qt::CaseInsensitive) == 0)
                    changeLog = a.value().toString();
                else if (isPlainName(a.name().toString())
                         && std::none_of(params.begin(), params.end(), [&](const auto &p) { return p.first == a.name(); }))
                    params.append({a.name().toString(), a.value().toString()}); // others cannot be written back
            }
            xml.skipCurrentElement();
        } else if (is(name, "ROW")) {
            PacketRow r;
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                // A RowState that is not a number gives 0, so the row reads as unchanged.
                if (a.name().compare(QLatin1String("RowState"), Qt::CaseInsensitive) == 0)
                    r.state = a.value().toInt();
                else
                    r.attrs.insert(a.name().toString().toUpper(), a.value().toString());
            }
            rows.push_back(std::move(r));
            xml.skipCurrentElement();
        } else {
            // Unknown elements are skipped together with their contents.
            xml.skipCurrentElement();
        }
    }
    // The reader stops at its first error, so malformed XML is reported here, after the loop.
    if (xml.hasError())
        notPacket(xml.errorString());
    // A packet without the root, a FIELDS element or at least one FIELD throws.
    if (!seenRoot || !seenFields || fields.isEmpty())
        notPacket();
    // Field names become attribute names of every ROW: they must be names, distinct, and not
    // the change-log marker.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString &name = fields.at(i).def.name;
        // Both checks ignore case, matching the upper-cased keys of PacketRow. The duplicate test
        // compares each name with all earlier ones.
        if (!isPlainName(name) || name.compare(QLatin1String("RowState"), Qt::CaseInsensitive) == 0)
            notPacket(QStringLiteral("field name \"%1\"").arg(name.left(40)));
        for (qsizetype j = 0; j < i; ++j) {
            if (fields.at(j).def.name.compare(name, Qt::CaseInsensitive) == 0)
                notPacket(QStringLiteral("field \"%1\" twice").arg(name.left(40)));
        }
    }

    // The dataset's own fields win; the packet must carry each of them.
    QList<FieldDef> target;
    // Calculated fields are exempt because packets never carry them. Others must match a packet
    // field by name regardless of case, otherwise loading fails.
    const bool ownFields = !ds.fields().isEmpty();
    if (ownFields) {
        target = ds.fields();
        for (const FieldDef &f : target) {
            if (f.calculated)
                continue;
            const bool found = std::any_of(fields.begin(), fields.end(), [&](const PacketField &p) {
                return p.def.name.compare(f.name, Qt::CaseInsensitive) == 0;
            });
            if (!found)
                throw zv::Error(QStringLiteral("Field '%1' not found").arg(f.name));
        }
    } else {
        // Without fields of its own, the dataset takes the packet's fields in packet order.
        for (const PacketField &p : fields)
            target.append(p.def);
    }
    const qsizetype n = target.size();
    // Upper-cased to match PacketRow.attrs.
    QStringList keys;
    for (const FieldDef &f : target)
        keys << f.name.toUpper();

    // Builds a row in target order; calculated fields and absent attributes stay invalid
    // QVariants, i.e. null. When `present` is given, it marks which fields the row carried, so a
    // new version overrides only those.
    auto valuesOf = [&](const PacketRow &r, QVector<bool> *present) {
        QVector<QVariant> v(n);
        if (present)
            present->fill(false, n);
        for (qsizetype i = 0; i < n; ++i) {
            if (target.at(i).calculated)
                continue;
            const auto it = r.attrs.constFind(keys.at(i));
            if (it == r.attrs.constEnd())
                continue; // absent: null
            v[i] = readValue(target.at(i), it.value());
            if (present)
                (*present)[i] = true;
        }
        return v;
    };

    // Pair original versions with their new versions: first by the change log, then by order.
    const qsizetype count = qsizetype(rows.size());
    // Pairings in both directions; a row enters each map at most once.
    std::map<qsizetype, qsizetype> newOf; // original position -> new-version position (0-based)
    std::map<qsizetype, qsizetype> origOf;
    // Keys without an entry get a late order from orderOf.
    std::map<qsizetype, quint64> order;   // position of the row that carries the change -> order
    // CHANGE_LOG is a run of "pos ref kind" triples with 1-based positions; a trailing incomplete
    // triple is ignored.
    const QStringList nums = changeLog.split(u' ', Qt::SkipEmptyParts);
    quint64 seq = 0;
    // For example, "3 2 8" with rows[2] carrying bit 8 and rows[1] bit 1 sets newOf[1]=2,
    // origOf[2]=1 and gives row 1 the next order number.
    for (qsizetype i = 0; i + 2 < nums.size(); i += 3) {
        bool ok1 = false, ok2 = false, ok3 = false;
        const qsizetype a = nums.at(i).toLongLong(&ok1) - 1;
        const qsizetype b = nums.at(i + 1).toLongLong(&ok2) - 1;
        const int kind = nums.at(i + 2).toInt(&ok3);
        // Entries that do not parse or point outside the rows are dropped without using up an
        // order number.
        if (!ok1 || !ok2 || !ok3 || a < 0 || a >= count)
            continue; // writers differ; RowState decides
        ++seq;
        if (kind == 8 && b >= 0 && b < count && (rows[size_t(a)].state & 8) && (rows[size_t(b)].state & 1)
            && !newOf.count(b) && !origOf.count(a)) {
            newOf[b] = a;
            origOf[a] = b;
            order[b] = seq;
        } else {
            // Any other kind, or a modify entry that cannot be paired, only orders row a.
            order[a] = seq;
        }
    }
    // Pairing by order: each unpaired original (bit 1 without 2 or 4) takes the first later,
    // unpaired row carrying bit 8 and none of bits 1, 2 or 4.
    for (qsizetype i = 0; i < count; ++i) {
        const int st = rows[size_t(i)].state;
        if ((st & 1) && !(st & 6) && !newOf.count(i)) {
            for (qsizetype j = i + 1; j < count; ++j) {
                const int sj = rows[size_t(j)].state;
                if ((sj & 8) && !(sj & 7) && !origOf.count(j)) {
                    newOf[i] = j;
                    origOf[j] = i;
                    break;
                }
            }
        }
    }

    QList<StoredRow> stored;
    // Unlogged changes sort after every logged one (seq stays far below 2^30) and keep file order
    // among themselves.
    const quint64 unordered = 1u << 30;
    auto orderOf = [&](qsizetype pos) {
        const auto it = order.find(pos);
        return it != order.end() ? it->second : unordered + quint64(pos);
    };
    for (qsizetype i = 0; i < count; ++i) {
        const PacketRow &r = rows[size_t(i)];
        const int st = r.state;
        StoredRow s;
        // Bit 4 is tested first, so a row with bits 4 and 2 is dropped rather than read as a
        // delete.
        if (st & 4) {
            if (st & 2)
                continue; // inserted and deleted again: nothing to keep
            s.values = valuesOf(r, nullptr);
            s.status = RowStatus::Inserted;
            s.changeOrder = orderOf(i);
        } else if (st & 2) {
            s.values = valuesOf(r, nullptr);
            s.status = RowStatus::Deleted;
            s.changeOrder = orderOf(i);
        } else if (st & 1) {
            const auto it = newOf.find(i);
            if (it == newOf.end())
                continue; // an original version without its new version is not current
            s.original = valuesOf(r, nullptr);
            QVector<bool> present;
            const QVector<QVariant> changed = valuesOf(rows[size_t(it->second)], &present);
            s.values = s.original;
            for (qsizetype k = 0; k < n; ++k) {
                if (present.at(k))
                    s.values[k] = changed.at(k);
            }
            s.status = RowStatus::Modified;
            s.changeOrder = order.count(i) ? order[i] : orderOf(it->second);
        } else if (st & 8) {
            if (origOf.count(i))
                continue; // merged into its original above
            s.values = valuesOf(r, nullptr);
            s.original = s.values;
            s.status = RowStatus::Modified;
            s.changeOrder = orderOf(i);
        } else {
            // State 0, or only bits this code does not handle, gives an unchanged row.
            s.values = valuesOf(r, nullptr);
        }
        stored.append(s);
    }
    // Renumber the change order densely.
    std::vector<std::pair<quint64, qsizetype>> changed;
    // Only changed rows are renumbered. Sorting by (order, index) keeps ties in row order, so
    // orders {5, 2^30+7, 3} become 2, 3, 1.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored.at(i).status != RowStatus::Unchanged)
            changed.push_back({stored.at(i).changeOrder, i});
    }
    std::sort(changed.begin(), changed.end());
    for (size_t k = 0; k < changed.size(); ++k)
        stored[changed[k].second].changeOrder = k + 1;

    // The values are laid out in target order either way; the packet's field list is passed only
    // when it became the target.
    ds.loadStoredRows(ownFields ? QList<FieldDef>() : target, stored);
    // Params with plain names are kept so writePacket can put them back.
    ds.setPacketParams(params);
}

namespace {

// Escapes the five XML specials, plus tab, CR, LF and backslash, as character references; XML
// turns literal tabs and line breaks in attribute values into spaces. For example, a"b becomes
// a&quot;b.
void escapeInto(QString &out, const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        switch (c.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\r': out += QLatin1String("&#013;"); break;
        case '\n': out += QLatin1String("&#010;"); break;
        case '\t': out += QLatin1String("&#009;"); break;
        case '\\': out += QLatin1String("&#092;"); break;
        default:
            // Characters XML cannot carry at all are left out.
            if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                break;
            // A valid surrogate pair is copied as one character; a lone surrogate is dropped.
            if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                out += c;
                out += s[++i];
                break;
            }
            if (c.isSurrogate())
                break;
            out += c;
        }
    }
}

// The inverse of readField; extra receives further attributes. A WideString of size 20 writes
// WIDTH="40", which reads back as 20. A Decimal without precision writes width 18, and readOnly is
// not written.
QString fieldType(const FieldDef &f, QString &extra)
{
    switch (f.type) {
    case FieldType::String:
        extra = QStringLiteral(" WIDTH=\"%1\"").arg(f.size);
        return QStringLiteral("string");
    case FieldType::WideString:
        extra = QStringLiteral(" WIDTH=\"%1\"").arg(f.size * 2);
        return QStringLiteral("string.uni");
    case FieldType::SmallInt:
        return QStringLiteral("i2");
    case FieldType::Integer:
        return QStringLiteral("i4");
    case FieldType::LargeInt:
        return QStringLiteral("i8");
    case FieldType::Float:
        return QStringLiteral("r8");
    case FieldType::Currency:
        extra = QStringLiteral(" SUBTYPE=\"Money\"");
        return QStringLiteral("r8");
    case FieldType::Decimal:
        extra = QStringLiteral(" DECIMALS=\"%1\" WIDTH=\"%2\"").arg(f.size).arg(f.precision > 0 ? f.precision : 18);
        return QStringLiteral("fixed");
    case FieldType::Boolean:
        return QStringLiteral("boolean");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::Time:
        return QStringLiteral("time");
    case FieldType::DateTime:
        return QStringLiteral("dateTime");
    case FieldType::Memo:
        extra = QStringLiteral(" SUBTYPE=\"Text\"");
        return QStringLiteral("bin.hex");
    case FieldType::Blob:
        extra = QStringLiteral(" SUBTYPE=\"Binary\"");
        return QStringLiteral("bin.hex");
    case FieldType::Graphic:
        extra = QStringLiteral(" SUBTYPE=\"Graphics\"");
        return QStringLiteral("bin.hex");
    }
    return QStringLiteral("string");
}

// Always the long form parseTime accepts: 13:05:07.250 becomes "13:05:07250".
QString timeText(const QTime &t)
{
    return QStringLiteral("%1:%2:%3")
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second() * 1000 + t.msec(), 5, 10, QLatin1Char('0'));
}

// yyyymmdd with zero padding, the eight digits parseDate expects.
QString dateText(const QDate &d)
{
    return QStringLiteral("%1%2%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// Produces text that readValue parses back. Floats use the shortest form that round-trips, and
// decimals always use '.'.
QString valueText(const FieldDef &f, const QVariant &v)
{
    switch (f.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        return v.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QString::number(v.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Decimal:
        return v.value<zv::Decimal>().toString(u'.');
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Date:
        return dateText(v.toDate());
    case FieldType::Time:
        return timeText(v.toTime());
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dateText(dt.date()) + u'T' + timeText(dt.time());
    }
    case FieldType::Blob:
    case FieldType::Graphic:
        return QString::fromLatin1(v.toByteArray().toBase64());
    }
    return v.toString();
}

} // namespace

// Calculated fields are left out of both FIELDS and the rows, matching what readPacket requires.
QByteArray writePacket(const DataSet &ds)
{
    const QList<FieldDef> &fields = ds.fields();
    QList<int> cols;
    for (int i = 0; i < fields.size(); ++i) {
        if (!fields.at(i).calculated)
            cols << i;
    }
    QString out;
    out += QLatin1String("<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    for (int i : cols) {
        const FieldDef &f = fields.at(i);
        QString extra;
        const QString type = fieldType(f, extra);
        out += QLatin1String("<FIELD attrname=\"");
        escapeInto(out, f.name);
        out += QLatin1String("\" fieldtype=\"") + type + u'"' + extra;
        if (f.required)
            out += QLatin1String(" required=\"true\"");
        out += QLatin1String("/>");
    }
    out += QLatin1String("</FIELDS>");

    // Rows are built into rowData first, because the CHANGE_LOG collected from them goes into
    // PARAMS, which comes before ROWDATA.
    const QList<StoredRow> rows = ds.storedRows();
    QString rowData;
    struct LogEntry {
        quint64 order;
        int pos, ref, kind;
    };
    std::vector<LogEntry> log;
    int pos = 0;
    // Returns the 1-based position of the ROW just written, counting every row, which is what
    // CHANGE_LOG refers to. Null values are omitted, and readPacket reads them back as null. With
    // onlyChangedFrom, fields equal to the original are omitted too.
    auto writeRow = [&](const QVector<QVariant> &values, int state, const QVector<QVariant> *onlyChangedFrom) {
        rowData += QLatin1String("<ROW");
        if (state)
            rowData += QStringLiteral(" RowState=\"%1\"").arg(state);
        for (int i : cols) {
            const QVariant &v = values.value(i);
            if (!v.isValid())
                continue;
            if (onlyChangedFrom && onlyChangedFrom->value(i) == v)
                continue;
            rowData += u' ';
            escapeInto(rowData, fields.at(i).name);
            rowData += QLatin1String("=\"");
            escapeInto(rowData, valueText(fields.at(i), v));
            rowData += u'"';
        }
        rowData += QLatin1String("/>");
        return ++pos;
    };
    for (const StoredRow &r : rows) {
        switch (r.status) {
        case RowStatus::Unchanged:
            writeRow(r.values, 0, nullptr);
            break;
        case RowStatus::Inserted: {
            const int p = writeRow(r.values, 4, nullptr);
            // An insert logs ref 0 and a delete refers to itself; only a modify pairs two
            // positions.
            log.push_back({r.changeOrder, p, 0, 4});
            break;
        }
        case RowStatus::Deleted: {
            const int p = writeRow(r.values, 2, nullptr);
            log.push_back({r.changeOrder, p, p, 2});
            break;
        }
        case RowStatus::Modified: {
            // A modify writes two adjacent rows: the original with state 1, then the new version
            // with state 8. Its log entry holds both positions, as readPacket's pairing expects.
            const int o = writeRow(r.original, 1, nullptr);
            const int p = writeRow(r.values, 8, &r.original);
            log.push_back({r.changeOrder, p, o, 8});
            break;
        }
        }
    }
    // Stable sort, so entries with equal change order stay in row order.
    std::stable_sort(log.begin(), log.end(), [](const LogEntry &a, const LogEntry &b) { return a.order < b.order; });
    out += QLatin1String("<PARAMS");
    if (!log.empty()) {
        QStringList nums;
        for (const LogEntry &e : log)
            nums << QString::number(e.pos) << QString::number(e.ref) << QString::number(e.kind);
        out += QLatin1String(" CHANGE_LOG=\"") + nums.join(u' ') + u'"';
    }
    // CHANGE_LOG was rebuilt from the rows above, so a stored one is skipped, as are names that
    // cannot stand as attributes.
    for (const auto &p : ds.packetParams()) {
        if (!isPlainName(p.first) || p.first.compare(QLatin1String("CHANGE_LOG"), Qt::CaseInsensitive) == 0)
            continue;
        out += u' ';
        escapeInto(out, p.first);
        out += QLatin1String("=\"");
        escapeInto(out, p.second);
        out += u'"';
    }
    out += QLatin1String("/></METADATA><ROWDATA>") + rowData + QLatin1String("</ROWDATA></DATAPACKET>\n");
    // Written as UTF-8 without a byte order mark, which decode reads back as UTF-8.
    return out.toUtf8();
}

} // namespace zv::data
