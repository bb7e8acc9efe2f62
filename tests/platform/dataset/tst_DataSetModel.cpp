/*
 * Qt Test suite for DataSetModel, the item model that shows a DataSet's visible fields as columns
 * and its visible rows as rows. init builds a new three-row dataset before each test, with a
 * hidden ID, a read-only CRIADO and null cells in row 2, wraps it in a model, and adds a
 * QAbstractItemModelTester that reports any inconsistent model signals as test failures. cleanup
 * deletes the model before the dataset it reads from.
 */
#include "platform/core/RegionalSettings.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace zv::data;

class tst_DataSetModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian()); }
    void init();
    void cleanup();

    void columnsAreVisibleFieldsWithLabels();
    void displayUsesRegionalFormatsAndMarksNulls();
    void rowsFollowIndexAndFilter();
    void currentRowFollowsBothWays();
    void editingPostsTheRow();
    void refusedEditIsReportedNotThrown();

private:
    // Both objects are created in init and deleted in cleanup, so each test starts from the same
    // three rows.
    DataSet *ds = nullptr;
    DataSetModel *model = nullptr;
};

void tst_DataSetModel::init()
{
    ds = new DataSet;
    FieldDef hidden = FieldDef::of("ID", FieldType::Integer);
    hidden.visible = false;
    FieldDef ro = FieldDef::of("CRIADO", FieldType::DateTime, "Data/Hora");
    ro.readOnly = true;
    FieldDef valor = FieldDef::of("VALOR", FieldType::Float, "Valor");
    ds->setFields({hidden, FieldDef::text("NOME", 10, "Nome"), ro, valor});
    ds->createDataSet();
    const QList<QVariantList> rows = {{1, "Carla", QDateTime(QDate(2024, 1, 31), QTime(15, 30, 5)), 1.5},
                                      {2, "Ana", QVariant(), QVariant()},
                                      {3, "Bia", QDateTime(QDate(2024, 2, 1), QTime(0, 0)), 2.0}};
    for (const QVariantList &r : rows) {
        ds->append();
        for (int i = 0; i < r.size(); ++i) {
            // Column 2 is CRIADO, which is read-only, so the flag is lifted only long enough to
            // fill in the fixture value.
            if (i == 2) {
                ds->fieldDef("CRIADO").readOnly = false;
                ds->setValue(i, r.at(i));
                ds->fieldDef("CRIADO").readOnly = true;
            } else {
                ds->setValue(i, r.at(i));
            }
        }
        ds->post();
    }
    ds->first();
    model = new DataSetModel(ds);
    // The tester is a child of the model, so deleting the model in cleanup also deletes it.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

void tst_DataSetModel::cleanup()
{
    delete model;
    delete ds;
}

void tst_DataSetModel::columnsAreVisibleFieldsWithLabels()
{
    // Hidden ID takes no column, so NOME, CRIADO and VALOR map to columns 0 to 2.
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Data/Hora"));
    QCOMPARE(model->headerData(0, Qt::Horizontal, DataSetModel::FieldNameRole).toString(), QStringLiteral("NOME"));
    // Field lookup ignores case, and a hidden field has no column, so it gives -1.
    QCOMPARE(model->columnOfField("valor"), 2);
    QCOMPARE(model->columnOfField("ID"), -1);
    QCOMPARE(model->rowCount(), 3);
}

void tst_DataSetModel::displayUsesRegionalFormatsAndMarksNulls()
{
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("31/01/2024 15:30:05"));
    // A time of midnight is shown as the date alone.
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("01/02/2024"));
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("1,5"));
    // A null cell shows empty text; IsNullRole is what tells it apart from an empty string.
    QCOMPARE(model->index(1, 1).data().toString(), QString());
    QVERIFY(model->index(1, 1).data(DataSetModel::IsNullRole).toBool());
    QVERIFY(!model->index(0, 1).data(DataSetModel::IsNullRole).toBool());
    QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
}

void tst_DataSetModel::rowsFollowIndexAndFilter()
{
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    ds->setIndexFieldNames("NOME");
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Ana"));
    // "Carla", "Ana" and "Bia" all end in A, so all three rows stay.
    ds->setFilter("UPPER(NOME) LIKE '%A'");
    ds->setFiltered(true);
    QCOMPARE(model->rowCount(), 3);
    // Changing the text while the filter is on applies the new filter at once.
    ds->setFilter("NOME = 'Bia'");
    QCOMPARE(model->rowCount(), 1);
    QVERIFY(resets.count() >= 2);
    // While controls are disabled the model is not told; enabling brings it up to date.
    ds->setFiltered(false);
    ds->disableControls();
    ds->last();
    ds->deleteRecord();
    // rowCount asks the dataset directly, so it is already 2 although no reset has been sent.
    QCOMPARE(model->rowCount(), 2); // the dataset's own count, read on demand
    const int before = int(resets.count());
    ds->enableControls();
    QCOMPARE(resets.count(), before + 1);
}

void tst_DataSetModel::currentRowFollowsBothWays()
{
    QSignalSpy moved(model, &DataSetModel::currentRowChanged);
    ds->last();
    // Model rows start at 0, so the last of three rows is row 2, while recNo starts at 1.
    QCOMPARE(model->currentRow(), 2);
    QCOMPARE(moved.last().at(0).toInt(), 2);
    model->setCurrentRow(1);
    QCOMPARE(ds->value("NOME").toString(), QStringLiteral("Ana"));
    model->setCurrentRow(99); // out of range: ignored
    // The dataset stays on record 2, the row chosen just before.
    QCOMPARE(ds->recNo(), 2);
}

void tst_DataSetModel::editingPostsTheRow()
{
    // setData edits and posts in one step, so the dataset is back in Browse with the new value.
    QVERIFY(model->setData(model->index(1, 0), "Ana Paula"));
    QCOMPARE(ds->state(), State::Browse);
    QCOMPARE(ds->recNo(), 2);
    QCOMPARE(ds->value("NOME").toString(), QStringLiteral("Ana Paula"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Ana Paula"));
    // "2,75" is read with the regional decimal comma.
    QVERIFY(model->setData(model->index(0, 2), "2,75"));
    QCOMPARE(ds->value("VALOR").toDouble(), 2.75);
    QVERIFY(!model->setData(model->index(0, 1), QDateTime::currentDateTime())); // read-only column
    // A read-only model refuses edits even in columns whose fields can be edited.
    model->setReadOnly(true);
    QVERIFY(!model->setData(model->index(0, 0), "x"));
}

void tst_DataSetModel::refusedEditIsReportedNotThrown()
{
    QSignalSpy failed(model, &DataSetModel::editFailed);
    // Text that cannot be read as a number makes setData return false and emit editFailed instead
    // of throwing. The edit is cancelled, so the state and the old value 1.5 stay as they were.
    QVERIFY(!model->setData(model->index(0, 2), "não é número"));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(ds->state(), State::Browse);
    QCOMPARE(ds->value("VALOR").toDouble(), 1.5);
}

QTEST_GUILESS_MAIN(tst_DataSetModel)
#include "tst_DataSetModel.moc"
