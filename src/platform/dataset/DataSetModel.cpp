/*
 * Presents a DataSet as a Qt table model. Rows are record positions and columns are the visible
 * fields, which m_columns maps to dataset field indexes. The model follows the dataset's signals:
 * a reset rebuilds the columns inside a model reset, a row change repaints that whole row, and
 * destruction of the dataset empties the model. An edited cell makes its row current, then calls
 * edit, setValue and post, and a zv::Error on the way becomes an editFailed signal.
 */
#include "platform/dataset/DataSetModel.h"

#include "platform/core/Error.h"
#include "platform/dataset/DataSet.h"

namespace zv::data {

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), m_ds(dataSet)
{
    // Runs before the null check, so a model with no dataset has zero columns.
    rebuildColumns();
    if (!m_ds)
        return;
    connect(m_ds, &DataSet::reset, this, [this] {
        // The column list can change on a dataset reset, so it is rebuilt between begin and end;
        // views never see the old column count with the new fields.
        beginResetModel();
        rebuildColumns();
        endResetModel();
    });
    connect(m_ds, &DataSet::rowChanged, this, [this](int row) {
        // A row outside the record range, or a model with no columns, would give invalid indexes,
        // so no signal is sent for it.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(m_ds, &DataSet::currentChanged, this, &DataSetModel::currentRowChanged);
    // Clearing the columns inside a reset leaves views with an empty model.
    connect(m_ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_columns.clear();
        endResetModel();
    });
}

void DataSetModel::rebuildColumns()
{
    m_columns.clear();
    if (!m_ds)
        return;
    const auto &fields = m_ds->fields();
    // Hidden fields are skipped. With fields visible, hidden, visible, m_columns becomes [0, 2],
    // so column 1 shows field 2.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).visible)
            m_columns << i;
    }
}

int DataSetModel::fieldOfColumn(int column) const
{
    return m_columns.value(column, -1);
}

int DataSetModel::columnOfField(const QString &name) const
{
    if (!m_ds)
        return -1;
    // Gives -1 both for an unknown name and for a field that is hidden, since a hidden field has
    // no entry in m_columns.
    return int(m_columns.indexOf(m_ds->fieldIndex(name)));
}

int DataSetModel::currentRow() const
{
    // Record numbers count from 1 here: record number 1 is model row 0.
    return m_ds && m_ds->isActive() ? m_ds->recNo() - 1 : -1;
}

void DataSetModel::setCurrentRow(int row)
{
    // Moves only when the row is in range and not already current.
    if (m_ds && m_ds->isActive() && row >= 0 && row < m_ds->recordCount() && row != currentRow())
        m_ds->setRecNo(row + 1);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds || !m_ds->isActive())
        return 0;
    // The row count is the dataset's record count; field visibility does not affect rows.
    return m_ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range indexes give an empty QVariant before m_columns.at is reached.
    if (!index.isValid() || !m_ds || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int f = m_columns.at(index.column());
    const FieldDef &def = m_ds->fields().at(f);
    const QVariant v = m_ds->valueAt(index.row(), f);
    switch (role) {
    case Qt::DisplayRole:
        return zv::data::displayText(def, v);
    case Qt::EditRole:
        return v;
    case IsNullRole:
        return !v.isValid();
    case FieldNameRole:
        return def.name;
    case Qt::TextAlignmentRole:
        // Numeric types, including Currency and Decimal, align right; everything else aligns left.
        return isNumericType(def.type) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class's default header
    // text.
    if (orientation != Qt::Horizontal || !m_ds || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const FieldDef &def = m_ds->fields().at(m_columns.at(section));
    if (role == Qt::DisplayRole)
        return def.label();
    if (role == FieldNameRole)
        return def.name;
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !m_ds)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const FieldDef &def = m_ds->fields().at(m_columns.at(index.column()));
    // A cell is editable only when neither the model nor the field is read-only and the field is
    // not calculated.
    if (!m_readOnly && !def.readOnly && !def.calculated)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags also returns no edit flag for an invalid index or a missing dataset, so those are
    // refused here too.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        // setValue and post take no row, so the edited row is made current first.
        setCurrentRow(index.row());
        m_ds->edit();
        m_ds->setValue(m_columns.at(index.column()), value);
        m_ds->post();
        return true;
    } catch (const zv::Error &e) {
        // Qt's event loop must not see the exception; the view reports it.
        m_ds->cancel();
        // The dataset is cancelled before the signal goes out, so listeners see it back in browse
        // state.
        emit editFailed(e.message());
        return false;
    }
}

} // namespace zv::data
