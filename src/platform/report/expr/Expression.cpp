/*
 * Compiles and evaluates report expressions written in a Pascal-like language. Expression::compile
 * runs a recursive-descent Parser, which writes nodes straight into a Program: a flat node vector
 * whose children sit in a separate args vector, with constants and aggregates in their own tables.
 * Each new node is depth-checked, and it is folded when all its children are constants. Field and
 * variable references become indices interned in the caller's SymbolTable, which the Environment
 * resolves later. evaluate() walks the tree from root by recursion and wraps any Error with the
 * source and the object name.
 */
#include "platform/report/expr/Expression.h"

#include "platform/core/DayNumber.h"
#include "platform/core/Error.h"
#include "platform/core/NumberFormat.h"
#include "platform/report/expr/Functions.h"

#include <QDateTime>
#include <QVarLengthArray>

#include <cmath>

namespace zv::report {

namespace {

// Order matters: eval treats any op at or after Add as binary, apart from And and Or, which its
// first switch handles. Ops with other arities belong before Add.
enum class Op : quint8 {
    Const, Field, Var, SysVar, Aggregate, User, Builtin, Iif, Neg, Not,
    Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge
};

// Stored as the index of a Builtin node. Format has no entry in kBuiltins, so only the Format(...)
// syntax in identifier() produces it.
enum class Fn : quint8 {
    IntToStr, FloatToStr, CurrToStr, FormatFloat, FormatDateTime, DateToStr, TimeToStr,
    DateTimeToStr, Copy, Pos, Length, UpperCase, LowerCase, Trim, TrimLeft, TrimRight, Round,
    Trunc, Int, Frac, Abs, Sqrt, Power, StrToInt, StrToIntDef, StrToFloat, StrToDate, Now, Date,
    Time, YearOf, MonthOf, DayOf, DayOfWeek, EncodeDate, IncMonth, Chr, Ord, VarToStr, VarIsNull,
    ValidInt, ValidFloat, CompareText, Format
};

// minArgs and maxArgs are checked when the call is parsed, so builtin() reads its arguments
// without bounds checks; IncMonth is the one entry that takes a varying count.
struct BuiltinInfo {
    const char16_t *name;
    Fn fn;
    int minArgs;
    int maxArgs;
};

// Searched case-insensitively in order; the Ansi names share the Fn of their plain counterparts.
constexpr BuiltinInfo kBuiltins[] = {
    {u"IntToStr", Fn::IntToStr, 1, 1}, {u"FloatToStr", Fn::FloatToStr, 1, 1},
    {u"CurrToStr", Fn::CurrToStr, 1, 1}, {u"FormatFloat", Fn::FormatFloat, 2, 2},
    {u"FormatDateTime", Fn::FormatDateTime, 2, 2}, {u"DateToStr", Fn::DateToStr, 1, 1},
    {u"TimeToStr", Fn::TimeToStr, 1, 1}, {u"DateTimeToStr", Fn::DateTimeToStr, 1, 1},
    {u"Copy", Fn::Copy, 3, 3}, {u"Pos", Fn::Pos, 2, 2}, {u"Length", Fn::Length, 1, 1},
    {u"UpperCase", Fn::UpperCase, 1, 1}, {u"AnsiUpperCase", Fn::UpperCase, 1, 1},
    {u"LowerCase", Fn::LowerCase, 1, 1}, {u"AnsiLowerCase", Fn::LowerCase, 1, 1},
    {u"Trim", Fn::Trim, 1, 1}, {u"TrimLeft", Fn::TrimLeft, 1, 1}, {u"TrimRight", Fn::TrimRight, 1, 1},
    {u"Round", Fn::Round, 1, 1}, {u"Trunc", Fn::Trunc, 1, 1}, {u"Int", Fn::Int, 1, 1},
    {u"Frac", Fn::Frac, 1, 1}, {u"Abs", Fn::Abs, 1, 1}, {u"Sqrt", Fn::Sqrt, 1, 1},
    {u"Power", Fn::Power, 2, 2}, {u"StrToInt", Fn::StrToInt, 1, 1},
    {u"StrToIntDef", Fn::StrToIntDef, 2, 2}, {u"StrToFloat", Fn::StrToFloat, 1, 1},
    {u"StrToDate", Fn::StrToDate, 1, 1}, {u"Now", Fn::Now, 0, 0}, {u"Date", Fn::Date, 0, 0},
    {u"Time", Fn::Time, 0, 0}, {u"YearOf", Fn::YearOf, 1, 1}, {u"MonthOf", Fn::MonthOf, 1, 1},
    {u"DayOf", Fn::DayOf, 1, 1}, {u"DayOfWeek", Fn::DayOfWeek, 1, 1},
    {u"EncodeDate", Fn::EncodeDate, 3, 3}, {u"IncMonth", Fn::IncMonth, 1, 2},
    {u"Chr", Fn::Chr, 1, 1}, {u"Ord", Fn::Ord, 1, 1}, {u"VarToStr", Fn::VarToStr, 1, 1},
    {u"VarIsNull", Fn::VarIsNull, 1, 1}, {u"ValidInt", Fn::ValidInt, 1, 1},
    {u"ValidFloat", Fn::ValidFloat, 1, 1}, {u"CompareText", Fn::CompareText, 2, 2},
};

const BuiltinInfo *findBuiltin(QStringView name)
{
    for (const auto &b : kBuiltins)
        if (name.compare(QStringView(b.name), Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

struct SysVarName {
    const char16_t *name;
    SystemVariable var;
};

// Date and Time are also builtins. A bare name resolves here first, while Date() with parentheses
// reaches Fn::Date, which returns the same environment value. Names ending in '#' are reached
// through identifier()'s '#' check or inside <...>.
constexpr SysVarName kSystemVariables[] = {
    {u"Page", SystemVariable::Page}, {u"Page#", SystemVariable::PageNumber},
    {u"TotalPages", SystemVariable::TotalPages}, {u"TotalPages#", SystemVariable::TotalPagesNumber},
    {u"Line", SystemVariable::Line}, {u"Line#", SystemVariable::LineNumber},
    {u"Date", SystemVariable::Date}, {u"Time", SystemVariable::Time},
    {u"CopyName#", SystemVariable::CopyName},
};

std::optional<SystemVariable> findSystemVariable(QStringView name)
{
    for (const auto &s : kSystemVariables)
        if (name.compare(QStringView(s.name), Qt::CaseInsensitive) == 0)
            return s.var;
    return std::nullopt;
}

[[noreturn]] void divisionByZero()
{
    throw Error(QStringLiteral("Divisão por zero"));
}

// A product of two qint64 values fits in 128 bits, so the multiplication below cannot overflow.
__extension__ typedef __int128 i128;

// Exact product of two decimals when it fits; nullopt sends the caller to doubles.
std::optional<Decimal> multiplyExact(const Decimal &a, const Decimal &b)
{
    i128 p = i128(a.unscaled()) * b.unscaled();
    int scale = a.scale() + b.scale();
    while (scale > Decimal::kMaxScale) {
        // Dropping digits beyond the precision a decimal holds, half to even.
        const i128 q = p / 10, r = p % 10;
        // Example with one digit to drop: p = 135 gives q = 13 and r = 5 with q odd, so 14; p =
        // 125 gives 12; p = -135 gives q = -13 and r = -5, so -14, because division truncates
        // toward zero.
        p = q + ((r > 5 || r < -5 || ((r == 5 || r == -5) && (q % 2 != 0))) ? (p < 0 ? -1 : 1) : 0);
        --scale;
    }
    // If the rounded product is outside qint64 the result is nullopt, and arithmetic() computes it
    // as a double.
    if (p > std::numeric_limits<qint64>::max() || p < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Decimal(qint64(p), scale).normalized();
}

// Declared from narrowest to widest, so std::max of two kinds gives the kind the pair is computed
// in.
enum class NumKind { Integer, Decimal, Double };

// Null and Bool count as integers. Text counts as Integer when it reads as a whole number and as
// Double otherwise, never as Decimal. DateTime and other types count as Double.
NumKind numKind(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null: case Value::Type::Bool: case Value::Type::Integer: return NumKind::Integer;
    case Value::Type::Decimal: return NumKind::Decimal;
    case Value::Type::Text: {
        // Text in arithmetic is read as a number; whole numbers stay integers.
        bool ok = false;
        v.text().trimmed().toLongLong(&ok);
        return ok ? NumKind::Integer : NumKind::Double;
    }
    default: return NumKind::Double;
    }
}

// Add with a text operand concatenates before the null check, so 'a' plus a null value still gives
// a text. Without text, a null operand makes the result null. A date plus or minus a number stays
// a date, a date minus a date is a plain double difference, and other operators on dates go
// through the numeric path below.
Value arithmetic(Op op, const Value &a, const Value &b)
{
    if (op == Op::Add && (a.isText() || b.isText()))
        return Value::fromText(a.toString() + b.toString());
    if (a.isNull() || b.isNull())
        return Value();
    const bool dateA = a.type() == Value::Type::DateTime, dateB = b.type() == Value::Type::DateTime;
    if (dateA || dateB) {
        const double x = a.toDouble(), y = b.toDouble();
        switch (op) {
        case Op::Add: return Value::fromDateTime(x + y);
        case Op::Sub: return dateA && dateB ? Value::fromDouble(x - y) : Value::fromDateTime(x - y);
        default: break;
        }
    }
    const NumKind k = std::max(numKind(a), numKind(b));
    // div and mod convert both operands with toInteger, whatever their kinds.
    if (op == Op::IntDiv || op == Op::Mod) {
        const qint64 x = a.toInteger(), y = b.toInteger();
        if (y == 0)
            divisionByZero();
        // A divisor of -1 is answered without dividing: the quotient is -x and the remainder is 0.
        if (y == -1)
            return Value::fromInteger(op == Op::IntDiv ? qint64(0) - x : 0);
        return Value::fromInteger(op == Op::IntDiv ? x / y : x % y);
    }
    // '/' gives a double for every kind of operand: 7 / 2 is 3.5.
    if (op == Op::Div) {
        const double y = b.toDouble();
        if (y == 0)
            divisionByZero();
        return Value::fromDouble(a.toDouble() / y);
    }
    if (k == NumKind::Integer) {
        const qint64 x = a.toInteger(), y = b.toInteger();
        qint64 r = 0;
        const bool overflow = op == Op::Add ? __builtin_add_overflow(x, y, &r)
            : op == Op::Sub                 ? __builtin_sub_overflow(x, y, &r)
                                            : __builtin_mul_overflow(x, y, &r);
        // On overflow the integer result is dropped and the double path at the end gives the
        // answer, so the qint64 maximum plus 1 comes out as a double.
        if (!overflow)
            return Value::fromInteger(r);
    } else if (k == NumKind::Decimal) {
        const Decimal x = a.toDecimal(), y = b.toDecimal();
        if (op == Op::Mul) {
            if (const auto r = multiplyExact(x, y))
                return Value::fromDecimal(*r);
        } else if (std::max(x.scale(), y.scale()) <= Decimal::kMaxScale) {
            try {
                return Value::fromDecimal(op == Op::Add ? x + y : x - y);
            } catch (const Error &) {
                // Out of a decimal's range: the double below still gives an answer.
            }
        }
    }
    const double x = a.toDouble(), y = b.toDouble();
    return Value::fromDouble(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
}

// -1, 0, 1; null sorts before every value.
int compareValues(const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Two texts compare case-sensitively by code unit. A text against a number is compared in the
    // kind numKind picks, so text "10" against integer 9 goes through toInteger on both.
    if (a.isText() && b.isText()) {
        const int c = a.text().compare(b.text());
        return c < 0 ? -1 : c > 0;
    }
    const NumKind k = std::max(numKind(a), numKind(b));
    // Any DateTime operand sends the comparison to doubles.
    if (a.type() != Value::Type::DateTime && b.type() != Value::Type::DateTime) {
        if (k == NumKind::Integer) {
            const qint64 x = a.toInteger(), y = b.toInteger();
            return x < y ? -1 : x > y;
        }
        if (k == NumKind::Decimal) {
            const Decimal x = a.toDecimal(), y = b.toDecimal();
            return x < y ? -1 : x > y;
        }
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x > y;
}

// Null counts as logical, so a null left operand of and/or takes the short-circuit path and
// decides by its toBool.
bool isLogical(const Value &v)
{
    return v.type() == Value::Type::Bool || v.type() == Value::Type::Null;
}

double roundHalfEven(double v)
{
    // nearbyint rounds in the current floating-point mode, which is round-half-to-even by default:
    // 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(v);
}

QDateTime dateTimeOf(const Value &v)
{
    return fromDayNumber(v.toDayNumber());
}

// Format(pattern, [values]) in the Pascal way: %[-][width][.precision]type with the types
// d, u, x, e, f, g, n, m, s and "%%".
QString formatPascal(const QVarLengthArray<Value, 4> &a, const RegionalSettings &rs)
{
    // a[0] is the pattern and the values follow from a[1], used left to right; values left over
    // when the pattern ends are ignored. Example: '%-4d|%.3d' with 7 and -5 gives "7   |-005". The
    // first pads to width 4 on the right; the second zero-pads 5 to three digits and then adds the
    // sign.
    const QString pattern = a[0].toString(rs);
    QString out;
    qsizetype next = 1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const bool left = j < pattern.size() && pattern[j] == u'-';
        if (left)
            ++j;
        int width = 0;
        while (j < pattern.size() && pattern[j].isDigit())
            width = width * 10 + pattern[j++].digitValue();
        int precision = -1;
        if (j < pattern.size() && pattern[j] == u'.') {
            precision = 0;
            ++j;
            while (j < pattern.size() && pattern[j].isDigit())
                precision = precision * 10 + pattern[j++].digitValue();
        }
        // A '%' at the very end, or a width or precision above 1000, is rejected before any value
        // is read.
        if (j >= pattern.size() || width > 1000 || precision > 1000)
            throw Error(QStringLiteral("Formato inválido: %1").arg(pattern));
        if (next >= a.size())
            throw Error(QStringLiteral("Faltam valores para o formato: %1").arg(pattern));
        const Value &v = a[next++];
        const QChar type = pattern[j].toLower();
        QString piece;
        switch (type.unicode()) {
        case 'd': case 'u': {
            piece = QString::number(std::abs(v.toInteger()));
            if (precision > piece.size())
                piece = QString(precision - piece.size(), u'0') + piece;
            if (v.toInteger() < 0)
                piece.prepend(u'-');
            break;
        }
        // Prints the 64-bit two's-complement pattern in upper-case hex, so -1 gives sixteen F
        // digits.
        case 'x': piece = QString::number(quint64(v.toInteger()), 16).toUpper(); break;
        case 's': piece = precision >= 0 ? v.toString(rs).left(precision) : v.toString(rs); break;
        case 'g': piece = formatGeneral(v.toDouble(), rs); break;
        case 'e':
            piece = QString::number(v.toDouble(), 'E', precision < 0 ? 15 : precision).replace(u'.', rs.decimalSeparator);
            break;
        // f builds an ungrouped picture and n and m a grouped one, with two decimals unless a
        // precision is given. Integers and decimals are formatted as Decimal to stay exact.
        case 'f': case 'n': case 'm': {
            const int decimals = precision < 0 ? 2 : precision;
            QString picture = type == u'f' ? QStringLiteral("0") : QStringLiteral("#,##0");
            if (decimals > 0)
                picture += u'.' + QString(decimals, u'0');
            piece = v.type() == Value::Type::Decimal || v.type() == Value::Type::Integer
                ? formatNumber(v.toDecimal(), picture, rs)
                : formatNumber(v.toDouble(), picture, rs);
            break;
        }
        default: throw Error(QStringLiteral("Formato inválido: %1").arg(pattern));
        }
        // Width pads with spaces, on the right when '-' was given, and does not truncate.
        if (piece.size() < width)
            piece = left ? piece + QString(width - piece.size(), u' ') : QString(width - piece.size(), u' ') + piece;
        out += piece;
        i = j;
    }
    return out;
}

} // namespace

// ---- symbols -----------------------------------------------------------------------------------

int SymbolTable::field(const QString &dataSet, const QString &fieldName)
{
    // Returns the index of the matching (dataset, field) pair, compared case-insensitively, or
    // appends the pair and returns its new index; a Field node stores this index for
    // Environment::field.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].dataSet.compare(dataSet, Qt::CaseInsensitive) == 0
            && m_fields[i].field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    m_fields.append({dataSet, fieldName});
    return int(m_fields.size() - 1);
}

int SymbolTable::variable(const QString &name)
{
    // Interns variables the same way, so naming a new variable through <...> adds it.
    for (int i = 0; i < m_variables.size(); ++i)
        if (m_variables[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    m_variables.append(name);
    return int(m_variables.size() - 1);
}

// Looks up without adding, so identifier() can test a bare name without creating a variable for
// it.
bool SymbolTable::isVariable(QStringView name) const
{
    for (const auto &v : m_variables)
        if (v.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Value Environment::systemVariable(SystemVariable v)
{
    // Date is the day number of today's date. Time is the difference between the day numbers of
    // now and of today's date. Page and line counters come out as 0 from this method.
    const QDateTime now = QDateTime::currentDateTime();
    switch (v) {
    case SystemVariable::Date: return Value::fromDateTime(toDayNumber(now.date()));
    case SystemVariable::Time: return Value::fromDateTime(toDayNumber(now) - toDayNumber(now.date()));
    case SystemVariable::CopyName: return Value::fromText(QString());
    default: return Value::fromInteger(0);
    }
}

// ---- program ----------------------------------------------------------------------------------

struct Expression::Program {
    // Children are referred to by index: a node's children are args[firstArg] through
    // args[firstArg + argc - 1]. Children are created before their parent, so a child's index is
    // lower than its parent's. Folding appends a new constant node and leaves the folded node in
    // place, unreferenced.
    struct Node {
        Op op;
        quint8 argc = 0;
        int index = 0; // constant, symbol, aggregate, function or system variable
        int firstArg = 0; // into args
    };

    // The trimmed source, shown in error messages together with objectName.
    QString source;
    QString objectName;
    std::vector<Node> nodes;
    std::vector<int> args;
    std::vector<Value> constants;
    std::vector<Aggregate> aggregates;
    // Copied from the compile context and used for User nodes, so the registry has to exist
    // whenever such a node is evaluated.
    const FunctionRegistry *functions = nullptr;
    // The node evaluation starts from; it is -1 until the parser returns.
    int root = -1;

    int arg(const Node &n, int i) const { return args[size_t(n.firstArg + i)]; }

    // Evaluates the subtree at index by recursion, whose depth follows the tree height the parser
    // limits to kMaxDepth; self is passed to Environment::aggregate with the aggregate's index.
    Value eval(int index, Environment &env, const Expression &self) const
    {
        const Node &n = nodes[size_t(index)];
        switch (n.op) {
        case Op::Const: return constants[size_t(n.index)];
        case Op::Field: return env.field(n.index);
        case Op::Var: return env.variable(n.index);
        case Op::SysVar: return env.systemVariable(SystemVariable(n.index));
        case Op::Aggregate: return env.aggregate(self, n.index);
        // Only the chosen branch is evaluated, so an error or costly call in the other branch does
        // not run.
        case Op::Iif: {
            const Value c = eval(arg(n, 0), env, self);
            return eval(arg(n, c.toBool() ? 1 : 2), env, self);
        }
        case Op::Neg: {
            const Value v = eval(arg(n, 0), env, self);
            switch (v.type()) {
            case Value::Type::Null: return v;
            case Value::Type::Integer:
                // The smallest qint64 has no positive counterpart, so its negation is computed as
                // a double.
                if (v.toInteger() != std::numeric_limits<qint64>::min())
                    return Value::fromInteger(-v.toInteger());
                return Value::fromDouble(-v.toDouble());
            case Value::Type::Decimal: return Value::fromDecimal(-v.toDecimal());
            default: return Value::fromDouble(-v.toDouble());
            }
        }
        case Op::Not: {
            const Value v = eval(arg(n, 0), env, self);
            if (v.isNull())
                return v;
            // On an integer, not is a bitwise complement: not 0 gives -1.
            if (v.type() == Value::Type::Integer)
                return Value::fromInteger(~v.toInteger());
            return Value::fromBool(!v.toBool());
        }
        case Op::And: case Op::Or: {
            const Value a = eval(arg(n, 0), env, self);
            if (isLogical(a)) {
                // Short-circuit, as the Pascal dialect of the layouts does by default.
                const bool x = a.toBool();
                if (n.op == Op::And && !x)
                    return Value::fromBool(false);
                if (n.op == Op::Or && x)
                    return Value::fromBool(true);
                return Value::fromBool(eval(arg(n, 1), env, self).toBool());
            }
            // A non-logical left operand makes and/or bitwise on both integers: 6 and 3 gives 2,
            // and 6 or 3 gives 7. With a logical left operand the result is a Bool taken from the
            // right operand's toBool.
            const Value b = eval(arg(n, 1), env, self);
            return Value::fromInteger(n.op == Op::And ? (a.toInteger() & b.toInteger())
                                                      : (a.toInteger() | b.toInteger()));
        }
        default: break;
        }
        // Both operands are evaluated first. Comparisons go through compareValues, so null is less
        // than any value and null = null is true.
        if (n.op >= Op::Add) {
            const Value a = eval(arg(n, 0), env, self);
            const Value b = eval(arg(n, 1), env, self);
            switch (n.op) {
            case Op::Eq: return Value::fromBool(compareValues(a, b) == 0);
            case Op::Ne: return Value::fromBool(compareValues(a, b) != 0);
            case Op::Lt: return Value::fromBool(compareValues(a, b) < 0);
            case Op::Le: return Value::fromBool(compareValues(a, b) <= 0);
            case Op::Gt: return Value::fromBool(compareValues(a, b) > 0);
            case Op::Ge: return Value::fromBool(compareValues(a, b) >= 0);
            case Op::Xor:
                if (isLogical(a) && isLogical(b))
                    return Value::fromBool(a.toBool() != b.toBool());
                return Value::fromInteger(a.toInteger() ^ b.toInteger());
            // Shift counts are masked to 0..63 and the value is shifted as unsigned, so shr fills
            // with zeros: -1 shr 60 gives 15, and 1 shl 64 gives 1.
            case Op::Shl: return Value::fromInteger(qint64(quint64(a.toInteger()) << (b.toInteger() & 63)));
            case Op::Shr: return Value::fromInteger(qint64(quint64(a.toInteger()) >> (b.toInteger() & 63)));
            default: return arithmetic(n.op, a, b);
            }
        }
        // Calls evaluate every argument first, left to right, and up to four are held without a
        // heap allocation.
        QVarLengthArray<Value, 4> values;
        for (int i = 0; i < n.argc; ++i)
            values.append(eval(arg(n, i), env, self));
        if (n.op == Op::User)
            return functions->call(n.index, std::span<const Value>(values.data(), size_t(values.size())));
        return builtin(Fn(n.index), values, env);
    }

    // Argument counts were checked at parse time, so each a[i] a case reads exists; text
    // conversions use the current regional settings.
    static Value builtin(Fn fn, const QVarLengthArray<Value, 4> &a, Environment &env)
    {
        const RegionalSettings &rs = RegionalSettings::current();
        switch (fn) {
        case Fn::IntToStr: return Value::fromText(QString::number(a[0].toInteger()));
        case Fn::FloatToStr: return Value::fromText(formatGeneral(a[0].toDouble(), rs));
        // The value is brought to four decimals before general formatting.
        case Fn::CurrToStr: return Value::fromText(formatGeneral(a[0].toDecimal().withScale(4), rs));
        case Fn::FormatFloat:
            if (a[1].type() == Value::Type::Decimal || a[1].type() == Value::Type::Integer)
                return Value::fromText(formatNumber(a[1].toDecimal(), a[0].toString(), rs));
            return Value::fromText(formatNumber(a[1].toDouble(), a[0].toString(), rs));
        case Fn::FormatDateTime: return Value::fromText(formatDateTime(a[0].toString(), dateTimeOf(a[1]), rs));
        case Fn::DateToStr: return Value::fromText(formatShortDate(dateTimeOf(a[0]).date(), rs));
        case Fn::TimeToStr: return Value::fromText(formatDateTime(u"hh:nn:ss", dateTimeOf(a[0]), rs));
        case Fn::DateTimeToStr: return Value::fromText(Value::fromDateTime(a[0].toDayNumber()).toString(rs));
        // Copy is 1-based and a start below 1 counts as 1, so Copy('abcdef', 0, 3) gives "abc". A
        // start past the end, or a count of 0 or less, gives an empty text.
        case Fn::Copy: {
            const QString s = a[0].toString(rs);
            const qint64 from = std::max<qint64>(a[1].toInteger(), 1) - 1;
            const qint64 count = a[2].toInteger();
            if (from >= s.size() || count <= 0)
                return Value::fromText(QString());
            return Value::fromText(s.mid(qsizetype(from), qsizetype(std::min<qint64>(count, s.size()))));
        }
        case Fn::Pos: {
            const QString sub = a[0].toString(rs);
            if (sub.isEmpty())
                return Value::fromInteger(0);
            // Gives a 1-based position, and 0 when the text is absent because indexOf's -1 becomes
            // 0; an empty search text also gives 0.
            return Value::fromInteger(a[1].toString(rs).indexOf(sub) + 1);
        }
        case Fn::Length: return Value::fromInteger(a[0].toString(rs).size());
        case Fn::UpperCase: return Value::fromText(a[0].toString(rs).toUpper());
        case Fn::LowerCase: return Value::fromText(a[0].toString(rs).toLower());
        case Fn::Trim: return Value::fromText(a[0].toString(rs).trimmed());
        // Strips every character up to U+0020, control characters included, which differs from
        // Trim's isSpace test.
        case Fn::TrimLeft: {
            const QString s = a[0].toString(rs);
            qsizetype i = 0;
            while (i < s.size() && s[i] <= u' ')
                ++i;
            return Value::fromText(s.mid(i));
        }
        case Fn::TrimRight: {
            QString s = a[0].toString(rs);
            qsizetype n = s.size();
            while (n > 0 && s[n - 1] <= u' ')
                --n;
            s.truncate(n);
            return Value::fromText(s);
        }
        case Fn::Round:
            // Decimals round half to even exactly; doubles round through roundHalfEven and become
            // an integer through a double Value.
            if (a[0].type() == Value::Type::Decimal)
                return Value::fromInteger(a[0].toDecimal().withScale(0, Decimal::Rounding::HalfEven).unscaled());
            return Value::fromInteger(Value::fromDouble(roundHalfEven(a[0].toDouble())).toInteger());
        case Fn::Trunc:
            if (a[0].type() == Value::Type::Decimal)
                return Value::fromInteger(a[0].toDecimal().integerPart());
            return Value::fromInteger(Value::fromDouble(std::trunc(a[0].toDouble())).toInteger());
        // Int and Frac return doubles and keep the sign: Frac(-1.25) is -0.25.
        case Fn::Int: return Value::fromDouble(std::trunc(a[0].toDouble()));
        case Fn::Frac: {
            const double v = a[0].toDouble();
            return Value::fromDouble(v - std::trunc(v));
        }
        // Abs keeps the operand's type for integers and decimals; any other type comes back as a
        // double.
        case Fn::Abs:
            switch (a[0].type()) {
            case Value::Type::Integer: return Value::fromInteger(std::abs(a[0].toInteger()));
            case Value::Type::Decimal: {
                const Decimal d = a[0].toDecimal();
                return Value::fromDecimal(d.sign() < 0 ? -d : d);
            }
            default: return Value::fromDouble(std::fabs(a[0].toDouble()));
            }
        case Fn::Sqrt: return Value::fromDouble(std::sqrt(a[0].toDouble()));
        case Fn::Power: return Value::fromDouble(std::pow(a[0].toDouble(), a[1].toDouble()));
        case Fn::StrToInt: {
            const auto v = parseInt32(a[0].toString(rs));
            if (!v)
                throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(a[0].toString(rs)));
            return Value::fromInteger(*v);
        }
        case Fn::StrToIntDef: {
            const auto v = parseInt32(a[0].toString(rs));
            // The second argument is the result when the text does not parse.
            return v ? Value::fromInteger(*v) : Value::fromInteger(a[1].toInteger());
        }
        case Fn::StrToFloat: {
            const auto v = parseFloatText(a[0].toString(rs), rs);
            if (!v)
                throw Error(QStringLiteral("'%1' não é um valor numérico válido").arg(a[0].toString(rs)));
            return Value::fromDouble(*v);
        }
        case Fn::StrToDate: {
            const auto d = parseShortDate(a[0].toString(rs), rs);
            if (!d)
                throw Error(QStringLiteral("'%1' não é uma data válida").arg(a[0].toString(rs)));
            return Value::fromDateTime(toDayNumber(*d));
        }
        case Fn::Now: return Value::fromDateTime(toDayNumber(QDateTime::currentDateTime()));
        // Date and Time read the same environment values as the bare names, while Now reads the
        // clock directly; all three are kept out of constant folding.
        case Fn::Date: return env.systemVariable(SystemVariable::Date);
        case Fn::Time: return env.systemVariable(SystemVariable::Time);
        case Fn::YearOf: return Value::fromInteger(dateTimeOf(a[0]).date().year());
        case Fn::MonthOf: return Value::fromInteger(dateTimeOf(a[0]).date().month());
        case Fn::DayOf: return Value::fromInteger(dateTimeOf(a[0]).date().day());
        case Fn::DayOfWeek: // Sunday is 1
            // QDate numbers Monday 1 to Sunday 7, and % 7 + 1 maps Sunday to 1, Monday to 2 and
            // Saturday to 7.
            return Value::fromInteger(dateTimeOf(a[0]).date().dayOfWeek() % 7 + 1);
        case Fn::EncodeDate: {
            const QDate d(int(a[0].toInteger()), int(a[1].toInteger()), int(a[2].toInteger()));
            if (!d.isValid())
                throw Error(QStringLiteral("Data inválida"));
            return Value::fromDateTime(toDayNumber(d));
        }
        case Fn::IncMonth: {
            const double day = a[0].toDayNumber();
            const QDateTime dt = fromDayNumber(day);
            const int months = a.size() > 1 ? int(a[1].toInteger()) : 1;
            // The months are added to the date alone, and the time of day is added back from the
            // fractional part of the day number; the count defaults to 1.
            return Value::fromDateTime(toDayNumber(dt.date().addMonths(months)) + (day - std::floor(day)));
        }
        // The code is cut to 16 bits, one UTF-16 unit.
        case Fn::Chr: return Value::fromText(QString(QChar(char16_t(a[0].toInteger()))));
        case Fn::Ord: {
            const QString s = a[0].toString(rs);
            return Value::fromInteger(s.isEmpty() ? 0 : s[0].unicode());
        }
        case Fn::VarToStr: return Value::fromText(a[0].toString(rs));
        case Fn::VarIsNull: return Value::fromBool(a[0].isNull());
        case Fn::ValidInt: return Value::fromBool(parseInt32(a[0].toString(rs)).has_value());
        case Fn::ValidFloat: return Value::fromBool(parseFloatText(a[0].toString(rs), rs).has_value());
        case Fn::Format: return Value::fromText(formatPascal(a, rs));
        case Fn::CompareText: {
            const int c = a[0].toString(rs).compare(a[1].toString(rs), Qt::CaseInsensitive);
            // Returns QString::compare's value as it is (negative, zero or positive), not only -1,
            // 0 or 1.
            return Value::fromInteger(c);
        }
        }
        return Value();
    }

    QString context() const
    {
        return objectName.isEmpty() ? QStringLiteral("na expressão \"%1\"").arg(source)
                                    : QStringLiteral("na expressão \"%1\" de %2").arg(source, objectName);
    }
};

// ---- parser -----------------------------------------------------------------------------------

namespace {

// Recursive descent with one method per precedence level, from loosest to tightest: expression
// (comparisons), simple (+, -, or, xor), term (*, /, div, mod, and, shl, shr), factor (unary not,
// - and +) and primary. Each binary level is left-associative, and nodes go into the Program as
// they are recognised.
class Parser {
public:
    // m_s refers to the Program's source, which has to stay alive and unchanged while parsing.
    Parser(Expression::Program &p, const CompileContext &ctx) : m_p(p), m_ctx(ctx), m_s(p.source) {}

    int parse()
    {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("expressão vazia"));
        const int root = expression();
        skipBlanks();
        // Input left over after a complete expression is an error, and the message quotes up to
        // ten characters of it.
        if (!atEnd())
            fail(QStringLiteral("texto inesperado \"%1\"").arg(m_s.mid(m_pos, 10)));
        return root;
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        // The position in the message is 1-based and is wherever m_pos stands; some callers rewind
        // m_pos first, so the message points at a name's start.
        const QString where = m_ctx.objectName.isEmpty() ? QString() : QStringLiteral(" de %1").arg(m_ctx.objectName);
        throw Error(QStringLiteral("Erro na expressão \"%1\"%2: %3 (posição %4)")
                        .arg(m_s, where, why)
                        .arg(m_pos + 1));
    }

    bool atEnd() const { return m_pos >= m_s.size(); }
    // Past the end this returns a null QChar, which matches no test, so lookahead needs no bounds
    // check of its own.
    QChar peek(qsizetype ahead = 0) const { return m_pos + ahead < m_s.size() ? m_s[m_pos + ahead] : QChar(); }

    void skipBlanks()
    {
        while (!atEnd() && m_s[m_pos].isSpace())
            ++m_pos;
    }

    static bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
    static bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    // The next word, without consuming it ("" when no word follows).
    QStringView peekWord() const
    {
        qsizetype i = m_pos;
        if (i >= m_s.size() || !isIdentStart(m_s[i]))
            return {};
        while (i < m_s.size() && isIdentPart(m_s[i]))
            ++i;
        return QStringView(m_s).mid(m_pos, i - m_pos);
    }

    // The whole following word must equal the keyword, so a name such as orders is not read as the
    // keyword or.
    bool acceptKeyword(QStringView word)
    {
        skipBlanks();
        const QStringView w = peekWord();
        if (w.isEmpty() || w.compare(word, Qt::CaseInsensitive) != 0)
            return false;
        m_pos += w.size();
        return true;
    }

    bool accept(QStringView symbol)
    {
        skipBlanks();
        // Symbols match as a plain prefix, so callers try longer symbols before their prefixes.
        if (QStringView(m_s).mid(m_pos).startsWith(symbol)) {
            m_pos += symbol.size();
            return true;
        }
        return false;
    }

    void expect(QStringView symbol)
    {
        if (!accept(symbol))
            fail(atEnd() ? QStringLiteral("esperado \"%1\" e encontrado o fim").arg(symbol.toString())
                         : QStringLiteral("esperado \"%1\"").arg(symbol.toString()));
    }

    int node(Op op, std::initializer_list<int> children, int index = 0)
    {
        // Goes through call(), so each node made here is depth-checked and folded.
        return call(op, index, QList<int>(children));
    }

    // Evaluation recurses over the tree, so its depth is bounded here, where a clear message
    // can still be given.
    void checkDepth(const QList<int> &children)
    {
        // A node's height is one more than its tallest child's. The entry is stored under the
        // index the node is about to get, so this runs before the push. For a + b * c the leaves
        // are 1, b * c is 2 and + is 3.
        int depth = 1;
        for (int c : children)
            depth = std::max(depth, m_depth[size_t(c)] + 1);
        if (depth > kMaxDepth)
            fail(QStringLiteral("expressão complexa demais"));
        m_depth.resize(m_p.nodes.size() + 1, 1);
        m_depth[m_p.nodes.size()] = depth;
    }

    int constant(Value v)
    {
        // A constant is a leaf of height 1 and is not folded further.
        m_depth.resize(m_p.nodes.size() + 1, 1);
        m_depth[m_p.nodes.size()] = 1;
        m_p.constants.push_back(std::move(v));
        m_p.nodes.push_back({Op::Const, 0, int(m_p.constants.size() - 1), 0});
        return int(m_p.nodes.size() - 1);
    }

    // Computes operators and pure functions of constants once, at compile time.
    int fold(int index)
    {
        const auto n = m_p.nodes[size_t(index)];
        // Nodes that read the environment or call user functions are left alone, as are Now, Date
        // and Time, whose values change between evaluations.
        if (n.op == Op::Const || n.op == Op::Field || n.op == Op::Var || n.op == Op::SysVar
            || n.op == Op::Aggregate || n.op == Op::User)
            return index;
        if (n.op == Op::Builtin && (Fn(n.index) == Fn::Now || Fn(n.index) == Fn::Date || Fn(n.index) == Fn::Time))
            return index;
        // Folding goes bottom-up through call(): in 2 * 3 + 1 the product becomes the constant 6
        // first, so the sum then has two constant children and becomes 7.
        for (int i = 0; i < n.argc; ++i)
            if (m_p.nodes[size_t(m_p.args[size_t(n.firstArg + i)])].op != Op::Const)
                return index;
        // Only field() is supplied; a node whose children are all constants does not reach fields,
        // variables or aggregates.
        struct NoEnvironment : Environment {
            Value field(int) override { return Value(); }
        } none;
        try {
            // self is read only by Aggregate nodes, and those are not folded.
            Expression dummy;
            const Value v = m_p.eval(index, none, dummy);
            return constant(v);
        } catch (const Error &) {
            return index; // the error comes when the value is needed, with its context
        }
    }

    int expression()
    {
        int left = simple();
        for (;;) {
            Op op;
            // Two-character operators are tried before their one-character prefixes. Comparisons
            // bind loosest, so x = 1 or y = 2 groups as (x = (1 or y)) = 2, and each comparison
            // needs its own parentheses.
            if (accept(u"<>")) op = Op::Ne;
            else if (accept(u"<=")) op = Op::Le;
            else if (accept(u">=")) op = Op::Ge;
            else if (accept(u"=")) op = Op::Eq;
            else if (accept(u"<")) op = Op::Lt;
            else if (accept(u">")) op = Op::Gt;
            else return left;
            left = node(op, {left, simple()});
        }
    }

    int simple()
    {
        int left = term();
        for (;;) {
            Op op;
            if (accept(u"+")) op = Op::Add;
            else if (accept(u"-")) op = Op::Sub;
            else if (acceptKeyword(u"or")) op = Op::Or;
            else if (acceptKeyword(u"xor")) op = Op::Xor;
            else return left;
            left = node(op, {left, term()});
        }
    }

    int term()
    {
        int left = factor();
        for (;;) {
            Op op;
            if (accept(u"*")) op = Op::Mul;
            else if (accept(u"/")) op = Op::Div;
            else if (acceptKeyword(u"div")) op = Op::IntDiv;
            else if (acceptKeyword(u"mod")) op = Op::Mod;
            else if (acceptKeyword(u"and")) op = Op::And;
            else if (acceptKeyword(u"shl")) op = Op::Shl;
            else if (acceptKeyword(u"shr")) op = Op::Shr;
            else return left;
            // and binds as tightly as *, so a and b = c groups as (a and b) = c.
            left = node(op, {left, factor()});
        }
    }

    int factor()
    {
        // Counts nesting of unary operators and parentheses. These recurse before their nodes
        // exist, so checkDepth cannot bound them yet.
        struct Nesting {
            int &level;
            explicit Nesting(int &l) : level(l) { ++level; }
            ~Nesting() { --level; }
        } nesting(m_nesting);
        if (m_nesting > kMaxDepth)
            fail(QStringLiteral("expressão complexa demais"));
        if (acceptKeyword(u"not"))
            return node(Op::Not, {factor()});
        // Unary minus takes the next factor only, so -2 * 3 is (-2) * 3. A minus before a constant
        // folds into a negative constant, and unary + adds no node.
        if (accept(u"-"))
            return node(Op::Neg, {factor()});
        if (accept(u"+"))
            return factor();
        return primary();
    }

    int primary()
    {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("esperado um valor e encontrado o fim"));
        const QChar c = peek();
        // The first character picks the form: a digit, a '.' before a digit, or '$' for a number;
        // a quote or '#' for text; '(' for a nested expression; '<' for a reference; a letter or
        // '_' for a name. A '<' reaches here only where a value is expected, so it does not clash
        // with the less-than operator.
        if (c.isDigit() || (c == u'.' && peek(1).isDigit()) || c == u'$')
            return number();
        if (c == u'\'' || c == u'#')
            return stringLiteral();
        if (c == u'(') {
            ++m_pos;
            const int inner = expression();
            expect(u")");
            return inner;
        }
        if (c == u'<')
            return reference();
        if (isIdentStart(c))
            return identifier();
        fail(QStringLiteral("caractere inesperado '%1'").arg(c));
    }

    int number()
    {
        const qsizetype start = m_pos;
        // '$' starts a hexadecimal integer: $FF gives 255, and a '$' with no digits fails to
        // convert and is an error.
        if (peek() == u'$') {
            ++m_pos;
            while (!atEnd() && (peek().isDigit() || (peek().toLower() >= u'a' && peek().toLower() <= u'f')))
                ++m_pos;
            bool ok = false;
            const qint64 v = QStringView(m_s).mid(start + 1, m_pos - start - 1).toLongLong(&ok, 16);
            if (!ok)
                fail(QStringLiteral("número hexadecimal inválido"));
            return constant(Value::fromInteger(v));
        }
        while (!atEnd() && peek().isDigit())
            ++m_pos;
        bool fraction = false;
        if (peek() == u'.' && peek(1).isDigit()) {
            fraction = true;
            ++m_pos;
            while (!atEnd() && peek().isDigit())
                ++m_pos;
        }
        bool exponent = false;
        if ((peek() == u'e' || peek() == u'E')
            && (peek(1).isDigit() || ((peek(1) == u'+' || peek(1) == u'-') && peek(2).isDigit()))) {
            exponent = true;
            m_pos += 2;
            while (!atEnd() && peek().isDigit())
                ++m_pos;
        }
        // A letter, digit or '_' right after a number, as in 12abc, is an error rather than the
        // start of a name.
        if (!atEnd() && isIdentPart(peek()))
            fail(QStringLiteral("número inválido"));
        const QStringView text = QStringView(m_s).mid(start, m_pos - start);
        // Whole numbers that fit a qint64 become integers, and numbers with a fraction become
        // decimals when their scale fits. An exponent, an oversized integer or a fraction with too
        // many digits gives a double.
        if (!exponent) {
            if (!fraction) {
                bool ok = false;
                const qint64 v = text.toLongLong(&ok);
                if (ok)
                    return constant(Value::fromInteger(v));
            } else if (const auto d = Decimal::fromString(text); d && d->scale() <= Decimal::kMaxScale) {
                // Literals with decimals stay exact, so 0.1 + 0.2 = 0.3.
                return constant(Value::fromDecimal(*d));
            }
        }
        return constant(Value::fromDouble(text.toDouble()));
    }

    // Quoted pieces and #code characters may follow each other with nothing between them. A
    // doubled quote inside a piece is one quote, so 'It''s' gives It's.
    int stringLiteral()
    {
        QString text;
        for (;;) {
            if (peek() == u'\'') {
                ++m_pos;
                for (;;) {
                    if (atEnd())
                        fail(QStringLiteral("texto sem o apóstrofo final"));
                    const QChar ch = m_s[m_pos++];
                    if (ch == u'\'') {
                        if (peek() == u'\'') {
                            text += u'\'';
                            ++m_pos;
                            continue;
                        }
                        break;
                    }
                    text += ch;
                }
            } else if (peek() == u'#') {
                ++m_pos;
                const qsizetype start = m_pos;
                while (!atEnd() && peek().isDigit())
                    ++m_pos;
                bool ok = false;
                const uint code = QStringView(m_s).mid(start, m_pos - start).toUInt(&ok);
                // The code must fit one UTF-16 unit, and a '#' with no digits is an error.
                if (!ok || code > 0xFFFF)
                    fail(QStringLiteral("código de caractere inválido"));
                text += QChar(char16_t(code));
            } else {
                return constant(Value::fromText(text));
            }
        }
    }

    int fieldNode(const QString &dataSet, const QString &field)
    {
        // Without a symbol table, field references are rejected with an error.
        if (!m_ctx.symbols)
            fail(QStringLiteral("campos não podem ser usados aqui"));
        return node(Op::Field, {}, m_ctx.symbols->field(dataSet, field));
    }

    // <Dataset."Field">, <Variable>, <Page#>
    int reference()
    {
        // Scans to the first '>' outside double quotes, so a quoted field name may contain '>'.
        const qsizetype open = m_pos++;
        bool quoted = false;
        while (!atEnd() && (quoted || peek() != u'>')) {
            if (peek() == u'"')
                quoted = !quoted;
            ++m_pos;
        }
        if (atEnd()) {
            m_pos = open;
            fail(QStringLiteral("falta o \">\" que fecha a referência"));
        }
        const QString inner = m_s.mid(open + 1, m_pos - open - 1).trimmed();
        ++m_pos;
        const qsizetype dot = inner.indexOf(QLatin1String(".\""));
        // <Orders."Total Value"> gives dataset Orders and field Total Value; the field is the text
        // between '."' and the final quote.
        if (dot > 0 && inner.endsWith(u'"'))
            return fieldNode(inner.left(dot).trimmed(), inner.mid(dot + 2, inner.size() - dot - 3));
        if (const auto sv = findSystemVariable(inner))
            return node(Op::SysVar, {}, int(*sv));
        if (inner.isEmpty())
            fail(QStringLiteral("referência vazia"));
        const qsizetype plainDot = inner.indexOf(u'.');
        // An unquoted dataset.field may not contain spaces. A reference that fails every test
        // becomes a variable, added to the symbol table if it is new.
        if (plainDot > 0 && !inner.contains(u' '))
            return fieldNode(inner.left(plainDot), inner.mid(plainDot + 1));
        if (!m_ctx.symbols)
            fail(QStringLiteral("variáveis não podem ser usadas aqui"));
        return node(Op::Var, {}, m_ctx.symbols->variable(inner));
    }

    QList<int> arguments()
    {
        QList<int> list;
        // Called after '(' has been consumed; an immediate ')' gives an empty list.
        if (accept(u")"))
            return list;
        do
            list.append(expression());
        while (accept(u","));
        expect(u")");
        return list;
    }

    int call(Op op, int index, const QList<int> &list)
    {
        // argc is a quint8, so a call with more than 255 arguments is rejected before it is
        // stored.
        if (list.size() > 255)
            fail(QStringLiteral("argumentos demais"));
        checkDepth(list);
        Expression::Program::Node n{op, quint8(list.size()), index, int(m_p.args.size())};
        // A call's arguments are appended together after their own subtrees were built, so each
        // node's args form one contiguous run.
        for (int c : list)
            m_p.args.push_back(c);
        m_p.nodes.push_back(n);
        return fold(int(m_p.nodes.size() - 1));
    }

    int aggregate(Aggregate::Function fn, const QString &name)
    {
        Aggregate a;
        a.function = fn;
        // The forms are SUM(expr[, Band[, flags]]) and the like, and COUNT(Band[, flags]). The
        // argument is compiled into the same Program, but no node points to it;
        // evaluateAggregateArgument evaluates it from its index.
        if (fn != Aggregate::Function::Count)
            a.argument = expression();
        // COUNT reads the band name straight after '(', and the other aggregates only after a
        // comma; COUNT without a band word is an error.
        if (fn != Aggregate::Function::Count ? accept(u",") : true) {
            skipBlanks();
            const QStringView band = peekWord();
            if (!band.isEmpty()) {
                a.band = band.toString();
                m_pos += band.size();
            } else if (fn == Aggregate::Function::Count) {
                fail(QStringLiteral("%1 pede o nome de uma banda de dados").arg(name));
            }
            if (accept(u",")) {
                const int flags = expression();
                const auto &flagNode = m_p.nodes[size_t(flags)];
                // Flags must fold to a constant, so 1 + 2 is accepted as 3, while a field
                // reference is refused.
                if (flagNode.op != Op::Const)
                    fail(QStringLiteral("as opções de %1 devem ser um número").arg(name));
                a.flags = int(m_p.constants[size_t(flagNode.index)].toInteger());
            }
        }
        expect(u")");
        m_p.aggregates.push_back(a);
        return node(Op::Aggregate, {}, int(m_p.aggregates.size() - 1));
    }

    int identifier()
    {
        // Names resolve in this order: True, False, Null and nil; then dataset.field; then a call,
        // tried as aggregate, Format, IIF, user function and builtin; then a bare name, tried as
        // system variable, known variable, user function without parameters and builtin without
        // arguments. So a user function hides a builtin of the same name.
        const qsizetype start = m_pos;
        QString name = peekWord().toString();
        m_pos += name.size();
        // Page#, Line#, TotalPages#: the mark belongs to the name.
        if (peek() == u'#' && findSystemVariable(QString(name + u'#'))) {
            name += u'#';
            ++m_pos;
        }
        if (name.compare(u"True", Qt::CaseInsensitive) == 0)
            return constant(Value::fromBool(true));
        if (name.compare(u"False", Qt::CaseInsensitive) == 0)
            return constant(Value::fromBool(false));
        if (name.compare(u"Null", Qt::CaseInsensitive) == 0 || name.compare(u"nil", Qt::CaseInsensitive) == 0)
            return constant(Value());
        skipBlanks();
        if (peek() == u'.') {
            ++m_pos;
            skipBlanks();
            // After the dot the field is either a quoted name, which may hold spaces, or a plain
            // word.
            if (peek() == u'"') {
                const qsizetype close = m_s.indexOf(u'"', m_pos + 1);
                if (close < 0)
                    fail(QStringLiteral("nome de campo sem as aspas finais"));
                const QString field = m_s.mid(m_pos + 1, close - m_pos - 1);
                m_pos = close + 1;
                return fieldNode(name, field);
            }
            const QString field = peekWord().toString();
            if (field.isEmpty())
                fail(QStringLiteral("esperado o nome de um campo depois de \"%1.\"").arg(name));
            m_pos += field.size();
            return fieldNode(name, field);
        }
        if (peek() == u'(') {
            ++m_pos;
            static const std::pair<const char16_t *, Aggregate::Function> aggregates[] = {
                {u"SUM", Aggregate::Function::Sum}, {u"AVG", Aggregate::Function::Avg},
                {u"MIN", Aggregate::Function::Min}, {u"MAX", Aggregate::Function::Max},
                {u"COUNT", Aggregate::Function::Count}};
            for (const auto &[aggName, fn] : aggregates)
                if (name.compare(QStringView(aggName), Qt::CaseInsensitive) == 0)
                    return aggregate(fn, name.toUpper());
            if (name.compare(u"Format", Qt::CaseInsensitive) == 0) {
                // Format('%d de %d', [a, b]): the values come in square brackets.
                QList<int> list{expression()};
                expect(u",");
                expect(u"[");
                if (!accept(u"]")) {
                    do
                        list.append(expression());
                    while (accept(u","));
                    expect(u"]");
                }
                expect(u")");
                return call(Op::Builtin, int(Fn::Format), list);
            }
            if (name.compare(u"IIF", Qt::CaseInsensitive) == 0) {
                const QList<int> list = arguments();
                if (list.size() != 3)
                    failArguments(name, 3, 3, int(list.size()));
                const auto &cond = m_p.nodes[size_t(list[0])];
                // Both branches have already been parsed, so a syntax error in the unused one
                // still fails the compile; the unused nodes stay in the Program, unreferenced.
                if (cond.op == Op::Const) // a constant condition picks its branch now
                    return list[m_p.constants[size_t(cond.index)].toBool() ? 1 : 2];
                return call(Op::Iif, 0, list);
            }
            if (m_ctx.functions) {
                const int user = m_ctx.functions->indexOf(name);
                if (user >= 0) {
                    const QList<int> list = arguments();
                    // A user function takes exactly its declared parameter count.
                    const int expected = m_ctx.functions->functions()[user].parameterCount;
                    if (list.size() != expected)
                        failArguments(name, expected, expected, int(list.size()));
                    return call(Op::User, user, list);
                }
            }
            if (const auto *b = findBuiltin(name)) {
                const QList<int> list = arguments();
                if (list.size() < b->minArgs || list.size() > b->maxArgs)
                    failArguments(name, b->minArgs, b->maxArgs, int(list.size()));
                return call(Op::Builtin, int(b->fn), list);
            }
            // Rewinding makes the error position point at the start of the name.
            m_pos = start;
            fail(QStringLiteral("função desconhecida \"%1\"").arg(name));
        }
        if (const auto sv = findSystemVariable(name))
            return node(Op::SysVar, {}, int(*sv));
        if (m_ctx.symbols && m_ctx.symbols->isVariable(name))
            return node(Op::Var, {}, m_ctx.symbols->variable(name));
        if (m_ctx.functions) {
            const int user = m_ctx.functions->indexOf(name);
            // A bare name calls a user function only when the function has no parameters.
            if (user >= 0 && m_ctx.functions->functions()[user].parameterCount == 0)
                return call(Op::User, user, {});
        }
        if (const auto *b = findBuiltin(name); b && b->minArgs == 0)
            return call(Op::Builtin, int(b->fn), {});
        m_pos = start;
        fail(QStringLiteral("nome desconhecido \"%1\"").arg(name));
    }

    [[noreturn]] void failArguments(const QString &name, int min, int max, int given)
    {
        const QString expected = min == max ? QString::number(min) : QStringLiteral("%1 a %2").arg(min).arg(max);
        fail(QStringLiteral("%1 pede %2 argumento(s) e recebeu %3").arg(name, expected).arg(given));
    }

    // Limits both the height of the node tree and the nesting counted in factor().
    static constexpr int kMaxDepth = 500;

    Expression::Program &m_p;
    const CompileContext &m_ctx;
    std::vector<int> m_depth; // per node: the height of its subtree
    int m_nesting = 0;
    const QString &m_s;
    qsizetype m_pos = 0;
};

} // namespace

// ---- expression -------------------------------------------------------------------------------

Expression::Expression() = default;
Expression::~Expression() = default;
// A moved-from Expression has no program, so it behaves like a default-constructed one: its source
// is empty and it evaluates to null.
Expression::Expression(Expression &&) noexcept = default;
Expression &Expression::operator=(Expression &&) noexcept = default;

Expression Expression::compile(QStringView source, const CompileContext &context)
{
    Expression e;
    e.m_program = std::make_unique<Program>();
    // The source is trimmed before parsing, so error positions count from its first non-blank
    // character.
    e.m_program->source = source.trimmed().toString();
    e.m_program->objectName = context.objectName;
    e.m_program->functions = context.functions;
    // parse() throws Error on bad input and e is then discarded; the returned Expression owns its
    // Program.
    e.m_program->root = Parser(*e.m_program, context).parse();
    return e;
}

const QString &Expression::source() const
{
    static const QString empty;
    return m_program ? m_program->source : empty;
}

bool Expression::isConstant() const
{
    // True when folding reduced the whole expression to one constant: "2 * 3" is constant, "Now"
    // is not.
    return m_program && m_program->nodes[size_t(m_program->root)].op == Op::Const;
}

Value Expression::evaluate(Environment &environment) const
{
    // A default-constructed Expression evaluates to null.
    if (!m_program)
        return Value();
    // Errors from evaluation are rethrown with the expression's source and object name; exceptions
    // of other types pass through unchanged.
    try {
        return m_program->eval(m_program->root, environment, *this);
    } catch (const Error &e) {
        throw Error(QStringLiteral("Erro %1: %2").arg(m_program->context(), e.message()));
    }
}

const std::vector<Aggregate> &Expression::aggregates() const
{
    // Indexed by the index of each Aggregate node, which is also the index Environment::aggregate
    // receives.
    static const std::vector<Aggregate> none;
    return m_program ? m_program->aggregates : none;
}

Value Expression::evaluateAggregateArgument(int index, Environment &environment) const
{
    // index must be valid for this Expression's aggregates, and m_program must exist. An aggregate
    // whose argument index is negative contributes 1.
    const Aggregate &a = m_program->aggregates[size_t(index)];
    if (a.argument < 0)
        return Value::fromInteger(1);
    try {
        return m_program->eval(a.argument, environment, *this);
    } catch (const Error &e) {
        throw Error(QStringLiteral("Erro %1: %2").arg(m_program->context(), e.message()));
    }
}

} // namespace zv::report
