/*
 * Decodes the hex PropData streams of layouts into dataset references, variables and image bytes,
 * and parses attribute fragments. StreamReader walks a little-endian tagged binary property stream
 * with a bounds-checked cursor, collecting the string values of each top-level property and
 * stopping at the first read it cannot complete. decodeReportPropData turns the Datasets strings
 * into references through parseAttributeFragment and pairs up the Variables strings.
 * imageFromPictureData only searches the decoded bytes for a known image signature.
 */
#include "platform/report/model/PropData.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>
#include <variant>

namespace zv::report {

namespace {

// Value tags of the stream.
enum Tag : quint8 {
    // The numeric values are the tag bytes as they appear in the stream; value() switches on them,
    // so each name must keep its number.
    Null = 0, List = 1, Int8 = 2, Int16 = 3, Int32 = 4, Extended = 5, String = 6, Ident = 7,
    False = 8, True = 9, Binary = 10, Set = 11, LString = 12, Nil = 13, Collection = 14,
    Single = 15, Currency = 16, Date = 17, WString = 18, Int64 = 19, Utf8String = 20, Double = 21
};

// Reads a stream into the strings each named property holds, in stream order.
class StreamReader {
public:
    explicit StreamReader(QByteArray data) : m_data(std::move(data)) {}

    // Name and the strings of its value, for each top-level property.
    QList<std::pair<QString, QStringList>> properties()
    {
        // Stops at the end of the data, at an empty name (a zero length byte) or at a value that
        // cannot be read. Properties read before that point are kept, which is how a damaged
        // stream still yields partial content.
        QList<std::pair<QString, QStringList>> result;
        while (m_pos < m_data.size()) {
            const auto name = shortString();
            if (!name || name->isEmpty())
                break;
            QStringList strings;
            if (!value(strings, 0))
                break;
            result.append({*name, strings});
        }
        return result;
    }

private:
    // Every read checks this first, so a short stream fails instead of reading past the end.
    bool has(qsizetype n) const { return m_pos + n <= m_data.size(); }

    std::optional<quint32> u32()
    {
        if (!has(4))
            return std::nullopt;
        const auto *p = reinterpret_cast<const uchar *>(m_data.constData() + m_pos);
        m_pos += 4;
        // Little-endian: bytes 01 02 00 00 give 0x0201, which is 513.
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    }

    // A negative count is rejected, and a length taken from u32() that runs past the data fails in
    // has().
    std::optional<QByteArray> bytes(qsizetype n)
    {
        if (n < 0 || !has(n))
            return std::nullopt;
        QByteArray b = m_data.mid(m_pos, n);
        m_pos += n;
        return b;
    }

    // One length byte (0–255), then that many bytes, decoded as code-page text.
    std::optional<QString> shortString()
    {
        if (!has(1))
            return std::nullopt;
        const auto n = quint8(m_data[m_pos++]);
        const auto b = bytes(n);
        if (!b)
            return std::nullopt;
        return ansi(*b);
    }

    static QString ansi(const QByteArray &b)
    {
        // Falls back to Latin-1 when Qt has no Windows-1252 codec; the two differ only in bytes
        // 0x80–0x9F.
        QStringDecoder decoder("Windows-1252");
        return decoder.isValid() ? decoder.decode(b) : QString::fromLatin1(b);
    }

    bool skip(qsizetype n)
    {
        if (!has(n))
            return false;
        m_pos += n;
        return true;
    }

    // Reads one value, adding every string it holds to `out`.
    bool value(QStringList &out, int depth)
    {
        // The depth cap of 32 bounds recursion through nested lists and collections.
        if (depth > 32 || !has(1))
            return false;
        const auto tag = quint8(m_data[m_pos++]);
        switch (tag) {
        // These tags carry no payload.
        case Null: case False: case True: case Nil:
            return true;
        case List:
            // Reads values until a zero byte; skip(1) consumes that terminator and fails if the
            // data ends first.
            while (has(1) && m_data[m_pos] != 0)
                if (!value(out, depth + 1))
                    return false;
            return skip(1);
        // Numbers are skipped by their width and add no strings; Extended takes 10 bytes.
        case Int8: return skip(1);
        case Int16: return skip(2);
        case Int32: case Single: return skip(4);
        case Int64: case Currency: case Date: case Double: return skip(8);
        case Extended: return skip(10);
        case String: case Ident: {
            const auto s = shortString();
            if (!s)
                return false;
            out.append(*s);
            return true;
        }
        // A four-byte length, then that many bytes. Binary is consumed but adds nothing to out.
        case LString: case Utf8String: case Binary: {
            const auto n = u32();
            if (!n)
                return false;
            const auto b = bytes(qsizetype(*n));
            if (!b)
                return false;
            if (tag == LString)
                out.append(ansi(*b));
            else if (tag == Utf8String)
                out.append(QString::fromUtf8(*b));
            return true;
        }
        case WString: {
            const auto n = u32();
            if (!n)
                return false;
            // The length counts UTF-16 units, so the byte count is doubled: n = 3 reads 6 bytes.
            const auto b = bytes(qsizetype(*n) * 2);
            if (!b)
                return false;
            out.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(b->constData()), *n));
            return true;
        }
        // Reads element names until an empty one; a set adds nothing to out.
        case Set:
            for (;;) {
                const auto s = shortString();
                if (!s)
                    return false;
                if (s->isEmpty())
                    return true;
            }
        // Item property names are read and dropped, so the caller sees only the values, in stream
        // order.
        case Collection:
            while (has(1) && m_data[m_pos] != 0) {
                // An item: an optional order number, then properties up to a zero.
                const auto t = quint8(m_data[m_pos]);
                if (t == Int8 || t == Int16 || t == Int32) {
                    QStringList ignored;
                    if (!value(ignored, depth + 1))
                        return false;
                }
                if (!skip(1)) // the List tag of the item
                    return false;
                while (has(1) && m_data[m_pos] != 0) {
                    if (!shortString() || !value(out, depth + 1))
                        return false;
                }
                if (!skip(1))
                    return false;
            }
            return skip(1);
        // An unknown tag ends the read, since its length cannot be known.
        default:
            return false;
        }
    }

    QByteArray m_data;
    qsizetype m_pos = 0;
};

// &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<".
QString unescapeXml(QString s)
{
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

} // namespace

XmlAttributes parseAttributeFragment(QStringView fragment)
{
    // A name starts with a letter or underscore and may hold word characters and dots, followed by
    // a double-quoted value without inner quotes; text that does not fit is skipped. ` DataSet="X"
    // DataSetName="Y"` yields two pairs.
    static const QRegularExpression re(QStringLiteral(R"re(([A-Za-z_][\w.]*)\s*=\s*"([^"]*)")re"));
    XmlAttributes result;
    auto it = re.globalMatch(fragment);
    while (it.hasNext()) {
        const auto m = it.next();
        result.append({m.captured(1), unescapeXml(m.captured(2))});
    }
    return result;
}

PropDataContent decodeReportPropData(QStringView hex)
{
    PropDataContent content;
    StreamReader reader(QByteArray::fromHex(hex.toLatin1()));
    // Only the Datasets and Variables properties are used. Variables strings ["Total", "0",
    // "Name"] give the pairs (Total, "0") and (Name, empty): an odd last name gets an empty value.
    for (const auto &[name, strings] : reader.properties()) {
        if (name.compare(u"Datasets", Qt::CaseInsensitive) == 0) {
            for (const auto &s : strings) {
                DataSetReference ref;
                for (const auto &a : parseAttributeFragment(s)) {
                    if (a.name == u"DataSet")
                        ref.dataSet = a.value;
                    else if (a.name == u"DataSetName")
                        ref.dataSetName = a.value;
                }
                // Each Datasets string is one fragment; fragments that hold neither attribute are
                // dropped.
                if (!ref.dataSet.isEmpty() || !ref.dataSetName.isEmpty())
                    content.dataSets.append(ref);
            }
        } else if (name.compare(u"Variables", Qt::CaseInsensitive) == 0) {
            // Name and value alternate.
            for (qsizetype i = 0; i < strings.size(); i += 2)
                content.variables.append({strings[i], i + 1 < strings.size() ? strings[i + 1] : QString()});
        }
    }
    return content;
}

QByteArray imageFromPictureData(QStringView hex)
{
    const QByteArray data = QByteArray::fromHex(hex.toLatin1());
    // The stream names the picture class first; the image starts at its signature.
    static const QByteArray signatures[] = {QByteArray("\x89PNG\r\n\x1a\n", 8),
                                            QByteArray("\xff\xd8\xff", 3), QByteArray("BM", 2)};
    // The earliest signature wins. A PNG signature at offset 20 and "BM" at offset 40 give offset
    // 20.
    qsizetype best = -1;
    for (const auto &sig : signatures) {
        const auto at = data.indexOf(sig);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    // Everything from the signature to the end of the data is returned, trailing bytes included.
    return best < 0 ? QByteArray() : data.mid(best);
}

} // namespace zv::report
