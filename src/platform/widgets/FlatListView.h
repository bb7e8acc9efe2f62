#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QModelIndex>
#include <QPointer>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QHeaderView;
class QStandardItemModel;

namespace zv {

// A read-only list of a table model's rows in columns under a header, one row current and
// selected at a time, each cell painted by an item delegate (a PlainItemDelegate unless told
// otherwise). It keeps nothing per row: rows are all as tall, so a model that changes all its
// rows costs a repaint, where a tree view lays its rows and its header out again and follows
// the change through a selection model. The header keeps its own copy of the titles, so a
// change of rows does not reach it.
// Keyboard: arrows, Page Up/Down, Home/End, Enter or Return to activate, and typing the first
// letters of a row's first column to go to it.
class FlatListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit FlatListView(QWidget *parent = nullptr);
    ~FlatListView() override;

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    // Not owned; the view's own delegate paints when none is set.
    void setItemDelegate(QAbstractItemDelegate *delegate);
    QHeaderView *header() const { return m_header; }
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    void setIconSize(const QSize &size);
    QSize iconSize() const { return m_iconSize; }

    // -1 when no row is current. Setting a row scrolls it into view.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    QModelIndex currentIndex() const;

    int rowHeight() const;
    // The row under a point of the viewport, or -1.
    int rowAt(int y) const;
    // A row's rectangle in the viewport, across every column.
    QRect rowRect(int row) const;

signals:
    void currentRowChanged(int row);
    // A double click on a row, or Enter or Return on the current one.
    void activated(const QModelIndex &index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    int rowCount() const;
    void rowsReset();
    void rowsInserted(const QModelIndex &parent, int first, int last);
    void rowsRemoved(const QModelIndex &parent, int first, int last);
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void copyTitles();
    void updateGeometries();
    void updateRow(int row);
    bool keyboardSearch(const QString &text);

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    QAbstractItemDelegate *m_ownDelegate;
    QPointer<QAbstractItemDelegate> m_delegate;
    QHeaderView *m_header;
    QStandardItemModel *m_titles;
    QSize m_iconSize{16, 16};
    int m_current = -1;
    mutable int m_rowHeight = -1; // -1: to be measured
    QString m_search;
    QElapsedTimer m_searchTimer;
};

} // namespace zv
