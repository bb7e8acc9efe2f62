/*
 * Converts values given by callers into the QVariant type that belongs to each field type, turns
 * stored values into text using the regional settings, and orders values for sorting and
 * filtering. coerceValue picks a path by field type and uses helpers for integers, floating point
 * text and dates. displayText is its output counterpart. compareValues puts nulls first and
 * compares the rest by type. Text order rests on fold keys: a Latin-1 table, built once, folds
 * each character, and any other text goes through a full Unicode decomposition.
 */
#include "platform/dataset/Field.h"

#include "platform/core/DayNumber.h"
#include "platform/core/Decimal.h"
#include "platform/core/Error.h"
#include "platform/core/RegionalSettings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zv::data {

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo;
}

bool isIntegerType(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt;
}

bool isNumericType(FieldType t)
{
    return isIntegerType(t) || t == FieldType::Float || t == FieldType::Currency || t == FieldType::Decimal;
}

bool isBlobType(FieldType t)
{
    // Memo counts both as text and as a BLOB.
    return t == FieldType::Memo || t == FieldType::Blob || t == FieldType::Graphic;
}

namespace {

[[noreturn]] void invalid(const QVariant &value, const char *what)
{
    throw zv::Error(QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), QLatin1String(what)));
}

// Bool is not in this list, so callers that accept Bool test for it separately.
bool isNumberVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Accepts "." always and the regional decimal separator.
std::optional<double> parseDouble(QString text)
{
    // With ',' as the regional separator, " 3,5 " becomes "3.5" and gives 3.5. Infinity and NaN
    // are rejected along with unparseable text.
    text = text.trimmed();
    const QChar sep = RegionalSettings::current().decimalSeparator;
    if (sep != u'.')
        text.replace(sep, u'.');
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

qlonglong toInteger(const FieldDef &f, const QVariant &value)
{
    qlonglong n = 0;
    // Bool is tested first because isNumberVariant does not cover it: true gives 1.
    if (value.typeId() == QMetaType::Bool) {
        n = value.toBool() ? 1 : 0;
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // Only whole finite doubles pass: 3.0 gives 3, while 3.5 is rejected. The magnitude bound
        // keeps the cast to qlonglong within its range.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.2e18)
            invalid(value, "integer");
        n = qlonglong(d);
    } else if (isNumberVariant(value)) {
        n = value.toLongLong();
    } else if (value.canConvert<zv::Decimal>() && value.typeId() == QMetaType::fromType<zv::Decimal>().id()) {
        const auto d = value.value<zv::Decimal>();
        // Only a Decimal whose normalized scale is 0 is accepted.
        if (d.normalized().scale() != 0)
            invalid(value, "integer");
        n = d.integerPart();
    } else {
        bool ok = false;
        // Text must be a whole base-10 integer after trimming: "12abc" is rejected.
        n = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            invalid(value, "integer");
    }
    // LargeInt keeps the full qlonglong range. For example, 40000 in a SmallInt field throws with
    // the range -32768 to 32767.
    qlonglong lo = std::numeric_limits<qlonglong>::min(), hi = std::numeric_limits<qlonglong>::max();
    if (f.type == FieldType::SmallInt) {
        lo = -32768;
        hi = 32767;
    } else if (f.type == FieldType::Integer) {
        lo = std::numeric_limits<qint32>::min();
        hi = std::numeric_limits<qint32>::max();
    }
    if (n < lo || n > hi)
        throw zv::Error(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                            .arg(n).arg(f.name).arg(lo).arg(hi));
    return n;
}

QDateTime toDateTime(const QVariant &value)
{
    // A QDate becomes midnight of that day, and a QTime is placed on dayZero. A double is read as
    // a day number.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QTime)
        return QDateTime(zv::dayZero(), value.toTime());
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return zv::fromDayNumber(value.toDouble());
    const QString s = value.toString().trimmed();
    const RegionalSettings &rs = RegionalSettings::current();
    // fromString must match the whole text, so the formats are tried from most to least complete:
    // date with seconds, date with minutes, then date alone, which gives midnight.
    for (const QString &fmt : {rs.shortDateFormat + QStringLiteral(" hh:mm:ss"), rs.shortDateFormat + QStringLiteral(" hh:mm"),
                               rs.shortDateFormat}) {
        const QDateTime dt = QDateTime::fromString(s, fmt);
        if (dt.isValid())
            return dt;
    }
    // ISO text, with or without milliseconds, is the last resort before the error.
    const QDateTime iso = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (iso.isValid())
        return iso;
    invalid(value, "date and time");
}

} // namespace

QVariant coerceValue(const FieldDef &f, const QVariant &value)
{
    // Both an invalid variant and a nullptr variant give null.
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return {};
    switch (f.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo: {
        // Byte arrays are decoded as UTF-8. Other values go through QVariant's string conversion.
        QString s = value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
        if (s.isNull())
            s = QLatin1String(""); // empty, not null
        // Only String and WideString with a positive size are cut, counted in UTF-16 units. For
        // example, size 5 makes "abcdefg" into "abcde". Memo is never cut.
        if (f.type != FieldType::Memo && f.size > 0 && s.size() > f.size)
            s.truncate(f.size);
        return s;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QVariant(toInteger(f, value));
    case FieldType::Float:
    case FieldType::Currency: {
        if (value.typeId() == QMetaType::fromType<zv::Decimal>().id())
            return value.value<zv::Decimal>().toDouble();
        if (isNumberVariant(value) || value.typeId() == QMetaType::Bool)
            return value.toDouble();
        const auto d = parseDouble(value.toString());
        if (!d)
            invalid(value, "floating point");
        return *d;
    }
    case FieldType::Decimal: {
        // The field size is the number of decimals, clamped to 0..kMaxScale, and every result is
        // brought to that scale.
        const int scale = qBound(0, f.size, zv::Decimal::kMaxScale);
        if (value.typeId() == QMetaType::fromType<zv::Decimal>().id())
            return QVariant::fromValue(value.value<zv::Decimal>().withScale(scale));
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QVariant::fromValue(zv::Decimal::fromDouble(value.toDouble(), scale));
        if (isNumberVariant(value))
            return QVariant::fromValue(zv::Decimal::fromInteger(value.toLongLong()).withScale(scale));
        QString s = value.toString().trimmed();
        // '.' is tried before the regional separator, so "1.5" parses even where the separator is
        // ','.
        auto d = zv::Decimal::fromString(s, u'.');
        if (!d)
            d = zv::Decimal::fromString(s, RegionalSettings::current().decimalSeparator);
        if (!d)
            invalid(value, "decimal");
        return QVariant::fromValue(d->withScale(scale));
    }
    case FieldType::Boolean: {
        // Numbers are true when non-zero. Text accepts TRUE, FALSE, 1 and 0 in any letter case,
        // and anything else, such as "yes", throws.
        if (value.typeId() == QMetaType::Bool || isNumberVariant(value))
            return value.toBool();
        const QString s = value.toString().trimmed().toUpper();
        if (s == u"TRUE" || s == u"1")
            return true;
        if (s == u"FALSE" || s == u"0")
            return false;
        invalid(value, "Boolean");
    }
    case FieldType::Date:
        // The time part, if any, is dropped.
        return toDateTime(value).date();
    case FieldType::Time:
        if (value.typeId() == QMetaType::QTime)
            return value.toTime();
        if (value.typeId() == QMetaType::QString) {
            // Each format must match the whole trimmed text: "12:30" fails the first two formats
            // and matches "hh:mm". Text that matches none falls through to toDateTime and its date
            // formats.
            for (const char *fmt : {"hh:mm:ss", "hh:mm:ss.zzz", "hh:mm"}) {
                const QTime t = QTime::fromString(value.toString().trimmed(), QLatin1String(fmt));
                if (t.isValid())
                    return t;
            }
        }
        return toDateTime(value).time();
    case FieldType::DateTime:
        return toDateTime(value);
    case FieldType::Blob:
    case FieldType::Graphic:
        // Text is stored as its UTF-8 bytes.
        if (value.typeId() == QMetaType::QString)
            return value.toString().toUtf8();
        return value.toByteArray();
    }
    // Reached only for a value outside the enum.
    return value;
}

QString displayText(const FieldDef &f, const QVariant &value)
{
    if (!value.isValid())
        return QString();
    const RegionalSettings &rs = RegionalSettings::current();
    // Built from the regional time separator: with ':' it becomes "hh:mm:ss".
    const QString timeFmt = QStringLiteral("hh") + rs.timeSeparator + QStringLiteral("mm") + rs.timeSeparator + QStringLiteral("ss");
    switch (f.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
        return value.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QString::number(value.toLongLong());
    case FieldType::Float: {
        // Fifteen significant digits; large or small magnitudes may switch to exponent notation.
        QString s = QString::number(value.toDouble(), 'g', 15);
        s.replace(u'.', rs.decimalSeparator);
        return s;
    }
    case FieldType::Currency: {
        // Two decimals with grouped thousands.
        const zv::Decimal d = zv::Decimal::fromDouble(value.toDouble(), 2);
        // The magnitude of the value scaled to two decimals, padded to at least three digits. An
        // unscaled magnitude of 5 becomes "005", shown as 0 and 05.
        QString digits = QString::number(d.unscaled() < 0 ? -d.unscaled() : d.unscaled());
        while (digits.size() < 3)
            digits.prepend(u'0');
        QString whole = digits.left(digits.size() - 2);
        // Groups are inserted from the right: "1234567" becomes "1,234,567" when the separator is
        // ','. A whole part of three digits or fewer gets none.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, rs.thousandSeparator);
        return (d.sign() < 0 ? QStringLiteral("-") : QString()) + whole + rs.decimalSeparator + digits.right(2);
    }
    case FieldType::Decimal:
        return value.value<zv::Decimal>().toString(rs.decimalSeparator);
    case FieldType::Boolean:
        // Boolean text is fixed, not taken from the regional settings.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return value.toDate().toString(rs.shortDateFormat);
    case FieldType::Time:
        return value.toTime().toString(timeFmt);
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight shows the date alone, as the platform's default date-time text does.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(rs.shortDateFormat);
        return dt.date().toString(rs.shortDateFormat) + u' ' + dt.time().toString(timeFmt);
    }
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    case FieldType::Graphic:
        return QStringLiteral("(GRAPHIC)");
    }
    // Reached only for a type outside the enum.
    return value.toString();
}

namespace {

// Letters without accents and in one case, for the primary comparison of text.
QString foldKeySlow(const QString &s)
{
    // NFD splits an accented letter into its base and a combining mark. The mark is dropped and
    // the base case-folded, so "É" gives "e".
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out.append(c.toCaseFolded());
    }
    return out;
}

// Each Latin-1 character folded on its own (0 where that takes more or less than one character):
// names in Western languages then fold without a decomposition per name, which cost more than the
// rest of reading a row. Latin-1 holds no combining marks, so folding a character at a time gives
// what folding the whole text gives.
const std::array<char16_t, 256> &latin1Folds()
{
    // Built once on first use; initialization of the function-local static is thread-safe under
    // C++11.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int c = 0; c < 256; ++c) {
            const QString folded = foldKeySlow(QString(QChar(c)));
            // Characters whose fold is not exactly one character are stored as 0, which sends any
            // text containing them to the slow path.
            t[c] = folded.size() == 1 ? folded.at(0).unicode() : 0;
        }
        return t;
    }();
    return table;
}

QString foldKey(const QString &s)
{
    const std::array<char16_t, 256> &folds = latin1Folds();
    // The output has the input's length and is written in place. Any character at or above 256, or
    // one with a 0 entry, drops the partial result and folds the whole text the slow way.
    QString out(s.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 256 || folds[u] == 0)
            return foldKeySlow(s);
        *o++ = folds[u];
    }
    return out;
}

template <typename T>
int cmp(const T &a, const T &b)
{
    // Needs only operator<; equal means neither side is less.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QString collationKey(const QString &text)
{
    return foldKey(text);
}

int compareText(const QString &keyA, const QString &a, const QString &keyB, const QString &b)
{
    // Keys decide first. "apple" and "Apple" share a key, so the exact, case-sensitive UTF-16
    // comparison breaks the tie and "Apple" sorts first.
    const int primary = QString::compare(keyA, keyB);
    if (primary != 0)
        return primary < 0 ? -1 : 1;
    const int exact = QString::compare(a, b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

int compareText(const QString &a, const QString &b)
{
    return compareText(foldKey(a), a, foldKey(b), b);
}

int compareValues(const FieldDef &f, const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const bool na = !a.isValid(), nb = !b.isValid();
    // Nulls sort first: null against 5 gives -1, and two nulls are equal.
    if (na || nb)
        return na && nb ? 0 : (na ? -1 : 1);
    switch (f.type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo: {
        if (caseInsensitive) {
            // Case-insensitive comparison uses only the keys, so "Émile" and "emile" compare
            // equal.
            const int c = QString::compare(foldKey(a.toString()), foldKey(b.toString()));
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        return compareText(a.toString(), b.toString());
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return cmp(a.toLongLong(), b.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return cmp(a.toDouble(), b.toDouble());
    case FieldType::Decimal: {
        const auto x = a.value<zv::Decimal>(), y = b.value<zv::Decimal>();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Boolean:
        return cmp(int(a.toBool()), int(b.toBool()));
    case FieldType::Date:
        return cmp(a.toDate(), b.toDate());
    case FieldType::Time:
        return cmp(a.toTime(), b.toTime());
    case FieldType::DateTime:
        return cmp(a.toDateTime(), b.toDateTime());
    case FieldType::Blob:
    case FieldType::Graphic:
        // Byte arrays compare lexicographically.
        return cmp(a.toByteArray(), b.toByteArray());
    }
    return 0;
}

} // namespace zv::data
