/*
 * Works out which local account a database server runs as, checks whether that account can reach a
 * folder, reads the page size from a backup header, and stages backup files the server writes.
 * localServerAccount supplies the uid and gid that accountCanEnter, checkDestination and
 * PendingBackup::create compare with file owners. PendingBackup::create makes a private
 * `<name>.parcial-XXXXXX` folder beside the final name, holds an flock on it and creates the file
 * the server fills. commit() checks that the file's device and inode are unchanged and renames it
 * into place, while discard() or the destructor removes it. removeStale deletes such folders left
 * by interrupted runs and skips any folder whose lock is still held.
 */
#include "platform/firebird/ServerFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace zv::fb {

namespace {

// Converts a path to the local 8-bit file-name encoding that every POSIX call here takes.
QByteArray enc(const QString &path)
{
    return QFile::encodeName(path);
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(::strerror(err));
}

// Starts from the primary gid alone, which is also the result when the name is empty or every
// attempt fails.
std::vector<gid_t> groupsOf(const ServerAccount &a)
{
    std::vector<gid_t> groups{a.gid};
    if (a.name.isEmpty())
        return groups;
    // getgrouplist returns -1 when `count` entries do not fit and reports the size it needs in
    // `count`. The buffer then grows to that size, or doubles when no larger size is reported, for
    // at most four attempts (for example 32, then 40).
    int n = 32;
    for (int tries = 0; tries < 4; ++tries) {
        std::vector<gid_t> buf(static_cast<size_t>(n));
        int count = n;
        if (::getgrouplist(a.name.toLocal8Bit().constData(), a.gid, buf.data(), &count) >= 0) {
            buf.resize(size_t(count));
            return buf;
        }
        n = count > n ? count : n * 2;
    }
    return groups;
}

// removeStale's name pattern and its 15-character cut (9 characters here plus the 6 that mkdtemp
// fills in) depend on this exact text.
const QString kStaleSuffix = QStringLiteral(".parcial-");

} // namespace

// Prefers the owner of an existing regular database file and falls back to the "firebird" user
// from the password database. The name stays empty when the uid has no passwd entry, and groupsOf
// then uses only the primary gid.
ServerAccount localServerAccount(const QString &databasePath)
{
    ServerAccount a;
    struct stat st {};
    if (!databasePath.isEmpty() && ::stat(enc(databasePath).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        a.known = true;
        a.uid = st.st_uid;
        a.gid = st.st_gid;
        if (const passwd *pw = ::getpwuid(st.st_uid))
            a.name = QString::fromLocal8Bit(pw->pw_name);
        return a;
    }
    if (const passwd *pw = ::getpwnam("firebird")) {
        a.known = true;
        a.uid = pw->pw_uid;
        a.gid = pw->pw_gid;
        a.name = QString::fromLocal8Bit(pw->pw_name);
    }
    return a;
}

// Walks from the folder up to the root and checks the search (execute) bit that applies to the
// account at each level: owner bits when it owns the folder, group bits when the folder's group is
// one of its groups, otherwise the others bits. Example: a folder owned by root:root with mode
// 0750 fails for an account that is not in that group. Unknown accounts and root are not checked.
bool accountCanEnter(const ServerAccount &account, const QString &folder)
{
    if (!account.known || account.uid == 0)
        return true;
    const std::vector<gid_t> groups = groupsOf(account);
    QString p = QFileInfo(folder).absoluteFilePath();
    for (;;) {
        struct stat st {};
        if (::stat(enc(p).constData(), &st) != 0)
            return true; // not on this computer: nothing to say here
        mode_t bit = S_IXOTH;
        if (st.st_uid == account.uid)
            bit = S_IXUSR;
        else if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
            bit = S_IXGRP;
        if (!(st.st_mode & bit))
            return false;
        // The parent of "/srv" is "/" and the parent of "/" is "/", so the walk ends once the path
        // stops changing.
        const QString up = QFileInfo(p).path();
        if (up == p || p == u"/")
            return true;
        p = up;
    }
}

// Only the first 4096 bytes are read. Every access goes through `at`, which returns -1 past the
// data, so a short or cut-off header ends in 0 instead of reading out of range.
int backupPageSize(const QString &backupFile)
{
    QFile f(backupFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray b = f.read(4096);
    const auto at = [&](qsizetype i) { return i < b.size() ? int(uchar(b.at(i))) : -1; };
    // The header is a record of the backup program's attributes (code, length, value) ended by a
    // zero, then the database record whose attribute 5 is the page size.
    if (at(0) != 0)
        return 0;
    // Skips the first record's attributes; each one is a code byte, a one-byte length and that
    // many value bytes, until a zero code.
    qsizetype pos = 1;
    for (;;) {
        const int code = at(pos++);
        if (code < 0)
            return 0;
        if (code == 0)
            break;
        const int len = at(pos++);
        if (len < 0)
            return 0;
        pos += len;
    }
    // Steps over the byte that opens the database record.
    if (at(pos++) < 0)
        return 0;
    for (;;) {
        const int code = at(pos++);
        const int len = at(pos++);
        if (code <= 0 || len < 0 || pos + len > b.size())
            return 0;
        // The value is little-endian, with its last byte the most significant. For example, len 2
        // with bytes 0x00 0x20 gives 0x2000 = 8192, which is then accepted only if it is a power
        // of two from 1024 to 65536.
        if (code == 5 && len >= 1 && len <= 4) {
            int v = 0;
            for (int i = len - 1; i >= 0; --i)
                v = (v << 8) | at(pos + i);
            const bool powerOfTwo = v > 0 && (v & (v - 1)) == 0;
            return powerOfTwo && v >= 1024 && v <= 65536 ? v : 0;
        }
        pos += len;
    }
}

// O_NOFOLLOW refuses a symbolic link at `path`, and fstat/fchmod act on the opened file itself.
// The mask 07770 keeps the special, owner and group bits and clears the three "others" bits, so
// 0644 becomes 0640.
bool removeOthersAccess(const QString &path)
{
    const int fd = ::open(enc(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, st.st_mode & 07770) == 0;
    ::close(fd);
    return ok;
}

// lstat reports a link itself instead of its target. Any failure other than ENOENT (a parent that
// cannot be searched, for example) counts as NotAFile.
Destination checkDestination(const QString &finalPath, const ServerAccount &server)
{
    struct stat st {};
    if (::lstat(enc(finalPath).constData(), &st) != 0)
        return errno == ENOENT ? Destination::Free : Destination::NotAFile;
    if (S_ISLNK(st.st_mode))
        return Destination::Link;
    if (!S_ISREG(st.st_mode))
        return Destination::NotAFile;
    if (st.st_uid == ::geteuid() || (server.known && st.st_uid == server.uid))
        return Destination::OwnFile;
    return Destination::Foreign;
}

// The members start at their defaults (empty paths, lock -1), so the discard() inside the
// assignment does nothing here.
PendingBackup::PendingBackup(PendingBackup &&o) noexcept
{
    *this = std::move(o);
}

// This object's own pending file, folder and lock are released first. The source is left with
// empty paths and lock -1, so its destructor removes nothing on disk.
PendingBackup &PendingBackup::operator=(PendingBackup &&o) noexcept
{
    if (this != &o) {
        discard();
        m_final = std::exchange(o.m_final, {});
        m_folder = std::exchange(o.m_folder, {});
        m_file = std::exchange(o.m_file, {});
        m_lock = std::exchange(o.m_lock, -1);
        m_dev = o.m_dev;
        m_ino = o.m_ino;
        m_groupSet = o.m_groupSet;
        m_sameAccount = o.m_sameAccount;
    }
    return *this;
}

PendingBackup::~PendingBackup()
{
    discard();
}

// mkdtemp replaces XXXXXX with six characters and creates the folder with mode 0700; on failure
// the returned object is invalid and nothing exists on disk.
PendingBackup PendingBackup::create(const QString &finalPath, const ServerAccount &server, QString *error)
{
    PendingBackup p;
    const QFileInfo fi(finalPath);
    QByteArray tmpl = enc(fi.absolutePath() + u'/' + fi.fileName() + kStaleSuffix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(tmpl.data())) {
        if (error)
            *error = errnoText(errno);
        return p;
    }
    p.m_final = fi.absoluteFilePath();
    p.m_folder = QFile::decodeName(tmpl);
    // Held while the server writes: a later run's clean-up leaves a folder in use alone.
    p.m_lock = ::open(tmpl.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (p.m_lock >= 0)
        ::flock(p.m_lock, LOCK_EX | LOCK_NB);

    // Three cases choose the modes: the server runs as this process's user (0700 and 0600); the
    // folder's group could be set to the server's gid (0710 and 0660); neither (0711 and 0666).
    p.m_sameAccount = server.known && server.uid == ::geteuid();
    if (server.known && !p.m_sameAccount)
        p.m_groupSet = ::chown(tmpl.constData(), uid_t(-1), server.gid) == 0;
    // Only the server's account may pass; only this process may list or change the folder.
    ::chmod(tmpl.constData(), p.m_sameAccount ? 0700 : p.m_groupSet ? 0710 : 0711);

    p.m_file = p.m_folder + u'/' + fi.fileName();
    // O_CREAT|O_EXCL with O_NOFOLLOW guarantees that this process makes a new file rather than
    // opening an existing file or link; it stays 0600 until the mode is widened below.
    const int fd = ::open(enc(p.m_file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = errnoText(errno);
        // The folder is removed and both paths are cleared, so isValid() is false. The lock
        // descriptor is still closed by the destructor.
        p.m_file.clear();
        ::rmdir(tmpl.constData());
        p.m_folder.clear();
        return p;
    }
    if (p.m_groupSet)
        ::fchown(fd, uid_t(-1), server.gid);
    // Without a shared group the server can only write as "others"; the folder hides the name.
    ::fchmod(fd, p.m_sameAccount ? 0600 : p.m_groupSet ? 0660 : 0666);
    // The device and inode are recorded so that commit() can tell whether the name still refers to
    // this file.
    struct stat st {};
    ::fstat(fd, &st);
    p.m_dev = st.st_dev;
    p.m_ino = st.st_ino;
    ::close(fd);
    return p;
}

// lstat, not stat, so a link put in the file's place fails the regular-file test. The final modes
// then take back the write bits that were given to the server.
bool PendingBackup::commit(QString *error)
{
    if (!isValid())
        return false;
    const QByteArray file = enc(m_file);
    const QByteArray dest = enc(m_final);
    struct stat st {};
    if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != m_dev || st.st_ino != m_ino) {
        if (error)
            *error = QStringLiteral("the backup file was replaced while the server wrote it");
        return false;
    }
    ::chmod(file.constData(), m_sameAccount ? 0600 : m_groupSet ? 0640 : 0644);

    int rc = 0;
    struct stat old {};
    // An existing regular file is replaced atomically by rename. When there is none,
    // RENAME_NOREPLACE fails with EEXIST if a name appears in the meantime. EINVAL or ENOSYS means
    // the flag is not supported, and link(), which also refuses an existing name, followed by
    // unlink takes its place.
    if (::lstat(dest.constData(), &old) == 0) {
        // Only a regular file is replaced (rename never writes through a link either).
        if (!S_ISREG(old.st_mode)) {
            if (error)
                *error = errnoText(EEXIST);
            return false;
        }
        rc = ::rename(file.constData(), dest.constData());
    } else {
        rc = ::renameat2(AT_FDCWD, file.constData(), AT_FDCWD, dest.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            rc = ::link(file.constData(), dest.constData());
            if (rc == 0)
                ::unlink(file.constData());
        }
    }
    if (rc != 0) {
        if (error)
            *error = errnoText(errno);
        return false;
    }
    // Cleared so discard() does not unlink the path. The folder is now empty, so its rmdir
    // succeeds and the lock is closed.
    m_file.clear();
    discard();
    return true;
}

// The file goes before the folder because rmdir removes only an empty folder. A second call finds
// empty paths and lock -1 and does nothing.
void PendingBackup::discard()
{
    if (!m_file.isEmpty())
        ::unlink(enc(m_file).constData());
    if (!m_folder.isEmpty())
        ::rmdir(enc(m_folder).constData());
    if (m_lock >= 0)
        ::close(m_lock);
    m_file.clear();
    m_folder.clear();
    m_lock = -1;
}

// Only subfolders whose names match the suffix plus six letters or digits are touched, and only if
// they are owned by this process's effective uid and are not links (lstat and O_NOFOLLOW). A
// folder whose flock is held by a running create() fails the non-blocking lock and is skipped. The
// count includes only folders that rmdir actually removed.
int PendingBackup::removeStale(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^.+\\.parcial-[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &e : entries) {
        if (!name.match(e.fileName()).hasMatch())
            continue;
        const QByteArray dir = enc(e.absoluteFilePath());
        struct stat st {};
        if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const int lock = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0)
            continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            // Only the one file a run puts there.
            const QString inner = e.absoluteFilePath() + u'/' + e.fileName().left(e.fileName().size() - 15);
            ::unlink(enc(inner).constData());
            if (::rmdir(dir.constData()) == 0)
                ++removed;
        }
        ::close(lock);
    }
    return removed;
}

} // namespace zv::fb
