/*
 * Registers functions a program offers to the layout language: add reads a name and a parameter
 * count out of a declaration, indexOf finds a name without regard to case, and call hands the
 * evaluated arguments with the upper-case name to the one callback. Adding a name again replaces
 * its entry where it stands, so an index indexOf returned keeps pointing at that name.
 */
#include "platform/report/expr/Functions.h"

#include "platform/core/Error.h"

#include <QRegularExpression>

namespace zv::report {

void FunctionRegistry::add(const QString &declaration, const QString &category, const QString &description)
{
    // Group 1 is the name and group 2 whatever stands between the parentheses; the return type and
    // the final semicolon are optional, so "procedure Print" matches with no parameters.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(?:function|procedure)\s+([A-Za-z_]\w*)\s*(?:\(([^)]*)\))?\s*(?::\s*\w+)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declaration);
    if (!m.hasMatch())
        throw Error(QStringLiteral("Declaração de função inválida: %1").arg(declaration));
    UserFunction f;
    f.name = m.captured(1);
    f.upperName = f.name.toUpper();
    f.declaration = declaration;
    f.category = category;
    f.description = description;
    // "A: T; B, C: T" has three parameters.
    for (const auto &group : m.captured(2).split(u';', Qt::SkipEmptyParts)) {
        // Names are what precedes the first colon of each group: " B, C: T" gives "B, C", two
        // parameters.
        const QString names = group.section(u':', 0, 0).trimmed();
        if (!names.isEmpty())
            f.parameterCount += int(names.split(u',', Qt::SkipEmptyParts).size());
    }
    const int existing = indexOf(f.name);
    if (existing >= 0)
        m_functions[existing] = f;
    else
        m_functions.append(f);
}

int FunctionRegistry::indexOf(QStringView name) const
{
    for (int i = 0; i < m_functions.size(); ++i)
        if (m_functions[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Value FunctionRegistry::call(int index, std::span<const Value> arguments) const
{
    // Without a callback every call yields the integer 0.
    if (!m_callback)
        return Value::fromInteger(0);
    return m_callback(m_functions[index].upperName, arguments);
}

} // namespace zv::report
