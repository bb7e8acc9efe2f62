/*
 * Builds archives from files in temporary folders and checks them with libzip directly, with the
 * external unzip tool and through ZipArchive's own reading, verifying and flat extraction. The
 * tests cover which names are stored rather than deflated, progress and event reports, how a rerun
 * or a failure treats an archive already at the path, containment of hostile entry names, symlinks
 * at the target, Zip64 sizes, owner-only permissions, refused targets and sources, private copies,
 * cleanup of stale temporaries, and a full disk. The helpers in the anonymous namespace make
 * seeded data, read back modes and compression methods, make a folder the other account can write
 * into, and hold a umask for one scope. Several tests rely on zvtest's second account, and one
 * runs mount and umount.
 */
#include "platform/archive/PrivateFiles.h"
#include "platform/archive/ZipArchive.h"

#include "support/OtherAccount.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv::archive;

namespace {

using zvtest::readFile;
using zvtest::writeFile;

// The fixed seed gives the same bytes on every run. Random bytes barely compress, so they set the
// size bound in the first test and make sources that cannot shrink to fit the 2 MiB disk in the
// last one.
QByteArray randomBytes(int n)
{
    // Uninitialized skips filling the buffer, since the loop overwrites every byte.
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (int i = 0; i < n; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// Compression method libzip reads for a stored name.
int methodOf(const QString &archive, const QString &name)
{
    // Returns -100 when the archive does not open and -1 when the name is not in it, so a failed
    // QCOMPARE shows which step went wrong; otherwise it returns the entry's comp_method.
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!za)
        return -100;
    zip_stat_t st;
    // Flags 0 makes libzip match the stored name exactly, case included, so "a/B.PNG" must be
    // stored under that exact spelling.
    const int rc = zip_stat(za, name.toUtf8().constData(), 0, &st);
    // zip_discard closes the read-only handle without writing anything back.
    zip_discard(za);
    return rc == 0 ? int(st.comp_method) : -1;
}

// Permission bits of the path itself (links not followed).
uint modeOf(const QString &path)
{
    struct stat st;
    // The mask 07777 drops the file-type bits and keeps the permission, setuid, setgid and sticky
    // bits. On failure 0xffff can never equal 0600 or 0700, so a missing path fails the
    // comparison.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0xffff;
}


// A folder the other account may enter and write into, as a shared backup folder often is.
QString sharedFolder(const QTemporaryDir &dir)
{
    // chmod is not subject to the umask, so the parent gets exactly 0755 (the other account can
    // pass through it) and the shared folder gets exactly 0777 (it can create files there).
    const QString p = dir.filePath("shared");
    QDir().mkpath(p);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(p).constData(), 0777);
    return p;
}

// Sets the umask for one scope.
struct Umask {
    // Holds the mask that ::umask returned, so the destructor puts it back when the scope ends.
    // With Umask(0), a 0600 result must come from the code under test and not from the process
    // mask.
    mode_t old;
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
};

} // namespace

class tst_ZipArchive : public QObject {
    Q_OBJECT

private slots:
    // The text is 27 bytes repeated 20000 times, 540000 bytes that deflate far below a tenth. So
    // the bound is 54000 + 300000 + 1000 = 355000 bytes, room for the noise at about full size
    // plus headers. The output folder does not exist beforehand, so create must make it.
    void packedFilesReadBackEqualWithOtherTools()
    {
        QTemporaryDir dir;
        const QByteArray text = QByteArray("linha de backup 0123456789\n").repeated(20000);
        const QByteArray noise = randomBytes(300000);
        const QString a = writeFile(dir.filePath("src/DB.FBK"), text);
        const QString b = writeFile(dir.filePath("src/sub/noise.bin"), noise);
        const QString zipPath = dir.filePath("out/new/archive.zip"); // folder missing on purpose

        ZipArchive zip;
        QList<Event> events;
        zip.setEventHandler([&](const Event &e) { events << e; });
        // create returns the number of entries added, and the event handler gets one Adding event
        // per entry, in list order.
        QCOMPARE(zip.create(zipPath, {{a, "src/DB.FBK"}, {b, "src/sub/noise.bin"}}), 2);

        QCOMPARE(ZipArchive::entryNames(zipPath), QStringList({"src/DB.FBK", "src/sub/noise.bin"}));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].kind, EventKind::Adding);
        QCOMPARE(events[1].name, QString("src/sub/noise.bin"));
        QVERIFY(ZipArchive::verify(zipPath, {"src/DB.FBK", "src/sub/noise.bin"}).ok);
        QVERIFY(QFileInfo(zipPath).size() < text.size() / 10 + noise.size() + 1000);

        // unzip -tq reads the archive and checks every entry's CRC independently of libzip; exit
        // code 0 means all entries passed.
        QProcess unzip;
        unzip.start("unzip", {"-tq", zipPath});
        QVERIFY(unzip.waitForFinished());
        QCOMPARE(unzip.exitCode(), 0);

        const QString out = dir.filePath("x");
        QDir().mkpath(out);
        // Flat extraction drops the folder part of each name, so "src/sub/noise.bin" lands at
        // out/noise.bin.
        QCOMPARE(zip.extractFlat(zipPath, out), 2);
        QCOMPARE(readFile(out + "/DB.FBK"), text);
        QCOMPARE(readFile(out + "/noise.bin"), noise);
    }

    // The rows show that the extension list has no dots, that matching ignores case ("B.PNG"), and
    // that a file named "gz" with no suffix, or the backup suffix FBK, is still deflated.
    void storedExtensionsAreNotCompressed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("method");
        QTest::newRow("gz") << "a/b.gz" << int(ZIP_CM_STORE);
        QTest::newRow("upper PNG") << "a/B.PNG" << int(ZIP_CM_STORE);
        QTest::newRow("zip") << "x.zip" << int(ZIP_CM_STORE);
        QTest::newRow("backup") << "a/BKP.FBK" << int(ZIP_CM_DEFLATE);
        QTest::newRow("no extension") << "a/gz" << int(ZIP_CM_DEFLATE);
    }
    void storedExtensionsAreNotCompressed()
    {
        QFETCH(QString, name);
        QFETCH(int, method);
        QTemporaryDir dir;
        // 50000 identical bytes deflate very well, so a STORE method in the result can only come
        // from the extension rule.
        const QString src = writeFile(dir.filePath("f"), QByteArray(50000, 'z'));
        ZipArchive zip;
        zip.setStoredExtensions({"gif", "png", "zip", "gz"});
        zip.create(dir.filePath("a.zip"), {{src, name}});
        QCOMPARE(methodOf(dir.filePath("a.zip"), name), method);
    }

    // Eight MiB of zeros (8388608 bytes) deflate to almost nothing. Progress must therefore count
    // input bytes read: at least one report has to fall strictly between 2 MiB and 6 MiB, totals
    // never go down, and the last report equals the full size at 100 percent.
    void progressFollowsBytesReadForCompressibleData()
    {
        QTemporaryDir dir;
        const qint64 size = 8 << 20;
        const QString src = writeFile(dir.filePath("zeros.FBK"), QByteArray(size, '\0'));
        ZipArchive zip;
        QList<Progress> seen;
        zip.setProgressHandler([&](const Progress &p) { seen << p; });
        zip.create(dir.filePath("a.zip"), {{src, "zeros.FBK"}});

        QVERIFY(seen.size() >= 4);
        qint64 previous = 0;
        bool middle = false;
        for (const Progress &p : seen) {
            QVERIFY(p.totalDone >= previous);
            QCOMPARE(p.totalSize, size);
            previous = p.totalDone;
            middle |= p.totalDone > size / 4 && p.totalDone < size * 3 / 4;
        }
        QVERIFY2(middle, "no report between a quarter and three quarters");
        QCOMPARE(seen.last().totalDone, size);
        QCOMPARE(seen.last().itemPercent(), 100);
    }

    // Creating over an existing archive must give an archive holding only the new list, with no
    // Adding event for the old entry. The a.zip* listing, hidden files included, shows that no
    // staging file is left beside it.
    void existingArchiveIsReplacedWholeNeverMergedInto()
    {
        QTemporaryDir dir;
        const QString zipPath = dir.filePath("a.zip");
        const QString a = writeFile(dir.filePath("a.txt"), "first run");
        const QString b = writeFile(dir.filePath("b.txt"), "second run");
        ZipArchive zip;
        zip.create(zipPath, {{a, "a.txt"}});
        QList<Event> events;
        zip.setEventHandler([&](const Event &e) { events << e; });
        QCOMPARE(zip.create(zipPath, {{b, "b.txt"}}), 1);
        QCOMPARE(ZipArchive::entryNames(zipPath), QStringList{"b.txt"});
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].kind, EventKind::Adding);
        QCOMPARE(QDir(dir.path()).entryList({"a.zip*"}, QDir::AllEntries | QDir::Hidden), QStringList{"a.zip"});
    }

    // An empty list returns 0, raises a single NothingFound event and creates no file at all.
    void emptyListReportsNothingFoundAndWritesNothing()
    {
        QTemporaryDir dir;
        ZipArchive zip;
        QList<Event> events;
        zip.setEventHandler([&](const Event &e) { events << e; });
        QCOMPARE(zip.create(dir.filePath("a.zip"), {}), 0);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].kind, EventKind::NothingFound);
        QVERIFY(!QFile::exists(dir.filePath("a.zip")));
    }

    // One row fails because the source is missing, the other because the progress handler cancels
    // partway through.
    void failuresThrowAndLeaveTheEarlierArchive_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("missing source") << false;
        QTest::newRow("cancelled from progress") << true;
    }
    void failuresThrowAndLeaveTheEarlierArchive()
    {
        QFETCH(bool, cancel);
        QTemporaryDir dir;
        const QString zipPath = dir.filePath("a.zip");
        const QString old = writeFile(dir.filePath("old.txt"), "old");
        ZipArchive zip;
        zip.create(zipPath, {{old, "old.txt"}});
        const QByteArray before = readFile(zipPath);

        // Four MiB of random data take several progress reports to pack, so the handler sees a
        // report with bytes done and cancels while the archive is still being written.
        const QString big = writeFile(dir.filePath("big.FBK"), randomBytes(4 << 20));
        const QString source = cancel ? big : dir.filePath("missing.FBK");
        // cancel is called from inside the progress handler, that is, during create's own call
        // stack.
        zip.setProgressHandler([&](const Progress &p) {
            if (p.totalDone > 0)
                zip.cancel();
        });
        bool thrown = false;
        try {
            zip.create(zipPath, {{source, "big.FBK"}});
        } catch (const Error &e) {
            thrown = true;
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(thrown);
        // After the throw the archive must no longer be busy, so the same object can be used
        // again.
        QVERIFY(!zip.isBusy());
        // The earlier archive stays byte for byte the same, and the *.zip* listing shows that no
        // temporary from the failed run is left.
        QCOMPARE(readFile(zipPath), before);
        QCOMPARE(QDir(dir.path()).entryList({"*.zip*"}, QDir::AllEntries | QDir::Hidden), QStringList{"a.zip"});
    }

    void verifyFindsDamageAndMissingEntries()
    {
        QTemporaryDir dir;
        const QString zipPath = dir.filePath("a.zip");
        const QByteArray data = QByteArray("conteudo do backup ").repeated(100);
        const QString src = writeFile(dir.filePath("f.gz"), data);
        ZipArchive zip;
        // The data is 19 bytes repeated 100 times, 1900 bytes in all, so at + 500 falls inside the
        // stored data. That flips a content byte while leaving the headers intact, so only a CRC
        // check over the data can catch it.
        zip.setStoredExtensions({"gz"}); // stored: the bytes are findable in the file
        zip.create(zipPath, {{src, "f.gz"}});
        QVERIFY(ZipArchive::verify(zipPath, {"f.gz"}).ok);

        const VerifyResult missing = ZipArchive::verify(zipPath, {"f.gz", "other.FBK"});
        QVERIFY(!missing.ok);
        QVERIFY(missing.problem.contains("other.FBK"));

        QByteArray bytes = readFile(zipPath);
        const qsizetype at = bytes.indexOf("conteudo do backup");
        // at > 0 because the local header comes before the stored data.
        QVERIFY(at > 0);
        bytes[at + 500] = 'X';
        writeFile(zipPath, bytes);
        const VerifyResult damaged = ZipArchive::verify(zipPath, {"f.gz"});
        QVERIFY(!damaged.ok);
        QVERIFY2(damaged.problem.contains("CRC", Qt::CaseInsensitive), qPrintable(damaged.problem));

        // An archive that does not exist fails verification even with an empty list of expected
        // names.
        QVERIFY(!ZipArchive::verify(dir.filePath("none.zip"), {}).ok);
    }

    // The output folder is nested three levels deep, so an entry that climbed out with ".." would
    // land in deep/er. That folder is checked to hold only BKP, and /tmp is checked for the
    // absolute-path escape.
    void extractionKeepsHostileNamesInsideTheFolder()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("deep/er/BKP");
        QDir().mkpath(out);
        ZipArchive zip;
        QStringList extracted;
        zip.setEventHandler([&](const Event &e) {
            if (e.kind == EventKind::Extracting)
                extracted << e.name;
        });
        // Seven entries from the fixture must all be written, each under its own base name inside
        // the output folder.
        QCOMPARE(zip.extractFlat(QStringLiteral(ZV_FIXTURES_DIR "/zip-hostile-names.zip"), out), 7);
        QStringList expected{"escape-parent.txt",     "escape-absolute.txt",
                             "escape-drive.txt",      "escape-drive-relative.txt",
                             "escape-dotdot.txt",     "escape-backslash.txt",
                             "plain.txt"};
        // Extracting events come in archive order, while the directory listing below is compared
        // after sorting.
        QCOMPARE(extracted, expected);
        expected.sort();
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), expected);
        QCOMPARE(QDir(dir.filePath("deep/er")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"BKP"});
        QVERIFY(!QFile::exists("/tmp/escape-absolute.txt"));
    }

    void extractionReplacesFilesAndLinksWithoutFollowingThem()
    {
        QTemporaryDir dir;
        const QString src = writeFile(dir.filePath("src/BKP.FBK"), "new content");
        const QString zipPath = dir.filePath("a.zip");
        ZipArchive zip;
        zip.create(zipPath, {{src, "src/BKP.FBK"}});

        const QString out = dir.filePath("BKP");
        QDir().mkpath(out);
        const QString outside = writeFile(dir.filePath("precious.txt"), "keep me");
        // A symlink placed at the target name points outside the folder. Extraction must replace
        // the link itself instead of writing through it into precious.txt.
        QVERIFY(QFile::link(outside, out + "/BKP.FBK"));
        QCOMPARE(zip.extractFlat(zipPath, out), 1);
        QCOMPARE(readFile(outside), QByteArray("keep me"));
        QVERIFY(!QFileInfo(out + "/BKP.FBK").isSymLink());
        QCOMPARE(readFile(out + "/BKP.FBK"), QByteArray("new content"));

        // A longer stale file at the target must be fully replaced, with no tail of the old bytes
        // left behind.
        writeFile(out + "/BKP.FBK", "stale and longer than the new content");
        zip.extractFlat(zipPath, out);
        QCOMPARE(readFile(out + "/BKP.FBK"), QByteArray("new content"));
    }

    void filesOverFourGigabytesAreWrittenWithZip64()
    {
        QTemporaryDir dir;
        // 4294967296 + 12345 = 4294979641 bytes, past the 4294967295 that a 32-bit size field
        // holds, so the archive needs Zip64 records.
        const qint64 size = (qint64(4) << 30) + 12345; // past what 32-bit sizes hold
        {
            QFile f(dir.filePath("big.FBK"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize on a new file leaves a sparse file of zeros, and deflate level 1 keeps
            // packing four GiB of zeros fast.
            QVERIFY(f.resize(size)); // sparse: no disk space taken
        }
        const QString zipPath = dir.filePath("big.zip");
        ZipArchive zip;
        zip.setDeflateLevel(1);
        qint64 done = 0;
        zip.setProgressHandler([&](const Progress &p) { done = p.totalDone; });
        QCOMPARE(zip.create(zipPath, {{dir.filePath("big.FBK"), "big.FBK"}}), 1);
        QCOMPARE(done, size);

        int err = 0;
        zip_t *za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &err);
        QVERIFY(za);
        zip_stat_t st;
        QCOMPARE(zip_stat_index(za, 0, 0, &st), 0);
        zip_discard(za);
        QCOMPARE(qint64(st.size), size);

        QProcess unzip; // another reader sees the full size too
        unzip.start("unzip", {"-Zl", zipPath});
        // Listing with -Zl prints each entry's full uncompressed size, so finding 4294979641 in
        // the output shows that a second reader decodes the Zip64 size.
        QVERIFY(unzip.waitForFinished(60000));
        QVERIFY2(unzip.readAllStandardOutput().contains(QByteArray::number(size)), "size not seen by unzip");
    }

    void extractionOfADamagedArchiveFails()
    {
        QTemporaryDir dir;
        const QString zipPath = writeFile(dir.filePath("bad.zip"), "this is no archive");
        ZipArchive zip;
        // Bytes that are not an archive make both extraction and listing throw Error.
        QVERIFY_THROWS_EXCEPTION(Error, zip.extractFlat(zipPath, dir.path()));
        QVERIFY_THROWS_EXCEPTION(Error, ZipArchive::entryNames(zipPath));
    }

    // Under umask 0 and in a 0777 folder, both the archive and the extracted file must still come
    // out 0600, and the other account must not be able to read them.
    void archivesAndExtractedFilesAreOwnerOnlyWhateverTheUmask()
    {
        Umask anyUmask(0);
        QTemporaryDir dir;
        const QString shared = sharedFolder(dir);
        const QString src = writeFile(shared + "/BKP.FBK", "customer rows");
        const QString zipPath = shared + "/BKP.zip";
        ZipArchive zip;
        zip.create(zipPath, {{src, "BKP.FBK"}});
        QCOMPARE(modeOf(zipPath), 0600u);
        QVERIFY(!zvtest::otherCanRead(zipPath));

        const QString out = shared + "/out";
        QDir().mkpath(out);
        ::chmod(QFile::encodeName(out).constData(), 0755);
        QCOMPARE(zip.extractFlat(zipPath, out), 1);
        QCOMPARE(modeOf(out + "/BKP.FBK"), 0600u);
        QVERIFY(!zvtest::otherCanRead(out + "/BKP.FBK"));
    }

    // Each row pairs a kind of object placed at the target path with the TargetState the refusal
    // must report.
    void unsafeTargetsAreRefusedAndLeftAsTheyWere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("state");
        QTest::newRow("link to the user's own archive") << "link-zip" << int(TargetState::Link);
        QTest::newRow("link to a private file") << "link-file" << int(TargetState::Link);
        QTest::newRow("dangling link") << "link-none" << int(TargetState::Link);
        QTest::newRow("folder") << "folder" << int(TargetState::NotAFile);
        QTest::newRow("fifo") << "fifo" << int(TargetState::NotAFile);
        QTest::newRow("another user's file") << "other" << int(TargetState::OthersFile);
    }
    void unsafeTargetsAreRefusedAndLeftAsTheyWere()
    {
        QFETCH(QString, kind);
        QFETCH(int, state);
        QTemporaryDir dir;
        const QString shared = sharedFolder(dir);
        const QString src = writeFile(dir.filePath("BKP.FBK"), "new backup");
        const QString target = shared + "/BKP.zip";
        ZipArchive zip;
        const QString ownZip = dir.filePath("mine.zip");
        zip.create(ownZip, {{writeFile(dir.filePath("mine.txt"), "mine"), "mine.txt"}});
        const QString privateFile = writeFile(dir.filePath("private.txt"), "private");
        const QByteArray ownZipBytes = readFile(ownZip);

        if (kind == "link-zip")
            QVERIFY(QFile::link(ownZip, target));
        else if (kind == "link-file")
            QVERIFY(QFile::link(privateFile, target));
        else if (kind == "link-none")
            QVERIFY(QFile::link(dir.filePath("nothing"), target));
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(target));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0666), 0);
        // After the hand-over, the expected state for these rows is still Link.
        if (kind.startsWith("link"))
            zvtest::giveToOther(target);
        if (kind == "other") {
            writeFile(target, "their archive");
            zvtest::giveToOther(target);
        }

        // create and copyPrivately must both refuse with UnsafeTarget and the same state, and the
        // message must begin with the path followed by ": ".
        try {
            zip.create(target, {{src, "BKP.FBK"}});
            QFAIL("not refused");
        } catch (const UnsafeTarget &e) {
            QCOMPARE(int(e.state()), state);
            QCOMPARE(e.path(), target);
            QVERIFY(e.message().startsWith(target + ": "));
        }
        try {
            copyPrivately(src, target);
            QFAIL("copy not refused");
        } catch (const UnsafeTarget &e) {
            QCOMPARE(int(e.state()), state);
        }
        QCOMPARE(readFile(ownZip), ownZipBytes);
        QCOMPARE(readFile(privateFile), QByteArray("private"));
        // inspectTarget still reports the same state, which shows the target was left as it was.
        QCOMPARE(int(inspectTarget(target)), state);
        if (kind == "other")
            QCOMPARE(readFile(target), QByteArray("their archive"));
        // QDir::System also lists FIFOs and dangling links, so the single name shows that nothing
        // else, such as a temporary, was created next to the target.
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"BKP.zip"});
    }

    // A first copy is created 0600 under umask 0. A second copy replaces the user's own file in
    // place and leaves only that one name in the shared folder.
    void privateCopyReplacesOnlyTheUsersOwnFile()
    {
        Umask anyUmask(0);
        QTemporaryDir dir;
        const QString shared = sharedFolder(dir);
        const QString src = writeFile(dir.filePath("BKP.zip"), randomBytes(3 << 20));
        const QString target = shared + "/BKP.zip";
        copyPrivately(src, target);
        QCOMPARE(readFile(target), readFile(src));
        QCOMPARE(modeOf(target), 0600u);
        QVERIFY(!zvtest::otherCanRead(target));

        writeFile(src, "a later archive");
        copyPrivately(src, target);
        QCOMPARE(readFile(target), QByteArray("a later archive"));
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"BKP.zip"});
    }

    void sourcesMustBeRegularFilesOfTheGivenOwner_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link") << "link";
        QTest::newRow("another owner") << "owner";
    }
    // The first entry is a good file, yet a bad second source must throw before any archive exists
    // at the path.
    void sourcesMustBeRegularFilesOfTheGivenOwner()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString plain = writeFile(dir.filePath("plain.txt"), "plain");
        Entry entry{dir.filePath("source"), "source"};
        if (kind == "fifo") // opening it for reading would wait for a writer forever
            QCOMPARE(::mkfifo(QFile::encodeName(entry.sourcePath).constData(), 0666), 0);
        else if (kind == "link")
            QVERIFY(QFile::link(plain, entry.sourcePath));
        else {
            writeFile(entry.sourcePath, "someone's");
            // currentUser() + 1 differs from the real owner of the file just written, so the entry
            // names an owner the file does not have.
            entry.owner = currentUser() + 1;
        }
        ZipArchive zip;
        QVERIFY_THROWS_EXCEPTION(Error, zip.create(dir.filePath("a.zip"), {{plain, "plain.txt"}, entry}));
        QVERIFY(!QFileInfo::exists(dir.filePath("a.zip")));
    }

    void staleTemporariesGoButLiveAndForeignOnesStay()
    {
        QTemporaryDir dir;
        const QString shared = sharedFolder(dir);
        writeFile(shared + "/BKP20240131_1530.zip.Ab12Cd", "left by a killed run");
        writeFile(shared + "/BKP20240131_1530.zip.Zz99yy/BKP20240131_1530.zip", "staged");
        writeFile(shared + "/BKP20240131_1532.zip.Qq11ww", "another user's");
        zvtest::giveToOther(shared + "/BKP20240131_1532.zip.Qq11ww");
        writeFile(shared + "/notes.txt.Ab12Cd", "not ours to judge");
        writeFile(shared + "/BKP20240131_1530.zip", "the archive itself");
        StagedFile live(shared + "/BKP20240131_1531.zip");
        writeFile(live.path(), "being written");

        // Two entries are removed: the Ab12Cd file and the Zz99yy staging folder. The other user's
        // temporary, the notes file that does not match the pattern, the archive itself and the
        // live staged file all stay.
        QCOMPARE(removeStaleTemporaries(shared, QRegularExpression("BKP\\d{8}_\\d{4}\\.zip")), 2);
        QStringList left = QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left.size(), 4);
        QVERIFY(left.contains("BKP20240131_1532.zip.Qq11ww"));
        QVERIFY(left.contains("notes.txt.Ab12Cd"));
        QVERIFY(left.contains("BKP20240131_1530.zip"));
        QCOMPARE(readFile(live.path()), QByteArray("being written"));
        // The live staged file's parent folder is 0700, so only the owner can reach the content
        // while it is being written.
        QCOMPARE(modeOf(QFileInfo(live.path()).path()), 0700u);

        // commit puts the staged content at its final name.
        live.commit();
        QCOMPARE(readFile(shared + "/BKP20240131_1531.zip"), QByteArray("being written"));
    }

    // A 2 MiB tmpfs cannot hold 4 MiB of random data, so writing fails partway. The scope guard
    // unmounts even when a QVERIFY returns early.
    void fullDiskLeavesTheEarlierArchiveAndNoLeftovers()
    {
        QTemporaryDir dir;
        const QString disk = dir.filePath("disk");
        QDir().mkpath(disk);
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", disk});
        QVERIFY(mount.waitForFinished() && mount.exitCode() == 0);
        const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {disk}); });

        const QString zipPath = disk + "/BKP.zip";
        ZipArchive zip;
        zip.create(zipPath, {{writeFile(dir.filePath("old.txt"), "earlier backup"), "old.txt"}});
        const QByteArray before = readFile(zipPath);
        const QString big = writeFile(dir.filePath("big.FBK"), randomBytes(4 << 20));

        QVERIFY_THROWS_EXCEPTION(Error, zip.create(zipPath, {{big, "big.FBK"}}));
        QVERIFY_THROWS_EXCEPTION(Error, copyPrivately(big, disk + "/copy.FBK"));
        QCOMPARE(readFile(zipPath), before);
        // Neither the failed archive nor the failed copy may leave anything besides the earlier
        // archive; copy.FBK must not exist either.
        QCOMPARE(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"BKP.zip"});
    }
};

// Runs the slots with a non-GUI application object. The moc include is needed because Q_OBJECT is
// declared in this source file.
QTEST_GUILESS_MAIN(tst_ZipArchive)
#include "tst_ZipArchive.moc"
