/*
 * Tests reading and writing data packets, the XML form that DataSet loads and saves. It covers
 * field metadata, values of every field type, nulls, character escapes, text that is not UTF-8,
 * and a change log of inserts, deletes and modifications that can later be cancelled. Most tests
 * read a fixture with readPacket and check the dataset's fields, rows and changeCount. They then
 * write it with writePacket and read the bytes into a second DataSet to show nothing is lost.
 * Malformed input must throw zv::Error and leave the dataset inactive. Saving to files is checked
 * through the file's inode.
 */
#include "platform/core/Decimal.h"
#include "platform/core/Error.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/DataSet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zv::data;

namespace {

// Aborts the whole run with qFatal when a fixture is missing, since no test can continue without
// it.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(ZV_FIXTURES_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", name);
    return f.readAll();
}

// Collects one field over all current rows, with "<null>" for nulls. The cursor is left past the
// last row, so callers must reposition before reading values.
QStringList column(DataSet &ds, const QString &field)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << (ds.isNull(field) ? QStringLiteral("<null>") : ds.value(field).toString());
    return out;
}

} // namespace

class tst_DataPacket : public QObject {
    Q_OBJECT
private slots:
    void readsPlainRowsWithEveryType();
    void readsChangeLogAndKeepsIt();
    void writesChangeLogThatReadsBack();
    void escapedCharactersAndWindowsText();
    void writesTheComponentEscapes();
    void lookupDefinitionsWithTextBlob();
    void rejectsWhatIsNotAPacket_data();
    void rejectsWhatIsNotAPacket();
    void toleratesOddChangeLogs_data();
    void toleratesOddChangeLogs();
    void oddMetadataStillWritesReadablePackets_data();
    void oddMetadataStillWritesReadablePackets();
    void roundTripKeepsValuesAndNulls();
    void ownFieldsMustBeInThePacket();
    void saveToFileReplacesAndReportsFailure();
    void closeWritesOnlyWhatChanged();
};

void tst_DataPacket::readsPlainRowsWithEveryType()
{
    DataSet ds;
    readPacket(fixture("datapacket-plain-rows.xml"), ds);
    QCOMPARE(ds.fieldCount(), 9);
    QCOMPARE(ds.field("CODIGO").type, FieldType::Integer);
    QVERIFY(ds.field("CODIGO").required);
    // WIDTH 20 also cuts longer values on read: the third row's NOME keeps only its first 20
    // characters.
    QCOMPARE(ds.field("NOME").size, 20);
    QCOMPARE(ds.field("VALOR").type, FieldType::Decimal);
    // For Decimal, size is the scale, so VALOR with size 2 holds 1234.50 as Decimal(123450, 2).
    QCOMPARE(ds.field("VALOR").size, 2);
    QCOMPARE(ds.field("PRECO").type, FieldType::Currency);
    QCOMPARE(ds.field("OBS").type, FieldType::Memo);
    QCOMPARE(ds.recordCount(), 3);
    // A file without a change log reads with no pending changes.
    QCOMPARE(ds.changeCount(), 0);

    ds.first();
    QCOMPARE(ds.value("CODIGO").toInt(), 1);
    QCOMPARE(ds.value("VALOR").value<zv::Decimal>(), zv::Decimal(123450, 2));
    QCOMPARE(ds.value("PRECO").toDouble(), 10.25);
    QCOMPARE(ds.value("ATIVO").toBool(), true);
    QCOMPARE(ds.value("NASC").toDate(), QDate(1999, 12, 31));
    // Times carry milliseconds: 08:05:07.250.
    QCOMPARE(ds.value("HORA").toTime(), QTime(8, 5, 7, 250));
    QCOMPARE(ds.value("DTINI").toDateTime(), QDateTime(QDate(2024, 1, 31), QTime(15, 30)));
    QCOMPARE(ds.value("OBS").toString(), QStringLiteral("linha 1"));
    ds.next();
    // An empty attribute is empty text; an absent one is null.
    QVERIFY(!ds.isNull("NOME"));
    QCOMPARE(ds.value("NOME").toString(), QString(""));
    QVERIFY(ds.isNull("VALOR"));
    QVERIFY(ds.isNull("DTINI"));
    QCOMPARE(ds.value("ATIVO").toBool(), false);
    ds.next();
    QCOMPARE(ds.value("NOME").toString(), QStringLiteral("Um nome bem mais lon")); // cut to WIDTH
    // -0.05 is Decimal(-5, 2): unscaled -5 at scale 2.
    QCOMPARE(ds.value("VALOR").value<zv::Decimal>(), zv::Decimal(-5, 2));
    // Other PARAMS attributes are kept for writing back.
    QCOMPARE(ds.packetParams().size(), 1);
    // The kept parameter, here LCID, is written back unchanged.
    QVERIFY(writePacket(ds).contains("LCID=\"1046\""));
}

void tst_DataPacket::readsChangeLogAndKeepsIt()
{
    DataSet ds;
    readPacket(fixture("datapacket-history-with-changelog.xml"), ds);
    // Current rows: the unchanged one, the new version of the modified one, the inserted one.
    QCOMPARE(ds.recordCount(), 3);
    // The log holds three changes, one of them a deletion whose row is not current.
    QCOMPARE(ds.changeCount(), 3);
    QCOMPARE(column(ds, "ARQUIVO"),
             (QStringList{"C:\\Bkp\\BKP20240129_0200.zip", "C:\\Bkp\\BKP20240131_0200.zip", "C:\\Bkp\\BKP20240201_1530.zip"}));
    // The new version carried only MENSAGEM; the rest comes from the original.
    QCOMPARE(column(ds, "MENSAGEM"), (QStringList{"<null>", "Concluído", "Concluído"}));
    ds.first();
    QCOMPARE(ds.value("DTFIM").toDateTime(), QDateTime(QDate(2024, 1, 29), QTime(2, 10, 30, 500)));
    ds.last();
    QCOMPARE(ds.value("DTFIM").toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(15, 41, 59, 999)));
    // setRecNo counts from one, so this is the second row, the modified one.
    ds.setRecNo(2);
    QCOMPARE(ds.updateStatus(), RowStatus::Modified);
    // The old value comes from the original version, which had no MENSAGEM.
    QVERIFY(ds.oldValue("MENSAGEM").isNull());

    // The log is real: cancelling it brings back the deleted row and the original version.
    ds.cancelUpdates();
    QCOMPARE(ds.changeCount(), 0);
    // The deleted row returns, the original replaces the new version, and the inserted row is
    // gone.
    QCOMPARE(column(ds, "ARQUIVO"),
             (QStringList{"C:\\Bkp\\BKP20240129_0200.zip", "C:\\Bkp\\BKP20240130_0200.zip", "C:\\Bkp\\BKP20240131_0200.zip"}));
    QCOMPARE(column(ds, "MENSAGEM"), (QStringList{"<null>", "<null>", "<null>"}));
}

void tst_DataPacket::writesChangeLogThatReadsBack()
{
    DataSet ds;
    readPacket(fixture("datapacket-history-with-changelog.xml"), ds);
    const QByteArray out = writePacket(ds);
    // Same ROW layout as the file that was read, so the same triples come out.
    QVERIFY2(out.contains("CHANGE_LOG=\"5 0 4 2 2 2 4 3 8\""), out.constData());
    // The new version is written with only the field that changed, as in the file that was read.
    QVERIFY(out.contains("<ROW RowState=\"8\" MENSAGEM=\"Concluído\"/>"));

    DataSet again;
    readPacket(out, again);
    QCOMPARE(again.changeCount(), 3);
    QCOMPARE(column(again, "MENSAGEM"), column(ds, "MENSAGEM"));
    QCOMPARE(column(again, "DTINI"), column(ds, "DTINI"));
    again.cancelUpdates();
    // Cancelling still restores three rows, so the log survived the round trip.
    QCOMPARE(again.recordCount(), 3);

    // Changes made after reading join the log in order.
    again.last();
    // After cancelUpdates the log is empty. The delete and the append then add two triples, six
    // numbers, in the order they were made.
    again.deleteRecord();
    again.append();
    again.setValue("ARQUIVO", "novo.zip");
    again.post();
    const QByteArray out2 = writePacket(again);
    QVERIFY2(out2.contains("CHANGE_LOG=\"3 3 2 4 0 4\""), out2.constData());
}

void tst_DataPacket::escapedCharactersAndWindowsText()
{
    DataSet ds;
    readPacket(fixture("datapacket-escapes-cp1252.xml"), ds);
    QCOMPARE(ds.recordCount(), 3);
    ds.first();
    // Entity references in attribute values are decoded.
    QCOMPARE(ds.value("ARQUIVO").toString(), QStringLiteral("C:\\Docs\\a&b <1> 'x' \"y\".doc"));
    QCOMPARE(ds.value("NOME").toString(), QStringLiteral("linha1\r\nlinha2\tfim"));
    ds.next();
    // Bytes that are not UTF-8 are read as Windows-1252.
    QCOMPARE(ds.value("ARQUIVO").toString(), QStringLiteral("C:\\Docs\\Relátório €.pdf"));
    QCOMPARE(ds.value("NOME").toString(), QStringLiteral("Relatório"));
    ds.next();
    // References are decoded only once: a value that was escaped twice reads back with "&amp;" as
    // literal text.
    QCOMPARE(ds.value("ARQUIVO").toString(), QStringLiteral("AB<"));
    QCOMPARE(ds.value("NOME").toString(), QStringLiteral("&amp;"));
}

void tst_DataPacket::writesTheComponentEscapes()
{
    DataSet ds;
    ds.setFields({FieldDef::text("T", 100)});
    ds.createDataSet();
    ds.append();
    ds.setValue("T", QStringLiteral("<a>&'\"\r\n\t\\é\x01"));
    ds.post();
    // Folds the appended row into the data before writing.
    ds.mergeChangeLog();
    const QByteArray out = writePacket(ds);
    // Markup characters use named entities. CR, LF, tab and backslash use three-digit decimal
    // references, é is written as it is, and the 0x01 character does not appear.
    QVERIFY2(out.contains("T=\"&lt;a&gt;&amp;&apos;&quot;&#013;&#010;&#009;&#092;é\""), out.constData());
    QVERIFY(out.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>"));
    QVERIFY(out.contains("<FIELD attrname=\"T\" fieldtype=\"string\" WIDTH=\"100\"/>"));
    // An empty PARAMS element is written even when there are no parameters.
    QVERIFY(out.contains("<PARAMS/>"));
    DataSet back;
    readPacket(out, back);
    // No first() is called: after readPacket the cursor is already on the first row.
    QCOMPARE(back.value("T").toString(), QStringLiteral("<a>&'\"\r\n\t\\é")); // the control character cannot be kept
}

void tst_DataPacket::lookupDefinitionsWithTextBlob()
{
    DataSet ds;
    readPacket(fixture("datapacket-lookup-definitions.xml"), ds);
    QCOMPARE(ds.field("PARAMETRO").size, 40); // lower-case "width" is read too
    QCOMPARE(ds.field("SQL").type, FieldType::Memo);
    // locate moves the cursor to a row whose PARAMETRO is CLIENTE and reports whether one was
    // found.
    QVERIFY(ds.locate("PARAMETRO", "CLIENTE"));
    // Memo text keeps its CR LF line breaks.
    QCOMPARE(ds.value("SQL").toString(), QStringLiteral("SELECT CODIGO, NOME\r\nFROM CLIENTES\r\nWHERE NOME <> ''"));
    QCOMPARE(ds.value("RETORNO").toString(), QStringLiteral("CODIGO"));
}

void tst_DataPacket::rejectsWhatIsNotAPacket_data()
{
    // Every row must throw: not XML, XML of another shape, empty input, a packet cut in half, no
    // fields, an unknown field type, or a value that does not parse for its type, such as month 13
    // in a date-time.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not XML") << fixture("datapacket-not-xml.xml");
    QTest::newRow("XML but not a packet") << fixture("datapacket-xml-not-packet.xml");
    QTest::newRow("empty file") << QByteArray();
    const QByteArray plain = fixture("datapacket-plain-rows.xml");
    QTest::newRow("cut in the middle") << plain.left(plain.size() / 2);
    QTest::newRow("no fields") << QByteArray("<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>");
    QTest::newRow("unknown field type")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"nested\"/></FIELDS></METADATA></DATAPACKET>");
    QTest::newRow("bad integer")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
                      "<ROWDATA><ROW A=\"x1\"/></ROWDATA></DATAPACKET>");
    QTest::newRow("bad date-time")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"dateTime\"/></FIELDS></METADATA>"
                      "<ROWDATA><ROW A=\"20241332T10:00:00000\"/></ROWDATA></DATAPACKET>");
    QTest::newRow("bad boolean")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"boolean\"/></FIELDS></METADATA>"
                      "<ROWDATA><ROW A=\"talvez\"/></ROWDATA></DATAPACKET>");
}

void tst_DataPacket::rejectsWhatIsNotAPacket()
{
    QFETCH(QByteArray, bytes);
    DataSet ds;
    QVERIFY_THROWS_EXCEPTION(zv::Error, readPacket(bytes, ds));
    // A failed read leaves nothing half-loaded: the dataset stays inactive.
    QVERIFY(!ds.isActive());
}

void tst_DataPacket::toleratesOddChangeLogs_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("changeLog");
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<int>("changes");
    // Whatever the garbage log holds, both rows stay current and only one change is counted.
    QTest::newRow("garbage triples") << QByteArray("<ROW A=\"a\"/><ROW RowState=\"4\" A=\"b\"/>") << "99 0 4 x y z 7"
                                     << QStringList{"a", "b"} << 1;
    // With no log, an original (RowState 1) is paired with the next new version (RowState 8), and
    // only the new version is current.
    QTest::newRow("no change log, modify paired by order")
        << QByteArray("<ROW RowState=\"1\" A=\"old\" B=\"1\"/><ROW RowState=\"8\" A=\"new\"/>") << ""
        << QStringList{"new"} << 1;
    // An original with no new version after it is dropped and counts as no change.
    QTest::newRow("original without new version is not current")
        << QByteArray("<ROW A=\"a\"/><ROW RowState=\"1\" A=\"orphan\"/>") << "" << QStringList{"a"} << 0;
    // A new version on its own is current and counts as one change.
    QTest::newRow("new version without original") << QByteArray("<ROW RowState=\"8\" A=\"n\"/>") << "1 0 8"
                                                   << QStringList{"n"} << 1;
    // RowState 6, inserted then deleted, leaves neither a row nor a change.
    QTest::newRow("inserted then deleted") << QByteArray("<ROW RowState=\"6\" A=\"gone\"/><ROW A=\"a\"/>") << ""
                                           << QStringList{"a"} << 0;
    // RowState 64 on its own is a current row with no pending change.
    QTest::newRow("details changed only") << QByteArray("<ROW RowState=\"64\" A=\"d\"/>") << "" << QStringList{"d"} << 0;
}

void tst_DataPacket::toleratesOddChangeLogs()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, changeLog);
    QFETCH(QStringList, current);
    QFETCH(int, changes);
    QByteArray packet = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                        "<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"10\"/><FIELD attrname=\"B\" fieldtype=\"i4\"/>"
                        "</FIELDS><PARAMS";
    // When the log is empty the CHANGE_LOG attribute is left out entirely, so rows are paired by
    // order.
    if (!changeLog.isEmpty())
        packet += " CHANGE_LOG=\"" + changeLog.toLatin1() + "\"";
    packet += "/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
    DataSet ds;
    readPacket(packet, ds);
    QCOMPARE(column(ds, "A"), current);
    QCOMPARE(ds.changeCount(), changes);
    // Whatever was read writes out and reads back the same.
    DataSet again;
    // The packet written from what was read must read back with the same rows and change count.
    readPacket(writePacket(ds), again);
    QCOMPARE(column(again, "A"), current);
    QCOMPARE(again.changeCount(), changes);
}

void tst_DataPacket::oddMetadataStillWritesReadablePackets_data()
{
    QTest::addColumn<QByteArray>("metadata");
    QTest::addColumn<bool>("readable");
    // Readable rows must survive a write and a read back with their single field. The others must
    // throw on the first read.
    const QByteArray field = "<FIELDS><FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"5\"/></FIELDS>";
    // Two PARAMS elements, and a parameter name that is not a valid XML name, are accepted on
    // read. The writer must still produce a packet that parses.
    QTest::newRow("two PARAMS elements") << field + "<PARAMS X=\"1\"/><PARAMS X=\"2\" Y=\"3\"/>" << true;
    QTest::newRow("parameter name no writer can repeat") << field + "<PARAMS C:\\x\xff=\"1\"/>" << true;
    // A field named RowState would clash with the marker attribute that rows carry in the change
    // log.
    QTest::newRow("field named like the change-log marker")
        << QByteArray("<FIELDS><FIELD attrname=\"RowState\" fieldtype=\"i4\"/></FIELDS>") << false;
    // Field names are compared without regard to case, so A and a are the same field.
    QTest::newRow("field twice") << QByteArray("<FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/><FIELD attrname=\"a\" fieldtype=\"i4\"/></FIELDS>")
                                 << false;
    QTest::newRow("field name with a space")
        << QByteArray("<FIELDS><FIELD attrname=\"A B\" fieldtype=\"i4\"/></FIELDS>") << false;
}

void tst_DataPacket::oddMetadataStillWritesReadablePackets()
{
    QFETCH(QByteArray, metadata);
    QFETCH(bool, readable);
    const QByteArray packet = "<DATAPACKET Version=\"2.0\"><METADATA>" + metadata + "</METADATA><ROWDATA/></DATAPACKET>";
    DataSet ds;
    if (!readable) {
        QVERIFY_THROWS_EXCEPTION(zv::Error, readPacket(packet, ds));
        return;
    }
    readPacket(packet, ds);
    DataSet back;
    readPacket(writePacket(ds), back); // must not throw
    QCOMPARE(back.fieldCount(), 1);
}

void tst_DataPacket::roundTripKeepsValuesAndNulls()
{
    DataSet ds;
    FieldDef dec = FieldDef::of("DEC", FieldType::Decimal);
    // For Decimal, size is the scale and precision the number of digits: 18 digits with 4 after
    // the point, so unscaled -123456789 is -12345.6789.
    dec.size = 4;
    dec.precision = 18;
    FieldDef req = FieldDef::of("ID", FieldType::LargeInt);
    req.required = true;
    ds.setFields({req, FieldDef::text("S", 30), FieldDef::of("W", FieldType::WideString), FieldDef::of("I2", FieldType::SmallInt),
                  FieldDef::of("F", FieldType::Float), FieldDef::of("C", FieldType::Currency), dec,
                  FieldDef::of("B", FieldType::Boolean), FieldDef::of("D", FieldType::Date), FieldDef::of("T", FieldType::Time),
                  FieldDef::of("DT", FieldType::DateTime), FieldDef::of("M", FieldType::Memo), FieldDef::of("BL", FieldType::Blob)});
    // W's width is set through fieldDef after setFields, so the change must reach the stored
    // definition.
    ds.fieldDef("W").size = 10;
    ds.createDataSet();
    ds.append();
    // 2^53 + 1 has no exact double, so this value shows LargeInt is not carried through a double.
    ds.setValue("ID", 9007199254740993LL);
    ds.setValue("S", "texto");
    ds.setValue("W", "ãçõ€");
    ds.setValue("I2", -7);
    ds.setValue("F", 0.1);
    ds.setValue("C", 1234.5);
    ds.setValue("DEC", QVariant::fromValue(zv::Decimal(-123456789, 4)));
    ds.setValue("B", true);
    ds.setValue("D", QDate(1900, 1, 1));
    ds.setValue("T", QTime(23, 59, 59, 999));
    ds.setValue("DT", QDateTime(QDate(2024, 2, 29), QTime(0, 0, 1, 5)));
    ds.setValue("M", "várias\r\nlinhas");
    // The explicit length keeps the leading zero byte in the blob.
    ds.setValue("BL", QByteArray("\x00\x01\xff bytes", 9));
    ds.post();
    ds.append();
    ds.setValue("ID", 2);
    ds.post(); // every other field null
    // Folds both appended rows into the data before writing.
    ds.mergeChangeLog();

    DataSet back;
    readPacket(writePacket(ds), back);
    QCOMPARE(back.fieldCount(), ds.fieldCount());
    for (int i = 0; i < ds.fieldCount(); ++i) {
        QCOMPARE(back.fields().at(i).name, ds.fields().at(i).name);
        QCOMPARE(back.fields().at(i).type, ds.fields().at(i).type);
        QCOMPARE(back.fields().at(i).size, ds.fields().at(i).size);
        QCOMPARE(back.fields().at(i).required, ds.fields().at(i).required);
    }
    QCOMPARE(back.recordCount(), 2);
    back.first();
    ds.first();
    // Every field of the first row must compare equal as a QVariant after the round trip.
    for (int i = 0; i < ds.fieldCount(); ++i)
        QCOMPARE(back.value(i), ds.value(i));
    back.next();
    // Starts at 1 because field 0 is ID, the only field set on the second row.
    for (int i = 1; i < ds.fieldCount(); ++i)
        QVERIFY2(back.value(i).isNull(), qPrintable(ds.fields().at(i).name));
}

void tst_DataPacket::ownFieldsMustBeInThePacket()
{
    DataSet ds;
    FieldDef nome = FieldDef::text("NOME", 5, "Nome");
    // Fields set before reading are kept: the packet's fields must match them by name, and their
    // labels and sizes win.
    ds.setFields({FieldDef::text("ARQUIVO", 600, "Arquivo"), nome});
    readPacket(fixture("datapacket-escapes-cp1252.xml"), ds);
    // The dataset's own definitions win: labels and sizes stay, values are cut to them.
    QCOMPARE(ds.field("NOME").displayLabel, QStringLiteral("Nome"));
    ds.setRecNo(2);
    // NOME has size 5 here, so the second row's "Relatório" is cut to "Relat".
    QCOMPARE(ds.value("NOME").toString(), QStringLiteral("Relat"));

    DataSet other;
    other.setFields({FieldDef::text("DTINI", 10)});
    // A predefined field that the packet lacks makes the read throw.
    QVERIFY_THROWS_EXCEPTION(zv::Error, readPacket(fixture("datapacket-escapes-cp1252.xml"), other));
}

void tst_DataPacket::saveToFileReplacesAndReportsFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LISTA.XML");
    DataSet ds;
    ds.setFields({FieldDef::text("A", 10)});
    ds.createDataSet();
    ds.append();
    ds.setValue("A", "um");
    ds.post();
    // The second save replaces the first file with one holding both rows.
    ds.saveToFile(path);
    ds.append();
    ds.setValue("A", "dois");
    ds.post();
    ds.saveToFile(path);
    DataSet back;
    back.loadFromFile(path);
    QCOMPARE(column(back, "A"), (QStringList{"um", "dois"}));
    // The appends were never merged, so both are still in the log, and the log is saved with the
    // file.
    QCOMPARE(back.changeCount(), 2);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"LISTA.XML"});
    // A missing folder makes the save throw, and a missing file makes the load throw.
    QVERIFY_THROWS_EXCEPTION(zv::Error, ds.saveToFile(dir.filePath("nada/LISTA.XML")));
    QVERIFY_THROWS_EXCEPTION(zv::Error, back.loadFromFile(dir.filePath("nada.xml")));
    // Closing writes the file when one is named.
    back.setFileName(dir.filePath("OUTRA.XML"));
    // close writes to the file named by setFileName, and open reads it back.
    back.close();
    QVERIFY(QFile::exists(dir.filePath("OUTRA.XML")));
    back.open();
    QCOMPARE(back.recordCount(), 2);
}

void tst_DataPacket::closeWritesOnlyWhatChanged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LISTA.XML");
    // Gives the inode of the file at path. A save that puts a new file in place changes it.
    auto inode = [&] {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_ino;
    };
    DataSet ds;
    ds.setFields({FieldDef::text("A", 10)});
    ds.createDataSet();
    ds.append();
    ds.setValue("A", "um");
    ds.post();
    QVERIFY(ds.isModified());
    ds.setFileName(path);
    ds.saveToFile(path);
    QVERIFY(!ds.isModified());
    const auto antes = inode();

    // Read and closed unchanged: the file is not replaced (every save puts a new file in place).
    DataSet lida;
    lida.setFileName(path);
    lida.open();
    QVERIFY(!lida.isModified());
    lida.close();
    // Nothing changed after open, so close leaves the same file in place.
    QCOMPARE(inode(), antes);

    lida.open();
    lida.deleteRecord();
    QVERIFY(lida.isModified());
    lida.close();
    // After a change, close writes a new file with a new inode.
    QVERIFY(inode() != antes);
    DataSet depois;
    depois.loadFromFile(path);
    QCOMPARE(depois.recordCount(), 0);

    // Saving elsewhere leaves its own file still to be written.
    lida.open();
    lida.append();
    lida.setValue("A", "dois");
    lida.post();
    lida.saveToFile(dir.filePath("COPIA.XML"));
    // Saving to another path does not clear isModified, since the file named by setFileName still
    // lacks the change.
    QVERIFY(lida.isModified());
}

QTEST_GUILESS_MAIN(tst_DataPacket)
#include "tst_DataPacket.moc"
