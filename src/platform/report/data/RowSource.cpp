/*
 * Gives RowSource its case-insensitive field lookup and implements two sources. The in-memory
 * source filters its rows by key fields against the open() parameters. The generated source asks
 * its callback for row 0, 1, 2 and so on until the callback returns false.
 */
#include "platform/report/data/RowSource.h"

namespace zv::report {

int RowSource::fieldIndex(QStringView name) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

MemoryRowSource::MemoryRowSource(QStringList fields, QList<QList<Value>> rows, QStringList keyFields)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
    for (const QString &k : keyFields) {
        const QStringList parts = k.split(u'=');
        // "CODE" gives the pair (index of CODE, "CODE"), and "CODE=MCODE" gives (index of CODE,
        // "MCODE").
        m_keys.append({fieldIndex(parts[0]), parts.value(1, parts[0]).toUpper()});
    }
}

void MemoryRowSource::open(const ParameterValues &parameters)
{
    m_parameters = parameters;
    m_row = -1;
}

bool MemoryRowSource::next()
{
    while (++m_row < m_rows.size()) {
        bool match = true;
        for (const auto &[k, parameter] : m_keys) {
            const Value wanted = m_parameters.value(parameter);
            // A row matches when each key equals its parameter or their texts are equal, so
            // integer 5 matches text "5". With no keys, every row matches.
            if (!(m_rows[m_row][k] == wanted) && m_rows[m_row][k].toString() != wanted.toString()) {
                match = false;
                break;
            }
        }
        if (match)
            return true;
    }
    return false;
}

Value MemoryRowSource::value(int field) const
{
    if (m_row < 0 || m_row >= m_rows.size() || field < 0 || field >= m_rows[m_row].size())
        return Value();
    return m_rows[m_row][field];
}

GeneratedRowSource::GeneratedRowSource(QStringList fields, Generator generator)
    : m_fields(std::move(fields)), m_generator(std::move(generator)), m_values(size_t(m_fields.size()))
{
}

bool GeneratedRowSource::next()
{
    return m_generator(++m_row, m_values);
}

} // namespace zv::report
