#pragma once

#include "platform/report/data/RowSource.h"

#include <memory>

namespace zv::fb {
class Attachment;
class Transaction;
} // namespace zv::fb

namespace zv::report {

// A dataset's query on a Firebird attachment. Parameters are written ":NAME" in the SQL and
// take the value of the same name (case-insensitive); one missing is sent as NULL. The
// statement is prepared once; each open() runs it again with the new values.
class FirebirdRowSource : public RowSource {
public:
    // Throws zv::Error with the server's message when the SQL does not prepare.
    FirebirdRowSource(fb::Attachment &attachment, fb::Transaction &transaction, const QString &sql);
    ~FirebirdRowSource() override;
    void open(const ParameterValues &parameters) override;
    bool next() override;
    QStringList fieldNames() const override { return m_fields; }
    Value value(int field) const override;

    // The SQL with each ":NAME" outside quotes turned into "?", and the names in order.
    static QString positionalSql(const QString &sql, QStringList &names);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QStringList m_fields;
};

} // namespace zv::report
