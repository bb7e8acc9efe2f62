/*
 * Tests the atomic file save under real failure conditions: a full or read-only tmpfs mount, a
 * file owned by another account, a file that does not exist yet, and temporaries left beside a
 * file by earlier saves. trySaveFile reports failure through its return value and an error text,
 * while saveFile throws zv::Error. In every failing case the old bytes must remain, with no
 * temporary left behind. Some cases need a scratch mount or a second account from the support
 * helpers.
 */
#include "platform/core/Error.h"
#include "platform/core/SaveFile.h"

#include "support/OtherAccount.h"
#include "support/TestFiles.h"
#include "support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Wraps stat(2). On failure the mode is zero, so a mode check on a missing file fails instead of
// passing by chance.
struct stat estado(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// Lists files, hidden ones included, whose names contain ".ini.", the form a temporary beside
// Backup.ini takes. An empty list means a failed save cleaned up after itself.
QStringList sobras(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral(".ini."));
}

} // namespace

class tst_SaveFile : public QObject {
    Q_OBJECT
private slots:
    void fullDiskKeepsTheOldFileAndSaysWhy_data();
    void fullDiskKeepsTheOldFileAndSaysWhy();
    void readOnlyFolderKeepsTheOldFile();
    void replacingKeepsModeAndOwner();
    void newFileIsOwnerOnly();
    void staleTemporariesOfThisUserAreRemoved();
};

void tst_SaveFile::fullDiskKeepsTheOldFileAndSaysWhy_data()
{
    // One row is a write small enough to be buffered and the other is far larger, so both the
    // commit step and the write step must report a full disk.
    QTest::addColumn<int>("size");
    // Small writes once sat in a buffer that failed only at commit, which still reported success.
    QTest::newRow("small write") << 100;
    QTest::newRow("large write") << 200000;
}

void tst_SaveFile::fullDiskKeepsTheOldFileAndSaysWhy()
{
    QFETCH(int, size);
    zvtest::TmpfsMount disk;
    QVERIFY(disk.ok());
    const QString path = disk.file(QStringLiteral("Backup.ini"));
    const QByteArray old("[Agenda]\nDOMINGO=1\n");
    zvtest::writeFile(path, old);
    // The mount is filled only after the old file is written, so the old file exists and any new
    // bytes have no room.
    QVERIFY(disk.fill());

    QString error;
    QVERIFY(!zv::trySaveFile(path, QByteArray(size, 'n'), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(zvtest::readFile(path), old);
    QCOMPARE(sobras(disk.path()), QStringList());

    try {
        zv::saveFile(path, QByteArray(size, 'n'));
        QFAIL("no error on a full disk");
    } catch (const zv::Error &e) {
        // The thrown error must name the file it failed on.
        QVERIFY(e.message().contains(path));
    }
    QCOMPARE(zvtest::readFile(path), old);

    // With room again the same save goes through.
    disk.drain();
    // The failed attempts above must not stop a later save of the same path.
    QVERIFY(zv::trySaveFile(path, QByteArray(size, 'n'), &error));
    QCOMPARE(zvtest::readFile(path), QByteArray(size, 'n'));
}

void tst_SaveFile::readOnlyFolderKeepsTheOldFile()
{
    zvtest::TmpfsMount disk;
    QVERIFY(disk.ok());
    const QString path = disk.file(QStringLiteral("BKPARQ.XML"));
    zvtest::writeFile(path, "antigo");
    // The folder, not the file, becomes read-only, so no temporary can be created beside the file.
    QVERIFY(disk.setReadOnly(true));
    QString error;
    QVERIFY(!zv::trySaveFile(path, "novo", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(zvtest::readFile(path), QByteArray("antigo"));
}

void tst_SaveFile::replacingKeepsModeAndOwner()
{
    // Another account's instance reads the same settings: replacing the file must not lock it out.
    const QString other = zvtest::otherAccount();
    // Needs an existing second account. The chown to it below needs the privilege to change
    // owners.
    const passwd *pw = ::getpwnam(other.toLocal8Bit().constData());
    QVERIFY(pw);
    QTemporaryDir dir;
    // Lets other users enter the folder, so the other account can reach the file.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther));
    const QString path = dir.filePath(QStringLiteral("Backup.ini"));
    zvtest::writeFile(path, "[Agenda]\n");
    QCOMPARE(::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid), 0);
    // A foreign owner and mode 0644: after the save both must be unchanged, not the defaults of a
    // newly created file.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    QVERIFY(zv::trySaveFile(path, "[Agenda]\nTODODIA=1\n"));
    const struct stat st = estado(path);
    QCOMPARE(int(st.st_mode & 07777), 0644);
    QCOMPARE(st.st_uid, pw->pw_uid);
    QCOMPARE(st.st_gid, pw->pw_gid);
    QVERIFY(zvtest::otherCanRead(path));
}

void tst_SaveFile::newFileIsOwnerOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LOGBKP.XML"));
    QVERIFY(zv::trySaveFile(path, "<x/>"));
    // A file with no previous version gets 0600, read and write for the owner only.
    QCOMPARE(int(estado(path).st_mode & 07777), 0600);
    QCOMPARE(zvtest::readFile(path), QByteArray("<x/>"));
}

void tst_SaveFile::staleTemporariesOfThisUserAreRemoved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Backup.ini"));
    zvtest::writeFile(path, "[Agenda]\n");
    const QString velho = path + QStringLiteral(".aB3xYz");
    const QString recente = path + QStringLiteral(".Qw9e8R");
    const QString outroNome = path + QStringLiteral(".copia");
    const QString vinculo = path + QStringLiteral(".Lk1Lk2");
    // velho and recente share the six-character suffix form; outroNome does not.
    for (const QString &f : {velho, recente, outroNome})
        zvtest::writeFile(f, "resto");
    QVERIFY(QFile::link(outroNome, vinculo));
    const struct utimbuf antigo {1000000, 1000000};
    // velho and outroNome get a time far in the past, while recente keeps the current time.
    for (const QString &f : {velho, outroNome})
        QCOMPARE(::utime(QFile::encodeName(f).constData(), &antigo), 0);
    // lutimes with no times stamps the link itself with the current time, while its target
    // outroNome stays old.
    QCOMPARE(::lutimes(QFile::encodeName(vinculo).constData(), nullptr), 0);

    const QStringList removed = zv::removeStaleSaveFiles(path);
    // Only the old file with the temporary-style suffix is removed, and the returned list names
    // exactly that file.
    QCOMPARE(removed, QStringList{velho});
    QVERIFY(!QFile::exists(velho));
    QVERIFY(QFile::exists(recente)); // may belong to a save under way
    QVERIFY(QFile::exists(outroNome));
    // The link must still exist as a link, neither followed nor deleted.
    QVERIFY(QFileInfo(vinculo).isSymLink());
    QCOMPARE(zvtest::readFile(path), QByteArray("[Agenda]\n"));
}

QTEST_GUILESS_MAIN(tst_SaveFile)
#include "tst_SaveFile.moc"
