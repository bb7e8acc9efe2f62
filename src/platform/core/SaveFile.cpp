#include "platform/core/SaveFile.h"

#include "platform/core/Error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zv {

bool trySaveFile(const QString &path, const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode);

    QSaveFile f(path);
    // Unbuffered, so that a failed write shows in its own result: a buffered write that fails
    // only when the buffer is flushed at commit was once taken for success.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(f.errorString());
    const int fd = f.handle();
    if (exists) {
        // Another account's instances read the same file: keep whom it belongs to and who may
        // read it. The owner goes first, as a change of owner clears set-id bits.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0)
                (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        (void)::fchmod(fd, old.st_mode & 07777);
    } else {
        (void)::fchmod(fd, 0600);
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return fail(f.errorString());
        written += n;
    }
    if (!f.flush() || f.error() != QFileDevice::NoError)
        return fail(f.errorString());
    if (::fsync(fd) != 0)
        return fail(QString::fromLocal8Bit(::strerror(errno)));
    if (!f.commit())
        return fail(f.errorString());
    return true;
}

void saveFile(const QString &path, const QByteArray &bytes)
{
    QString reason;
    if (!trySaveFile(path, bytes, &reason))
        throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(QFileInfo(path).absoluteFilePath(), reason));
}

QStringList removeStaleSaveFiles(const QString &path, std::chrono::seconds minAge)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    // The temporary names the save above leaves: the file's name, a dot and six letters or digits.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-minAge.count());
    QStringList removed;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QString filePath = folder.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(filePath).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (QDateTime::fromSecsSinceEpoch(st.st_mtime, Qt::UTC) > cutoff)
            continue;
        if (QFile::remove(filePath))
            removed << filePath;
    }
    return removed;
}

} // namespace zv
