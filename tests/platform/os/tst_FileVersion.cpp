/*
 * Tests finding a version stamp in bytes, in a QIODevice and in a file: kPrefix, then four
 * dot-separated numbers of at most five digits and at most 65535, closed by a 0x01 byte. The table
 * covers well-formed and malformed stamps, including the search text itself appearing before the
 * real stamp. Other tests check that stamp text round-trips, that built executables carry the
 * project version, and that chunked reading finds a stamp wherever it falls against 1 MiB
 * boundaries. Files without a stamp, empty files, missing paths, folders and endless devices all
 * give no version.
 */
#include "platform/os/FileVersion.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using zv::os::FileVersion;

// Lets std::optional<FileVersion> serve as a test data column and as a QCOMPARE value.
Q_DECLARE_METATYPE(std::optional<FileVersion>)

namespace {

// A 0x01 byte followed by the marker text and a colon: 15 bytes in all.
const QByteArray kPrefix = QByteArray("\x01ZvFileVersion:");

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // qFatal stops the whole run, so no check ever reads a half-written file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class tst_FileVersion : public QObject {
    Q_OBJECT
private slots:
    void findsFirstWellFormedStamp_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<FileVersion>>("expected");
        const std::optional<FileVersion> none;
        QTest::newRow("plain") << QByteArray("xx" + kPrefix + "2.3.0.15\x01yy")
                               << std::optional(FileVersion{2, 3, 0, 15});
        QTest::newRow("at very start and end") << QByteArray(kPrefix + "1.0.0.1\x01")
                                               << std::optional(FileVersion{1, 0, 0, 1});
        // The reader's own search text, followed by a NUL, comes before the real stamp.
        QTest::newRow("search text first")
            << QByteArray(kPrefix + QByteArray(1, '\0') + "junk" + kPrefix + "4.5.6.7\x01")
            << std::optional(FileVersion{4, 5, 6, 7});
        QTest::newRow("leading zeros") << QByteArray(kPrefix + "02.003.0.015\x01")
                                       << std::optional(FileVersion{2, 3, 0, 15});
        // 65535 is the largest value accepted; 65536 in the next row is refused.
        QTest::newRow("largest numbers") << QByteArray(kPrefix + "65535.0.0.65535\x01")
                                         << std::optional(FileVersion{65535, 0, 0, 65535});
        QTest::newRow("number too big") << QByteArray(kPrefix + "65536.0.0.1\x01") << none;
        // Leading zeros are allowed (next to 02 and 003 above), but six digits are too many even
        // when the value is 1.
        QTest::newRow("six digits") << QByteArray(kPrefix + "000001.0.0.1\x01") << none;
        QTest::newRow("three numbers") << QByteArray(kPrefix + "1.0.1\x01") << none;
        QTest::newRow("five numbers") << QByteArray(kPrefix + "1.0.1.2.3\x01") << none;
        QTest::newRow("empty number") << QByteArray(kPrefix + "1..1.2\x01") << none;
        // All four numbers are present, but without the closing 0x01 they are not accepted.
        QTest::newRow("no closing byte") << QByteArray(kPrefix + "1.2.3.4") << none;
        // Only the first 8 bytes of the prefix.
        QTest::newRow("truncated prefix") << kPrefix.left(8) << none;
        QTest::newRow("nothing") << QByteArray("no version here") << none;
        QTest::newRow("empty") << QByteArray() << none;
    }

    void findsFirstWellFormedStamp()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<FileVersion>, expected);
        QCOMPARE(zv::os::findFileVersionStamp(bytes), expected);
    }

    void stampTextRoundTrips()
    {
        const FileVersion v{2, 3, 0, 15};
        QCOMPARE(zv::os::fileVersionStamp(v), QByteArray(kPrefix + "2.3.0.15\x01"));
        QCOMPARE(zv::os::findFileVersionStamp(zv::os::fileVersionStamp(v)), std::optional(v));
        QCOMPARE(v.toString(), QStringLiteral("2.3.0.15"));
    }

    void readsBuiltExecutables_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("Backup") << QStringLiteral(ZV_BACKUP_EXE);
        // The test binary itself must carry the same project stamp as the Backup program.
        QTest::newRow("this test") << QCoreApplication::applicationFilePath();
    }

    void readsBuiltExecutables()
    {
        QFETCH(QString, path);
        const auto v = zv::os::readFileVersion(path);
        QVERIFY(v.has_value());
        QCOMPARE(v->toString(), QStringLiteral(ZV_PROJECT_FILE_VERSION));
    }

    void readsStampDeepInLargeFile()
    {
        QTemporaryDir dir;
        // 5 MiB + 17 = 5242897 bytes of filler put the stamp in the sixth 1 MiB chunk, at an
        // offset not aligned to a chunk.
        QByteArray bytes(5 * 1024 * 1024 + 17, 'x');
        bytes.append(kPrefix + "9.8.7.6\x01");
        const QString path = writeFile(dir, QStringLiteral("big.bin"), bytes);
        QCOMPARE(zv::os::readFileVersion(path), std::optional(FileVersion{9, 8, 7, 6}));
    }

    // Reading in chunks must find a marker wherever it falls against the 1 MiB chunk edges.
    void findsStampAcrossChunkEdges_data()
    {
        QTest::addColumn<int>("offset");
        const int mib = 1 << 20;
        QTest::newRow("start") << 0;
        QTest::newRow("ends at edge") << mib - 10;
        // The stamp used here is 39 bytes (15 of prefix, 23 of numbers, 1 closing), so starting at
        // mib - 30 it spans bytes 1048546 to 1048584, across the first edge at 1048576.
        QTest::newRow("crosses edge early") << mib - 30;
        QTest::newRow("crosses edge late") << mib - 2;
        QTest::newRow("starts at edge") << mib;
        // 2 MiB + 12345 lies in the third chunk, so two whole chunks are passed over first.
        QTest::newRow("third chunk") << 2 * mib + 12345;
    }

    void findsStampAcrossChunkEdges()
    {
        QFETCH(int, offset);
        const QByteArray stamp = kPrefix + "65535.65535.65535.65535\x01";
        QByteArray bytes(offset, 'x');
        bytes += stamp;
        bytes += QByteArray(100, 'y');
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(zv::os::findFileVersionStamp(buffer),
                 std::optional(FileVersion{65535, 65535, 65535, 65535}));

        // 3 MiB of filler with no prefix: a search over several chunks must end with nothing.
        QByteArray none(3 << 20, 'z');
        QBuffer empty(&none);
        QVERIFY(empty.open(QIODevice::ReadOnly));
        QCOMPARE(zv::os::findFileVersionStamp(empty), std::optional<FileVersion>());
    }

    void filesWithoutVersionGiveNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no stamp") << QStringLiteral("nostamp");
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("device") << QStringLiteral("device");
    }

    void filesWithoutVersionGiveNothing()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path;
        // The nostamp file ends with a bare prefix and no numbers, so the prefix alone is not
        // enough for a match.
        if (kind == u"nostamp")
            path = writeFile(dir, kind, QByteArray(4096, 'a') + kPrefix);
        else if (kind == u"empty")
            path = writeFile(dir, kind, QByteArray());
        else if (kind == u"missing")
            path = dir.filePath(kind);
        else if (kind == u"folder")
            path = dir.path();
        else
            path = QStringLiteral("/dev/zero"); // endless: must not be read
        // Every case gives an empty optional, not an error.
        QCOMPARE(zv::os::readFileVersion(path), std::optional<FileVersion>());
    }
};

QTEST_GUILESS_MAIN(tst_FileVersion)
#include "tst_FileVersion.moc"
