#include "platform/os/OsInfo.h"

#include <QStringList>
#include <QSysInfo>

namespace zv::os {

OsVersion currentOsVersion()
{
    OsVersion v;
#ifdef Q_OS_WIN
    // Qt runs only on the NT family; its kernel version reads "10.0.19045".
    v.platform = OsPlatform::Win32NT;
#else
    v.platform = OsPlatform::Other;
#endif
    const QStringList parts = QSysInfo::kernelVersion().split(u'.');
    if (!parts.isEmpty())
        v.majorVersion = parts.at(0).toInt();
    if (parts.size() > 1)
        v.minorVersion = parts.at(1).toInt();
    return v;
}

} // namespace zv::os
