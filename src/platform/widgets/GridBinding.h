#pragma once

#include "platform/dataset/GridColumn.h"

#include <QList>

class QTableView;

namespace zv {

// Lays out a view over a dataset model (zv::data::DataSetModel) as the list says: the listed
// fields first, in the list's order, with the list's titles (given to the dataset's fields) and
// widths; columns without a width fit their contents each time the model is reset. An editable
// view edits in place on a double click or the edit key, so typing stays free for searching.
// Nothing happens when the view has no dataset model.
void bindGridColumns(QTableView *view, const QList<data::GridColumn> &columns, bool editable);

} // namespace zv
