/*
 * Tests the INI-style private-profile file class against real files in a fresh temporary folder.
 * It covers how each file's encoding is detected, how removing a section or writing a key rewrites
 * the text in the file's own encoding, how tagged copies are kept beside a damaged file, and how
 * changes to a path that cannot be read fail with a reason. Each test writes raw bytes with the
 * shared helpers, acts through IniFile, then reads back the bytes or the decoded text.
 */
#include "platform/core/IniFile.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The private-profile file on its own: encodings, text-level section removal, copies beside it.
class tst_IniFile : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row. Replacing the pointer deletes the previous
    // temporary folder, so each case starts empty.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Rows give the raw file, the text expected after the OLD section is removed, and optionally
    // its exact bytes. The second row's [old] shows that the section name matches in any case.
    void removeSectionKeepsTheRestAsItWas_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QByteArray>("bytes"); // the exact bytes expected; empty: any that read as `after`
        QTest::newRow("ascii only") << QByteArray("[A]\r\nx=1\r\n[OLD]\r\nP=\xF3\r\n[B]\r\ny=2\r\n")
                                    << QStringLiteral("[A]\r\nx=1\r\n[B]\r\ny=2\r\n")
                                    << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
        QTest::newRow("accents in the rest") << QByteArray("; Configura\xE7\xE3o\n[old]\nP=\xF3\n[A]\nx=S\xE3o\n")
                                             << QStringLiteral("; Configuração\n[A]\nx=São\n")
                                             << QByteArray("; Configura\xE7\xE3o\n[A]\nx=S\xE3o\n");
        // In Windows-1252 the rest would read back as UTF-8 ("ç"): it must keep reading "Ã§".
        QTest::newRow("rest looks like utf-8") << QByteArray("[A]\r\nx=\xC3\xA7\r\n[OLD]\r\nP=C:\\C\xF3pias\r\n")
                                               << QStringLiteral("[A]\r\nx=Ã§\r\n") << QByteArray();
    }
    void removeSectionKeepsTheRestAsItWas()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, after);
        QFETCH(QByteArray, bytes);
        zvtest::writeFile(file(), before);
        zv::IniFile ini(file());
        // Keeps the encoding the file was read in, so Windows-1252 text is written back as
        // Windows-1252 rather than converted.
        ini.setKeepEncoding(true);
        QVERIFY(ini.removeSection(QStringLiteral("OLD")));
        // Decoding with the class's own detection shows the remaining text still reads the same.
        QCOMPARE(zv::IniFile::decode(zvtest::readFile(file())), after);
        // Exact bytes are checked only where a single byte form is expected; the third row leaves
        // them open.
        if (!bytes.isEmpty())
            QCOMPARE(zvtest::readFile(file()), bytes);
    }

    void writeThatWouldChangeTheReadEncodingReadsBackTheSame()
    {
        // Windows-1252 whose rewritten form would start with the bytes of a UTF-16 mark.
        zvtest::writeFile(file(), QByteArray("  \xFF\xFE=1\r\nP=\xF3\r\n"));
        zv::IniFile ini(file());
        ini.setKeepEncoding(true);
        // Adding section A rewrites the whole file. The reread below must still find the old keys
        // with their old text.
        QVERIFY(ini.writeString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("2")));
        const zv::IniFile reread(file());
        // An empty section name reads keys that come before any section header.
        QCOMPARE(reread.readString(QString(), QStringLiteral("ÿþ")), QStringLiteral("1"));
        QCOMPARE(reread.readString(QString(), QStringLiteral("P")), QStringLiteral("ó"));
        QCOMPARE(reread.readString(QStringLiteral("A"), QStringLiteral("z")), QStringLiteral("2"));
    }

    // Each row gives the bytes, the encoding decode must report, and the text it must return.
    // Plain ASCII and valid UTF-8, with or without its mark, count as Utf8. Any invalid sequence
    // (overlong, encoded surrogate, cut at the end) makes the whole file Windows-1252 at one
    // character per byte. A leading FF FE selects UTF-16LE.
    void decidesTheEncodingPerFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("text");
        using E = zv::IniFile::Encoding;
        QTest::newRow("ascii") << QByteArray("a=b") << int(E::Utf8) << "a=b";
        QTest::newRow("utf8") << QByteArray("a=C\xC3\xB3pia") << int(E::Utf8) << "a=Cópia";
        QTest::newRow("utf8 with mark") << QByteArray("\xEF\xBB\xBF" "a=\xC3\xA7") << int(E::Utf8) << "a=ç";
        QTest::newRow("windows-1252") << QByteArray("a=C\xF3pia \x80") << int(E::Windows1252) << "a=Cópia €";
        QTest::newRow("overlong sequence") << QByteArray("a=\xC0\xAF") << int(E::Windows1252) << "a=À¯";
        QTest::newRow("surrogate") << QByteArray("a=\xED\xA0\x80") << int(E::Windows1252)
                                   << QString::fromUtf16(u"a=í\u00A0\u20AC");
        QTest::newRow("utf8 cut at the end") << QByteArray("a=\xC3") << int(E::Windows1252) << "a=Ã";
        // The explicit length 8 keeps the embedded zero bytes that would otherwise end a C string.
        QTest::newRow("utf-16") << QByteArray("\xFF\xFE" "a\0=\0\xE7\0", 8) << int(E::Utf16LE) << "a=ç";
    }
    void decidesTheEncodingPerFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, text);
        zv::IniFile::Encoding e;
        // decode reports the encoding it chose through its pointer argument.
        QCOMPARE(zv::IniFile::decode(bytes, &e), text);
        QCOMPARE(int(e), encoding);
    }

    // The copy's name carries the caller's tag; a second copy in the same second gets its own name.
    void keepCopyPutsATaggedCopyBeside()
    {
        // Two leading zero bytes make the file count as not intact. The explicit length keeps them
        // in the array.
        const QByteArray bytes("\0\0[A]\nx=1\n", 11);
        zvtest::writeFile(file(), bytes);
        const zv::IniFile ini(file());
        QVERIFY(!ini.isIntact());
        const QString first = ini.keepCopy(QStringLiteral("damaged"));
        const QString second = ini.keepCopy(QStringLiteral("damaged"));
        QVERIFY2(first.startsWith(file() + QStringLiteral(".damaged-")), qPrintable(first));
        // Both copies, and the file itself, must hold the same bytes afterwards.
        QVERIFY(!second.isEmpty() && second != first);
        QCOMPARE(zvtest::readFile(first), bytes);
        QCOMPARE(zvtest::readFile(second), bytes);
        QCOMPARE(zvtest::readFile(file()), bytes);
    }

    // A file that is there but cannot be read is never replaced, and the caller learns why.
    void changeOfAnUnreadableFileFailsWithItsReason()
    {
        // A folder with the file's name makes the path exist without being readable as a file.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Backup.ini")));
        zv::IniFile ini(file());
        QVERIFY(!ini.isIntact());
        QVERIFY(!ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
        QVERIFY(!ini.lastError().isEmpty());
        QVERIFY(!ini.removeSection(QStringLiteral("A")));
        QVERIFY(!ini.lastError().isEmpty());
        // The failed changes must leave the folder in place rather than replace it.
        QVERIFY(QFileInfo(file()).isDir());
    }

private:
    // Every test uses the same path; only the temporary folder changes.
    QString file() const { return m_dir->path() + QStringLiteral("/Backup.ini"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
