/*
 * Lays out a table view over a dataset model from a column list. Titles are written into the
 * dataset's field definitions and the view is told the header changed; the edit triggers and the
 * model's read-only flag follow the editable flag. Header sections are then moved into the list's
 * order and given the listed widths. A modelReset connection refits the unsized columns to their
 * contents after each reload.
 */
#include "platform/widgets/GridBinding.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"

#include <QHeaderView>
#include <QTableView>

namespace zv {

void bindGridColumns(QTableView *view, const QList<data::GridColumn> &columns, bool editable)
{
    auto *model = qobject_cast<data::DataSetModel *>(view->model());
    if (!model || !model->dataSet())
        return;
    for (const data::GridColumn &c : columns)
        model->dataSet()->fieldDef(c.field).displayLabel = c.title;
    // The model takes header titles from the field definitions, so the view must be told to fetch
    // them again; an empty model is skipped, since its last column would be -1.
    if (model->columnCount() > 0)
        emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
    model->setReadOnly(!editable);
    view->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    // The fields' sizes are storage sizes, not pixels: columns without a width take their
    // contents' width each time the list opens.
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [view, columns, model] {
        for (const data::GridColumn &c : columns) {
            const int column = model->columnOfField(c.field);
            if (column >= 0 && c.width <= 0)
                view->resizeColumnToContents(column);
        }
    });
    QHeaderView *header = view->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i) {
        const int column = model->columnOfField(columns.at(i).field);
        if (column < 0)
            continue;
        // Moves the section by its visual place, so the i-th listed field ends up i-th on screen;
        // resizing uses the logical column.
        header->moveSection(header->visualIndex(column), i);
        if (columns.at(i).width > 0)
            header->resizeSection(column, columns.at(i).width);
    }
}

} // namespace zv
