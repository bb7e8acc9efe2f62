/*
 * Writes and copies files readable only by the effective user, without following links placed at
 * the target. A StagedFile makes a locked temporary folder beside the target with mkdtemp, and the
 * caller writes the file at path(). commit sets mode 0600, syncs the file, checks the target again
 * and renames the file over it; the destructor removes the folder. copyPrivately follows that
 * sequence for a copy. removeStaleTemporaries deletes temporaries of that naming only when no live
 * StagedFile holds their flock. Other helpers report path facts, make private folders and share a
 * file with a group.
 */
#include "platform/archive/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::archive {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Error systemError(const QString &path, int code)
{
    return Error(path + QStringLiteral(": ") + systemText(code));
}

// A file descriptor closed on scope exit.
struct Fd {
    // -1 means no descriptor is held. Copying is deleted so that each descriptor is closed exactly
    // once.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

QString stateText(TargetState state)
{
    switch (state) {
    case TargetState::Link:
        return QStringLiteral("a symbolic link stands there");
    case TargetState::NotAFile:
        return QStringLiteral("something that is not a regular file stands there");
    case TargetState::OthersFile:
        return QStringLiteral("the file there belongs to another user");
    case TargetState::Missing:
    // Missing and OwnFile have no text because isSafe accepts both.
    case TargetState::OwnFile:
        break;
    }
    return QString();
}

bool isSafe(TargetState state)
{
    return state == TargetState::Missing || state == TargetState::OwnFile;
}

void fsyncFolder(const QString &folder)
{
    // Failures to open or sync the folder are ignored.
    Fd fd(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd >= 0)
        ::fsync(fd.fd);
}

// Writes all of data, through short writes and interrupts.
bool writeAll(int fd, const char *data, size_t size)
{
    // Example: writing 10 bytes that returns 4 advances data by 4 and retries with the remaining
    // 6. An EINTR retries without advancing.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

PathFacts pathFacts(const QString &path)
{
    PathFacts f;
    const QByteArray p = native(path);
    struct stat ls;
    // When lstat fails, the default facts are returned.
    if (::lstat(p.constData(), &ls) != 0)
        return f;
    f.link = S_ISLNK(ls.st_mode);
    struct stat st;
    // stat follows the link, so when lstat succeeds but stat fails, link is set and the other
    // facts keep their defaults.
    if (::stat(p.constData(), &st) != 0)
        return f; // a dangling link names nothing
    f.kind = S_ISREG(st.st_mode)   ? PathFacts::Kind::Regular
             : S_ISDIR(st.st_mode) ? PathFacts::Kind::Folder
                                   : PathFacts::Kind::Other;
    f.owner = st.st_uid;
    // With a null buffer realpath allocates the result, which is freed after it is decoded.
    if (char *real = ::realpath(p.constData(), nullptr)) {
        f.target = QFile::decodeName(real);
        std::free(real);
    }
    return f;
}

uint currentUser()
{
    return ::geteuid();
}

TargetState inspectTarget(const QString &path)
{
    struct stat ls;
    if (::lstat(native(path).constData(), &ls) != 0) {
        // Only ENOENT counts as Missing; any other failure, such as EACCES, throws.
        if (errno == ENOENT)
            return TargetState::Missing;
        throw systemError(path, errno);
    }
    // lstat does not follow links, so a link is reported as Link even when it points at the user's
    // own file.
    if (S_ISLNK(ls.st_mode))
        return TargetState::Link;
    if (!S_ISREG(ls.st_mode))
        return TargetState::NotAFile;
    // OwnFile means the file is owned by the effective user, the same test removeStaleTemporaries
    // uses.
    return ls.st_uid == ::geteuid() ? TargetState::OwnFile : TargetState::OthersFile;
}

UnsafeTarget::UnsafeTarget(const QString &path, TargetState state)
    : Error(path + QStringLiteral(": ") + stateText(state)), m_path(path), m_state(state)
{
}

StagedFile::StagedFile(const QString &target) : m_target(target)
{
    // A cleanup in another process may take an unlocked folder between its creation and the
    // lock: then it is gone or locked by that cleanup, and a fresh one is made.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Example: target /b/x.zip gives a folder such as /b/x.zip.AbC123 and a staged file
        // /b/x.zip.AbC123/x.zip; mkdtemp fills in the six X's.
        QByteArray name = native(target + QStringLiteral(".XXXXXX"));
        if (!::mkdtemp(name.data()))
            throw systemError(target, errno);
        // O_NOFOLLOW makes the open fail if a link has been swapped in for the folder.
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // LOCK_NB makes the lock fail at once when another process already holds it.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The descriptor stays open until the destructor, because closing it would release the
            // lock.
            m_lock = fd;
            m_folder = QFile::decodeName(name);
            m_path = m_folder + u'/' + QFileInfo(target).fileName();
            return;
        }
        if (fd >= 0)
            ::close(fd);
    }
    throw Error(target + QStringLiteral(": cannot lock a temporary folder"));
}

StagedFile::~StagedFile()
{
    // The folder is removed while the lock is still held, so a concurrent cleanup skips it.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    if (m_lock >= 0)
        ::close(m_lock);
}

void StagedFile::commit()
{
    {
        // O_NOFOLLOW refuses a link standing at the staged path.
        Fd fd(::open(native(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0)
            throw systemError(m_path, errno);
        if (!S_ISREG(st.st_mode))
            throw Error(m_path + QStringLiteral(": ") + stateText(TargetState::NotAFile));
        // Whatever mode the writer chose and whatever the umask: owner only. On disk before the
        // name is taken, so that the name never holds less than the tested data.
        if (::fchmod(fd.fd, S_IRUSR | S_IWUSR) != 0 || ::fsync(fd.fd) != 0)
            throw systemError(m_path, errno);
    }
    // The target is checked only after the data is on disk, which keeps the gap before rename
    // short.
    const TargetState state = inspectTarget(m_target);
    if (!isSafe(state))
        throw UnsafeTarget(m_target, state);
    // rename replaces the name itself: a link planted since the check is replaced, not followed.
    if (::rename(native(m_path).constData(), native(m_target).constData()) != 0)
        throw systemError(m_target, errno);
    // Syncing the parent folder makes the rename itself durable.
    fsyncFolder(QFileInfo(m_target).absolutePath());
}

void copyPrivately(const QString &source, const QString &target)
{
    // Checking here makes an unsafe target fail before any copying; commit checks it again.
    const TargetState state = inspectTarget(target);
    if (!isSafe(state))
        throw UnsafeTarget(target, state);

    // O_NONBLOCK keeps the open from hanging on a FIFO; it is cleared once the source is known to
    // be a regular file.
    Fd in(::open(native(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0)
        throw systemError(source, errno);
    if (!S_ISREG(st.st_mode))
        throw Error(source + QStringLiteral(": not a regular file"));
    ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);

    StagedFile staged(target);
    {
        // O_EXCL with O_NOFOLLOW requires a new file in the fresh folder, never an existing name
        // or a link.
        Fd out(::open(native(staged.path()).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (out.fd < 0)
            throw systemError(staged.path(), errno);
        // The copy reads in 1 MiB chunks.
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw systemError(source, errno);
            }
            // A read of 0 means end of file.
            if (n == 0)
                break;
            if (!writeAll(out.fd, buffer.data(), size_t(n)))
                throw systemError(target, errno);
        }
        // The close is checked because a write error may show up only at close. exchange sets the
        // field to -1 so that Fd does not close the descriptor again.
        const int closed = ::close(std::exchange(out.fd, -1));
        if (closed != 0)
            throw systemError(target, errno);
    }
    // If anything above threw, the staged folder is removed and the target is left untouched.
    staged.commit();
}

int removeStaleTemporaries(const QString &folder, const QRegularExpression &names)
{
    // This matches a base name, a dot and six letters or digits, as mkdtemp produces. Example:
    // "db.fbk.a1B2c3" captures "db.fbk", which must then match names.
    static const QRegularExpression suffix(QStringLiteral("\\A(.+)\\.[A-Za-z0-9]{6}\\z"));
    // Anchoring makes names match the whole base, not just a part of it.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(names.pattern()), names.patternOptions());
    const QDir dir(folder);
    int removed = 0;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = suffix.match(entry);
        if (!m.hasMatch() || !whole.match(m.captured(1)).hasMatch())
            continue;
        const QString path = dir.filePath(entry);
        const QByteArray p = native(path);
        struct stat ls;
        // Only entries owned by the effective user are considered; lstat keeps links from being
        // followed.
        if (::lstat(p.constData(), &ls) != 0 || ls.st_uid != ::geteuid())
            continue;
        const bool folderEntry = S_ISDIR(ls.st_mode);
        // Links and special files are skipped; only folders and regular files are removed.
        if (!folderEntry && !S_ISREG(ls.st_mode))
            continue;
        // A live StagedFile holds its lock: only what nobody holds is a leftover.
        Fd fd(::open(p.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                                        (folderEntry ? O_DIRECTORY : 0)));
        // If the lock fails, a live StagedFile holds the entry, so it is skipped. The lock taken
        // here is held until after the removal.
        if (fd.fd < 0 || ::flock(fd.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        // Only successful removals are counted.
        const bool ok = folderEntry ? QDir(path).removeRecursively() : ::unlink(p.constData()) == 0;
        if (ok)
            ++removed;
    }
    return removed;
}

bool makePrivateFolder(const QString &path)
{
    const QByteArray p = native(path);
    // false is returned whenever mkdir fails, including when the path already exists.
    if (::mkdir(p.constData(), S_IRWXU) != 0)
        return false;
    ::chmod(p.constData(), S_IRWXU); // exactly 0700, whatever the umask took away
    return true;
}

QString makeUniquePrivateFolder(const QString &prefix)
{
    QByteArray name = native(prefix + QStringLiteral("XXXXXX"));
    // An empty string signals failure.
    if (!::mkdtemp(name.data()))
        return QString();
    return QFile::decodeName(name);
}

ShareResult shareWithGroup(const QString &path, const QString &group, uint mode)
{
    struct group entry;
    struct group *found = nullptr;
    // getgrnam_r fails when the entry does not fit in this 16 KiB buffer, and that case also
    // returns NoSuchGroup.
    std::vector<char> buffer(16384);
    if (::getgrnam_r(group.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        !found)
        return ShareResult::NoSuchGroup;
    Fd fd(::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A uid of -1 leaves the owner unchanged, so only the group changes; mode is applied as given,
    // and O_NOFOLLOW refuses a link at the path.
    if (fd.fd < 0 || ::fchown(fd.fd, uid_t(-1), found->gr_gid) != 0 || ::fchmod(fd.fd, mode_t(mode)) != 0)
        return ShareResult::NotAllowed;
    return ShareResult::Shared;
}

} // namespace zv::archive
