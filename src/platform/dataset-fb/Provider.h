#pragma once

#include "platform/dataset/DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace zv::fb {
class Attachment;
class Statement;
class Transaction;
} // namespace zv::fb

namespace zv::data {

// A named parameter of a statement (":NAME" in its text) with its value; null is an invalid
// QVariant. Names compare without regard to case.
struct SqlParam {
    QString name;
    QVariant value;
};

// Distinct ":NAME" parameters of a statement, in order of first appearance (text in quotes and
// comments is skipped).
QStringList sqlParameterNames(const QString &sql);

// Fills the dataset with the rows of `sql`. A dataset that has fields of its own keeps them
// (labels, calculated fields) and takes each from the column of the same name; otherwise the
// fields follow the columns. Every row comes in unchanged. A parameter without a value is null.
void fillFromQuery(DataSet &ds, fb::Attachment &attachment, fb::Transaction &tx, const QString &sql,
                   const QList<SqlParam> &params = {});

// A query prepared once and run again for each fill, as a detail set re-read for every master row
// is: the same fill as fillFromQuery without preparing the statement each time. It must not
// outlive its attachment; any transaction of that attachment can run it.
class PreparedQuery {
public:
    PreparedQuery(fb::Attachment &attachment, fb::Transaction &tx, const QString &sql);
    ~PreparedQuery();
    PreparedQuery(const PreparedQuery &) = delete;
    PreparedQuery &operator=(const PreparedQuery &) = delete;

    const QString &sql() const { return m_sql; }
    void fill(DataSet &ds, fb::Transaction &tx, const QList<SqlParam> &params = {});

private:
    QString m_sql;
    QStringList m_marks;
    std::unique_ptr<fb::Statement> m_statement;
};

struct RefusedChange {
    RowStatus kind = RowStatus::Unchanged;
    QVector<QVariant> values;   // the row as the change left it (as read, for a delete)
    QVector<QVariant> original; // the row as read (modify only)
    QString message;            // the database's error text, or why the change counts as refused
};

// Sends the dataset's pending changes, in the order they were made, as statements on `table`:
// an insert writes the row's non-null fields; an update sets the changed fields and a delete
// removes the row, both found by `keyFields` alone with the values as read (an update may
// change key fields). A statement that fails or touches no row is refused; the others stand in
// `tx`. The caller commits or rolls back and merges the change log.
QList<RefusedChange> resolveChanges(const DataSet &ds, fb::Attachment &attachment, fb::Transaction &tx,
                                    const QString &table, const QStringList &keyFields);

} // namespace zv::data
