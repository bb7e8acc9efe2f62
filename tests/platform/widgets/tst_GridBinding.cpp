/*
 * Applies bindGridColumns to a QTableView over a DataSetModel and checks the result. Listed fields
 * come first, in list order, with their titles and widths. The editable flag sets both the model's
 * read-only state and the view's edit triggers. Columns given a zero width refit to their contents
 * when the model resets, and a view without a DataSetModel is left untouched. init builds a
 * three-field data set and a model owned by the view for each test.
 */
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/widgets/GridBinding.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace zv::data;

class tst_GridBinding : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_ds = std::make_unique<DataSet>();
        m_ds->setFields({FieldDef::text(QStringLiteral("CODE"), 10), FieldDef::text(QStringLiteral("NAME"), 200),
                         FieldDef::text(QStringLiteral("NOTE"), 200)});
        m_ds->createDataSet();
        m_view = std::make_unique<QTableView>();
        // The view becomes the model's parent, so deleting the view deletes the model.
        m_model = new DataSetModel(m_ds.get(), m_view.get());
        m_view->setModel(m_model);
    }
    void cleanup()
    {
        // The view, and with it the model, must go before the data set the model points at.
        m_view.reset();
        m_ds.reset();
    }

    void listedFieldsComeFirstWithTheirTitlesAndWidths()
    {
        // A width of 0 leaves NOTE sized by its contents, as the reset test below checks.
        zv::bindGridColumns(m_view.get(), {{QStringLiteral("NOTE"), QStringLiteral("Remarks"), 0},
                                           {QStringLiteral("CODE"), QStringLiteral("Code"), 120}},
                            false);
        QHeaderView *header = m_view->horizontalHeader();
        const int note = m_model->columnOfField(QStringLiteral("NOTE"));
        const int code = m_model->columnOfField(QStringLiteral("CODE"));
        QCOMPARE(header->visualIndex(note), 0);
        QCOMPARE(header->visualIndex(code), 1);
        // NAME is not listed, so it follows the listed fields.
        QCOMPARE(header->visualIndex(m_model->columnOfField(QStringLiteral("NAME"))), 2);
        QCOMPARE(m_model->headerData(note, Qt::Horizontal).toString(), QStringLiteral("Remarks"));
        QCOMPARE(m_model->headerData(code, Qt::Horizontal).toString(), QStringLiteral("Code"));
        // The title is also stored as the field's display label in the data set.
        QCOMPARE(m_ds->fieldDef(QStringLiteral("CODE")).displayLabel, QStringLiteral("Code"));
        QCOMPARE(header->sectionSize(code), 120);
    }

    void editableDecidesModelAndTriggers_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("read only") << false;
        QTest::newRow("editable") << true;
    }
    void editableDecidesModelAndTriggers()
    {
        QFETCH(bool, editable);
        zv::bindGridColumns(m_view.get(), {{QStringLiteral("NAME"), QStringLiteral("Name"), 0}}, editable);
        QCOMPARE(m_model->isReadOnly(), !editable);
        // Typing must stay free for the grid's search: only a double click or the edit key edits.
        const QAbstractItemView::EditTriggers expected = editable
            ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
            : QAbstractItemView::NoEditTriggers;
        QCOMPARE(m_view->editTriggers(), expected);
    }

    // Widths that come from the contents follow the contents each time the list is reloaded.
    void columnsWithoutWidthFitTheirContentsOnReset()
    {
        zv::bindGridColumns(m_view.get(), {{QStringLiteral("NAME"), QStringLiteral("Name"), 0},
                                           {QStringLiteral("NOTE"), QStringLiteral("Note"), 60}},
                            false);
        const int name = m_model->columnOfField(QStringLiteral("NAME"));
        const int note = m_model->columnOfField(QStringLiteral("NOTE"));
        const int before = m_view->horizontalHeader()->sectionSize(name);
        // A run of 150 wide letters is far wider than an empty column, so any refit shows as
        // growth.
        const QString longText(150, u'W');
        m_ds->append();
        m_ds->setValue(QStringLiteral("NAME"), longText);
        m_ds->setValue(QStringLiteral("NOTE"), longText);
        m_ds->post();
        QSignalSpy resets(m_model, &QAbstractItemModel::modelReset);
        // Changing the index order reloads the rows and resets the model; the widths are refit
        // then.
        m_ds->setIndexFieldNames(QStringLiteral("NAME"));
        QVERIFY(!resets.isEmpty());
        QVERIFY(m_view->horizontalHeader()->sectionSize(name) > before);
        // A listed width is kept however long the contents.
        QCOMPARE(m_view->horizontalHeader()->sectionSize(note), 60);
    }

    void viewWithoutDataSetModelIsLeftAlone()
    {
        QTableView view;
        zv::bindGridColumns(&view, {{QStringLiteral("NAME"), QStringLiteral("Name"), 0}}, true);
        // The triggers still equal those of a freshly built QTableView.
        QCOMPARE(view.editTriggers(), QTableView().editTriggers());
    }

private:
    std::unique_ptr<DataSet> m_ds;
    std::unique_ptr<QTableView> m_view;
    DataSetModel *m_model = nullptr;
};

QTEST_MAIN(tst_GridBinding)
#include "tst_GridBinding.moc"
