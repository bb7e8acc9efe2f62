/*
 * Tests the dataset provider against a live Firebird server, plus one SQL parameter-name parser
 * that needs no server. The server tests cover filling a DataSet from a query with `fillFromQuery`
 * or a reused `PreparedQuery`, and writing a DataSet's change log back to table REL with
 * `resolveChanges`. Each server test builds a fresh database with `newDatabase`, attaches to it
 * and manages transactions itself. Fills and resolves run inside the caller's transaction, and the
 * caller decides to commit or roll back. `rows` reads the table back in key order so expected
 * states can be compared as "folder/code name" strings.
 */
#include "platform/core/Decimal.h"
#include "platform/core/Error.h"
#include "platform/dataset-fb/Provider.h"
#include "platform/firebird/Attachment.h"
#include "platform/firebird/Client.h"
#include "platform/firebird/Statement.h"
#include "support/TestServers.h"

#include <QTest>

using namespace zv::data;

namespace {

// Builds connection parameters for the test server with UTF8 as the connection charset and the
// last member left at its default.
zv::fb::ConnectionParams params(const zvtest::FirebirdServer &s, const QString &db)
{
    return zv::fb::ConnectionParams{s.serverText(), db, s.user, s.password, QStringLiteral("UTF8"), {}};
}

// Folder 1 holds reports 1 and 2, folder 2 holds report 1.
QString newDatabase(const zvtest::FirebirdServer &s)
{
    const QString path = s.makeFolder("provider") + QStringLiteral("/provider.fdb");
    zv::fb::Client &client = zv::fb::Client::load(s.clientLib);
    zv::fb::Attachment a = zv::fb::Attachment::create(client, params(s, path));
    // REL's primary key is the pair (PASTA, CODIGO), which the resolve tests pass as key columns.
    // VALOR is an exact NUMERIC, OBS is a text blob and LAYOUT is a binary blob, so each column
    // maps to a different FieldType.
    a.executeAndCommit("CREATE TABLE REL (PASTA INTEGER NOT NULL, CODIGO INTEGER NOT NULL, NOME VARCHAR(60) NOT NULL, "
                       "VALOR NUMERIC(15,2), MODIFICADO DOUBLE PRECISION, DT TIMESTAMP, OBS BLOB SUB_TYPE 1, "
                       "LAYOUT BLOB SUB_TYPE 0, PRIMARY KEY (PASTA, CODIGO))");
    a.executeAndCommit("INSERT INTO REL (PASTA, CODIGO, NOME, VALOR, DT, OBS) VALUES "
                       "(1, 1, 'Vendas', 10.50, '2024-01-31 15:30:00', 'linha')");
    a.executeAndCommit("INSERT INTO REL (PASTA, CODIGO, NOME) VALUES (1, 2, 'Compras')");
    a.executeAndCommit("INSERT INTO REL (PASTA, CODIGO, NOME) VALUES (2, 1, 'Estoque')");
    // The creating attachment is detached before the path is returned, and each test then connects
    // anew.
    a.detach();
    return path;
}

// Reads every row in a transaction of its own, ordered by key and formatted as "PASTA/CODIGO
// NOME", for example "2/1 Estoque".
QStringList rows(zv::fb::Attachment &a)
{
    zv::fb::Transaction tx = a.startTransaction();
    zv::fb::Statement st = a.prepare(tx, "SELECT PASTA, CODIGO, NOME FROM REL ORDER BY PASTA, CODIGO");
    st.execute(tx);
    QStringList out;
    while (st.next())
        out << QStringLiteral("%1/%2 %3").arg(st.toInt64(0)).arg(st.toInt64(1)).arg(st.toText(2));
    tx.commit();
    return out;
}

} // namespace

class tst_Provider : public QObject {
    Q_OBJECT
private slots:
    void parameterNames_data();
    void parameterNames();
    void fillsWithParametersAndTypes();
    void fillKeepsOwnFields();
    void preparedQueryFillsAgainInLaterTransactions();
    void resolvesInsertKeyUpdateAndDelete();
    void refusesChangesWhoseRowIsGone();
};

// Each row pairs a statement with the expected names in order of first appearance.
void tst_Provider::parameterNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one") << "SELECT * FROM FR_RELATORIOS\r\nWHERE PASTA = :PASTA" << QStringList{"PASTA"};
    // ":Ini" and ":ini" count as one parameter, and the first spelling is kept, so the result is
    // {"Ini", "FIM"}.
    QTest::newRow("repeated, any case") << "WHERE A = :Ini OR B = :ini AND C = :FIM" << QStringList{"Ini", "FIM"};
    QTest::newRow("quotes and comments skipped")
        << "SELECT ':X', \":Y\" FROM T -- :Z\n/* :W */ WHERE A = :REAL" << QStringList{"REAL"};
    // The colon in '10:30' sits inside a quoted literal, so the list stays empty.
    QTest::newRow("time literal is no parameter") << "SELECT CAST('10:30' AS TIME) FROM RDB$DATABASE" << QStringList{};
}

void tst_Provider::parameterNames()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QCOMPARE(sqlParameterNames(sql), names);
}

void tst_Provider::fillsWithParametersAndTypes()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString db = newDatabase(fb);
    zv::fb::Attachment a = zv::fb::Attachment::connect(zv::fb::Client::load(fb.clientLib), params(fb, db));
    zv::fb::Transaction tx = a.startTransaction();
    DataSet ds;
    // The SQL says ":pasta" and the map key says "PASTA", so parameter names match without regard
    // to case. Folder 1 holds two rows.
    fillFromQuery(ds, a, tx, "SELECT * FROM REL\r\nWHERE PASTA = :pasta ORDER BY CODIGO", {{"PASTA", 1}});
    tx.commit();
    QCOMPARE(ds.recordCount(), 2);
    // The DataSet had no fields, so its field definitions come from the query's columns. A fresh
    // fill leaves no pending changes.
    QCOMPARE(ds.changeCount(), 0);
    QCOMPARE(ds.field("NOME").type, FieldType::String);
    QCOMPARE(ds.field("NOME").size, 60);
    // NOME is VARCHAR(60) NOT NULL, which gives a String field of size 60 that is required.
    QVERIFY(ds.field("NOME").required);
    QCOMPARE(ds.field("VALOR").type, FieldType::Decimal);
    QCOMPARE(ds.field("OBS").type, FieldType::Memo);
    QCOMPARE(ds.field("LAYOUT").type, FieldType::Blob);
    ds.first();
    QCOMPARE(ds.value("NOME").toString(), QStringLiteral("Vendas"));
    // The value 10.50 in NUMERIC(15,2) arrives exactly, as a Decimal of 1050 units at scale 2.
    QCOMPARE(ds.value("VALOR").value<zv::Decimal>(), zv::Decimal(1050, 2));
    QCOMPARE(ds.value("DT").toDateTime(), QDateTime(QDate(2024, 1, 31), QTime(15, 30)));
    QCOMPARE(ds.value("OBS").toString(), QStringLiteral("linha"));
    // LAYOUT was never inserted for row 1/1, so it reads as null.
    QVERIFY(ds.isNull("LAYOUT"));
    ds.next();
    // The second row in CODIGO order is 1/2 "Compras", which was inserted without VALOR.
    QVERIFY(ds.isNull("VALOR"));
}

void tst_Provider::fillKeepsOwnFields()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString db = newDatabase(fb);
    zv::fb::Attachment a = zv::fb::Attachment::connect(zv::fb::Client::load(fb.clientLib), params(fb, db));
    zv::fb::Transaction tx = a.startTransaction();
    DataSet ds;
    FieldDef upper = FieldDef::text("MAIUSC", 60);
    upper.calculated = true;
    // The DataSet already has fields, so the fill keeps them: NOME is declared with size 4, and
    // CODIGO carries a display label.
    ds.setFields({FieldDef::of("CODIGO", FieldType::Integer, "Código"), FieldDef::text("NOME", 4, "Nome"), upper});
    ds.onCalcFields = [](CalcRecord &r) { r.setValue("MAIUSC", r.value("NOME").toString().toUpper()); };
    // The map key "p" matches ":P". Folder 2 holds only report 1, "Estoque".
    fillFromQuery(ds, a, tx, "SELECT CODIGO, NOME FROM REL WHERE PASTA = :P", {{"p", 2}});
    QCOMPARE(ds.recordCount(), 1);
    // The value is cut to the field's size of 4, so "Estoque" becomes "Esto". The calculated
    // MAIUSC is then built from the cut value.
    QCOMPARE(ds.value("NOME").toString(), QStringLiteral("Esto"));
    QCOMPARE(ds.value("MAIUSC").toString(), QStringLiteral("ESTO"));
    QCOMPARE(ds.field("CODIGO").displayLabel, QStringLiteral("Código"));
    DataSet missing;
    missing.setFields({FieldDef::text("NADA", 4)});
    // A declared field with no matching column in the result makes the fill throw zv::Error.
    QVERIFY_THROWS_EXCEPTION(zv::Error, fillFromQuery(missing, a, tx, "SELECT CODIGO FROM REL"));
    // Nothing was written, so the transaction is rolled back.
    tx.rollback();
}

void tst_Provider::preparedQueryFillsAgainInLaterTransactions()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString db = newDatabase(fb);
    zv::fb::Client &client = zv::fb::Client::load(fb.clientLib);
    zv::fb::Attachment a = zv::fb::Attachment::connect(client, params(fb, db));
    zv::fb::TransactionOptions readOnly;
    readOnly.readOnly = true;
    const auto names = [](DataSet &ds) {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.value("NOME").toString();
        return out;
    };
    zv::fb::Transaction first = a.startTransaction(readOnly);
    // The query is prepared once, under the first transaction, and filled again under later ones.
    PreparedQuery query(a, first, "SELECT * FROM REL\r\nWHERE PASTA = :PASTA ORDER BY CODIGO");
    DataSet ds;
    ds.setFields({FieldDef::of("CODIGO", FieldType::Integer), FieldDef::text("NOME", 60)});
    // The field list holds only CODIGO and NOME, so the other columns selected by "SELECT *" are
    // not kept.
    query.fill(ds, first, {{"pasta", 1}});
    QCOMPARE(names(ds), (QStringList{"Vendas", "Compras"}));
    first.commit();

    // Another user's commit shows in the next fill, which replaces the rows.
    zv::fb::Attachment::connect(client, params(fb, db)).executeAndCommit("INSERT INTO REL (PASTA, CODIGO, NOME) VALUES (2, 2, 'Custos')");
    zv::fb::Transaction second = a.startTransaction(readOnly);
    // The `second` transaction starts after the other attachment's commit, so "Custos" is visible.
    // The fill replaces the previous rows instead of adding to them.
    query.fill(ds, second, {{"PASTA", 2}});
    QCOMPARE(names(ds), (QStringList{"Estoque", "Custos"}));
    QCOMPARE(ds.changeCount(), 0);
    // A missing parameter is null: no rows.
    query.fill(ds, second);
    QCOMPARE(ds.recordCount(), 0);
    second.commit();
}

void tst_Provider::resolvesInsertKeyUpdateAndDelete()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString db = newDatabase(fb);
    zv::fb::Attachment a = zv::fb::Attachment::connect(zv::fb::Client::load(fb.clientLib), params(fb, db));
    DataSet ds;
    {
        zv::fb::Transaction tx = a.startTransaction();
        fillFromQuery(ds, a, tx, "SELECT * FROM REL ORDER BY PASTA, CODIGO");
        tx.commit();
    }
    // Move report 1/1 to folder 3 and rename it: an update of key and non-key columns.
    QVERIFY(ds.locate("PASTA;CODIGO", QVariantList{1, 1}));
    ds.edit();
    // Changing PASTA changes the primary key. The expected rows show 1/1 gone and 3/1 present, so
    // the update must find the row by the key it had when it was filled.
    ds.setValue("PASTA", 3);
    ds.setValue("NOME", "Vendas 2024");
    ds.post();
    // Delete 1/2; insert 2/5 with a layout.
    QVERIFY(ds.locate("PASTA;CODIGO", QVariantList{1, 2}));
    ds.deleteRecord();
    ds.append();
    ds.setValue("PASTA", 2);
    ds.setValue("CODIGO", 5);
    ds.setValue("NOME", "Novo");
    // The length is given explicitly so that the bytes after the embedded zero are kept. The bytes
    // are checked one by one after the commit.
    ds.setValue("LAYOUT", QByteArray("<?xml?>\x00\x01", 9));
    ds.setValue("MODIFICADO", 45322.5);
    ds.post();
    // There are three pending changes: one modification, one deletion and one insertion.
    QCOMPARE(ds.changeCount(), 3);

    zv::fb::Transaction tx = a.startTransaction();
    // Refused changes are returned rather than thrown. If any appear, the first message becomes
    // the failure text.
    const QList<RefusedChange> refused = resolveChanges(ds, a, tx, "REL", {"PASTA", "CODIGO"});
    QVERIFY2(refused.isEmpty(), refused.isEmpty() ? "" : qPrintable(refused.first().message));
    tx.commit();
    // The change log is merged only after the commit has succeeded.
    ds.mergeChangeLog();
    // 1/2 was deleted, 1/1 moved to 3/1 with its new name, and 2/5 was inserted.
    QCOMPARE(rows(a), (QStringList{"2/1 Estoque", "2/5 Novo", "3/1 Vendas 2024"}));

    zv::fb::Transaction check = a.startTransaction();
    zv::fb::Statement st = a.prepare(check, "SELECT LAYOUT, MODIFICADO, VALOR FROM REL WHERE PASTA = ? AND CODIGO = ?");
    st.setInt64(0, 2);
    st.setInt64(1, 5);
    st.execute(check);
    QVERIFY(st.next());
    QCOMPARE(st.toBytes(0), QByteArray("<?xml?>\x00\x01", 9));
    QCOMPARE(st.toDouble(1), 45322.5);
    // VALOR was never set on the appended row, so it stays null.
    QVERIFY(st.isNull(2));
    check.commit();
}

void tst_Provider::refusesChangesWhoseRowIsGone()
{
    ZV_REQUIRE_SERVER(fb, firebirdServer);
    const QString db = newDatabase(fb);
    zv::fb::Client &client = zv::fb::Client::load(fb.clientLib);
    zv::fb::Attachment a = zv::fb::Attachment::connect(client, params(fb, db));
    DataSet ds;
    {
        zv::fb::Transaction tx = a.startTransaction();
        fillFromQuery(ds, a, tx, "SELECT PASTA, CODIGO, NOME FROM REL ORDER BY PASTA, CODIGO");
        tx.commit();
    }
    // Another user deletes 1/1 meanwhile.
    zv::fb::Attachment other = zv::fb::Attachment::connect(client, params(fb, db));
    other.executeAndCommit("DELETE FROM REL WHERE PASTA = 1 AND CODIGO = 1");

    // The DataSet still holds 1/1 as its first row, although the other attachment has deleted it.
    ds.first();
    ds.edit();
    ds.setValue("NOME", "Renomeada");
    ds.post();
    ds.next();
    ds.edit();
    ds.setValue("NOME", "Aceita");
    ds.post();
    ds.append(); // a duplicate key: the database refuses it
    ds.setValue("PASTA", 2);
    ds.setValue("CODIGO", 1);
    ds.setValue("NOME", "Duplicada");
    ds.post();

    zv::fb::Transaction tx = a.startTransaction();
    const QList<RefusedChange> refused = resolveChanges(ds, a, tx, "REL", {"PASTA", "CODIGO"});
    // Two changes are refused: the edit of the missing row 1/1 and the insert of 2/1, which
    // duplicates a key. The edit of 1/2 goes through inside the transaction.
    QCOMPARE(refused.size(), 2);
    QCOMPARE(refused.at(0).kind, RowStatus::Modified);
    // `values` follows the query's column order (PASTA, CODIGO, NOME), so index 2 is NOME and
    // holds the edited value.
    QCOMPARE(refused.at(0).values.at(2).toString(), QStringLiteral("Renomeada"));
    QVERIFY(!refused.at(0).message.isEmpty());
    QCOMPARE(refused.at(1).kind, RowStatus::Inserted);
    // Only wording about a primary or unique constraint is required, because the refusal text
    // comes from the server.
    QVERIFY2(refused.at(1).message.contains("PRIMARY", Qt::CaseInsensitive) || refused.at(1).message.contains("unique", Qt::CaseInsensitive),
             qPrintable(refused.at(1).message));
    // The caller rolls back: nothing of the set reaches the table, and the log stays pending.
    tx.rollback();
    // The rollback also undoes the accepted edit of 1/2, which still reads "Compras".
    QCOMPARE(rows(a), (QStringList{"1/2 Compras", "2/1 Estoque"}));
    QCOMPARE(ds.changeCount(), 3);
    // A delete whose row is gone is refused too.
    ds.cancelUpdates();
    ds.first();
    ds.deleteRecord();
    zv::fb::Transaction tx2 = a.startTransaction();
    QCOMPARE(resolveChanges(ds, a, tx2, "REL", {"PASTA", "CODIGO"}).size(), 1);
    tx2.rollback();
}

QTEST_GUILESS_MAIN(tst_Provider)
#include "tst_Provider.moc"
