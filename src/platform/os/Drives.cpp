/*
 * Maps a drive letter to a Linux folder, then checks that a volume is mounted there. driveReady
 * uses driveRoot, so both follow the same lookup order.
 */
#include "platform/os/Drives.h"

#include "platform/os/Accounts.h"

#include <QDir>
#include <QStorageInfo>

namespace zv::os {

QString driveRoot(QChar letter)
{
    const QChar up = letter.toUpper();
    if (up == u'C')
        return QStringLiteral("/");
    // The first folder that exists wins. For 'd' that is /mnt/d, then /media/<user>/D.
    const QString candidates[] = {
        QStringLiteral("/mnt/") + up.toLower(),
        QStringLiteral("/media/") + currentUserName() + u'/' + up,
    };
    for (const QString &c : candidates) {
        if (QDir(c).exists())
            return c;
    }
    return QString();
}

bool driveReady(QChar letter)
{
    const QString root = driveRoot(letter);
    // A letter with no folder is not ready.
    if (root.isEmpty())
        return false;
    const QStorageInfo info(root);
    // A bare folder on the root file system is not a mounted volume.
    if (root != QStringLiteral("/") && info.rootPath() != root)
        return false;
    return info.isValid() && info.isReady() && info.bytesTotal() > 0;
}

} // namespace zv::os
