#pragma once

#include "platform/report/expr/Value.h"

#include <QList>
#include <QString>

#include <functional>
#include <span>

namespace zv::report {

// A function a program adds to the layout language, as the designer lists it.
struct UserFunction {
    QString name; // as declared
    QString upperName; // what the callback receives
    QString declaration; // "function ValorExtenso(Valor:Extended):string"
    QString category;
    QString description;
    int parameterCount = 0;
};

// Functions a program registers for its reports. Calls reach one callback with the name in
// upper case and the evaluated arguments.
class FunctionRegistry {
public:
    using Callback = std::function<Value(const QString &upperName, std::span<const Value> arguments)>;

    // Reads the name and the parameter count from the declaration; throws zv::Error when the
    // declaration is not of the form "function Name(A: T; B, C: T): T".
    void add(const QString &declaration, const QString &category, const QString &description);
    void setCallback(Callback callback) { m_callback = std::move(callback); }

    const QList<UserFunction> &functions() const { return m_functions; }
    int indexOf(QStringView name) const;
    Value call(int index, std::span<const Value> arguments) const;

private:
    QList<UserFunction> m_functions;
    Callback m_callback;
};

} // namespace zv::report
