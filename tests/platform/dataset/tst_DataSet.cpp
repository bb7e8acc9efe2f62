/*
 * Qt Test suite that checks DataSet: locating rows, filter expressions and predicates, index order
 * and collation, the change log, value coercion, required fields, navigation, held signals and
 * calculated fields. Most tests start from fillPeople, which builds a six-row table and merges its
 * change log, so each test counts only the changes it makes itself. The codes helper reads CODIGO
 * down the current order and filter, so it shows which rows are visible and in what sequence.
 * initTestCase selects Brazilian regional settings, and the decimal-comma and day/month/year cases
 * depend on that.
 */
#include "platform/core/Decimal.h"
#include "platform/core/Error.h"
#include "platform/core/RegionalSettings.h"
#include "platform/dataset/DataSet.h"

#include <QSignalSpy>
#include <QTest>

using namespace zv::data;

namespace {

// Six people; row 5 has a null name.
void fillPeople(DataSet &ds)
{
    // Each test gets the same two columns: an integer CODIGO and a NOME text of size 20.
    ds.setFields({FieldDef::of(QStringLiteral("CODIGO"), FieldType::Integer), FieldDef::text(QStringLiteral("NOME"), 20)});
    ds.createDataSet();
    const QList<QPair<int, QVariant>> rows = {{1, QStringLiteral("Ana Maria")}, {2, QStringLiteral("ana")},
                                              {3, QStringLiteral("João d'Ávila")}, {4, QStringLiteral("Bruno")},
                                              {5, QVariant()}, {6, QStringLiteral("Fernanda")}};
    for (const auto &r : rows) {
        ds.append();
        ds.setValue(QStringLiteral("CODIGO"), r.first);
        ds.setValue(QStringLiteral("NOME"), r.second);
        ds.post();
    }
    // Merging here makes the six appended rows count as stored rows, so changeCount starts at 0,
    // as changeLogOperations checks.
    ds.mergeChangeLog();
    // The cursor is left on row 1, and tests that need another row move there themselves.
    ds.first();
}

// Gives the CODIGO of each visible row in the current index order. It leaves the cursor past the
// last row, so callers that need a position afterwards must move the cursor again.
QList<int> codes(DataSet &ds)
{
    QList<int> out;
    // This relies on next() onto the last row leaving eof false; eof only turns true when next()
    // tries to go further, so the last row is still collected.
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(QStringLiteral("CODIGO")).toInt();
    return out;
}

} // namespace

// Test slots run in declaration order, but each one builds its own DataSet, so no data is carried
// from one test to the next.
class tst_DataSet : public QObject {
    Q_OBJECT
private slots:
    // The Brazilian settings give the decimal comma and the dd/MM/yyyy dates that the coercion
    // rows and filter parsing expect.
    void initTestCase() { zv::RegionalSettings::setCurrent(zv::RegionalSettings::brazilian()); }

    void locate_data();
    void locate();
    void locateFollowsCurrentOrder();
    void filterExpressions_data();
    void filterExpressions();
    void badFilterKeepsPreviousFilter_data();
    void badFilterKeepsPreviousFilter();
    void filterPredicateAndSwitch();
    void indexOrder_data();
    void indexOrder();
    void indexCollation_data();
    void indexCollation();
    void collationKeyFoldsAccentsAndCase_data();
    void collationKeyFoldsAccentsAndCase();
    void twoFieldIndex();
    void indexDefinitionsAndNames();
    void changeLogOperations();
    void cancelUpdatesRestoresEverything();
    void insertPlacesRowBeforeCurrent();
    void valuesAreCoercedAndCut_data();
    void valuesAreCoercedAndCut();
    void nullDiffersFromEmpty();
    void requiredFieldRefusesPost();
    void deleteOnEmptyIsRefused();
    void navigationLoop();
    void disabledControlsHoldSignalsUntilEnabled();
    void newRecordHandlerAndCalculatedFields();
};

void tst_DataSet::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expected"); // CODIGO found, 0 = not found (stays on row 4)
    // The flags are kept as plain ints so the data rows can OR them together and store them in an
    // int column.
    const int ci = int(LocateOption::CaseInsensitive), pk = int(LocateOption::PartialKey);
    QTest::newRow("exact") << "NOME" << QVariant("ana") << 0 << 2;
    // Without CaseInsensitive, "ANA" matches neither "ana" nor "Ana Maria", so the cursor stays on
    // row 4.
    QTest::newRow("exact wrong case") << "NOME" << QVariant("ANA") << 0 << 0;
    QTest::newRow("case-insensitive") << "NOME" << QVariant("ANA") << ci << 2;
    QTest::newRow("partial takes first in order") << "NOME" << QVariant("Ana") << pk << 1;
    // With both flags, "jo" is a prefix of "João d'Ávila" once case is ignored; the next row shows
    // the same search failing with case kept.
    QTest::newRow("partial case-insensitive") << "NOME" << QVariant("jo") << (ci | pk) << 3;
    QTest::newRow("partial case-sensitive misses") << "NOME" << QVariant("jo") << pk << 0;
    QTest::newRow("no match") << "NOME" << QVariant("Zé") << (ci | pk) << 0;
    QTest::newRow("integer") << "CODIGO" << QVariant(6) << 0 << 6;
    // The text "3" is turned into the integer 3 before comparing; "abc" in the next row cannot be
    // turned, and that counts as not found rather than raising an error.
    QTest::newRow("integer from text") << "CODIGO" << QVariant("3") << 0 << 3;
    QTest::newRow("integer key not a number") << "CODIGO" << QVariant("abc") << 0 << 0;
    // An invalid QVariant key finds the row whose NOME is null, row 5.
    QTest::newRow("null key finds null") << "NOME" << QVariant() << 0 << 5;
    // Several fields are separated by ';', and the key is a QVariantList with one value per field
    // in the same order.
    QTest::newRow("two fields") << "NOME;CODIGO" << QVariant(QVariantList{"ana", 2}) << 0 << 2;
    // Code 1 and "ana" each exist, but never in the same row, so both fields must match on a
    // single row.
    QTest::newRow("two fields no match") << "CODIGO;NOME" << QVariant(QVariantList{1, "ana"}) << 0 << 0;
}

void tst_DataSet::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, key);
    QFETCH(int, options);
    QFETCH(int, expected);
    DataSet ds;
    fillPeople(ds);
    // Starting on row 4 lets a failed locate be seen: the cursor stays there, and that is what the
    // last compare expects.
    ds.setRecNo(4);
    const bool found = ds.locate(fields, key, LocateOptions(options));
    QCOMPARE(found, expected != 0);
    QCOMPARE(ds.value("CODIGO").toInt(), expected ? expected : 4);
}

void tst_DataSet::locateFollowsCurrentOrder()
{
    DataSet ds;
    fillPeople(ds);
    ds.setIndexFieldNames("NOME");
    // In name order "ana" comes before "Ana Maria".
    QVERIFY(ds.locate("NOME", "an", LocateOption::CaseInsensitive | LocateOption::PartialKey));
    // The result is code 2, while the same search in natural order would stop on code 1.
    QCOMPARE(ds.value("CODIGO").toInt(), 2);
}

void tst_DataSet::filterExpressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("begins") << "UPPER(NOME) LIKE 'AN%'" << QList<int>{1, 2};
    QTest::newRow("contains") << "UPPER(NOME) LIKE '%AN%'" << QList<int>{1, 2, 6};
    // After UPPER, rows 1, 2, 3 and 6 end in A, and "JOÃO D'ÁVILA" counts because of its last
    // letter; "BRUNO" and the null row do not.
    QTest::newRow("ends") << "UPPER(NOME) LIKE '%A'" << QList<int>{1, 2, 3, 6};
    QTest::newRow("like is case-sensitive without UPPER") << "NOME LIKE 'a%'" << QList<int>{2};
    QTest::newRow("single character wildcard") << "NOME LIKE 'B_uno'" << QList<int>{4};
    QTest::newRow("text equal") << "NOME = 'ana'" << QList<int>{2};
    QTest::newRow("doubled quote") << "NOME = 'João d''Ávila'" << QList<int>{3};
    QTest::newRow("number equal") << "CODIGO = 4" << QList<int>{4};
    QTest::newRow("number compare") << "CODIGO >= 5" << QList<int>{5, 6};
    // The null NOME in row 5 gives neither true nor false for <>, so it is left out together with
    // "ana".
    QTest::newRow("not equal skips nulls") << "NOME <> 'ana'" << QList<int>{1, 3, 4, 6};
    QTest::newRow("or") << "UPPER(NOME) LIKE 'AN%' OR CODIGO = 4" << QList<int>{1, 2, 4};
    // CODIGO > 1 removes row 1; of the rest, only "BRUNO" and the null row lack an A.
    QTest::newRow("and with parentheses") << "(CODIGO > 1) AND (UPPER(NOME) LIKE '%A%')" << QList<int>{2, 3, 6};
    QTest::newRow("lower-case keywords") << "upper(nome) like 'BR%'" << QList<int>{4};
    // '%' matches any text, empty text included, but never null, so only row 5 drops out.
    QTest::newRow("empty pattern part matches all non-null") << "UPPER(NOME) LIKE '%'" << QList<int>{1, 2, 3, 4, 6};
}

void tst_DataSet::filterExpressions()
{
    QFETCH(QString, expression);
    QFETCH(QList<int>, expected);
    DataSet ds;
    fillPeople(ds);
    // The expression is parsed when it is set, but rows are only hidden once setFiltered(true)
    // switches the filter on.
    ds.setFilter(expression);
    ds.setFiltered(true);
    QCOMPARE(codes(ds), expected);
    // recordCount counts only the visible rows while the filter is on, and switching it off brings
    // all six back.
    QCOMPARE(ds.recordCount(), expected.size());
    ds.setFiltered(false);
    QCOMPARE(ds.recordCount(), 6);
}

void tst_DataSet::badFilterKeepsPreviousFilter_data()
{
    QTest::addColumn<QString>("expression");
    QTest::newRow("letters on a number column") << "CODIGO = abc";
    QTest::newRow("quoted letters on a number column") << "CODIGO = 'abc'";
    QTest::newRow("unterminated text") << "NOME = 'abc";
    QTest::newRow("unknown field") << "NADA = 1";
    QTest::newRow("missing parenthesis") << "UPPER(NOME LIKE 'A%'";
    QTest::newRow("trailing garbage") << "CODIGO = 1 2";
    // A 500-level nesting of parentheses is refused with zv::Error, the same as a syntax error.
    QTest::newRow("deep nesting") << QString(500, u'(') + "CODIGO = 1" + QString(500, u')');
}

void tst_DataSet::badFilterKeepsPreviousFilter()
{
    QFETCH(QString, expression);
    DataSet ds;
    fillPeople(ds);
    ds.setFilter("CODIGO < 3");
    ds.setFiltered(true);
    // The failing setFilter comes while a filter is on; both the old text and the rows it shows
    // must stay unchanged.
    QVERIFY_THROWS_EXCEPTION(zv::Error, ds.setFilter(expression));
    QCOMPARE(ds.filter(), QStringLiteral("CODIGO < 3"));
    QCOMPARE(codes(ds), (QList<int>{1, 2}));
}

void tst_DataSet::filterPredicateAndSwitch()
{
    DataSet ds;
    fillPeople(ds);
    // The predicate keeps even codes and is only applied after setFiltered(true), as the next
    // compare shows.
    ds.setFilterPredicate([](const RecordRef &r) { return r.value("CODIGO").toInt() % 2 == 0; });
    QCOMPARE(ds.recordCount(), 6); // not switched on yet
    ds.setFiltered(true);
    QCOMPARE(codes(ds), (QList<int>{2, 4, 6}));
    // A row posted that fails the filter leaves the visible rows.
    ds.setRecNo(1);
    ds.edit();
    ds.setValue("CODIGO", 7);
    ds.post();
    QCOMPARE(codes(ds), (QList<int>{4, 6}));
}

void tst_DataSet::indexOrder_data()
{
    QTest::addColumn<QString>("indexName");      // of the definitions added below
    QTest::addColumn<QString>("indexFieldNames"); // used when indexName is empty
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("natural") << "" << "" << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("names ascending, null first, accents and case break ties only")
        << "" << "NOME" << QList<int>{5, 2, 1, 4, 6, 3};
    QTest::newRow("ascending index") << "idxNOMEAsc" << "" << QList<int>{5, 2, 1, 4, 6, 3};
    // The descending index reverses the whole order, so the null row comes last.
    QTest::newRow("descending index") << "idxNOMEDec" << "" << QList<int>{3, 6, 4, 1, 2, 5};
}

void tst_DataSet::indexOrder()
{
    QFETCH(QString, indexName);
    QFETCH(QString, indexFieldNames);
    QFETCH(QList<int>, expected);
    DataSet ds;
    fillPeople(ds);
    // Fields can no longer be changed once createDataSet has opened the table.
    QVERIFY_THROWS_EXCEPTION(zv::Error, ds.addField({})); // refused while open
    // The third member marks the index descending and the fourth makes it case-insensitive, going
    // by how these tests use them.
    ds.addIndexDef({"idxNOMEAsc", {"NOME"}, false, false});
    ds.addIndexDef({"idxNOMEDec", {"NOME"}, true, false});
    // When a row has both, the index name is used, because setting one clears the other.
    if (!indexName.isEmpty())
        ds.setIndexName(indexName);
    else if (!indexFieldNames.isEmpty())
        ds.setIndexFieldNames(indexFieldNames);
    QCOMPARE(codes(ds), expected);
}

void tst_DataSet::indexCollation_data()
{
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<QList<int>>("expected");
    // Accents and case first fold away; only the case-sensitive order then breaks the tie.
    QTest::newRow("case-sensitive") << false << QList<int>{4, 3, 2, 1, 5};
    // "Élia", "elia" and "Elia" all fold to "elia". Case-sensitive, the tie is broken as "Elia",
    // "elia", "Élia", giving codes 3, 2, 1. Case-insensitive, they keep their natural order 1, 2,
    // 3. "Álvaro" comes first and "eliana" last in both cases.
    QTest::newRow("case-insensitive keeps ties in natural order") << true << QList<int>{4, 1, 2, 3, 5};
}

void tst_DataSet::indexCollation()
{
    QFETCH(bool, caseInsensitive);
    QFETCH(QList<int>, expected);
    DataSet ds;
    ds.setFields({FieldDef::of("CODIGO", FieldType::Integer), FieldDef::text("NOME", 20)});
    ds.createDataSet();
    const QStringList nomes = {"Élia", "elia", "Elia", "Álvaro", "eliana"};
    for (int i = 0; i < nomes.size(); ++i) {
        ds.append();
        ds.setValue("CODIGO", i + 1);
        ds.setValue("NOME", nomes.at(i));
        ds.post();
    }
    ds.addIndexDef({"idx", {"NOME"}, false, caseInsensitive});
    ds.setIndexName("idx");
    QCOMPARE(codes(ds), expected);
}

void tst_DataSet::collationKeyFoldsAccentsAndCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("ascii") << "Vendas do Mês 2" << "vendas do mes 2";
    QTest::newRow("latin-1 accents") << "ÁÉÍÓÚ àèìòù ÂÊÔ ãõ Çç Ñ Ü" << "aeiou aeiou aeo ao cc n u";
    // Æ, ß and Ø have no plain base letter, so they are only lower-cased, not replaced.
    QTest::newRow("latin-1 letters without a base letter stay") << "Æsir Straße Ø" << "æsir straße ø";
    // Beyond Latin-1, and accents written as combining marks, fold the same way.
    QTest::newRow("combining mark") << QStringLiteral("E\u0301lia") << "elia";
    QTest::newRow("latin extended") << QStringLiteral("\u014Csaka \u0141\u00F3d\u017A") << QStringLiteral("osaka \u0142odz");
    // Empty text gives an empty key without error.
    QTest::newRow("empty") << "" << "";
}

void tst_DataSet::collationKeyFoldsAccentsAndCase()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(zv::data::collationKey(text), key);
}

void tst_DataSet::twoFieldIndex()
{
    DataSet g;
    g.setFields({FieldDef::of("CODIGO", FieldType::Integer), FieldDef::of("GRUPO", FieldType::Integer)});
    g.createDataSet();
    const QList<QPair<int, int>> rows = {{1, 2}, {6, 1}, {3, 2}, {4, 1}, {5, 1}, {2, 1}};
    for (const auto &r : rows) {
        g.append();
        g.setValue("CODIGO", r.first);
        g.setValue("GRUPO", r.second);
        g.post();
    }
    g.addIndexDef({"idxGrupo", {"GRUPO", "CODIGO"}, false, false});
    g.setIndexName("idxGrupo");
    // GRUPO 1 holds codes 6, 4, 5 and 2, which CODIGO sorts to 2, 4, 5, 6; GRUPO 2 then gives 1,
    // 3.
    QCOMPARE(codes(g), (QList<int>{2, 4, 5, 6, 1, 3}));
    g.setIndexFieldNames("GRUPO");
    // Equal keys keep their natural order.
    QCOMPARE(codes(g), (QList<int>{6, 4, 5, 2, 1, 3}));
}

void tst_DataSet::indexDefinitionsAndNames()
{
    DataSet ds;
    fillPeople(ds);
    // An index name can only be chosen after addIndexDef has defined it.
    QVERIFY_THROWS_EXCEPTION(zv::Error, ds.setIndexName("idxNOMEAsc"));
    ds.addIndexDef({"idxNOMEAsc", {"NOME"}, false, false});
    // Index names are compared without case, so "idxnomeasc" counts as a duplicate.
    QVERIFY_THROWS_EXCEPTION(zv::Error, ds.addIndexDef({"idxnomeasc", {"NOME"}, true, false}));
    // An index must name fields that exist.
    QVERIFY_THROWS_EXCEPTION(zv::Error, ds.addIndexDef({"idxX", {"NADA"}, false, false}));
    ds.setIndexName("idxNOMEAsc");
    QCOMPARE(ds.currentIndexFields(), QStringList{"NOME"});
    QVERIFY(!ds.currentIndexDescending());
    // Index field names and index name exclude each other.
    ds.setIndexFieldNames("CODIGO");
    QVERIFY(ds.indexName().isEmpty());
    QCOMPARE(ds.currentIndexFields(), QStringList{"CODIGO"});
    ds.setIndexName("idxNOMEAsc");
    QVERIFY(ds.indexFieldNames().isEmpty());
    // The current row survives a change of order.
    QVERIFY(ds.locate("CODIGO", 4));
    // Clearing the definitions also drops the current index name, which puts the rows back in
    // natural order.
    ds.clearIndexDefs();
    QVERIFY(ds.indexDefs().isEmpty());
    QVERIFY(ds.indexName().isEmpty());
    QCOMPARE(ds.value("CODIGO").toInt(), 4);
    // Code 4 is record 4 both under the name index and in natural order, so recNo does not change
    // here.
    QCOMPARE(ds.recNo(), 4);
    QCOMPARE(codes(ds), (QList<int>{1, 2, 3, 4, 5, 6}));
}

void tst_DataSet::changeLogOperations()
{
    DataSet ds;
    fillPeople(ds);
    QCOMPARE(ds.changeCount(), 0);

    // Modify keeps the first original values, however often the row is edited.
    QVERIFY(ds.locate("CODIGO", 3));
    ds.edit();
    ds.setValue("NOME", "Joao");
    ds.post();
    ds.edit();
    ds.setValue("NOME", "Joao 2");
    ds.post();
    // Two posts to the same row still make one log entry.
    QCOMPARE(ds.changeCount(), 1);
    QCOMPARE(ds.updateStatus(), RowStatus::Modified);
    // oldValue gives the value from before the first edit, not the value from the first post.
    QCOMPARE(ds.oldValue("NOME").toString(), QStringLiteral("João d'Ávila"));

    // An edit that changes nothing logs nothing.
    QVERIFY(ds.locate("CODIGO", 1));
    ds.edit();
    ds.setValue("NOME", "Ana Maria");
    ds.post();
    // Posting a value equal to the stored one adds no log entry.
    QCOMPARE(ds.changeCount(), 1);

    // Insert then modify stays one insert; insert then delete leaves no trace.
    ds.append();
    ds.setValue("CODIGO", 7);
    ds.post();
    ds.edit();
    ds.setValue("NOME", "Novo");
    ds.post();
    // Editing the row appended with code 7 keeps it one Inserted entry, so the count goes from 1
    // to 2 only.
    QCOMPARE(ds.changeCount(), 2);
    QCOMPARE(ds.updateStatus(), RowStatus::Inserted);
    ds.append();
    ds.setValue("CODIGO", 8);
    ds.post();
    QCOMPARE(ds.changeCount(), 3);
    ds.deleteRecord();
    // Deleting the inserted row 8 removes its Inserted entry and leaves no Deleted entry, so the
    // count goes back to 2.
    QCOMPARE(ds.changeCount(), 2);

    // Deleting a modified row logs a delete that names the row as it was read.
    QVERIFY(ds.locate("CODIGO", 3));
    ds.deleteRecord();
    QCOMPARE(ds.changeCount(), 2);
    // The Modified entry for code 3 becomes a Deleted one, so the count stays 2. The visible rows
    // are now 1, 2, 4, 5, 6 and 7.
    QCOMPARE(ds.recordCount(), 6);
    const QList<StoredRow> rows = ds.storedRows();
    const auto deleted = std::find_if(rows.begin(), rows.end(), [](const StoredRow &r) { return r.status == RowStatus::Deleted; });
    QVERIFY(deleted != rows.end());
    // The deleted row keeps its values as read; index 1 is the NOME column.
    QCOMPARE(deleted->values.at(1).toString(), QStringLiteral("João d'Ávila"));

    ds.mergeChangeLog();
    QCOMPARE(ds.changeCount(), 0);
    // Merging drops the deleted row and keeps the inserted one, which leaves six stored rows.
    QCOMPARE(ds.storedRows().size(), 6);
}

void tst_DataSet::cancelUpdatesRestoresEverything()
{
    DataSet ds;
    fillPeople(ds);
    QVERIFY(ds.locate("CODIGO", 2));
    ds.edit();
    ds.setValue("NOME", "outra");
    ds.post();
    QVERIFY(ds.locate("CODIGO", 4));
    ds.deleteRecord();
    ds.append();
    ds.setValue("CODIGO", 9);
    ds.post();
    // The three entries are the change to code 2, the deletion of code 4 and the insertion of code
    // 9.
    QCOMPARE(ds.changeCount(), 3);
    // A pending edit is discarded too.
    ds.first();
    ds.edit();
    ds.setValue("NOME", "descartado");
    // cancelUpdates also throws away the unposted edit of row 1, so the state goes back to Browse.
    ds.cancelUpdates();
    QCOMPARE(ds.state(), State::Browse);
    QCOMPARE(ds.changeCount(), 0);
    QCOMPARE(codes(ds), (QList<int>{1, 2, 3, 4, 5, 6}));
    QVERIFY(ds.locate("CODIGO", 2));
    QCOMPARE(ds.value("NOME").toString(), QStringLiteral("ana"));
    ds.first();
    QCOMPARE(ds.value("NOME").toString(), QStringLiteral("Ana Maria"));
}

void tst_DataSet::insertPlacesRowBeforeCurrent()
{
    DataSet ds;
    fillPeople(ds);
    ds.setRecNo(3);
    // insert() places the new row at the cursor, moving code 3 down one place, while append() adds
    // at the end.
    ds.insert();
    ds.setValue("CODIGO", 10);
    ds.post();
    QCOMPARE(ds.recNo(), 3);
    QCOMPARE(codes(ds), (QList<int>{1, 2, 10, 3, 4, 5, 6}));
}

void tst_DataSet::valuesAreCoercedAndCut_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("expected"); // invalid QVariant with throws = false: null
    QTest::addColumn<bool>("throws");
    const QVariant none;
    QTest::newRow("text cut to size") << int(FieldType::String) << 5 << QVariant("abcdefg") << QVariant("abcde") << false;
    QTest::newRow("text at size") << int(FieldType::String) << 5 << QVariant("abcde") << QVariant("abcde") << false;
    // Size counts characters, so four accented characters are cut to three.
    QTest::newRow("wide text cut") << int(FieldType::WideString) << 3 << QVariant("çãõé") << QVariant("çãõ") << false;
    QTest::newRow("number to text") << int(FieldType::String) << 10 << QVariant(42) << QVariant("42") << false;
    QTest::newRow("integer from text") << int(FieldType::Integer) << 0 << QVariant(" 42 ") << QVariant(42LL) << false;
    QTest::newRow("integer from bad text") << int(FieldType::Integer) << 0 << QVariant("4x") << none << true;
    QTest::newRow("integer from fraction") << int(FieldType::Integer) << 0 << QVariant(1.5) << none << true;
    // 40000 is above the SmallInt range, and 5000000000 in the next row is beyond the 32-bit
    // Integer range.
    QTest::newRow("small integer out of range") << int(FieldType::SmallInt) << 0 << QVariant(40000) << none << true;
    QTest::newRow("integer out of range") << int(FieldType::Integer) << 0 << QVariant(5000000000LL) << none << true;
    // For Decimal the size sets the scale: "1.005" at two places rounds up to 1.01, written as
    // Decimal(101, 2).
    QTest::newRow("decimal rounds to scale") << int(FieldType::Decimal) << 2 << QVariant("1.005")
                                             << QVariant::fromValue(zv::Decimal(101, 2)) << false;
    QTest::newRow("decimal regional comma") << int(FieldType::Decimal) << 2 << QVariant("1,5")
                                            << QVariant::fromValue(zv::Decimal(150, 2)) << false;
    // The double 0.1 becomes exactly 0.10 at scale 2.
    QTest::newRow("decimal from double") << int(FieldType::Decimal) << 2 << QVariant(0.1)
                                         << QVariant::fromValue(zv::Decimal(10, 2)) << false;
    QTest::newRow("float regional comma") << int(FieldType::Float) << 0 << QVariant("2,25") << QVariant(2.25) << false;
    QTest::newRow("date regional") << int(FieldType::Date) << 0 << QVariant("31/12/2024") << QVariant(QDate(2024, 12, 31)) << false;
    QTest::newRow("date bad") << int(FieldType::Date) << 0 << QVariant("2024-99-99x") << none << true;
    // The half day in 45322.5 gives the time 12:00.
    QTest::newRow("date-time from day number") << int(FieldType::DateTime) << 0 << QVariant(45322.5)
                                               << QVariant(QDateTime(QDate(2024, 1, 31), QTime(12, 0))) << false;
    QTest::newRow("boolean text") << int(FieldType::Boolean) << 0 << QVariant("TRUE") << QVariant(true) << false;
    QTest::newRow("null stays null") << int(FieldType::Integer) << 0 << none << none << false;
}

void tst_DataSet::valuesAreCoercedAndCut()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QVariant, input);
    QFETCH(QVariant, expected);
    QFETCH(bool, throws);
    FieldDef f = FieldDef::of("F", FieldType(type));
    f.size = size;
    DataSet ds;
    ds.setFields({f});
    ds.createDataSet();
    ds.append();
    // When a throw is expected, the test ends right after it and no post is attempted.
    if (throws) {
        QVERIFY_THROWS_EXCEPTION(zv::Error, ds.setValue("F", input));
        return;
    }
    ds.setValue("F", input);
    ds.post();
    QCOMPARE(ds.value("F"), expected);
}

void tst_DataSet::nullDiffersFromEmpty()
{
    DataSet ds;
    ds.setFields({FieldDef::text("A", 10)});
    ds.createDataSet();
    ds.append();
    // A null QString stored through a QVariant counts as empty text, not null; only an invalid
    // QVariant gives a null.
    ds.setValue("A", QString());
    ds.post();
    ds.append();
    ds.setValue("A", QVariant());
    ds.post();
    ds.first();
    QVERIFY(!ds.isNull("A"));
    QCOMPARE(ds.value("A").toString(), QString(""));
    ds.next();
    QVERIFY(ds.isNull("A"));
}

void tst_DataSet::requiredFieldRefusesPost()
{
    DataSet ds;
    FieldDef f = FieldDef::of("CODIGO", FieldType::Integer);
    f.required = true;
    ds.setFields({f, FieldDef::text("NOME", 10)});
    ds.createDataSet();
    ds.append();
    ds.setValue("NOME", "x");
    try {
        // post checks required fields first and throws with a message that names the field.
        ds.post();
        QFAIL("post accepted a null required field");
    } catch (const zv::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Field 'CODIGO' must have a value"));
    }
    // The refused row stays in Insert state and is not added, so it can still be fixed and posted.
    QCOMPARE(ds.state(), State::Insert);
    QCOMPARE(ds.recordCount(), 0);
}

void tst_DataSet::deleteOnEmptyIsRefused()
{
    DataSet ds;
    ds.setFields({FieldDef::text("A", 10)});
    ds.createDataSet();
    try {
        ds.deleteRecord();
        QFAIL("delete on an empty dataset was accepted");
    } catch (const zv::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
    // With no current row, edit() is refused too, and setValue is refused because the dataset is
    // not in an edit state.
    QVERIFY_THROWS_EXCEPTION(zv::Error, ds.edit());
    QVERIFY_THROWS_EXCEPTION(zv::Error, ds.setValue("A", "x")); // not editing
}

void tst_DataSet::navigationLoop()
{
    DataSet ds;
    fillPeople(ds);
    ds.last();
    // last() sets eof at once, and a further next() leaves recNo on 6.
    QVERIFY(ds.eof());
    ds.next();
    QVERIFY(ds.eof());
    QCOMPARE(ds.recNo(), 6);
    ds.first();
    // first() sets bof in the same way, and prior() from there stays on record 1.
    QVERIFY(ds.bof());
    QVERIFY(!ds.eof());
    ds.prior();
    QVERIFY(ds.bof());
    QCOMPARE(ds.recNo(), 1);
    // Clearing by deleting from the last row empties the table.
    ds.disableControls();
    ds.last();
    ds.first();
    while (!ds.isEmpty())
        ds.deleteRecord();
    ds.enableControls();
    QCOMPARE(ds.recordCount(), 0);
    QVERIFY(ds.eof() && ds.bof());
    // The six rows had been merged, so each deletion logs one Deleted entry.
    QCOMPARE(ds.changeCount(), 6);
}

void tst_DataSet::disabledControlsHoldSignalsUntilEnabled()
{
    DataSet ds;
    fillPeople(ds);
    QSignalSpy reset(&ds, &DataSet::reset);
    QSignalSpy current(&ds, &DataSet::currentChanged);
    ds.disableControls();
    // Disabling nests; the first enableControls below leaves it still disabled.
    ds.disableControls();
    QVERIFY(ds.controlsDisabled());
    ds.last();
    ds.deleteRecord();
    ds.enableControls();
    QVERIFY(ds.controlsDisabled());
    QCOMPARE(reset.count(), 0);
    QCOMPARE(current.count(), 0);
    ds.enableControls();
    QVERIFY(!ds.controlsDisabled());
    QCOMPARE(reset.count(), 1);
    QCOMPARE(current.count(), 1);
    // Held changes come out as a single reset and a single currentChanged once the count reaches
    // zero; after the last of six rows is deleted, the argument is 4.
    QCOMPARE(current.last().at(0).toInt(), 4);
    // enableControls when not disabled does nothing, so a later disableControls still works as
    // usual.
    ds.enableControls(); // an extra enable does not go negative
    QVERIFY(!ds.controlsDisabled());
    ds.first();
    // With controls enabled again, moving the cursor emits currentChanged right away.
    QCOMPARE(current.count(), 2);
}

void tst_DataSet::newRecordHandlerAndCalculatedFields()
{
    DataSet ds;
    FieldDef calc = FieldDef::text("DATA", 10);
    calc.calculated = true;
    ds.setFields({FieldDef::of("CODIGO", FieldType::Integer), FieldDef::of("MODIFICADO", FieldType::Float), calc});
    // onNewRecord runs during append, so CODIGO already holds 0 before anything else is set.
    ds.onNewRecord = [](DataSet &d) { d.setValue("CODIGO", 0); };
    // The handler doubles MODIFICADO into DATA and leaves DATA empty while MODIFICADO is null.
    ds.onCalcFields = [](CalcRecord &r) {
        if (!r.isNull("MODIFICADO"))
            r.setValue("DATA", QString::number(r.value("MODIFICADO").toDouble() * 2));
    };
    ds.createDataSet();
    ds.append();
    QCOMPARE(ds.value("CODIGO").toInt(), 0);
    ds.setValue("MODIFICADO", 1.5);
    // Calculated fields are worked out again while the row is being edited, not only on post.
    QCOMPARE(ds.value("DATA").toString(), QStringLiteral("3"));
    // A calculated field can only be set from onCalcFields.
    QVERIFY_THROWS_EXCEPTION(zv::Error, ds.setValue("DATA", "x"));
    ds.post();
    QCOMPARE(ds.value("DATA").toString(), QStringLiteral("3"));
    // Filter expressions can name calculated fields.
    ds.setFilter("DATA = '3'");
    ds.setFiltered(true);
    QCOMPARE(ds.recordCount(), 1);
}

QTEST_GUILESS_MAIN(tst_DataSet)
#include "tst_DataSet.moc"
