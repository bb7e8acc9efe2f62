/*
 * Loads Firebird client libraries with dlopen and keeps one Client per path for the rest of the
 * process, resolving the master, dispatcher and util interfaces once at load. One mutex guards
 * both the path map and the attach hook, which attached() runs after each attachment attempt.
 */
#include "platform/firebird/Client.h"

#include "platform/firebird/Error.h"

#include <firebird/Interface.h>

#include <QHash>

#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace zv::fb {

namespace {

std::mutex g_mutex;
std::function<void()> g_attachHook;

QHash<QString, Client *> &clients()
{
    static QHash<QString, Client *> map;
    return map;
}

} // namespace

QString Client::defaultLibrary()
{
    return QStringLiteral("libfbclient.so.2");
}

Client &Client::load(const QString &libraryPath)
{
    // The lookup and the insert happen under one lock, so threads loading the same path share one
    // Client; a failed load caches nothing, so a later call tries again.
    const QString path = libraryPath.isEmpty() ? defaultLibrary() : libraryPath;
    std::lock_guard lock(g_mutex);
    if (Client *c = clients().value(path))
        return *c;

    void *lib = ::dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib)
        throw Error(QStringLiteral("Cannot load the Firebird client library %1: %2")
                        .arg(path, QString::fromLocal8Bit(::dlerror())));
    using MasterFn = Firebird::IMaster *(*)();
    auto getMaster = reinterpret_cast<MasterFn>(::dlsym(lib, "fb_get_master_interface"));
    if (!getMaster)
        throw Error(QStringLiteral("%1 is not a Firebird 3 client library (fb_get_master_interface missing)").arg(path));

    // Lives for the process: never unloaded (see the header).
    auto client = std::unique_ptr<Client>(new Client);
    client->m_path = path;
    client->m_master = getMaster();
    client->m_provider = client->m_master->getDispatcher();
    client->m_util = client->m_master->getUtilInterface();
    Client *raw = client.release();
    clients().insert(path, raw);
    return *raw;
}

void Client::setAttachHook(std::function<void()> hook)
{
    std::lock_guard lock(g_mutex);
    g_attachHook = std::move(hook);
}

void Client::attached()
{
    std::function<void()> hook;
    {
        std::lock_guard lock(g_mutex);
        // The hook is copied under the lock and run outside it, so it may call setAttachHook
        // itself without deadlocking.
        hook = g_attachHook;
    }
    if (hook)
        hook();
}

} // namespace zv::fb
