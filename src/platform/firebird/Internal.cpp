/*
 * Turns Firebird status vectors into zv::fb::Error, builds parameter blocks, converts text between
 * QString and the byte encodings of the supported character sets, and maps Firebird date and time
 * pairs to and from fractional day numbers. A codec is chosen by name for the connection and by id
 * for each field, with the connection's codec as the fallback.
 */
#include "platform/firebird/Internal.h"

#include <QStringDecoder>

#include <cmath>

namespace zv::fb::detail {

Error errorFromStatus(const Client &client, Firebird::IStatus *status)
{
    // n is clamped to the buffer size before decoding, and CRLF is folded to LF so each status
    // entry is one line.
    QByteArray buf(4096, '\0');
    const unsigned n = client.util()->formatStatus(buf.data(), unsigned(buf.size()), status);
    QString text = QString::fromUtf8(buf.constData(), qsizetype(qMin<unsigned>(n, unsigned(buf.size()))));
    text = text.trimmed();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    QList<qint64> codes;
    if (const intptr_t *v = status->getErrors()) {
        // The vector is read as type/value pairs up to isc_arg_end; only isc_arg_gds values become
        // codes, and isc_arg_cstring carries one more slot after its length that must be skipped
        // to stay aligned.
        while (*v != isc_arg_end) {
            const intptr_t type = *v++;
            const intptr_t value = *v++;
            if (type == isc_arg_gds)
                codes.append(qint64(value));
            else if (type == isc_arg_cstring) // length, then pointer
                ++v;
        }
    }
    return Error(text, codes);
}

Xpb makeXpb(const Client &client, unsigned kind)
{
    return Xpb(call(client, [&](auto *st) { return client.util()->getXpbBuilder(st, kind, nullptr, 0); }));
}

void addString(const Client &client, Firebird::IXpbBuilder *xpb, unsigned char tag, const QString &value)
{
    // The value is always sent as UTF-8, whatever the attachment's character set.
    const QByteArray bytes = value.toUtf8();
    call(client, [&](auto *st) { xpb->insertString(st, tag, bytes.constData()); });
}

namespace {

// Windows-1252 code points of 0x80..0x9F; 0 marks an unassigned byte (kept as the C1 control).
const char16_t kWin1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

} // namespace

// Case and surrounding spaces are ignored; any name outside the seven listed gives -1.
int TextCodec::idOfName(const QString &name)
{
    const QString n = name.trimmed().toUpper();
    if (n == u"NONE") return 0;
    if (n == u"OCTETS") return 1;
    if (n == u"ASCII") return 2;
    if (n == u"UNICODE_FSS") return 3;
    if (n == u"UTF8") return 4;
    if (n == u"ISO8859_1") return 21;
    if (n == u"WIN1252") return 53;
    return -1;
}

TextCodec TextCodec::forCharsetName(const QString &name)
{
    TextCodec c;
    const QString n = name.trimmed().toUpper();
    if (n == u"WIN1252")
        c.m_kind = Kind::Win1252;
    else if (n == u"ISO8859_1" || n == u"ASCII")
        c.m_kind = Kind::Latin1;
    else if (n == u"OCTETS")
        c.m_kind = Kind::Octets;
    else
        c.m_kind = Kind::Utf8; // UTF8, UNICODE_FSS, NONE and anything else
    return c;
}

TextCodec TextCodec::forCharsetId(unsigned id, const TextCodec &connection)
{
    TextCodec c;
    // Only the low byte names the character set; e.g. id 0x0104 gives 4, Utf8. Ids without a case,
    // such as 0 and 2, take the connection's codec.
    switch (id & 0xFF) {
    case 1: c.m_kind = Kind::Octets; return c;
    case 3:
    case 4: c.m_kind = Kind::Utf8; return c;
    case 21: c.m_kind = Kind::Latin1; return c;
    case 53: c.m_kind = Kind::Win1252; return c;
    default: return connection;
    }
}

QByteArray TextCodec::encode(const QString &text) const
{
    switch (m_kind) {
    case Kind::Utf8: return text.toUtf8();
    case Kind::Latin1:
    case Kind::Octets: return text.toLatin1();
    case Kind::Win1252: {
        QByteArray out;
        out.reserve(text.size());
        for (QChar ch : text) {
            const char16_t u = ch.unicode();
            // Characters below 0x80 and in 0xA0..0xFF keep their value as one byte; others are
            // looked up in the table, where a zero entry matches the C1 control at that byte, and
            // anything not found becomes '?'.
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                out.append(char(u));
                continue;
            }
            char b = '?';
            for (int i = 0; i < 32; ++i) {
                if (kWin1252High[i] == u || (kWin1252High[i] == 0 && u == 0x80 + i)) {
                    b = char(0x80 + i);
                    break;
                }
            }
            out.append(b);
        }
        return out;
    }
    }
    return {};
}

QString TextCodec::decode(const char *data, qsizetype size) const
{
    switch (m_kind) {
    case Kind::Utf8: return QString::fromUtf8(data, size);
    case Kind::Latin1:
    case Kind::Octets: return QString::fromLatin1(data, size);
    case Kind::Win1252: {
        QString out(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i) {
            const auto b = uchar(data[i]);
            // Bytes 0x80..0x9F with a nonzero table entry become that code point; every other byte
            // keeps its value.
            const char16_t hi = (b >= 0x80 && b < 0xA0) ? kWin1252High[b - 0x80] : 0;
            out[i] = QChar(hi ? hi : char16_t(b));
        }
        return out;
    }
    }
    return {};
}

double dayNumberFromIsc(int iscDate, unsigned iscTime)
{
    // E.g. iscDate 15017 and iscTime 216000000 give days -1 and frac 0.25, so the result is -1.25.
    const double days = double(iscDate - kIscDateOffset);
    const double frac = double(iscTime) / double(kIscTimeUnitsPerDay);
    // Before day zero the whole part is the day and the fraction's absolute value the time.
    return days >= 0 ? days + frac : days - frac;
}

void iscFromDayNumber(double dayNumber, int &iscDate, unsigned &iscTime)
{
    // Reverses the above: -1.25 gives whole -1, frac 0.25, units 216000000 and iscDate 15017. A
    // fraction that rounds up to a full day carries into the date; e.g. 0.9999999999 gives units 0
    // and iscDate 15019.
    double whole = std::trunc(dayNumber);
    const double frac = std::fabs(dayNumber - whole);
    qint64 units = std::llround(frac * double(kIscTimeUnitsPerDay));
    if (units >= kIscTimeUnitsPerDay) {
        units -= kIscTimeUnitsPerDay;
        whole += dayNumber >= 0 ? 1 : -1;
    }
    iscDate = int(whole) + kIscDateOffset;
    iscTime = unsigned(units);
}

} // namespace zv::fb::detail
