#pragma once

#include <QString>
#include <QVariant>

namespace zv::data {

// Value types of a dataset field. Each maps to one QVariant type:
// String/WideString/Memo -> QString, SmallInt/Integer/LargeInt -> qlonglong, Float/Currency ->
// double, Decimal -> zv::Decimal, Boolean -> bool, Date -> QDate, Time -> QTime,
// DateTime -> QDateTime, Blob/Graphic -> QByteArray. A null value is an invalid QVariant.
enum class FieldType {
    String,     // one-byte characters, size = characters
    WideString, // wide characters, size = characters
    SmallInt,
    Integer,
    LargeInt,
    Float,
    Currency, // floating point shown as money
    Decimal,  // exact, size = decimals, precision = digits
    Boolean,
    Date,
    Time,
    DateTime,
    Memo, // text BLOB
    Blob, // binary BLOB
    Graphic,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;      // characters for text, decimals for Decimal
    int precision = 0; // digits for Decimal (0: unspecified)
    QString displayLabel;
    bool required = false;
    bool readOnly = false;
    bool visible = true;
    bool calculated = false; // filled by the dataset's calculation handler, never stored
    int displayWidth = 0;    // characters or pixels as the view decides; 0 = view's choice

    static FieldDef text(const QString &name, int size, const QString &label = {})
    {
        FieldDef f;
        f.name = name;
        f.type = FieldType::String;
        f.size = size;
        f.displayLabel = label;
        return f;
    }
    static FieldDef of(const QString &name, FieldType type, const QString &label = {})
    {
        FieldDef f;
        f.name = name;
        f.type = type;
        f.displayLabel = label;
        return f;
    }
    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
};

bool isTextType(FieldType t);
bool isIntegerType(FieldType t);
bool isNumericType(FieldType t);
bool isBlobType(FieldType t);

// Converts a value given by a caller to the field's type, cutting text to the field size.
// Null stays null. Throws zv::Error when the value cannot be converted.
QVariant coerceValue(const FieldDef &field, const QVariant &value);

// The value as the user sees it, with the regional settings in force; null gives "".
QString displayText(const FieldDef &field, const QVariant &value);

// Compares two values of one field: null first, then by type. Text compares by
// collation when caseInsensitive, else exactly.
int compareValues(const FieldDef &field, const QVariant &a, const QVariant &b, bool caseInsensitive = false);

// Orders text for sorting: letter case and accents matter only to break ties.
int compareText(const QString &a, const QString &b);
// The text without accents and in one case: compareText compares these first, a case-insensitive
// comparison only these. Sorting many rows makes it once per row instead of once per comparison.
QString collationKey(const QString &text);
// compareText for texts whose collation keys are already made.
int compareText(const QString &keyA, const QString &a, const QString &keyB, const QString &b);

} // namespace zv::data
