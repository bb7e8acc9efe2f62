/*
 * Keeps a table in memory. m_rows owns every row in natural order, including rows marked Deleted.
 * m_view holds raw pointers to the visible rows, filtered and sorted, and rebuildView recomputes
 * it after each change of rows, order or filter; m_pos indexes into m_view. edit, append and
 * insert work on a copy in m_buffer, and post writes that copy into a new or existing Row while
 * recording change-log status and order. Views hear of changes through notifyReset and
 * notifyCurrent, which are held back while controls are disabled, and files go through readPacket
 * and writePacket.
 */
#include "platform/dataset/DataSet.h"

#include "platform/core/Error.h"
#include "platform/core/SaveFile.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/FilterExpression.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace zv::data {

// One stored row. original is filled only while the row is Modified, and holds the values from
// before its first logged change; changeOrder is 0 unless the change log has recorded the row.
struct DataSet::Row {
    QVector<QVariant> values;
    QVector<QVariant> original;
    RowStatus status = RowStatus::Unchanged;
    quint64 changeOrder = 0;
};

namespace {

// Shared messages for operations that need a current row or an open dataset.
const QString kEmptyDataSet = QStringLiteral("Cannot perform this operation on an empty dataset");
const QString kClosedDataSet = QStringLiteral("Cannot perform this operation on a closed dataset");

// A row's value without copying it; null past the end of a short row.
const QVariant &valueRef(const QVector<QVariant> &values, int column)
{
    // A static null, so the returned reference stays valid after the call for columns past the end
    // of the row.
    static const QVariant null;
    return column < values.size() ? values.at(column) : null;
}

// Splits on ';' and drops blank names, so "A; ;B;" gives ["A", "B"].
QStringList splitFieldNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace

// For an unknown field, field() throws before the index -1 is used; a row shorter than the field
// list yields a null value.
QVariant RecordRef::value(const QString &field) const
{
    const int i = m_ds.fieldIndex(field);
    if (i < 0)
        m_ds.field(field); // throws the standard message
    return m_values.value(i);
}

// Coerces the value to the field's type and writes it straight into the vector being calculated,
// which is either a row's values or the edit buffer.
void CalcRecord::setValue(const QString &field, const QVariant &value)
{
    const int i = m_ds.fieldIndex(field);
    if (i < 0)
        m_ds.field(field);
    // Indexes the vector directly, so it relies on the vector being sized to the field count, as
    // loadStoredRows and the edit buffers make it.
    m_mutable[i] = coerceValue(m_ds.fields().at(i), value);
}

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::~DataSet() = default;

// Row values are stored by column position, so the field list can change only while closed.
void DataSet::setFields(const QList<FieldDef> &fields)
{
    if (isActive())
        throw zv::Error(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_fields = fields;
}

void DataSet::addField(const FieldDef &field)
{
    if (isActive())
        throw zv::Error(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_fields.append(field);
}

// Linear and case-insensitive; with duplicate names, the first match wins.
int DataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const FieldDef &DataSet::field(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw zv::Error(QStringLiteral("Field '%1' not found").arg(name));
    return m_fields.at(i);
}

// Returns a mutable definition with no open-state check, so callers may alter a field in place.
FieldDef &DataSet::fieldDef(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw zv::Error(QStringLiteral("Field '%1' not found").arg(name));
    return m_fields[i];
}

// ---- life cycle ----

void DataSet::createDataSet()
{
    // Opens empty with the dataset's own fields; loadStoredRows keeps m_fields when it is given an
    // empty list.
    if (m_fields.isEmpty())
        throw zv::Error(QStringLiteral("Field definitions are missing"));
    loadStoredRows({}, {});
}

void DataSet::open()
{
    if (isActive())
        return;
    // With a file name set, the packet read fills the dataset, so opening needs no provider.
    if (m_fileName.isEmpty())
        throw zv::Error(QStringLiteral("Missing data provider or data packet"));
    loadFromFile(m_fileName);
}

void DataSet::close()
{
    if (!isActive())
        return;
    // A pending edit is posted first so that it reaches the file. The rows are cleared only after
    // the save, so a failing save throws with the dataset still open and intact.
    checkBrowseMode();
    // An unchanged table is not written: its file may be read-only, or belong to a later writer.
    if (!m_fileName.isEmpty() && m_modified)
        saveToFile(m_fileName);
    m_modified = false;
    m_rows.clear();
    m_view.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    m_buffer.clear();
    m_editRow = m_insertBefore = nullptr;
    setState(State::Inactive);
    notifyReset();
}

void DataSet::loadFromFile(const QString &path)
{
    // Errors carry the absolute path. The read error is checked after readAll because readAll
    // alone does not report a failed read.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw zv::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(QFileInfo(path).absoluteFilePath(), f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw zv::Error(QStringLiteral("Cannot read file \"%1\". %2").arg(QFileInfo(path).absoluteFilePath(), f.errorString()));
    readPacket(bytes, *this);
}

void DataSet::saveToFile(const QString &path) const
{
    QString reason;
    if (!trySaveToFile(path, &reason))
        throw zv::Error(QStringLiteral("Cannot create file \"%1\". %2").arg(QFileInfo(path).absoluteFilePath(), reason));
}

// Const, but it clears the mutable m_modified flag. This happens only when the target is the
// dataset's own file: saving a copy elsewhere leaves the dataset modified.
bool DataSet::trySaveToFile(const QString &path, QString *error) const
{
    if (!zv::trySaveFile(path, writePacket(*this), error))
        return false;
    if (path == m_fileName)
        m_modified = false;
    return true;
}

// Replaces all rows and resets editing state. Each row is resized to the field count, padding with
// nulls or dropping extra values. Calculated fields are recomputed per row. m_nextChange continues
// after the highest loaded order: orders 3 and 7 give 8, and no rows give 1.
void DataSet::loadStoredRows(const QList<FieldDef> &fields, const QList<StoredRow> &rows)
{
    if (!fields.isEmpty())
        m_fields = fields;
    m_modified = false;
    m_rows.clear();
    m_view.clear();
    m_buffer.clear();
    m_editRow = m_insertBefore = nullptr;
    quint64 maxOrder = 0;
    const qsizetype n = m_fields.size();
    for (const StoredRow &s : rows) {
        auto r = std::make_unique<Row>();
        r->values = s.values;
        r->values.resize(n);
        r->status = s.status;
        r->changeOrder = s.changeOrder;
        if (s.status == RowStatus::Modified) {
            r->original = s.original;
            r->original.resize(n);
        }
        calc(r->values);
        maxOrder = std::max(maxOrder, s.changeOrder);
        m_rows.push_back(std::move(r));
    }
    m_nextChange = maxOrder + 1;
    // m_state is assigned directly rather than through setState, so stateChanged is emitted even
    // when the dataset was already in Browse mode and is being reloaded.
    m_state = State::Browse;
    rebuildView(nullptr);
    // Positions on the first visible row with bof set; eof is set only when nothing is visible.
    m_pos = m_view.empty() ? -1 : 0;
    m_eof = m_bof = m_view.empty();
    m_bof = true;
    emit stateChanged(m_state);
    notifyReset();
}

QList<StoredRow> DataSet::storedRows() const
{
    QList<StoredRow> out;
    out.reserve(qsizetype(m_rows.size()));
    for (const auto &r : m_rows)
        out.append(StoredRow{r->values, r->original, r->status, r->changeOrder});
    return out;
}

// ---- navigation ----

void DataSet::requireActive() const
{
    if (!isActive())
        throw zv::Error(kClosedDataSet);
}

// Edit-only operations first require an open dataset, so a closed one reports the closed message.
void DataSet::requireEditing() const
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        throw zv::Error(QStringLiteral("Dataset not in edit or insert mode"));
}

// Emits only on a real change of state.
void DataSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// Null when the view is empty or m_pos lies outside it.
DataSet::Row *DataSet::currentRow() const
{
    if (m_pos < 0 || m_pos >= int(m_view.size()))
        return nullptr;
    return m_view[size_t(m_pos)];
}

// Clamps into the view: with 5 visible rows, 9 gives 4 and -3 gives 0. currentChanged is emitted
// only if the position actually moved.
void DataSet::moveTo(int pos)
{
    const int old = m_pos;
    m_pos = m_view.empty() ? -1 : std::clamp(pos, 0, int(m_view.size()) - 1);
    if (m_pos != old)
        notifyCurrent();
}

// recNo is 1-based; 0 or a number past the end is clamped to the first or last row.
void DataSet::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    m_eof = m_bof = m_view.empty();
    moveTo(recNo - 1);
}

// bof is set even when rows exist; eof is set only for an empty view.
void DataSet::first()
{
    requireActive();
    checkBrowseMode();
    moveTo(0);
    m_bof = true;
    m_eof = m_view.empty();
}

void DataSet::last()
{
    requireActive();
    checkBrowseMode();
    moveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

// At the last row it stays put and only sets eof, so a loop of next() calls ends when eof() turns
// true after the last row was visited.
void DataSet::next()
{
    requireActive();
    checkBrowseMode();
    if (m_pos + 1 < int(m_view.size())) {
        moveTo(m_pos + 1);
        m_eof = m_bof = false;
    } else {
        m_eof = true;
    }
}

// Mirror of next: at the first row it stays and sets bof.
void DataSet::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_pos > 0) {
        moveTo(m_pos - 1);
        m_eof = m_bof = false;
    } else {
        m_bof = true;
    }
}

// ---- values ----

QVariant DataSet::value(int column) const
{
    requireActive();
    if (column < 0 || column >= m_fields.size())
        throw zv::Error(QStringLiteral("Field index out of range"));
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(column);
    const Row *r = currentRow();
    return r ? r->values.value(column) : QVariant();
}

QVariant DataSet::value(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        field(name);
    return value(i);
}

QString DataSet::displayText(const QString &name) const
{
    return zv::data::displayText(field(name), value(name));
}

// Throws unless editing. Read-only and calculated fields are refused. If coerceValue throws for a
// value of the wrong kind, the buffer is unchanged.
void DataSet::setValue(int column, const QVariant &v)
{
    requireEditing();
    if (column < 0 || column >= m_fields.size())
        throw zv::Error(QStringLiteral("Field index out of range"));
    const FieldDef &f = m_fields.at(column);
    if (f.readOnly || f.calculated)
        throw zv::Error(QStringLiteral("Field '%1' cannot be modified").arg(f.name));
    m_buffer[column] = coerceValue(f, v);
    // Calculated fields are recomputed after every assignment so they track the buffer.
    calc(m_buffer);
    // Only Edit signals a row change; an inserted row is not in the view until it is posted.
    if (m_state == State::Edit && !controlsDisabled())
        emit rowChanged(m_pos);
}

void DataSet::setValue(const QString &name, const QVariant &v)
{
    const int i = fieldIndex(name);
    if (i < 0)
        field(name);
    setValue(i, v);
}

// Before post, an edited row's stored values still hold the pre-edit data, so Edit mode returns
// those. An insert has no old value.
QVariant DataSet::oldValue(const QString &name) const
{
    requireActive();
    const int i = fieldIndex(name);
    if (i < 0)
        field(name);
    if (m_state == State::Insert)
        return {};
    const Row *r = currentRow();
    if (!r)
        return {};
    return r->status == RowStatus::Modified ? r->original.value(i) : r->values.value(i);
}

// Does not require an open dataset and returns null for any out-of-range row or column. Only an
// Edit buffer is shown, because an unposted insert is not a visible row.
QVariant DataSet::valueAt(int row, int column) const
{
    if (row < 0 || row >= int(m_view.size()) || column < 0 || column >= m_fields.size())
        return {};
    if (m_state == State::Edit && row == m_pos)
        return m_buffer.value(column);
    return m_view[size_t(row)]->values.value(column);
}

RowStatus DataSet::updateStatus() const
{
    if (m_state == State::Insert)
        return RowStatus::Inserted;
    const Row *r = currentRow();
    return r ? r->status : RowStatus::Unchanged;
}

// Without a handler, calculated fields keep what they hold. With one, they are first cleared to
// null so no stale result survives a handler that skips a field.
void DataSet::calc(QVector<QVariant> &values) const
{
    if (!onCalcFields)
        return;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).calculated)
            values[i] = QVariant();
    }
    CalcRecord rec(*this, values);
    onCalcFields(rec);
}

// ---- editing ----

void DataSet::append()
{
    requireActive();
    checkBrowseMode();
    m_buffer = QVector<QVariant>(m_fields.size());
    m_insertBefore = nullptr;
    m_editRow = nullptr;
    setState(State::Insert);
    if (onNewRecord)
        onNewRecord(*this);
    calc(m_buffer);
}

void DataSet::insert()
{
    requireActive();
    checkBrowseMode();
    m_buffer = QVector<QVariant>(m_fields.size());
    // The new row will go before the current row in natural order; with no current row this acts
    // as append.
    m_insertBefore = currentRow();
    m_editRow = nullptr;
    setState(State::Insert);
    if (onNewRecord)
        onNewRecord(*this);
    calc(m_buffer);
}

// A repeated call while editing does nothing; an empty view throws. Edits apply to a copy until
// post.
void DataSet::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    Row *r = currentRow();
    if (!r)
        throw zv::Error(kEmptyDataSet);
    m_editRow = r;
    m_buffer = r->values;
    setState(State::Edit);
}

// A null (invalid) value fails; calculated fields are exempt.
void DataSet::validateRequired(const QVector<QVariant> &values) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef &f = m_fields.at(i);
        if (f.required && !f.calculated && !values.value(i).isValid())
            throw zv::Error(QStringLiteral("Field '%1' must have a value").arg(f.name));
    }
}

// beforePost and validation run before anything changes, so a throw from either leaves the edit
// state and buffer intact.
void DataSet::post()
{
    requireEditing();
    if (beforePost)
        beforePost(*this);
    validateRequired(m_buffer);
    Row *current = nullptr;
    if (m_state == State::Insert) {
        auto r = std::make_unique<Row>();
        r->values = m_buffer;
        // Without logging, an inserted row stays Unchanged with order 0 and so is not part of the
        // change log.
        if (m_logChanges) {
            r->status = RowStatus::Inserted;
            r->changeOrder = m_nextChange++;
        }
        current = r.get();
        auto at = m_rows.end();
        if (m_insertBefore) {
            // Locates the owning slot of the row that was current at insert(), so the new row is
            // placed before it.
            at = std::find_if(m_rows.begin(), m_rows.end(), [&](const auto &p) { return p.get() == m_insertBefore; });
        }
        m_rows.insert(at, std::move(r));
    } else {
        Row *r = m_editRow;
        current = r;
        bool changed = false;
        // Only non-calculated fields decide whether the edit counts as a change.
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!m_fields.at(i).calculated && r->values.value(i) != m_buffer.value(i))
                changed = true;
        }
        if (changed && m_logChanges) {
            if (r->status == RowStatus::Unchanged) {
                r->original = r->values;
                r->status = RowStatus::Modified;
                r->changeOrder = m_nextChange++;
            }
            // An inserted row stays one insert; a modified row keeps its first original values.
        }
        // Values are replaced even when unchanged, so recomputed calculated fields are kept.
        r->values = m_buffer;
    }
    m_buffer.clear();
    m_editRow = m_insertBefore = nullptr;
    setState(State::Browse);
    // The posted row stays current even if the sort moves it; if the filter hides it, the old
    // position is clamped instead. m_modified is set even when nothing changed.
    rebuildView(current);
    m_eof = m_bof = false;
    m_modified = true;
    notifyReset();
    if (afterPost)
        afterPost(*this);
}

// Outside Edit and Insert this does nothing. After an Edit, the views repaint the row with its
// stored values.
void DataSet::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const bool wasEdit = m_state == State::Edit;
    m_buffer.clear();
    m_editRow = m_insertBefore = nullptr;
    setState(State::Browse);
    if (wasEdit && !controlsDisabled() && m_pos >= 0)
        emit rowChanged(m_pos);
}

// Posting can throw from beforePost or validation, which stops the calling operation before it
// does anything.
void DataSet::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void DataSet::deleteRecord()
{
    requireActive();
    // Deleting an unposted insert just discards it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // A pending edit is dropped, not posted, before the delete.
    cancel();
    Row *r = currentRow();
    if (!r)
        throw zv::Error(kEmptyDataSet);
    if (beforeDelete)
        beforeDelete(*this);
    const int pos = m_pos;
    // Without logging, or for a row inserted since the log began, the row is erased outright
    // because there is nothing to report. Otherwise it stays in m_rows as Deleted but leaves the
    // view.
    if (!m_logChanges || r->status == RowStatus::Inserted) {
        m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(), [&](const auto &p) { return p.get() == r; }));
    } else {
        if (r->status == RowStatus::Modified)
            r->values = r->original; // a delete names the row as it was read
        r->original.clear();
        r->status = RowStatus::Deleted;
        r->changeOrder = m_nextChange++;
    }
    rebuildView(nullptr);
    // Stays at the same index, clamped: deleting the last of 3 rows at position 2 leaves position
    // 1.
    m_pos = m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1);
    m_eof = m_bof = m_view.empty();
    m_modified = true;
    notifyReset();
    if (afterDelete)
        afterDelete(*this);
}

// ---- change log ----

int DataSet::changeCount() const
{
    // Deleted rows count as changes, as do inserted and modified rows.
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const auto &r) { return r->status != RowStatus::Unchanged; }));
}

// Undoes every logged change. Inserted rows are removed, modified rows regain their originals and
// are recalculated, and deleted rows become visible again.
void DataSet::cancelUpdates()
{
    requireActive();
    cancel();
    Row *keep = currentRow();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        Row &r = **it;
        if (r.status == RowStatus::Inserted) {
            // If the current row is being removed, the old position is clamped into the rebuilt
            // view instead.
            if (keep == &r)
                keep = nullptr;
            it = m_rows.erase(it);
            continue;
        }
        if (r.status == RowStatus::Modified) {
            r.values = r.original;
            calc(r.values);
        }
        r.original.clear();
        r.status = RowStatus::Unchanged;
        r.changeOrder = 0;
        ++it;
    }
    m_nextChange = 1;
    m_modified = true;
    const int pos = m_pos;
    rebuildView(keep);
    if (!keep)
        m_pos = m_view.empty() ? -1 : std::clamp(pos, 0, int(m_view.size()) - 1);
    m_eof = m_bof = m_view.empty();
    notifyReset();
}

// Accepts every logged change. Deleted rows are freed for good; m_view never holds Deleted rows,
// so no view pointer dangles. The visible rows do not change, which is why no reset is emitted.
void DataSet::mergeChangeLog()
{
    requireActive();
    checkBrowseMode();
    std::erase_if(m_rows, [](const auto &r) { return r->status == RowStatus::Deleted; });
    for (auto &r : m_rows) {
        r->original.clear();
        r->status = RowStatus::Unchanged;
        r->changeOrder = 0;
    }
    m_nextChange = 1;
    m_modified = true;
}

// ---- order ----

void DataSet::addIndexDef(const IndexDef &def)
{
    // Names are unique ignoring case, and every field must exist; both checks run before the
    // append, so a failure leaves the list unchanged.
    for (const IndexDef &d : m_indexDefs) {
        if (d.name.compare(def.name, Qt::CaseInsensitive) == 0)
            throw zv::Error(QStringLiteral("Duplicate index name '%1'").arg(def.name));
    }
    for (const QString &f : def.fields)
        field(f);
    m_indexDefs.append(def);
}

// The view is re-sorted only when a named index was in use; an ordering by field names is left as
// it is.
void DataSet::clearIndexDefs()
{
    m_indexDefs.clear();
    if (!m_indexName.isEmpty()) {
        m_indexName.clear();
        if (isActive()) {
            checkBrowseMode();
            rebuildView(currentRow());
            notifyReset();
        }
    }
}

// The name is checked before any edit is posted. An empty name, together with clearing the field
// names, returns the view to natural order; the current row is kept across the reorder.
void DataSet::setIndexName(const QString &name)
{
    if (!name.isEmpty()) {
        const auto it = std::find_if(m_indexDefs.begin(), m_indexDefs.end(),
                                     [&](const IndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (it == m_indexDefs.end())
            throw zv::Error(QStringLiteral("Index '%1' not found").arg(name));
    }
    if (isActive())
        checkBrowseMode();
    m_indexName = name;
    m_indexFieldNames.clear();
    if (isActive()) {
        rebuildView(currentRow());
        notifyReset();
    }
}

// Each field must exist. A named index and field-name ordering exclude each other, so setting one
// clears the other.
void DataSet::setIndexFieldNames(const QString &names)
{
    for (const QString &f : splitFieldNames(names))
        field(f);
    if (isActive())
        checkBrowseMode();
    m_indexFieldNames = names;
    m_indexName.clear();
    if (isActive()) {
        rebuildView(currentRow());
        notifyReset();
    }
}

QStringList DataSet::currentIndexFields() const
{
    if (!m_indexName.isEmpty()) {
        for (const IndexDef &d : m_indexDefs) {
            if (d.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
                return d.fields;
        }
    }
    return splitFieldNames(m_indexFieldNames);
}

bool DataSet::currentIndexDescending() const
{
    if (!m_indexName.isEmpty()) {
        for (const IndexDef &d : m_indexDefs) {
            if (d.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
                return d.descending;
        }
    }
    return false;
}

// An index's descending and case-insensitive flags apply to all its keys; field-name ordering is
// ascending and case-sensitive. Names that no longer match a field are skipped.
std::vector<DataSet::SortKey> DataSet::sortKeys() const
{
    bool ci = false;
    bool desc = false;
    if (!m_indexName.isEmpty()) {
        for (const IndexDef &d : m_indexDefs) {
            if (d.name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
                ci = d.caseInsensitive;
                desc = d.descending;
            }
        }
    }
    std::vector<SortKey> keys;
    for (const QString &name : currentIndexFields()) {
        const int i = fieldIndex(name);
        if (i >= 0)
            keys.push_back({i, desc, ci});
    }
    return keys;
}

// A filter applies only when filtering is on and a predicate is set.
bool DataSet::passesFilter(const Row &r) const
{
    if (!m_filtered || !m_filter)
        return true;
    return m_filter(RecordRef(*this, r.values));
}

// Does not emit signals; callers notify afterwards.
void DataSet::rebuildView(Row *keepCurrent)
{
    m_view.clear();
    for (const auto &r : m_rows) {
        // Deleted rows are never visible, whatever the filter.
        if (r->status != RowStatus::Deleted && passesFilter(*r))
            m_view.push_back(r.get());
    }
    const std::vector<SortKey> keys = sortKeys();
    if (!keys.empty()) {
        // Text keys compare by their collation keys, made once per row here rather than twice
        // per comparison; the order is the one compareValues gives.
        struct Entry {
            Row *row;
            std::vector<QString> folded; // per sort key; empty for keys that are not text
        };
        std::vector<Entry> entries;
        entries.reserve(m_view.size());
        for (Row *r : m_view) {
            Entry e{r, std::vector<QString>(keys.size())};
            for (size_t k = 0; k < keys.size(); ++k) {
                // valueRef avoids copying and yields null past the end of a short row.
                const QVariant &v = valueRef(r->values, keys[k].column);
                if (isTextType(m_fields.at(keys[k].column).type) && v.isValid())
                    e.folded[k] = collationKey(v.toString());
            }
            entries.push_back(std::move(e));
        }
        // A stable sort keeps rows with equal keys in natural order.
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                const SortKey &key = keys[k];
                const FieldDef &f = m_fields.at(key.column);
                const QVariant &va = valueRef(a.row->values, key.column);
                const QVariant &vb = valueRef(b.row->values, key.column);
                int c;
                // When either text value is null, compareValues decides, so null ordering follows
                // its rules.
                if (isTextType(f.type) && va.isValid() && vb.isValid()) {
                    c = key.caseInsensitive ? QString::compare(a.folded[k], b.folded[k])
                                            : compareText(a.folded[k], va.toString(), b.folded[k], vb.toString());
                    c = c < 0 ? -1 : (c > 0 ? 1 : 0);
                } else {
                    c = compareValues(f, va, vb, key.caseInsensitive);
                }
                if (c != 0)
                    return key.descending ? c > 0 : c < 0;
            }
            return false;
        });
        for (size_t i = 0; i < entries.size(); ++i)
            m_view[i] = entries[i].row;
    }
    if (m_view.empty()) {
        m_pos = -1;
        return;
    }
    // The kept row stays current if it is still visible. Otherwise the old position is clamped:
    // position 7 in a view of 3 rows becomes 2.
    const auto it = keepCurrent ? std::find(m_view.begin(), m_view.end(), keepCurrent) : m_view.end();
    if (it != m_view.end())
        m_pos = int(it - m_view.begin());
    else
        m_pos = std::clamp(m_pos, 0, int(m_view.size()) - 1);
}

// ---- locate and filter ----

bool DataSet::locate(const QString &fields, const QVariant &values, LocateOptions options)
{
    // A pending edit is posted first, so the search sees posted values.
    requireActive();
    checkBrowseMode();
    const QStringList names = splitFieldNames(fields);
    if (names.isEmpty())
        throw zv::Error(QStringLiteral("Field '%1' not found").arg(fields));
    // A single field takes `values` as it is; several fields need a list of the same length, so
    // "Name;City" needs two values.
    QVariantList keys;
    if (names.size() == 1)
        keys << values;
    else
        keys = values.toList();
    if (keys.size() != names.size())
        throw zv::Error(QStringLiteral("Wrong number of locate values"));
    struct Key {
        int column;
        QVariant value; // coerced, or text for partial and case-insensitive text matching
        bool asText;
    };
    const bool partial = options.testFlag(LocateOption::PartialKey);
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    std::vector<Key> ks;
    for (int k = 0; k < names.size(); ++k) {
        const int col = fieldIndex(names.at(k));
        // An unknown name throws through field().
        if (col < 0)
            field(names.at(k));
        const FieldDef &f = m_fields.at(col);
        const QVariant &raw = keys.at(k);
        // A null key matches only a null value.
        if (!raw.isValid()) {
            ks.push_back({col, QVariant(), false});
        } else if (isTextType(f.type) || partial) {
            // Partial keys on other types compare the beginning of the display text.
            ks.push_back({col, raw.toString(), true});
        } else {
            // If the key cannot be coerced to the field's type, locate returns false without
            // moving.
            try {
                ks.push_back({col, coerceValue(f, raw), false});
            } catch (const zv::Error &) {
                return false; // a key of the wrong kind matches nothing
            }
        }
    }
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // The search runs in view order, so rows hidden by the filter are never found. On a miss the
    // position and eof/bof stay as they were.
    for (int pos = 0; pos < int(m_view.size()); ++pos) {
        const Row *r = m_view[size_t(pos)];
        bool match = true;
        for (const Key &k : ks) {
            const FieldDef &f = m_fields.at(k.column);
            const QVariant &v = r->values.value(k.column);
            if (!k.value.isValid()) {
                match = !v.isValid();
            } else if (!v.isValid()) {
                match = false;
            } else if (k.asText) {
                const QString text = isTextType(f.type) ? v.toString() : zv::data::displayText(f, v);
                const QString key = k.value.toString();
                match = partial ? text.startsWith(key, cs) : text.compare(key, cs) == 0;
            } else {
                match = compareValues(f, v, k.value) == 0;
            }
            if (!match)
                break;
        }
        if (match) {
            m_eof = m_bof = false;
            moveTo(pos);
            return true;
        }
    }
    return false;
}

// The expression is parsed before anything changes, so a bad one throws with the old filter
// intact. A blank expression clears the predicate.
void DataSet::setFilter(const QString &expression)
{
    std::function<bool(const RecordRef &)> pred;
    if (!expression.trimmed().isEmpty())
        pred = parseFilter(expression, *this);
    if (isActive())
        checkBrowseMode();
    m_filterText = expression;
    m_filter = std::move(pred);
    // The view is rebuilt only while filtering is on; otherwise the new filter is stored for
    // later.
    if (isActive() && m_filtered) {
        rebuildView(currentRow());
        m_eof = m_bof = m_view.empty();
        notifyReset();
    }
}

// Replaces any expression, so filter() then returns empty text.
void DataSet::setFilterPredicate(std::function<bool(const RecordRef &)> predicate)
{
    if (isActive())
        checkBrowseMode();
    m_filterText.clear();
    m_filter = std::move(predicate);
    if (isActive() && m_filtered) {
        rebuildView(currentRow());
        m_eof = m_bof = m_view.empty();
        notifyReset();
    }
}

void DataSet::setFiltered(bool on)
{
    // Posting happens before the no-change check, so even a call that changes nothing posts a
    // pending edit.
    if (isActive())
        checkBrowseMode();
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (isActive()) {
        rebuildView(currentRow());
        m_eof = m_bof = m_view.empty();
        notifyReset();
    }
}

// ---- views ----

void DataSet::disableControls()
{
    // Calls nest; each one needs a matching enableControls.
    ++m_disableCount;
}

void DataSet::enableControls()
{
    // Extra calls at zero are ignored.
    if (m_disableCount == 0)
        return;
    // Only the last enable emits, and only if something was held back. A held-back move of the
    // current row comes out as a full reset.
    if (--m_disableCount == 0 && m_pendingReset) {
        m_pendingReset = false;
        emit reset();
        emit currentChanged(m_pos);
    }
}

void DataSet::notifyReset()
{
    // Resets held back while disabled collapse into one pending reset.
    if (controlsDisabled()) {
        m_pendingReset = true;
        return;
    }
    emit reset();
    emit currentChanged(m_pos);
}

void DataSet::notifyCurrent()
{
    // While disabled, a move is recorded as a pending reset, because views reread everything once
    // controls are enabled again.
    if (controlsDisabled()) {
        m_pendingReset = true;
        return;
    }
    emit currentChanged(m_pos);
}

} // namespace zv::data
