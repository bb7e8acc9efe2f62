#pragma once

#include "platform/dataset/Field.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace zv::data {

class DataSet;

enum class State { Inactive, Browse, Edit, Insert };

// Where a row stands in the change log.
enum class RowStatus { Unchanged, Inserted, Modified, Deleted };

struct IndexDef {
    QString name;
    QStringList fields;
    bool descending = false;
    bool caseInsensitive = false;
};

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// Read access to one record, given to filter predicates and calculation handlers.
class RecordRef {
public:
    RecordRef(const DataSet &ds, const QVector<QVariant> &values) : m_ds(ds), m_values(values) {}
    QVariant value(const QString &field) const;
    QVariant value(int column) const { return m_values.value(column); }
    bool isNull(const QString &field) const { return !value(field).isValid(); }
    const DataSet &dataSet() const { return m_ds; }

protected:
    const DataSet &m_ds;
    const QVector<QVariant> &m_values;
};

// A record whose calculated fields the calculation handler fills.
class CalcRecord : public RecordRef {
public:
    CalcRecord(const DataSet &ds, QVector<QVariant> &values) : RecordRef(ds, values), m_mutable(values) {}
    void setValue(const QString &field, const QVariant &value);

private:
    QVector<QVariant> &m_mutable;
};

// A row as stored: its current values, the values as read (for a modified row) and its place in
// the change log. Used by the packet reader and writer and by providers.
struct StoredRow {
    QVector<QVariant> values;
    QVector<QVariant> original; // values as read; empty unless Modified
    RowStatus status = RowStatus::Unchanged;
    quint64 changeOrder = 0; // order in which the changes were made; 0 for unchanged rows
};

// An in-memory table: fields, rows with a current row, edit states, a change log of pending
// changes, index definitions, locate and filters. Views follow it through its signals.
class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // Structure. Fields may only be changed while the dataset is closed.
    void setFields(const QList<FieldDef> &fields);
    void addField(const FieldDef &field);
    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // Case-insensitive, like field look-ups of the platform; -1 when absent.
    int fieldIndex(const QString &name) const;
    // Throws zv::Error "Field 'X' not found".
    const FieldDef &field(const QString &name) const;
    FieldDef &fieldDef(const QString &name);

    // Life cycle.
    void createDataSet();
    // Opens from the file name when one is set.
    void open();
    // Posts a pending edit, writes the file when a file name is set and the data changed since it
    // was read or written, and empties the dataset. A failed write throws and leaves it open.
    void close();
    // Rows were posted, deleted or their log changed since the last load or save to fileName().
    bool isModified() const { return m_modified; }
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    QString fileName() const { return m_fileName; }
    // An open dataset given another file counts as changed: that file does not hold it yet.
    void setFileName(const QString &path)
    {
        if (isActive() && path != m_fileName)
            m_modified = true;
        m_fileName = path;
    }
    void loadFromFile(const QString &path);
    // Atomic: readers see the old file or the new one, never a part; on failure (a full disk,
    // a read-only folder) the old file stays as it was.
    void saveToFile(const QString &path) const;
    // The same without throwing: false with the reason in `error`.
    bool trySaveToFile(const QString &path, QString *error) const;
    // Opens with the given fields (or the dataset's own when `fields` is empty) and rows.
    void loadStoredRows(const QList<FieldDef> &fields, const QList<StoredRow> &rows);
    // Every row in natural order, deleted rows and change-log state included.
    QList<StoredRow> storedRows() const;
    // Attributes of the packet's PARAMS element other than the change log, kept for writing back.
    QList<QPair<QString, QString>> packetParams() const { return m_params; }
    void setPacketParams(const QList<QPair<QString, QString>> &params) { m_params = params; }

    // Navigation over the visible rows (filtered, in index order).
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_pos + 1; } // 1-based; 0 when empty
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // Values of the current record (its edit buffer while editing).
    QVariant value(const QString &field) const;
    QVariant value(int column) const;
    bool isNull(const QString &field) const { return !value(field).isValid(); }
    QString asString(const QString &field) const { return value(field).toString(); }
    QString displayText(const QString &field) const;
    void setValue(const QString &field, const QVariant &value);
    void setValue(int column, const QVariant &value);
    // The value the current record had when it was read (before pending changes).
    QVariant oldValue(const QString &field) const;
    // A visible row's value, by 0-based row; shows the edit buffer for the row being edited.
    QVariant valueAt(int row, int column) const;
    RowStatus updateStatus() const;

    // Editing.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Posts a pending edit or insert.
    void checkBrowseMode();

    // Change log.
    bool logChanges() const { return m_logChanges; }
    void setLogChanges(bool on) { m_logChanges = on; }
    int changeCount() const;
    void cancelUpdates();
    void mergeChangeLog();

    // Indexes and order.
    QList<IndexDef> indexDefs() const { return m_indexDefs; }
    void addIndexDef(const IndexDef &def);
    void clearIndexDefs();
    QString indexName() const { return m_indexName; }
    // Throws zv::Error when no index definition has that name.
    void setIndexName(const QString &name);
    QString indexFieldNames() const { return m_indexFieldNames; }
    // Semicolon-separated field names, ascending; clears the index name.
    void setIndexFieldNames(const QString &names);
    QStringList currentIndexFields() const;
    bool currentIndexDescending() const;

    // Moves to the first visible row, in the current order, whose fields match. `fields` is
    // semicolon-separated; `values` a QVariantList when there are several fields.
    bool locate(const QString &fields, const QVariant &values, LocateOptions options = {});

    // Filters: an expression (`UPPER(F) LIKE 'X%'`, `F LIKE 'x'`, `F = 'x'`, `F = 12`, also
    // <>, <, <=, >, >=) or a predicate; either applies while filtered() is on.
    // An expression that cannot be read throws zv::Error and leaves the previous filter.
    void setFilter(const QString &expression);
    QString filter() const { return m_filterText; }
    void setFilterPredicate(std::function<bool(const RecordRef &)> predicate);
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // The name of the provider that fills the dataset; views may act differently on provided data.
    QString providerName() const { return m_providerName; }
    void setProviderName(const QString &name) { m_providerName = name; }

    // Views: while disabled (a counter) no signals go out; enabling again resets the views.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Handlers. They may throw zv::Error to stop the operation (before*).
    std::function<void(DataSet &)> onNewRecord;
    std::function<void(DataSet &)> beforePost;
    std::function<void(DataSet &)> afterPost;
    std::function<void(DataSet &)> beforeDelete;
    std::function<void(DataSet &)> afterDelete;
    std::function<void(CalcRecord &)> onCalcFields;

signals:
    // Rows, their order or the fields changed: views read everything again.
    void reset();
    // A visible row's values changed.
    void rowChanged(int row);
    // The current row moved (0-based visible row, -1 when none).
    void currentChanged(int row);
    void stateChanged(zv::data::State state);

private:
    struct Row;
    void requireActive() const;
    void requireEditing() const;
    void setState(State s);
    void rebuildView(Row *keepCurrent);
    void calc(QVector<QVariant> &values) const;
    Row *currentRow() const;
    void moveTo(int pos);
    void notifyReset();
    void notifyCurrent();
    bool passesFilter(const Row &r) const;
    void validateRequired(const QVector<QVariant> &values) const;
    struct SortKey {
        int column;
        bool descending;
        bool caseInsensitive;
    };
    std::vector<SortKey> sortKeys() const;

    QList<FieldDef> m_fields;
    std::vector<std::unique_ptr<Row>> m_rows; // natural order, deleted rows included
    std::vector<Row *> m_view;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    QVector<QVariant> m_buffer;
    Row *m_editRow = nullptr;
    Row *m_insertBefore = nullptr;
    quint64 m_nextChange = 1;
    bool m_logChanges = true;
    mutable bool m_modified = false;
    QString m_fileName;
    QString m_providerName;
    QList<QPair<QString, QString>> m_params;
    QList<IndexDef> m_indexDefs;
    QString m_indexName;
    QString m_indexFieldNames;
    QString m_filterText;
    std::function<bool(const RecordRef &)> m_filter;
    bool m_filtered = false;
    int m_disableCount = 0;
    bool m_pendingReset = false;
};

} // namespace zv::data

Q_DECLARE_OPERATORS_FOR_FLAGS(zv::data::LocateOptions)
