/*
 * Tests TYUXDBGrid bound to a DataSet through its model. The Fixture puts a grid in a host widget
 * and fills a four-row dataset with NOME, DATA and CK. The rows are Maria/N, joão/S, Ana/null and
 * JOSÉ/"" in that order, and the cursor starts on record 1. The tests cover toggling of the check
 * column in checkbox and radio modes, and title clicks that build ascending and descending index
 * pairs. They also cover the type-ahead search strip, where the sort mark and mark-all box sit in
 * the header, routing of edit errors through the error text handler, editing, and the sideways
 * scroll position after a reset.
 */
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "shared/ui/YUXDBGrid.h"
#include "platform/core/Error.h"
#include "platform/widgets/ErrorGuard.h"
#include "support/UiServicesDouble.h"

#include <QHeaderView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using zv::data::DataSet;
using zv::data::FieldDef;
using zv::data::FieldType;

namespace {

// NOME, DATA, CK; rows as given. CK values: "S", "N", "" or null (QVariant()).
void fill(DataSet &ds, const QList<std::tuple<QString, int, QVariant>> &rows)
{
    ds.setFields({FieldDef::text(QStringLiteral("NOME"), 40, QStringLiteral("Nome")),
                  FieldDef::of(QStringLiteral("DATA"), FieldType::Integer, QStringLiteral("Data")),
                  FieldDef::text(QStringLiteral("CK"), 1, QStringLiteral("X"))});
    // The dataset has to be created from the field definitions before append can add rows.
    ds.createDataSet();
    for (const auto &[nome, data, ck] : rows) {
        ds.append();
        ds.setValue(QStringLiteral("NOME"), nome);
        ds.setValue(QStringLiteral("DATA"), data);
        ds.setValue(QStringLiteral("CK"), ck);
        ds.post();
    }
    // Merging the change log makes the filled rows count as stored rather than pending. The radio
    // test with a provider depends on this, because it undoes only pending marks.
    ds.mergeChangeLog();
    ds.first();
}

QStringList column(DataSet &ds, const QString &field)
{
    QStringList out;
    const int keep = ds.recNo();
    // Walks from the first record to eof, then puts the cursor back with setRecNo so callers keep
    // their current record.
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(field).toString();
    ds.setRecNo(keep);
    return out;
}

struct Fixture {
    QWidget host;
    DataSet ds;
    TYUXDBGrid *grid;
    explicit Fixture(TYUXDBGrid::Variante v = TYUXDBGrid::Variante::Backup)
    {
        auto *layout = new QVBoxLayout(&host);
        // The grid is parented to host, so host's destruction deletes it.
        grid = new TYUXDBGrid(&host, v);
        layout->addWidget(grid);
        fill(ds, {{QStringLiteral("Maria"), 3, QStringLiteral("N")},
                  {QStringLiteral("joão"), 1, QStringLiteral("S")},
                  {QStringLiteral("Ana"), 2, QVariant()},
                  {QStringLiteral("JOSÉ"), 5, QString()}});
        // The dataset is bound after it is filled, so the grid starts on the filled rows with
        // record 1 current.
        grid->setDataSet(&ds);
        host.resize(400, 300);
    }
};

} // namespace

class tst_YUXDBGrid : public QObject {
    Q_OBJECT
private slots:
    void withoutCheckFieldClicksChangeNoDataButTitlesSort()
    {
        Fixture f;
        f.grid->setCampoCKEditar(true);
        f.grid->setAutoCheck(true);
        // No CampoCK is set, so neither CellClick nor an AutoCheck key move may change any CK
        // value.
        const QStringList before = column(f.ds, QStringLiteral("CK"));
        f.grid->CellClick(2);
        f.grid->setCurrentIndex(f.grid->modelo()->index(1, 0));
        QTest::keyClick(f.grid, Qt::Key_Down);
        QCOMPARE(column(f.ds, QStringLiteral("CK")), before);
        f.grid->TitleClick(0);
        // A title click still sorts, and the expected order ignores case: "joão" comes before
        // "JOSÉ", and both come before "Maria".
        QCOMPARE(column(f.ds, QStringLiteral("NOME")),
                 (QStringList{"Ana", "joão", "JOSÉ", "Maria"}));
    }

    void checkBoxClickTogglesOnlyOnTheCheckColumn()
    {
        Fixture f;
        f.grid->setCampoCK(QStringLiteral("CK"));
        f.grid->setCheckBox(true);
        f.grid->setCampoCKEditar(true);
        int selects = 0;
        f.grid->OnAfterSelect = [&](TYUXDBGrid *) { ++selects; };
        f.ds.setRecNo(1);
        // Record 1 is Maria with "N". A click on column 0 with AutoCheck off neither toggles it
        // nor fires OnAfterSelect.
        f.grid->CellClick(0); // another column, AutoCheck off
        QCOMPARE(f.ds.value(QStringLiteral("CK")).toString(), QStringLiteral("N"));
        QCOMPARE(selects, 0);
        // Pairs are record and expected CK after a click on column 2. S flips to N; N, null and ""
        // all become S. Each toggle fires OnAfterSelect once, so four in all.
        const QList<QPair<int, QString>> cases = {{1, "S"}, {2, "N"}, {3, "S"}, {4, "S"}};
        for (const auto &[rec, expected] : cases) {
            f.ds.setRecNo(rec);
            f.grid->CellClick(2);
            QCOMPARE(f.ds.value(QStringLiteral("CK")).toString(), expected);
        }
        QCOMPARE(selects, 4);
        // Turning checkbox mode on leaves radio mode off.
        QVERIFY(f.grid->RadioButton() == false);
    }

    void radioModeWithProviderLeavesOnlyTheClickedRow()
    {
        Fixture f;
        f.ds.setProviderName(QStringLiteral("dsp"));
        f.grid->setCampoCK(QStringLiteral("CK"));
        f.grid->setRadioButton(true);
        f.grid->setCampoCKEditar(true);
        f.ds.setRecNo(1);
        // The click on record 1 turns Maria to S as a pending change. The click on record 3 then
        // reverts that pending change to N, but leaves joão's stored S alone.
        f.grid->CellClick(2);
        f.ds.setRecNo(3);
        f.grid->CellClick(2);
        QCOMPARE(column(f.ds, QStringLiteral("CK")), (QStringList{"N", "S", "S", ""}));
        // The cursor stays on the clicked record and does not move to the row that was undone.
        QCOMPARE(f.ds.recNo(), 3);
        // Row 2 was stored as "S": only the pending mark of row 1 is undone.
        QCOMPARE(f.grid->CheckBox(), false);
    }

    // With no provider name, a later radio click leaves the marks made earlier, so records 1 and 3
    // are both S.
    void radioModeWithoutProviderKeepsEarlierMarks()
    {
        Fixture f;
        f.grid->setCampoCK(QStringLiteral("CK"));
        f.grid->setRadioButton(true);
        f.grid->setCampoCKEditar(true);
        f.ds.setRecNo(1);
        f.grid->CellClick(2);
        f.ds.setRecNo(3);
        f.grid->CellClick(2);
        QCOMPARE(column(f.ds, QStringLiteral("CK")), (QStringList{"S", "S", "S", ""}));
    }

    void titleClicksAlternateAndAnotherColumnDiscardsIndexes()
    {
        Fixture f;
        // The first click creates both idxNOMEAsc and idxNOMEDec and selects Asc, giving state 1.
        // Each later click alternates, so click two gives Dec (state 2, Maria first) and click
        // three gives Asc again.
        f.grid->TitleClick(0);
        QStringList names;
        for (const auto &d : f.ds.indexDefs())
            names << d.name;
        QCOMPARE(names, (QStringList{"idxNOMEAsc", "idxNOMEDec"}));
        QCOMPARE(f.ds.indexName(), QStringLiteral("idxNOMEAsc"));
        QCOMPARE(f.grid->EstadoOrdenacao(QStringLiteral("NOME")), 1);
        f.grid->TitleClick(0);
        QCOMPARE(f.ds.indexName(), QStringLiteral("idxNOMEDec"));
        QCOMPARE(f.grid->EstadoOrdenacao(QStringLiteral("NOME")), 2);
        QCOMPARE(column(f.ds, QStringLiteral("NOME")).first(), QStringLiteral("Maria"));
        f.grid->TitleClick(0);
        QCOMPARE(f.ds.indexName(), QStringLiteral("idxNOMEAsc"));
        // Clicking another column replaces the index definitions with that column's pair, and NOME
        // drops back to state 0.
        f.grid->TitleClick(1);
        names.clear();
        for (const auto &d : f.ds.indexDefs())
            names << d.name;
        QCOMPARE(names, (QStringList{"idxDATAAsc", "idxDATADec"}));
        QCOMPARE(f.grid->EstadoOrdenacao(QStringLiteral("NOME")), 0);
    }

    void titleClickOnFieldNamesOrderSwitchesToDescending()
    {
        Fixture f;
        // Setting IndexFieldNames to NOME counts as ascending (state 1), so the next title click
        // goes straight to the descending index.
        f.ds.setIndexFieldNames(QStringLiteral("NOME"));
        QCOMPARE(f.grid->EstadoOrdenacao(QStringLiteral("NOME")), 1);
        f.grid->TitleClick(0);
        QCOMPARE(f.ds.indexName(), QStringLiteral("idxNOMEDec"));
    }

    void checkTitleMarksAllRowsAndEndsAtTheEnd()
    {
        Fixture f;
        f.grid->setCampoCK(QStringLiteral("CK"));
        f.grid->setCheckBox(true);
        int selects = 0;
        f.grid->OnAfterSelect = [&](TYUXDBGrid *) { ++selects; };
        // With checkbox mode on, a click on the check column's title marks every row S, even
        // without CampoCKEditar. It leaves the cursor at eof and fires OnAfterSelect once per row.
        // A second click sets all rows to N.
        f.grid->TitleClick(2);
        QVERIFY(f.grid->ColunaChecked());
        QVERIFY(f.ds.eof());
        QCOMPARE(column(f.ds, QStringLiteral("CK")), (QStringList{"S", "S", "S", "S"}));
        QCOMPARE(selects, 4);
        // Controls must be enabled again after the sweep over every row.
        QVERIFY(!f.ds.controlsDisabled());
        f.grid->TitleClick(2);
        QCOMPARE(column(f.ds, QStringLiteral("CK")), (QStringList{"N", "N", "N", "N"}));
    }

    void keysMoveAndActAsClicksWithAutoCheck()
    {
        Fixture f;
        f.grid->setCampoCK(QStringLiteral("CK"));
        f.grid->setCheckBox(true);
        f.grid->setCampoCKEditar(true);
        f.grid->setAutoCheck(true);
        f.host.show();
        f.grid->setFocus();
        // Setting the current index does not toggle record 1. Only the rows reached by the Down
        // key are toggled under AutoCheck.
        f.grid->setCurrentIndex(f.grid->modelo()->index(0, 0));
        QCOMPARE(f.ds.recNo(), 1);
        QTest::keyClick(f.grid, Qt::Key_Down);
        QCOMPARE(f.ds.recNo(), 2);
        QCOMPARE(f.ds.value(QStringLiteral("CK")).toString(), QStringLiteral("N")); // was "S"
        QTest::keyClick(f.grid, Qt::Key_Down);
        QCOMPARE(f.ds.value(QStringLiteral("CK")).toString(), QStringLiteral("S")); // was null
    }

    void typeAheadLocatesIgnoringCaseAndBackspaceRemovesTheStrip()
    {
        Fixture f;
        f.host.show();
        f.grid->setFocus();
        f.grid->setCurrentIndex(f.grid->modelo()->index(0, 0));
        // Typing "jo" finds joão, the first record whose name starts with the typed text in any
        // case. Adding "s" then moves on to JOSÉ.
        QTest::keyClicks(f.grid, QStringLiteral("jo"));
        QVERIFY(f.grid->DigitandoBusca());
        QCOMPARE(f.grid->LabelBusca()->text(), QStringLiteral("jo"));
        QCOMPARE(f.ds.value(QStringLiteral("NOME")).toString(), QStringLiteral("joão"));
        QTest::keyClicks(f.grid, QStringLiteral("s"));
        QCOMPARE(f.ds.value(QStringLiteral("NOME")).toString(), QStringLiteral("JOSÉ"));
        QTest::keyClicks(f.grid, QStringLiteral("x")); // no match: position stays, text kept
        QCOMPARE(f.ds.value(QStringLiteral("NOME")).toString(), QStringLiteral("JOSÉ"));
        QCOMPARE(f.grid->LabelBusca()->text(), QStringLiteral("josx"));
        // Four backspaces empty "josx", and an empty text closes the strip.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(f.grid, Qt::Key_Backspace);
        QVERIFY(!f.grid->DigitandoBusca());
        QTest::keyClicks(f.grid, QStringLiteral("m"));
        QVERIFY(f.grid->DigitandoBusca());
        // A title click also closes an open search strip.
        f.grid->TitleClick(1);
        QVERIFY(!f.grid->DigitandoBusca());
    }

    void columnByFieldNameIsCaseSensitive()
    {
        Fixture f;
        QCOMPARE(f.grid->ColumnByFieldName(QStringLiteral("DATA")), 1);
        // Lookup matches the field name exactly, and an unknown name gives -1.
        QCOMPARE(f.grid->ColumnByFieldName(QStringLiteral("data")), -1);
    }

    void sortMarkWidensATitleAsWideAsItsColumn()
    {
        Fixture f;
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        QHeaderView *h = f.grid->horizontalHeader();
        h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const int w = h->fontMetrics().horizontalAdvance(QStringLiteral("Nome"));
        // The section is made just wide enough for the caption. The first title click must widen
        // it by 16 for the mark: with a caption 30 pixels wide, the section goes from 34 to 50.
        h->resizeSection(0, w + 4);
        f.grid->TitleClick(0);
        QTRY_COMPARE(h->sectionSize(0), w + 4 + 16);
        const TYUXDBGrid::TTitulo t = f.grid->Titulo(0);
        // After one click the mark's image index is 0, as for ascending.
        QCOMPARE(t.imagem, 0);
        QVERIFY(!t.retanguloImagem.intersects(t.retanguloTexto));
    }

    // The header's own alignment counts: a centred title has no free side for the mark.
    void sortMarkNeverCoversTheTitle_data()
    {
        QTest::addColumn<int>("alinhamento");
        QTest::addColumn<bool>("marca");
        QTest::newRow("centred") << int(Qt::AlignCenter) << false;
        QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignVCenter) << true;
        QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignVCenter) << true;
    }

    void sortMarkNeverCoversTheTitle()
    {
        QFETCH(int, alinhamento);
        QFETCH(bool, marca);
        Fixture f;
        QHeaderView *h = f.grid->horizontalHeader();
        h->setDefaultAlignment(Qt::Alignment(alinhamento));
        h->resizeSection(0, 120);
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        f.grid->TitleClick(0);
        QCOMPARE(f.grid->EstadoOrdenacao(QStringLiteral("NOME")), 1);
        const TYUXDBGrid::TTitulo t = f.grid->Titulo(0);
        QCOMPARE(t.imagem >= 0, marca);
        if (marca) {
            QVERIFY(!t.retanguloImagem.intersects(t.retanguloTexto));
            QVERIFY(t.retanguloImagem.left() >= 0 && t.retanguloImagem.right() < h->sectionSize(0));
        }
        // The short wait gives any deferred resize a chance; a 120-pixel section already has room,
        // so it must keep its width.
        QTest::qWait(20);
        QCOMPARE(h->sectionSize(0), 120);
    }

    void markAllBoxLeavesTheCaptionReadable_data()
    {
        QTest::addColumn<int>("alinhamento");
        QTest::newRow("centred") << int(Qt::AlignCenter);
        QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignVCenter);
    }

    // The check column is narrowed to 24 pixels. Once shown it must grow to at least
    // larguraNecessaria. The mark-all box (image 3) and the caption must not overlap, and both
    // must stay inside the section whatever the alignment.
    void markAllBoxLeavesTheCaptionReadable()
    {
        QFETCH(int, alinhamento);
        Fixture f;
        f.grid->setCampoCK(QStringLiteral("CK"));
        f.grid->setCheckBox(true);
        f.grid->setCampoCKEditar(true);
        QHeaderView *h = f.grid->horizontalHeader();
        h->setDefaultAlignment(Qt::Alignment(alinhamento));
        h->resizeSection(2, 24); // narrow, as a one-letter column is
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        // The column grows until box and caption fit side by side.
        QTRY_VERIFY(h->sectionSize(2) >= f.grid->Titulo(2).larguraNecessaria);
        const TYUXDBGrid::TTitulo t = f.grid->Titulo(2);
        QCOMPARE(t.imagem, 3);
        QVERIFY2(!t.retanguloImagem.intersects(t.retanguloTexto),
                 qPrintable(QStringLiteral("%1 %2").arg(t.retanguloImagem.left()).arg(t.retanguloTexto.left())));
        QVERIFY(t.retanguloTexto.left() >= 0 && t.retanguloImagem.right() < h->sectionSize(2));
    }

    // A failed edit reaches the user worded by the application, like any other failure.
    void failedEditIsWordedByTheApplication()
    {
        Fixture f;
        // NOME is made required, so writing null to row 0 through the model must fail.
        f.ds.fieldDef(QStringLiteral("NOME")).required = true;
        f.grid->modelo()->setReadOnly(false);
        zvtest::UiServicesDouble ui;
        // The list is a reference to the double's errors, so it sees the message added during
        // setData.
        const QStringList &caixas = ui->errors;
        const zv::ErrorTextHandler anterior =
            zv::setErrorTextHandler([](const std::exception_ptr &e) { return QStringLiteral("traduzido: ") + zv::errorMessage(e); });
        const bool gravou = f.grid->modelo()->setData(f.grid->modelo()->index(0, 0), QVariant(), Qt::EditRole);
        // The earlier handler is put back before any check, so an assertion that ends the slot
        // early cannot leave the test handler in place.
        zv::setErrorTextHandler(anterior);
        QVERIFY(!gravou);
        // The failure appears as exactly one error box, and its text has gone through the
        // installed handler.
        QCOMPARE(caixas.size(), 1);
        QVERIFY2(caixas[0].startsWith(QStringLiteral("traduzido: ")), qPrintable(caixas[0]));
    }

    void escapeClosesTheSearchStrip()
    {
        Fixture f;
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        f.grid->setFocus();
        QTest::keyClicks(f.grid, QStringLiteral("jo"));
        QVERIFY(f.grid->DigitandoBusca());
        // Escape closes the search strip that typing opened.
        QTest::keyClick(f.grid, Qt::Key_Escape);
        QVERIFY(!f.grid->DigitandoBusca());
    }

    void enterEditsAnEditableGrid()
    {
        Fixture f;
        f.grid->modelo()->setReadOnly(false);
        f.grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        f.grid->setFocus();
        f.grid->setCurrentIndex(f.grid->modelo()->index(1, 0));
        // With EditKeyPressed set, Return opens an editor on row 1. The editor is a QLineEdit
        // inside the grid that holds focus and shows "joão".
        QTest::keyClick(f.grid, Qt::Key_Return);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor && f.grid->isAncestorOf(editor));
        QCOMPARE(editor->text(), QStringLiteral("joão"));
    }

    // After a change the dataset resets the view: the first column shown stays in sight.
    void resetKeepsTheSidewaysPosition()
    {
        Fixture f;
        QHeaderView *h = f.grid->horizontalHeader();
        // After the move, visual order is DATA, CK, NOME. NOME and DATA are widened to 300 in a
        // 250-wide host, so the view can scroll sideways. The current cell is set on DATA, the
        // column shown first.
        h->moveSection(0, 2); // NOME shown last
        h->resizeSection(0, 300);
        h->resizeSection(1, 300);
        f.host.resize(250, 200);
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        f.grid->setCurrentIndex(f.grid->modelo()->index(0, h->logicalIndex(0)));
        f.grid->horizontalScrollBar()->setValue(0);
        f.ds.append();
        f.ds.setValue(QStringLiteral("NOME"), QStringLiteral("Zeca"));
        f.ds.post();
        // Appending, posting and moving to the last row resets the view, yet the scroll bar must
        // stay at 0 and the current column must still be the first one shown.
        f.ds.last();
        QCOMPARE(f.grid->horizontalScrollBar()->value(), 0);
        QCOMPARE(h->visualIndex(f.grid->currentIndex().column()), 0);
    }

    void reportVariantSortsAscendingByDefaultAndGoesToFirstRow()
    {
        Fixture f(TYUXDBGrid::Variante::GeradorRelatorios);
        // The report variant uses a green row colour. Two clicks on the same title keep the
        // ascending field-names order instead of alternating, and the cursor returns to record 1,
        // where Ana is first.
        QCOMPARE(f.grid->CorLinha, QColor(120, 180, 120));
        f.ds.setRecNo(3);
        f.grid->TitleClick(0);
        f.grid->TitleClick(0);
        QCOMPARE(f.ds.indexFieldNames(), QStringLiteral("NOME"));
        QCOMPARE(f.ds.recNo(), 1);
        QCOMPARE(f.ds.value(QStringLiteral("NOME")).toString(), QStringLiteral("Ana"));
    }
};

QTEST_MAIN(tst_YUXDBGrid)
#include "tst_YUXDBGrid.moc"
