#include "platform/os/Shutdown.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace zv::os {

namespace {

std::unique_ptr<ShutdownExecutor> &slot()
{
    static std::unique_ptr<ShutdownExecutor> s = std::make_unique<LogindShutdownExecutor>();
    return s;
}

} // namespace

bool LogindShutdownExecutor::powerOff(bool force)
{
    // Test runs and demos set this so that no path can switch the machine off.
    if (qEnvironmentVariableIsSet("ZV_NO_POWEROFF"))
        return false;
    QDBusInterface logind(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
    if (!logind.isValid())
        return false;
    // Not interactive: no authentication prompt. Forcing means not waiting for applications that
    // delay the shutdown; logind ends them either way.
    Q_UNUSED(force);
    const QDBusMessage reply = logind.call(QStringLiteral("PowerOff"), false);
    return reply.type() == QDBusMessage::ReplyMessage;
}

ShutdownExecutor &shutdownExecutor()
{
    return *slot();
}

std::unique_ptr<ShutdownExecutor> setShutdownExecutor(std::unique_ptr<ShutdownExecutor> executor)
{
    auto previous = std::move(slot());
    slot() = executor ? std::move(executor) : std::make_unique<LogindShutdownExecutor>();
    return previous;
}

} // namespace zv::os
