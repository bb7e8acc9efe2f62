#pragma once

#include <QChar>
#include <QString>

// Exit flags of DesligarWindows.
inline constexpr unsigned EWX_SHUTDOWN = 1;
inline constexpr unsigned EWX_FORCE = 4;

// Domain of the account running the program (the computer name for a local account), at most
// 32 characters; empty when unknown.
QString DominioUsuario();
// User name of the account running the program, trimmed.
QString UsuarioWindows();
// Whether the drive answers a size query; beeps when it does not.
bool DriveDisponivel(QChar drive);
// Privileges do not exist here: a known privilege name succeeds without effect.
bool HabilitaPrivilegio(const QString &privilegio, bool habilitar);
// Asks the system to power off (EWX_FORCE: without waiting for applications).
void DesligarWindows(unsigned flags);
