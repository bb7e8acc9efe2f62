#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace zv::data {

class DataSet;

// The visible fields of a dataset as columns and its visible rows, in index order, as rows.
// Follows the dataset's signals; editing a cell edits and posts that row.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles {
        IsNullRole = Qt::UserRole + 1, // bool: the value is null
        FieldNameRole,                 // QString: the column's field name
    };

    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_ds; }
    // Dataset field index of a column, -1 when out of range.
    int fieldOfColumn(int column) const;
    int columnOfField(const QString &name) const;
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    // The dataset's current row as a model row (-1 when none) and back.
    int currentRow() const;
    void setCurrentRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);
    // An edit was refused by the dataset; the dataset is back in browse state.
    void editFailed(const QString &message);

private:
    void rebuildColumns();

    QPointer<DataSet> m_ds;
    QList<int> m_columns; // dataset field index per column
    bool m_readOnly = false;
};

} // namespace zv::data
