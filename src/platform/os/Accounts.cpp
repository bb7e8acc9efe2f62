#include "platform/os/Accounts.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace zv::os {

QString currentUserName()
{
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name).trimmed();
    return QString();
}

QString currentUserDomain()
{
    // Accounts here are local to the machine; directory-backed accounts still map to a local uid.
    return QSysInfo::machineHostName();
}

} // namespace zv::os
