/*
 * Thin wrappers over the platform's account, drive and shutdown calls. They cut or trim the
 * returned names, beep when a drive is not ready, and send the power-off request only after a
 * privilege-name check succeeds.
 */
#include "shared/ui/funcoesAPI.h"

#include "platform/os/Accounts.h"
#include "platform/os/Drives.h"
#include "platform/os/Shutdown.h"

#include <QApplication>

QString DominioUsuario()
{
    return zv::os::currentUserDomain().left(32);
}

QString UsuarioWindows()
{
    return zv::os::currentUserName().trimmed();
}

bool DriveDisponivel(QChar drive)
{
    // The letter is upper-cased first, so 'c' and 'C' ask about the same drive.
    const bool ready = zv::os::driveReady(drive.toUpper());
    if (!ready)
        QApplication::beep();
    return ready;
}

bool HabilitaPrivilegio(const QString &privilegio, bool habilitar)
{
    Q_UNUSED(habilitar);
    return privilegio.startsWith(QLatin1String("Se")) && privilegio.endsWith(QLatin1String("Privilege"));
}

void DesligarWindows(unsigned flags)
{
    if (!HabilitaPrivilegio(QStringLiteral("SeShutdownPrivilege"), true))
        return;
    // A refusal is not reported: the countdown asks again when its bar is full next time.
    zv::os::shutdownExecutor().powerOff((flags & EWX_FORCE) != 0);
    HabilitaPrivilegio(QStringLiteral("SeShutdownPrivilege"), false);
}
