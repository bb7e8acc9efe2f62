/*
 * Shows a flat model's top-level rows in a QAbstractScrollArea, one fixed-height row each, with a
 * QHeaderView above them. The header gets its titles from m_titles, a copy of the model's
 * horizontal header data. m_current holds the single current row; model signals shift it or clear
 * it, and keys, typed text and mouse presses move it. The vertical scroll bar value is a pixel
 * offset that rowAt, rowRect and paintEvent share. Cells are painted by the delegate. A factory
 * installed once exposes the view to screen readers as a list whose row items are created on
 * demand.
 */
#include "platform/widgets/FlatListView.h"

#include "platform/widgets/PlainItemDelegate.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>

namespace zv {

namespace {

// One row for screen readers: its cells' texts, whether it is the current one, where it is.
class RowAccessible : public QAccessibleInterface {
public:
    // Holds a row number, not a persistent index, so after inserts or removals the same interface
    // describes whichever row now has that number.
    RowAccessible(FlatListView *view, int row) : m_view(view), m_row(row) {}

    bool isValid() const override
    {
        // m_view is a QPointer, so a destroyed view makes the row invalid.
        return m_view && m_view->model() && m_row < m_view->model()->rowCount();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_view);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        // Only the name is given, as the cells joined with commas, for example "Smith, 42".
        if (kind != QAccessible::Name || !isValid())
            return {};
        QStringList cells;
        for (int column = 0; column < m_view->model()->columnCount(); ++column)
            cells << m_view->model()->index(m_row, column).data().toString();
        return cells.join(QStringLiteral(", "));
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_view->rowRect(m_row);
        // Global screen coordinates, mapped from the viewport.
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = s.focusable = true;
        if (!isValid())
            return s;
        // Selected means current; focused also needs the view to have focus. Invisible means the
        // row lies wholly outside the viewport.
        s.selected = m_row == m_view->currentRow();
        s.focused = s.selected && m_view->hasFocus();
        s.invisible = !m_view->viewport()->rect().intersects(m_view->rowRect(m_row));
        return s;
    }

    int row() const { return m_row; }

private:
    QPointer<FlatListView> m_view;
    int m_row;
};

// The list for screen readers: its rows as list items.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(FlatListView *view) : QAccessibleWidget(view, QAccessible::List) {}
    ~ListAccessible() override
    {
        // Deletes every row interface that child registered.
        for (QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    FlatListView *view() const { return static_cast<FlatListView *>(widget()); }
    int childCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Creates and registers a row interface the first time an index is asked for, then returns
        // the cached one.
        auto found = m_rows.constFind(index);
        if (found == m_rows.cend())
            found = m_rows.insert(
                index, QAccessible::registerAccessibleInterface(new RowAccessible(view(), index)));
        return QAccessible::accessibleInterface(*found);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Checking the role and the parent makes sure the child is one of this list's rows before
        // the cast.
        if (!child || child->role() != QAccessible::ListItem || child->parent() != this)
            return -1;
        return static_cast<const RowAccessible *>(child)->row();
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Outside the rows, rowAt gives -1, and child(-1) gives nullptr.
        return child(view()->rowAt(view()->viewport()->mapFromGlobal(QPoint(x, y)).y()));
    }

    QAccessibleInterface *focusChild() const override
    {
        return view()->hasFocus() ? child(view()->currentRow()) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> m_rows;
};

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    // Other objects get nullptr, so Qt leaves them to its other factories.
    if (auto *view = qobject_cast<FlatListView *>(object))
        return new ListAccessible(view);
    return nullptr;
}

} // namespace

FlatListView::FlatListView(QWidget *parent)
    : QAbstractScrollArea(parent), m_ownDelegate(new PlainItemDelegate(this)),
      m_delegate(m_ownDelegate), m_header(new QHeaderView(Qt::Horizontal, this)),
      m_titles(new QStandardItemModel(this))
{
    // The static initialiser installs the factory once per process, on the first construction.
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_header->setModel(m_titles);
    m_header->setStretchLastSection(true);
    m_header->setSectionsClickable(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setFocusPolicy(Qt::NoFocus);
    // Section sizes and counts move cells and change the horizontal range, so the geometry is
    // recomputed and the view repainted.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionCountChanged, this, [this] {
        updateGeometries();
        viewport()->update();
    });
}

FlatListView::~FlatListView()
{
    // A model among this view's children is destroyed after it; it must not call back.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

void FlatListView::setModel(QAbstractItemModel *model)
{
    // The old model's connections are dropped first, so it no longer reaches this view.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_model = model;
    if (model) {
        m_connections = {
            connect(model, &QAbstractItemModel::modelReset, this, &FlatListView::rowsReset),
            connect(model, &QAbstractItemModel::layoutChanged, this, &FlatListView::rowsReset),
            connect(model, &QAbstractItemModel::rowsInserted, this, &FlatListView::rowsInserted),
            connect(model, &QAbstractItemModel::rowsRemoved, this, &FlatListView::rowsRemoved),
            connect(model, &QAbstractItemModel::dataChanged, this, &FlatListView::dataChanged),
            connect(model, &QAbstractItemModel::headerDataChanged, this, &FlatListView::copyTitles),
            connect(model, &QAbstractItemModel::columnsInserted, this, &FlatListView::copyTitles),
            connect(model, &QAbstractItemModel::columnsRemoved, this, &FlatListView::copyTitles),
            connect(model, &QObject::destroyed, this, &FlatListView::rowsReset),
        };
    }
    // The titles come first, so the header length is current when rowsReset recomputes the scroll
    // ranges.
    copyTitles();
    rowsReset();
}

void FlatListView::setItemDelegate(QAbstractItemDelegate *delegate)
{
    // A null delegate brings back the view's own delegate.
    m_delegate = delegate ? delegate : m_ownDelegate;
    viewport()->update();
}

void FlatListView::setColumnWidth(int column, int width)
{
    m_header->resizeSection(column, width);
}

int FlatListView::columnWidth(int column) const
{
    return m_header->sectionSize(column);
}

void FlatListView::setIconSize(const QSize &size)
{
    m_iconSize = size;
    // -1 clears the cached height, so rowHeight measures again with the new icon size.
    m_rowHeight = -1;
    updateGeometries();
    viewport()->update();
}

int FlatListView::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

QModelIndex FlatListView::currentIndex() const
{
    return m_model && m_current >= 0 ? m_model->index(m_current, 0) : QModelIndex();
}

int FlatListView::rowHeight() const
{
    if (m_rowHeight < 0) {
        // The height the style gives a one-line item with an icon, as tree views ask it.
        QStyleOptionViewItem sample;
        sample.initFrom(this);
        sample.widget = this;
        sample.font = font();
        sample.fontMetrics = fontMetrics();
        sample.text = QStringLiteral("X");
        sample.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        sample.decorationSize = m_iconSize;
        sample.decorationPosition = QStyleOptionViewItem::Left;
        // At least 1, because rowAt, paintEvent and keyPressEvent divide by it.
        m_rowHeight = qMax(
            1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), this).height());
    }
    return m_rowHeight;
}

int FlatListView::rowAt(int y) const
{
    if (y < 0 || y >= viewport()->height())
        return -1;
    // With a row height of 20 and a scroll value of 50, y = 35 gives (35 + 50) / 20 = row 4.
    const int row = (y + verticalScrollBar()->value()) / rowHeight();
    return row < rowCount() ? row : -1;
}

QRect FlatListView::rowRect(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // Viewport coordinates: row 3 at height 20 and scroll 50 starts at y = 10.
    return QRect(0, row * rowHeight() - verticalScrollBar()->value(), viewport()->width(),
                 rowHeight());
}

void FlatListView::setCurrentRow(int row)
{
    // Any out-of-range row becomes -1, meaning no current row.
    if (row < -1 || row >= rowCount())
        row = -1;
    if (row >= 0) {
        // Into view: the row's top or bottom edge to the viewport's.
        const int top = row * rowHeight();
        QScrollBar *bar = verticalScrollBar();
        // Row 10 at height 20 has top 200. With a viewport 100 high and the bar at 50, the row
        // ends below 150, so the bar moves to 120.
        if (top < bar->value())
            bar->setValue(top);
        else if (top + rowHeight() > bar->value() + viewport()->height())
            bar->setValue(top + rowHeight() - viewport()->height());
    }
    // Scrolling happens before this check, so choosing the current row again still brings it into
    // view.
    if (row == m_current)
        return;
    const int previous = m_current;
    m_current = row;
    // Both the old and the new row are repainted; rowRect(-1) is empty, so updateRow skips it.
    updateRow(previous);
    updateRow(row);
    if (row >= 0 && QAccessible::isActive()) {
        QAccessibleEvent selection(this, QAccessible::Selection);
        selection.setChild(row);
        QAccessible::updateAccessibility(&selection);
        if (hasFocus()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(row);
            QAccessible::updateAccessibility(&focus);
        }
    }
    emit currentRowChanged(row);
}

void FlatListView::rowsReset()
{
    // A reset clears the current row and the search text and scrolls to the top. currentRowChanged
    // is emitted only if a row was current.
    const bool hadCurrent = m_current >= 0;
    m_current = -1;
    m_search.clear();
    updateGeometries();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (hadCurrent)
        emit currentRowChanged(-1);
}

void FlatListView::rowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    updateGeometries();
    viewport()->update();
    // Rows inserted at or above the current row push it down. Current 5 with rows 2 to 3 inserted
    // becomes 7.
    if (m_current >= first) {
        m_current += last - first + 1;
        emit currentRowChanged(m_current);
    }
}

void FlatListView::rowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    updateGeometries();
    viewport()->update();
    if (m_current < first)
        return;
    // If the current row was removed, it becomes -1; if it lay below the removed range, it moves
    // up. Current 8 with rows 2 to 4 removed becomes 5.
    m_current = m_current <= last ? -1 : m_current - (last - first + 1);
    emit currentRowChanged(m_current);
}

void FlatListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (topLeft.parent().isValid())
        return;
    // Repaints from the first changed row to the last, across the viewport's width.
    viewport()->update(rowRect(topLeft.row()).united(rowRect(bottomRight.row())));
}

void FlatListView::copyTitles()
{
    const int columns = m_model ? m_model->columnCount() : 0;
    // The header shows m_titles, not the model. Alignment is copied only when the model gives one.
    m_titles->setColumnCount(columns);
    for (int c = 0; c < columns; ++c) {
        auto *title =
            new QStandardItem(m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        const QVariant alignment = m_model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        if (alignment.isValid())
            title->setTextAlignment(Qt::Alignment(alignment.toInt()));
        m_titles->setHorizontalHeaderItem(c, title);
    }
}

void FlatListView::updateGeometries()
{
    const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    if (viewportMargins().top() != headerHeight)
        setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

    QScrollBar *v = verticalScrollBar();
    // The range is in pixels: 50 rows of 20 in a viewport 300 high allow a scroll of 0 to 700.
    v->setRange(0, qMax(0, rowCount() * rowHeight() - viewport()->height()));
    v->setPageStep(viewport()->height());
    v->setSingleStep(rowHeight());
    QScrollBar *h = horizontalScrollBar();
    // The horizontal range is the header's total length beyond the viewport's width.
    h->setRange(0, qMax(0, m_header->length() - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(20);
}

void FlatListView::updateRow(int row)
{
    const QRect r = rowRect(row);
    if (r.isValid())
        viewport()->update(r);
}

void FlatListView::paintEvent(QPaintEvent *event)
{
    if (!m_model || !m_delegate)
        return;
    const int rows = rowCount();
    const int height = rowHeight();
    const int offset = verticalScrollBar()->value();
    const QRect dirty = event->rect();
    // Only rows touching the dirty rectangle are painted. A dirty area from 0 to 99 with offset 50
    // and height 20 paints rows 2 to 7.
    const int first = qMax(0, (dirty.top() + offset) / height);
    const int last = qMin(rows - 1, (dirty.bottom() + offset) / height);
    if (first > last)
        return;

    // What a row-selecting item view gives its delegate.
    QStyleOptionViewItem base;
    base.initFrom(this);
    // Hover and focus flags are cleared from the base option; focus is then added only to column 0
    // of the current row while the view has focus.
    base.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    base.widget = this;
    base.font = font();
    base.fontMetrics = fontMetrics();
    base.decorationSize = m_iconSize;
    base.decorationPosition = QStyleOptionViewItem::Left;
    base.decorationAlignment = Qt::AlignCenter;
    base.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    base.textElideMode = Qt::ElideRight;
    base.showDecorationSelected = true;
    base.locale = locale();

    QPainter painter(viewport());
    const int columns = m_header->count();
    for (int row = first; row <= last; ++row) {
        const int y = row * height - offset;
        for (int column = 0; column < columns; ++column) {
            if (m_header->isSectionHidden(column))
                continue;
            // The header's viewport position already includes the horizontal offset that
            // scrollContentsBy sets.
            const QRect cell(m_header->sectionViewportPosition(column), y,
                             m_header->sectionSize(column), height);
            if (!cell.intersects(dirty))
                continue;
            QStyleOptionViewItem option(base);
            option.rect = cell;
            if (row == m_current) {
                option.state |= QStyle::State_Selected;
                if (column == 0 && hasFocus())
                    option.state |= QStyle::State_HasFocus;
            }
            m_delegate->paint(&painter, option, m_model->index(row, column));
        }
    }
}

void FlatListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometries();
}

void FlatListView::scrollContentsBy(int dx, int dy)
{
    // The header follows the horizontal scroll bar, and the viewport's pixels shift by the
    // scrolled amount.
    m_header->setOffset(horizontalScrollBar()->value());
    viewport()->scroll(dx, dy);
}

void FlatListView::keyPressEvent(QKeyEvent *event)
{
    const int rows = rowCount();
    const int page = qMax(1, viewport()->height() / rowHeight());
    const int current = m_current;
    // -2 marks that no navigation key matched. Each target is clamped into range, so current 3
    // with a page of 5 gives row 0 on PageUp.
    int target = -2;
    switch (event->key()) {
    case Qt::Key_Up:
        // With no current row, Up and PageDown start from the top: Up gives row 0, and PageDown
        // gives the last row of the first page.
        target = current < 0 ? 0 : current - 1;
        break;
    case Qt::Key_Down:
        target = current + 1;
        break;
    case Qt::Key_PageUp:
        target = current - page;
        break;
    case Qt::Key_PageDown:
        target = current < 0 ? page - 1 : current + page;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = rows - 1;
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (current < 0) {
            // Without a current row, Enter is ignored so it reaches the parent widget.
            event->ignore();
            return;
        }
        emit activated(currentIndex());
        return;
    default: {
        const QString text = event->text();
        // Printable text typed without Ctrl or Alt goes to the type-ahead search. Anything else
        // goes to the base class.
        if (!text.isEmpty() && text.at(0).isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && keyboardSearch(text))
            return;
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    }
    if (rows > 0)
        setCurrentRow(qBound(0, target, rows - 1));
}

bool FlatListView::keyboardSearch(const QString &text)
{
    const int rows = rowCount();
    if (rows == 0)
        return false;
    // The typed text starts afresh once the keyboard input interval has passed since the last key.
    if (!m_searchTimer.isValid() || m_searchTimer.elapsed() > QApplication::keyboardInputInterval())
        m_search.clear();
    m_searchTimer.start();
    m_search += text;
    // The same letter again steps on to the next row that begins with it.
    const bool repeated = m_search.count(m_search.at(0)) == m_search.size();
    const QString wanted = repeated ? m_search.left(1) : m_search;
    const int start = m_current < 0 ? 0 : (repeated ? m_current + 1 : m_current);
    for (int i = 0; i < rows; ++i) {
        // The search wraps past the last row to row 0 and tests column 0 only.
        const int row = (start + i) % rows;
        if (m_model->index(row, 0).data().toString().startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

void FlatListView::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    // A left or right press on a row makes it current. The event is accepted either way, so it
    // does not pass to the parent.
    if (row >= 0 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        setCurrentRow(row);
    event->accept();
}

void FlatListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    // Only a left double-click on a row activates that row. Any other double-click is passed on.
    if (row < 0 || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setCurrentRow(row);
    emit activated(currentIndex());
}

void FlatListView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void FlatListView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The focus flag is drawn on the current row, so a focus change repaints it.
    updateRow(m_current);
}

void FlatListView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    updateRow(m_current);
}

void FlatListView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // Font and style changes alter the measured row height, so the cache is cleared.
        m_rowHeight = -1;
        updateGeometries();
        viewport()->update();
        break;
    case QEvent::ActivationChange:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
        viewport()->update();
        break;
    default:
        break;
    }
}

bool FlatListView::viewportEvent(QEvent *event)
{
    // The header's height follows its font and style; it is measured again when shown.
    if (event->type() == QEvent::Show || event->type() == QEvent::Polish)
        updateGeometries();
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace zv
