#pragma once

#include "platform/core/Decimal.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace zv::fb {

class Attachment;
class Transaction;

enum class ColumnType {
    SmallInt, Integer, BigInt, // scale 0
    Decimal,                   // NUMERIC/DECIMAL: an integer type with a negative scale
    Float, Double,
    Date, Time, Timestamp,
    Char, VarChar,
    Blob,
    Boolean,
    Unsupported // arrays and types newer than the client library
};

struct Column {
    QString name;     // field name in its table (empty for expressions)
    QString alias;    // the name the query gives the column
    QString relation; // table name, if any
    ColumnType type = ColumnType::Unsupported;
    int subType = 0;  // BLOB sub-type (1 = text)
    int scale = 0;    // decimals of a Decimal column, as a positive number
    int length = 0;   // bytes in the message
    int charsetId = 0;
    bool nullable = true;
};

// A prepared statement. Parameters are numbered from 0, in the order of the "?" marks; each is
// sent in the type of the value given (the server converts to the declared type). Results:
// execute(), then next() for each row. Text of CHAR columns comes without its blank padding
// (the padding is storage, not data; OCTETS columns are left as they are); VARCHAR as stored.
// Dates and times are day numbers (see zv::toDayNumber); TIME columns give the fraction only.
class Statement {
public:
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    ~Statement();

    bool isQuery() const; // returns rows through a cursor

    int parameterCount() const;
    void clearParameters(); // every parameter back to NULL
    void setNull(int index);
    void setInt64(int index, qint64 value);
    void setDecimal(int index, const Decimal &value);
    void setDouble(int index, double value);
    void setBool(int index, bool value);
    void setText(int index, const QString &value);
    // A BLOB parameter gets a new BLOB with these bytes; any other gets the bytes unconverted.
    void setBytes(int index, const QByteArray &value);
    // Sent as a date, a time or a timestamp as the parameter is declared (timestamp otherwise).
    void setDayNumber(int index, double dayNumber);

    // Runs the statement in `tx`. A query opens its cursor; a statement that returns one row
    // (EXECUTE PROCEDURE, INSERT ... RETURNING) makes that row available to one next().
    void execute(Transaction &tx);
    // Fetches the next row; false at the end (the cursor is then closed).
    bool next();
    void closeCursor();

    int columnCount() const;
    const Column &column(int index) const;
    int columnIndex(const QString &alias) const; // -1 if none, case-insensitive

    bool isNull(int index) const;
    qint64 toInt64(int index) const;
    Decimal toDecimal(int index) const;
    double toDouble(int index) const;
    bool toBool(int index) const;
    QString toText(int index) const;
    double toDayNumber(int index) const;
    // BLOB contents (read now, in the transaction of execute()) or the raw bytes of a text column.
    QByteArray toBytes(int index) const;

private:
    friend class Attachment;
    struct Impl;
    explicit Statement(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d;
};

} // namespace zv::fb
