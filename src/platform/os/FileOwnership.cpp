/*
 * Thin wrappers over POSIX chown, rename and geteuid, used to keep a replaced file's owner and
 * group. The two file calls report failure as false.
 */
#include "platform/os/FileOwnership.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace zv::os {

bool copyOwnership(const QString &from, const QString &to)
{
    const QFileInfo original(from);
    // A missing source returns false before chown is tried.
    if (!original.exists())
        return false;
    return ::chown(QFile::encodeName(to).constData(), original.ownerId(), original.groupId()) == 0;
}

bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

uint currentUserId()
{
    return ::geteuid();
}

} // namespace zv::os
