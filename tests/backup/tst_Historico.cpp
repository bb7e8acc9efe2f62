/*
 * Checks THistoricoBackup, which keeps the backup history in LOGBKP.XML, and TOutrosArquivos,
 * which keeps the list of extra files in BKPARQ.XML. Both hold a dataset in memory and save it to
 * the folder they were given. Each test function gets a fresh temporary folder from init. Saved
 * files are checked through fileColumn, which loads them into a separate DataSet. The tmpfs mount
 * cases turn the folder read-only or fill it, to show that failed saves leave the file alone and
 * are reported as zv::Error.
 */
#include "backup/core/uHistoricoBackup.h"
#include "backup/core/uOutrosArquivos.h"
#include "platform/core/Error.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/DataSet.h"

#include "support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <utime.h>

using zv::data::DataSet;

namespace {

void copyFixture(const char *name, const QString &to)
{
    // QFile::copy does not overwrite an existing file, so the target is removed first.
    QFile::remove(to);
    QVERIFY(QFile::copy(QStringLiteral(ZV_FIXTURES_DIR "/") + QLatin1String(name), to));
    // The copy gets owner read and write, so the code under test can save over it.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file compares equal to an empty
    // array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The table a file holds, read by a fresh dataset as another process would.
QStringList fileColumn(const QString &path, const QString &field)
{
    // A dataset separate from the object under test, so only what reached the disk is seen.
    DataSet ds;
    ds.loadFromFile(path);
    QStringList out;
    // Walks every record from first to eof and collects the field as text, in file order.
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(field).toString();
    return out;
}

} // namespace

class tst_Historico : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function.
    void init();

    void fieldsLabelsAndTitles();
    void missingHistoryGivesEmptyTableAndFileAfterClose();
    void unreadableFileIsSetAsideAndReplaced_data();
    void unreadableFileIsSetAsideAndReplaced();
    void earlierHistoryWithChangeLogIsReadAndKept();
    void scheduledRecordIsSavedWithFirstMessage();
    void messagesOutsideAnInsertAreIgnored();
    void reopeningDuringAScheduledRecordKeepsIt();
    void deleteItemAndClearAll();
    void deleteFromEmptyHistoryIsRefused();
    void addingFilesSkipsDuplicatesAndSaves();
    void longValuesAreCut();
    void editedNameIsSaved();
    void lastWriterWinsAndReadersSeeWholeFiles();
    void readOnlyFolderOpensAndClosesUnchangedListsAndReportsChanges();
    void unreadableHistoryInReadOnlyFolderIsLeftAlone();
    void fullDiskKeepsHistoryAndReportsTheRecord();
    void staleSaveFilesAreRemovedOnOpening();

private:
    // Held by pointer so init can replace it; the earlier folder is deleted with its pointer.
    std::unique_ptr<QTemporaryDir> dir;
};

void tst_Historico::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

// Pins the field sizes and labels that other tests depend on. The 100-character fields are what
// the cutting tests expect.
void tst_Historico::fieldsLabelsAndTitles()
{
    const auto campos = THistoricoBackup::Campos();
    QCOMPARE(campos.size(), 4);
    QCOMPARE(campos.at(0).displayLabel, QStringLiteral("Dt.Inicio"));
    QCOMPARE(campos.at(1).displayLabel, QStringLiteral("Dt. Fim"));
    QCOMPARE(campos.at(2).size, 100);
    QCOMPARE(campos.at(3).size, 100);
    QCOMPARE(THistoricoBackup::ColunasGrade().at(1).title, QStringLiteral("Data/Hora Término"));
    const auto outros = TOutrosArquivos::ColunasGrade();
    QCOMPARE(outros.at(0).field, QStringLiteral("NOME"));
    QCOMPARE(outros.at(0).width, 160);
    QCOMPARE(outros.at(1).width, 426);
    QCOMPARE(TOutrosArquivos::Campos().at(0).size, 600);
}

void tst_Historico::missingHistoryGivesEmptyTableAndFileAfterClose()
{
    // Nothing is written when the history is opened; the file first appears at Fechar.
    THistoricoBackup h(dir->path());
    h.AbreLogBkp();
    QCOMPARE(h.ArqLog(), dir->filePath("LOGBKP.XML"));
    QVERIFY(h.cdsYuxLogBkp()->isActive());
    QCOMPARE(h.cdsYuxLogBkp()->recordCount(), 0);
    h.Fechar();
    QVERIFY(QFile::exists(h.ArqLog()));
    QCOMPARE(fileColumn(h.ArqLog(), "ARQUIVO"), QStringList());

    TOutrosArquivos o(dir->path());
    QSignalSpy total(&o, &TOutrosArquivos::TotalAlterado);
    o.AbreOutrosArquivos();
    // TotalAlterado is already emitted when the list is opened, with a total of 0.
    QCOMPARE(total.last().at(0).toString(), QStringLiteral("Total de Arquivos: 0"));
    o.Fechar();
    QVERIFY(QFile::exists(dir->filePath("BKPARQ.XML")));
}

// Three ways the history can be unreadable: bytes that are not XML, XML that is not a packet, and
// a packet with other fields. The list is checked only with bytes that are not XML.
void tst_Historico::unreadableFileIsSetAsideAndReplaced_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("history"); // else the other-files list
    QTest::newRow("history not XML") << "datapacket-not-xml.xml" << true;
    QTest::newRow("history XML not a packet") << "datapacket-xml-not-packet.xml" << true;
    QTest::newRow("history of other fields") << "datapacket-lookup-definitions.xml" << true;
    QTest::newRow("list not XML") << "datapacket-not-xml.xml" << false;
}

void tst_Historico::unreadableFileIsSetAsideAndReplaced()
{
    QFETCH(QString, fixture);
    QFETCH(bool, history);
    // The check below reads the ARQUIVO column for both files.
    const QString file = dir->filePath(history ? "LOGBKP.XML" : "BKPARQ.XML");
    copyFixture(fixture.toLatin1().constData(), file);
    const QByteArray original = readAll(file);
    QString ilegivel;
    THistoricoBackup h(dir->path());
    TOutrosArquivos o(dir->path());
    if (history) {
        h.AbreLogBkp();
        QCOMPARE(h.cdsYuxLogBkp()->recordCount(), 0);
        ilegivel = h.ArquivoIlegivel();
    } else {
        o.AbreOutrosArquivos();
        QCOMPARE(o.Total(), 0);
        ilegivel = o.ArquivoIlegivel();
    }
    // The file now holds an empty table, and the unreadable bytes are kept beside it.
    QCOMPARE(fileColumn(file, "ARQUIVO"), QStringList());
    QVERIFY(!ilegivel.isEmpty());
    QCOMPARE(QFileInfo(ilegivel).absolutePath(), QFileInfo(file).absolutePath());
    // The file set aside sits in the same folder and keeps the original bytes exactly.
    QCOMPARE(readAll(ilegivel), original);
    // A second unreadable file does not overwrite the first one set aside.
    if (history) {
        // Closes first, so the reopen reads the unreadable copy placed again below instead of
        // keeping the open table.
        h.Fechar();
        copyFixture(fixture.toLatin1().constData(), file);
        h.AbreLogBkp();
        // The second file set aside gets a new name, and both files remain.
        QVERIFY(h.ArquivoIlegivel() != ilegivel);
        QVERIFY(QFile::exists(ilegivel));
        QVERIFY(QFile::exists(h.ArquivoIlegivel()));
    }
}

void tst_Historico::earlierHistoryWithChangeLogIsReadAndKept()
{
    copyFixture("datapacket-history-with-changelog.xml", dir->filePath("LOGBKP.XML"));
    THistoricoBackup h(dir->path());
    h.AbreLogBkp();
    DataSet *cds = h.cdsYuxLogBkp();
    // The fixture's three records are read with its change log applied.
    QCOMPARE(cds->recordCount(), 3);
    // The dataset's own labels apply to the fields read.
    QCOMPARE(cds->field("DTINI").displayLabel, QStringLiteral("Dt.Inicio"));
    cds->first();
    // Deletes the first record and saves at once; no Fechar is needed before reading the file.
    h.ExcluirItem();
    // The file keeps the log: the earlier changes and the new delete.
    const QByteArray saved = readAll(h.ArqLog());
    QVERIFY(saved.contains("CHANGE_LOG="));
    // Both the earlier change and the new delete stay in the saved change log.
    QCOMPARE(saved.count("RowState=\"2\""), 2);
    QCOMPARE(fileColumn(h.ArqLog(), "ARQUIVO"),
             (QStringList{"C:\\Bkp\\BKP20240131_0200.zip", "C:\\Bkp\\BKP20240201_1530.zip"}));
}

void tst_Historico::scheduledRecordIsSavedWithFirstMessage()
{
    THistoricoBackup h(dir->path());
    const QDateTime inicio(QDate(2024, 3, 4), QTime(2, 0));
    // Opens the history itself, without AbreLogBkp, and leaves a new record in insert.
    h.IniciarRegistro(inicio);
    QVERIFY(h.cdsYuxLogBkp()->isActive());
    h.DefinirArquivo("/bkp/BKP20240304_0200.zip");
    h.RegistraMensagemLog("Não foi possível Conectar ao Banco de Dados");
    // Only the first message is kept, so this one leaves no trace.
    h.RegistraMensagemLog("Concluído");
    h.ConcluirRegistro(inicio.addSecs(600));
    QCOMPARE(h.cdsYuxLogBkp()->state(), zv::data::State::Browse);
    QCOMPARE(fileColumn(h.ArqLog(), "MENSAGEM"), QStringList{"Não foi possível Conectar ao Banco de Dados"});
    // The end time is stored as an ISO text with milliseconds.
    QCOMPARE(fileColumn(h.ArqLog(), "DTFIM"), QStringList{inicio.addSecs(600).toString(Qt::ISODateWithMs)});
    // A message longer than the field is cut to 100 characters.
    h.IniciarRegistro(inicio.addDays(1));
    h.RegistraMensagemLog(QString(150, u'x'));
    h.ConcluirRegistro(inicio.addDays(1));
    // 150 characters come out as 100.
    QCOMPARE(fileColumn(h.ArqLog(), "MENSAGEM").last().size(), 100);
}

void tst_Historico::messagesOutsideAnInsertAreIgnored()
{
    THistoricoBackup h(dir->path());
    // Messages are stored only while a record is being inserted.
    h.RegistraMensagemLog("fechado"); // not open: nothing
    h.AbreLogBkp();
    h.RegistraMensagemLog("sem registro"); // open, browsing: nothing
    h.IniciarRegistro(QDateTime::currentDateTime());
    h.ConcluirRegistro(QDateTime::currentDateTime());
    h.cdsYuxLogBkp()->edit();
    h.RegistraMensagemLog("em edição"); // an edit is not an insert
    h.cdsYuxLogBkp()->post();
    // The single record was concluded with no message, and the edit's message was dropped, so its
    // text is empty.
    QCOMPARE(fileColumn(h.ArqLog(), "MENSAGEM"), QStringList{""});
}

void tst_Historico::reopeningDuringAScheduledRecordKeepsIt()
{
    THistoricoBackup h(dir->path());
    h.IniciarRegistro(QDateTime(QDate(2024, 1, 1), QTime(2, 0)));
    h.ConcluirRegistro(QDateTime(QDate(2024, 1, 1), QTime(2, 5)));
    const QDateTime inicio(QDate(2024, 1, 2), QTime(2, 0));
    h.IniciarRegistro(inicio);
    QVERIFY(h.RegistroEmAndamento());
    // "Verificar Log" and leaving its page while the scheduler writes its record.
    h.AbreLogBkp();
    h.Fechar();
    QVERIFY(h.RegistroEmAndamento());
    h.DefinirArquivo("/bkp/b.zip");
    h.RegistraMensagemLog("Concluído");
    h.ConcluirRegistro(inicio.addSecs(60));
    // The first record never got a file, so it shows an empty ARQUIVO before the second record's
    // file.
    QCOMPARE(fileColumn(h.ArqLog(), "ARQUIVO"), (QStringList{"", "/bkp/b.zip"}));
    QCOMPARE(fileColumn(h.ArqLog(), "DTINI").last(), inicio.toString(Qt::ISODateWithMs));
    h.Fechar();
    // Only this Fechar, with no record in progress, closes the dataset.
    QVERIFY(!h.cdsYuxLogBkp()->isActive());
}

void tst_Historico::deleteItemAndClearAll()
{
    THistoricoBackup h(dir->path());
    for (int i = 0; i < 4; ++i) {
        h.IniciarRegistro(QDateTime(QDate(2024, 1, 1 + i), QTime(2, 0)));
        h.DefinirArquivo(QStringLiteral("arq%1.zip").arg(i));
        h.ConcluirRegistro(QDateTime(QDate(2024, 1, 1 + i), QTime(2, 5)));
    }
    DataSet *cds = h.cdsYuxLogBkp();
    // Record numbers start at 1, so 2 is the second record and arq1.zip is the one deleted.
    cds->setRecNo(2);
    h.ExcluirItem();
    QCOMPARE(fileColumn(h.ArqLog(), "ARQUIVO"), (QStringList{"arq0.zip", "arq2.zip", "arq3.zip"}));
    // With the cursor on the last record every record goes, and the views hear of it once.
    cds->last();
    QSignalSpy reset(cds, &DataSet::reset);
    h.LimparLog();
    QCOMPARE(cds->recordCount(), 0);
    // LimparLog must not leave the dataset's controls disabled, or bound views would stop
    // updating.
    QVERIFY(!cds->controlsDisabled());
    // One reset for the whole clear, not one per deleted record.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(fileColumn(h.ArqLog(), "ARQUIVO"), QStringList());
    h.LimparLog(); // already empty: nothing to do, no error
}

void tst_Historico::deleteFromEmptyHistoryIsRefused()
{
    THistoricoBackup h(dir->path());
    h.AbreLogBkp();
    // Deleting from an empty history or list throws instead of doing nothing.
    QVERIFY_THROWS_EXCEPTION(zv::Error, h.ExcluirItem());
    TOutrosArquivos o(dir->path());
    o.AbreOutrosArquivos();
    QVERIFY_THROWS_EXCEPTION(zv::Error, o.ExcluirItem());
}

void tst_Historico::addingFilesSkipsDuplicatesAndSaves()
{
    TOutrosArquivos o(dir->path());
    QSignalSpy total(&o, &TOutrosArquivos::TotalAlterado);
    o.AbreOutrosArquivos();
    // Four paths with one repeat add 3.
    QCOMPARE(o.AdicionarArquivos({"/docs/a.pdf", "/docs/b.odt", "/docs/a.pdf", "C:\\Docs\\c.xls"}), 3);
    QCOMPARE(o.TextoTotal(), QStringLiteral("Total de Arquivos: 3"));
    QCOMPARE(total.last().at(0).toString(), QStringLiteral("Total de Arquivos: 3"));
    // b.odt is already stored and is skipped. /DOCS/b.odt differs only in case and is added, so 1.
    QCOMPARE(o.AdicionarArquivos({"/docs/b.odt", "/DOCS/b.odt"}), 1); // exact comparison
    // NOME is the last part of the path, whether it is split by / or by \.
    QCOMPARE(fileColumn(o.ArqOutros(), "NOME"), (QStringList{"a.pdf", "b.odt", "c.xls", "b.odt"}));
    QCOMPARE(o.Arquivos(), (QStringList{"/docs/a.pdf", "/docs/b.odt", "C:\\Docs\\c.xls", "/DOCS/b.odt"}));
    o.cdsArquivos()->first();
    o.ExcluirItem();
    // Four entries minus the deleted one give 3.
    QCOMPARE(total.last().at(0).toString(), QStringLiteral("Total de Arquivos: 3"));
    QCOMPARE(fileColumn(o.ArqOutros(), "ARQUIVO"), (QStringList{"/docs/b.odt", "C:\\Docs\\c.xls", "/DOCS/b.odt"}));
    // Opening an open list keeps it as it is.
    o.AbreOutrosArquivos();
    QCOMPARE(o.Total(), 3);
}

void tst_Historico::longValuesAreCut()
{
    TOutrosArquivos o(dir->path());
    const QString longName = QString(150, u'n') + ".pdf";
    const QString longPath = "/" + QString(700, u'p');
    // The 150-character name plus .pdf, 154 characters, is cut to 100 in NOME. The path of 701
    // characters is cut to 600 in ARQUIVO.
    QCOMPARE(o.AdicionarArquivos({"/docs/" + longName, longPath}), 2);
    const QStringList nomes = fileColumn(o.ArqOutros(), "NOME");
    const QStringList arquivos = fileColumn(o.ArqOutros(), "ARQUIVO");
    QCOMPARE(nomes.at(0), longName.left(100));
    QCOMPARE(arquivos.at(1).size(), 600);
    // The same long path again matches what was stored.
    QCOMPARE(o.AdicionarArquivos({longPath}), 0);
}

void tst_Historico::editedNameIsSaved()
{
    TOutrosArquivos o(dir->path());
    o.AdicionarArquivos({"/docs/a.pdf"});
    o.cdsArquivos()->edit();
    o.cdsArquivos()->setValue("NOME", "Contrato");
    // The post alone saves the new name to the file.
    o.cdsArquivos()->post();
    QCOMPARE(fileColumn(o.ArqOutros(), "NOME"), QStringList{"Contrato"});
}

void tst_Historico::lastWriterWinsAndReadersSeeWholeFiles()
{
    // Two objects on the same file share nothing in memory.
    TOutrosArquivos a(dir->path());
    TOutrosArquivos b(dir->path());
    a.AbreOutrosArquivos();
    b.AbreOutrosArquivos();
    a.AdicionarArquivos({"/a.txt"});
    // A reader that opened the file before the next write still reads the whole earlier file.
    QFile reader(a.ArqOutros());
    QVERIFY(reader.open(QIODevice::ReadOnly));
    const QByteArray before = readAll(a.ArqOutros());
    b.AdicionarArquivos({"/b.txt"});
    // The open handle still reads the earlier bytes. b's save put a new file under the name and
    // did not rewrite the old one in place.
    QCOMPARE(reader.readAll(), before);
    // Each instance keeps its own copy; the last one to write wins.
    QCOMPARE(fileColumn(a.ArqOutros(), "ARQUIVO"), QStringList{"/b.txt"});
    a.AdicionarArquivos({"/c.txt"});
    // a saves its own copy in turn, so /b.txt is lost.
    QCOMPARE(fileColumn(a.ArqOutros(), "ARQUIVO"), (QStringList{"/a.txt", "/c.txt"}));
    // No temporary save files are left beside the list.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"BKPARQ.XML"});
}

void tst_Historico::readOnlyFolderOpensAndClosesUnchangedListsAndReportsChanges()
{
    zvtest::TmpfsMount disk;
    QVERIFY(disk.ok());
    copyFixture("datapacket-history-with-changelog.xml", disk.file(QStringLiteral("LOGBKP.XML")));
    {
        TOutrosArquivos o(disk.path());
        o.AdicionarArquivos({QStringLiteral("/srv/docs/a.pdf")});
    }
    const QByteArray historico = readAll(disk.file(QStringLiteral("LOGBKP.XML")));
    const QByteArray lista = readAll(disk.file(QStringLiteral("BKPARQ.XML")));
    QVERIFY(!lista.isEmpty());
    QVERIFY(disk.setReadOnly(true));

    // What the wizard does before the backup page and on the history page: nothing to write.
    THistoricoBackup h(disk.path());
    h.AbreLogBkp();
    QVERIFY(h.cdsYuxLogBkp()->recordCount() > 0);
    h.Fechar();
    TOutrosArquivos o(disk.path());
    o.AbreOutrosArquivos();
    QCOMPARE(o.Total(), 1);
    o.Fechar();
    // A list in a folder that does not exist also opens and closes without writing.
    TOutrosArquivos vazia(disk.path() + QStringLiteral("/nada"));
    vazia.AbreOutrosArquivos();
    vazia.Fechar();

    // A change that cannot be written is reported in words the user reads; the file stays.
    try {
        o.AdicionarArquivos({QStringLiteral("/srv/docs/b.pdf")});
        QFAIL("a failed save was not reported");
    } catch (const zv::Error &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo")), qPrintable(e.message()));
    }
    // The change that failed is still pending, so closing tries to save again and fails the same
    // way.
    QVERIFY_THROWS_EXCEPTION(zv::Error, o.Fechar());
    QCOMPARE(readAll(disk.file(QStringLiteral("BKPARQ.XML"))), lista);
    QCOMPARE(readAll(disk.file(QStringLiteral("LOGBKP.XML"))), historico);
    // Going out of scope with the unsaved change ends quietly.
}

void tst_Historico::unreadableHistoryInReadOnlyFolderIsLeftAlone()
{
    zvtest::TmpfsMount disk;
    QVERIFY(disk.ok());
    const QString arquivo = disk.file(QStringLiteral("LOGBKP.XML"));
    copyFixture("datapacket-not-xml.xml", arquivo);
    const QByteArray antes = readAll(arquivo);
    QVERIFY(disk.setReadOnly(true));
    THistoricoBackup h(disk.path());
    // The scheduler opens the history before a run: that must not stop the run.
    h.AbreLogBkp();
    QVERIFY(h.cdsYuxLogBkp()->isActive());
    QCOMPARE(h.cdsYuxLogBkp()->recordCount(), 0);
    h.Fechar();
    QCOMPARE(readAll(arquivo), antes);
}

void tst_Historico::fullDiskKeepsHistoryAndReportsTheRecord()
{
    zvtest::TmpfsMount disk;
    QVERIFY(disk.ok());
    const QString arquivo = disk.file(QStringLiteral("LOGBKP.XML"));
    copyFixture("datapacket-history-with-changelog.xml", arquivo);
    const QByteArray antes = readAll(arquivo);
    THistoricoBackup h(disk.path());
    h.AbreLogBkp();
    QVERIFY(disk.fill());
    const QDateTime inicio(QDate(2026, 3, 2), QTime(12, 0));
    h.IniciarRegistro(inicio);
    h.DefinirArquivo(QStringLiteral("/srv/copias/BKP20260302_1200.zip"));
    // Concluding the record saves it, and on a full disk the save throws while the old file stays
    // in place.
    QVERIFY_THROWS_EXCEPTION(zv::Error, h.ConcluirRegistro(inicio.addSecs(60)));
    QCOMPARE(readAll(arquivo), antes);
    // With room again the record is written.
    disk.drain();
    // The record kept in memory is saved once there is room.
    h.Salvar();
    QVERIFY(fileColumn(arquivo, "ARQUIVO").contains(QStringLiteral("/srv/copias/BKP20260302_1200.zip")));
}

void tst_Historico::staleSaveFilesAreRemovedOnOpening()
{
    const QString sobra = dir->filePath(QStringLiteral("LOGBKP.XML.x1Y2z3"));
    QFile f(sobra);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<?xml");
    f.close();
    // Gives the leftover a modification time far in the past, so it counts as old enough to
    // remove.
    const struct utimbuf antigo {1000000, 1000000};
    QCOMPARE(::utime(QFile::encodeName(sobra).constData(), &antigo), 0);
    THistoricoBackup h(dir->path());
    h.AbreLogBkp();
    QVERIFY(!QFile::exists(sobra));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_Historico)
#include "tst_Historico.moc"
