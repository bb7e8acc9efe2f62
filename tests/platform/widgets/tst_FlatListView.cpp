/*
 * Drives a FlatListView over a two-column QStandardItemModel of fourteen names that share one
 * date. It checks keyboard paging, type-ahead search, clicks and activation, how the current row
 * survives resets, inserts and removals, the header, row height and highlight, and the
 * accessibility tree. Before each test, init refills the shared model and builds a fresh shown
 * view too short for all rows, so scrolling and paging are exercised; cleanup destroys it. Fusion
 * is set once so metrics do not follow the platform style.
 */
#include "platform/widgets/FlatListView.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTreeView>
#include <QtTest>

namespace {

// Rows 0 to 13, and the data rows below rely on these positions: the rows beginning with C are 0,
// 1, 2, 6 and 8, and Caixa is row 6.
const QStringList Nomes = {"Compras",       "Comissões", "Clientes", "Estoque", "Vendas",
                           "Vendas do Mês", "Caixa",     "Bancos",   "Contas",  "Fiscal",
                           "Folha",         "Frota",     "Metas",    "Notas"};

// clear() also drops the header items, so the column count, the titles and the centred date title
// are set again on each refill. Each refill resets the model, which the tests use to see how the
// view reacts to new rows.
void fill(QStandardItemModel &model, const QStringList &names)
{
    model.clear();
    model.setColumnCount(2);
    model.setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Data")});
    model.horizontalHeaderItem(1)->setTextAlignment(Qt::AlignCenter);
    for (const QString &name : names)
        model.appendRow(
            {new QStandardItem(name), new QStandardItem(QStringLiteral("01/02/2026 10:00"))});
}

} // namespace

class tst_FlatListView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    void init();
    void cleanup();

    void keysMoveTheCurrentRow_data();
    void keysMoveTheCurrentRow();
    void typingGoesToTheRowThatBeginsSo_data();
    void typingGoesToTheRowThatBeginsSo();
    void clicksSelectAndDoubleClicksActivate();
    void enterActivatesOnlyACurrentRow();
    void newRowsClearTheCurrentOneAndScrollUp();
    void removedAndInsertedRowsKeepTheCurrentOne();
    void headerShowsTheModelsTitles();
    void rowsAreAsTallAsATreeViewsAndTheCurrentOneIsHighlighted();
    void screenReadersSeeTheRows();

private:
    QStandardItemModel m_model;
    std::unique_ptr<zv::FlatListView> m_view;
};

void tst_FlatListView::init()
{
    fill(m_model, Nomes);
    m_view = std::make_unique<zv::FlatListView>();
    m_view->setModel(&m_model);
    m_view->resize(300, 150); // fewer rows than the model has
    m_view->show();
    // Waiting for exposure gives the viewport its real size, which rowRect, paging and pixel grabs
    // depend on.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Key clicks are sent to the view and need it to hold focus.
    m_view->setFocus();
}

void tst_FlatListView::cleanup()
{
    // Only the view is destroyed; the model is a member that outlives it and is refilled by the
    // next init.
    m_view.reset();
}

void tst_FlatListView::keysMoveTheCurrentRow_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to"); // -2: a page below `from`, -3: a page above
    QTest::newRow("down from none") << -1 << int(Qt::Key_Down) << 0;
    QTest::newRow("up from none") << -1 << int(Qt::Key_Up) << 0;
    QTest::newRow("down") << 3 << int(Qt::Key_Down) << 4;
    QTest::newRow("up") << 3 << int(Qt::Key_Up) << 2;
    QTest::newRow("up at the top") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("down at the bottom") << 13 << int(Qt::Key_Down) << 13;
    QTest::newRow("end") << 2 << int(Qt::Key_End) << 13;
    QTest::newRow("home") << 9 << int(Qt::Key_Home) << 0;
    // Page moves use the -2 and -3 sentinels because the page size depends on the row height,
    // known only once the view is shown.
    QTest::newRow("page down") << 1 << int(Qt::Key_PageDown) << -2;
    QTest::newRow("page up") << 12 << int(Qt::Key_PageUp) << -3;
    QTest::newRow("page down near the bottom") << 12 << int(Qt::Key_PageDown) << 13;
    QTest::newRow("page up near the top") << 1 << int(Qt::Key_PageUp) << 0;
}

void tst_FlatListView::keysMoveTheCurrentRow()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    // Whole rows that fit the viewport; e.g. a 130-pixel viewport with 20-pixel rows gives 6, so
    // page down from 1 expects row 7.
    const int page = m_view->viewport()->height() / m_view->rowHeight();
    // Below 2 a page move could not be told from a single step. Up to 9 keeps the expected rows 1
    // + page and 12 - page inside 0 to 13.
    QVERIFY(page > 1 && page < 10);
    if (to == -2)
        to = from + page;
    if (to == -3)
        to = from - page;
    m_view->setCurrentRow(from);
    QSignalSpy changed(m_view.get(), &zv::FlatListView::currentRowChanged);
    QTest::keyClick(m_view.get(), Qt::Key(key));
    QCOMPARE(m_view->currentRow(), to);
    // The signal fires only when the row actually moves, e.g. Up on row 0 stays at 0 and emits
    // nothing.
    QCOMPARE(changed.isEmpty(), from == to);
    // The new row is in view.
    QVERIFY(m_view->viewport()->rect().contains(m_view->rowRect(to)));
}

void tst_FlatListView::typingGoesToTheRowThatBeginsSo_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("to");
    QTest::newRow("first letter") << -1 << "v" << 4;
    QTest::newRow("any case") << -1 << "F" << 9;
    QTest::newRow("more letters") << -1 << "com" << 0;
    QTest::newRow("letters narrowing") << -1 << "comi" << 1;
    // Repeating one letter steps through the rows that begin with it: c, c, c goes Compras,
    // Comissões, Clientes.
    QTest::newRow("the same letter steps on") << -1 << "ccc" << 2;
    // From Contas, row 8, no later row begins with C, so the search wraps round to row 0.
    QTest::newRow("the same letter goes round") << 8 << "c" << 0;
    QTest::newRow("from the current row on") << 5 << "f" << 9;
    // With no matching row the current row stays where it was.
    QTest::newRow("no such row") << 3 << "x" << 3;
}

void tst_FlatListView::typingGoesToTheRowThatBeginsSo()
{
    QFETCH(int, from);
    QFETCH(QString, typed);
    QFETCH(int, to);
    m_view->setCurrentRow(from);
    QTest::keyClicks(m_view.get(), typed);
    QCOMPARE(m_view->currentRow(), to);
}

void tst_FlatListView::clicksSelectAndDoubleClicksActivate()
{
    QSignalSpy activated(m_view.get(), &zv::FlatListView::activated);
    const QRect third = m_view->rowRect(2);
    // Clicks go to the viewport, where the rows are painted, not to the view itself.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(m_view->currentRow(), 2);
    QVERIFY(activated.isEmpty());

    const QRect fifth = m_view->rowRect(4);
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, fifth.center());
    QCOMPARE(m_view->currentRow(), 4);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).value<QModelIndex>().row(), 4);

    // Below the last row there is nothing to select or run.
    fill(m_model, {QStringLiteral("Vendas")});
    m_view->setCurrentRow(0);
    // Three pixels above the viewport's bottom lies below the only row, so the double click hits
    // nothing.
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {},
                       QPoint(10, m_view->viewport()->height() - 3));
    QCOMPARE(m_view->currentRow(), 0);
    QCOMPARE(activated.size(), 1);
}

void tst_FlatListView::enterActivatesOnlyACurrentRow()
{
    QSignalSpy activated(m_view.get(), &zv::FlatListView::activated);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    // No row is current yet, so Return has nothing to activate.
    QVERIFY(activated.isEmpty());
    m_view->setCurrentRow(6);
    QTest::keyClick(m_view.get(), Qt::Key_Enter);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).value<QModelIndex>().data().toString(), QStringLiteral("Caixa"));
}

void tst_FlatListView::newRowsClearTheCurrentOneAndScrollUp()
{
    m_view->setCurrentRow(13);
    // Making the last row current scrolled it into view, so the list is no longer at the top.
    QVERIFY(m_view->verticalScrollBar()->value() > 0);
    QSignalSpy changed(m_view.get(), &zv::FlatListView::currentRowChanged);
    // The refill resets the model; the view must drop row 13, report -1 once and scroll back to
    // the top.
    fill(m_model, Nomes.mid(0, 10));
    QCOMPARE(m_view->currentRow(), -1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), -1);
    QCOMPARE(m_view->verticalScrollBar()->value(), 0);
    // Scrolling is by pixels: the range is the height of the ten rows less the viewport's height.
    QCOMPARE(m_view->verticalScrollBar()->maximum(),
             10 * m_view->rowHeight() - m_view->viewport()->height());
}

void tst_FlatListView::removedAndInsertedRowsKeepTheCurrentOne()
{
    m_view->setCurrentRow(5);
    // Removing two rows above moves Vendas do Mês from row 5 to 3, and the view keeps the same
    // item current, not the same row number.
    m_model.removeRows(0, 2);
    QCOMPARE(m_view->currentIndex().data().toString(), QStringLiteral("Vendas do Mês"));
    // An insert above shifts it down to row 4, still the same item.
    m_model.insertRow(0, new QStandardItem(QStringLiteral("Agenda")));
    QCOMPARE(m_view->currentIndex().data().toString(), QStringLiteral("Vendas do Mês"));
    // Only deleting the current item itself leaves no current row.
    m_model.removeRows(m_view->currentRow(), 1);
    QCOMPARE(m_view->currentRow(), -1);
}

void tst_FlatListView::headerShowsTheModelsTitles()
{
    QHeaderView *header = m_view->header();
    QCOMPARE(header->count(), 2);
    QCOMPARE(header->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    QCOMPARE(header->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignCenter));
    m_model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Nome do Relatório"));
    QCOMPARE(header->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Nome do Relatório"));
    // The header sits right above the rows.
    QCOMPARE(header->geometry().bottom() + 1, m_view->viewport()->geometry().top());
    m_view->setColumnWidth(0, 120);
    QCOMPARE(m_view->columnWidth(0), 120);
}

void tst_FlatListView::rowsAreAsTallAsATreeViewsAndTheCurrentOneIsHighlighted()
{
    // A plain QTreeView with the same model and icon size gives the row height to match.
    QTreeView tree;
    tree.setModel(&m_model);
    tree.setIconSize(m_view->iconSize());
    // Row 0 gets an icon so the compared height includes the icon size, not just the text.
    m_model.item(0)->setIcon(QIcon(QPixmap(16, 16)));
    QCOMPARE(m_view->rowHeight(), tree.sizeHintForRow(0));

    m_view->setCurrentRow(1);
    const QImage image = m_view->viewport()->grab().toImage();
    const QRect second = m_view->rowRect(1);
    const QColor highlight = m_view->palette().color(QPalette::Active, QPalette::Highlight);
    // Sampled two pixels inside the right edge, away from the text at the left, so only the row
    // background is read.
    QCOMPARE(QColor(image.pixel(second.right() - 2, second.center().y())), highlight);
    // Row 0 at the same x must differ, so the whole list is not simply painted in the highlight
    // colour.
    QVERIFY(QColor(image.pixel(second.right() - 2, m_view->rowRect(0).center().y())) != highlight);
}

void tst_FlatListView::screenReadersSeeTheRows()
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_view.get());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), Nomes.size());
    m_view->setCurrentRow(1);
    QAccessibleInterface *second = list->child(1);
    QVERIFY(second);
    // A row's accessible name joins its column texts with a comma and a space.
    QCOMPARE(second->text(QAccessible::Name), QStringLiteral("Comissões, 01/02/2026 10:00"));
    QVERIFY(second->state().selected);
    QVERIFY(!list->child(0)->state().selected);
    QCOMPARE(list->indexOfChild(second), 1);
    QCOMPARE(list->focusChild(), second);
    // Hit-testing the centre of the row's own rectangle gives back that row.
    QCOMPARE(list->childAt(second->rect().center().x(), second->rect().center().y()), second);
    // A row past the end is gone once the rows are fewer.
    fill(m_model, Nomes.mid(0, 1));
    // The child count follows the model after a reset.
    QCOMPARE(list->childCount(), 1);
    QVERIFY(!second->isValid());
}

QTEST_MAIN(tst_FlatListView)
#include "tst_FlatListView.moc"
