#pragma once

#include "platform/report/expr/Value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zv::report {

// Values a dataset is opened with: its parameters by upper-case name. A detail dataset gets
// the current row of its master under the master's field names.
using ParameterValues = QHash<QString, Value>;

// The rows of one dataset, read forward as they come: the fill never asks for a row twice, so a
// source need not keep the rows it has handed out.
class RowSource {
public:
    virtual ~RowSource() = default;
    // (Re)starts the rows from the first one, with these parameter values.
    virtual void open(const ParameterValues &parameters) = 0;
    virtual bool next() = 0;
    virtual QStringList fieldNames() const = 0;
    virtual Value value(int field) const = 0;
    // -1 when the dataset has no such field (case-insensitive, as the layout language is).
    int fieldIndex(QStringView name) const;
};

// Rows held in memory; a detail source keeps only the rows whose key fields equal their
// parameters: "FIELD" compares with the parameter of the same name, "FIELD=PARAM" with PARAM.
class MemoryRowSource : public RowSource {
public:
    MemoryRowSource(QStringList fields, QList<QList<Value>> rows, QStringList keyFields = {});
    void open(const ParameterValues &parameters) override;
    bool next() override;
    QStringList fieldNames() const override { return m_fields; }
    Value value(int field) const override;

private:
    QStringList m_fields;
    QList<QList<Value>> m_rows;
    QList<std::pair<int, QString>> m_keys;
    ParameterValues m_parameters;
    qsizetype m_row = -1;
};

// Rows made on demand by a callback, for generated data (benchmarks, previews of layouts).
class GeneratedRowSource : public RowSource {
public:
    using Generator = std::function<bool(qint64 row, std::vector<Value> &values)>;
    GeneratedRowSource(QStringList fields, Generator generator);
    void open(const ParameterValues &) override { m_row = -1; }
    bool next() override;
    QStringList fieldNames() const override { return m_fields; }
    Value value(int field) const override { return m_values[size_t(field)]; }

private:
    QStringList m_fields;
    Generator m_generator;
    std::vector<Value> m_values;
    qint64 m_row = -1;
};

} // namespace zv::report
