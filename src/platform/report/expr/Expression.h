#pragma once

#include "platform/report/expr/Value.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace zv::report {

class FunctionRegistry;

enum class SystemVariable { Page, PageNumber, TotalPages, TotalPagesNumber, Line, LineNumber, Date, Time, CopyName };

// Fields and variables named by the expressions of one fill, each with a number that stays the
// same for every expression compiled against this table: the fill binds each number to a column
// or a value once, and evaluation looks values up by number.
class SymbolTable {
public:
    struct Field {
        QString dataSet;
        QString field;
    };
    int field(const QString &dataSet, const QString &field);
    int variable(const QString &name);
    const QList<Field> &fields() const { return m_fields; }
    const QStringList &variables() const { return m_variables; }
    // A name the table should accept as a variable; other bare names are errors.
    void declareVariable(const QString &name) { variable(name); }
    bool isVariable(QStringView name) const;

private:
    QList<Field> m_fields;
    QStringList m_variables;
};

struct Aggregate {
    enum class Function { Sum, Avg, Min, Max, Count };
    Function function = Function::Sum;
    QString band; // the data band whose rows it runs over; empty: the object's own band
    int flags = 0; // 1: rows of invisible bands count too; 2: running total
    int argument = -1; // node of the summed expression (none for COUNT)
};

// What an expression reads while it is evaluated. The fill implements it.
class Environment {
public:
    virtual ~Environment() = default;
    virtual Value field(int symbol) = 0;
    virtual Value variable(int symbol) { return Value(); }
    virtual Value systemVariable(SystemVariable v);
    // The current value of aggregate `index` of `expression`.
    virtual Value aggregate(const class Expression &expression, int index) { return Value(); }
};

struct CompileContext {
    SymbolTable *symbols = nullptr;
    const FunctionRegistry *functions = nullptr;
    QString objectName; // for messages
};

// An expression of the layout language, parsed once and evaluated many times.
class Expression {
public:
    Expression();
    ~Expression();
    Expression(Expression &&) noexcept;
    Expression &operator=(Expression &&) noexcept;

    // Throws zv::Error naming the object and the expression when the text is malformed.
    static Expression compile(QStringView source, const CompileContext &context);

    const QString &source() const;
    bool isConstant() const;
    // Throws zv::Error naming the object and the expression when evaluation fails (a text that
    // is not a number, division by zero, ...).
    Value evaluate(Environment &environment) const;

    // Aggregates the expression calls; the fill evaluates their arguments per row.
    const std::vector<Aggregate> &aggregates() const;
    Value evaluateAggregateArgument(int index, Environment &environment) const;

    struct Program;

private:
    std::unique_ptr<Program> m_program;
};

} // namespace zv::report
