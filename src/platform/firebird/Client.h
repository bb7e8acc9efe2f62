#pragma once

#include <QString>

#include <functional>

namespace Firebird {
class IMaster;
class IProvider;
class IUtil;
} // namespace Firebird

namespace zv::fb {

// The Firebird client library, loaded at run time. One instance per library path lives until the
// process ends (the library starts threads of its own and must not be unloaded).
class Client {
public:
    // The library the platform installs when the caller names none.
    static QString defaultLibrary();
    // Loads the named library (or the default one) on first use; throws zv::fb::Error when the
    // library or its entry point cannot be found.
    static Client &load(const QString &libraryPath = {});

    // After its first attachment the client library installs its own SIGINT/SIGTERM handlers.
    // A program that must still end on those signals sets a hook here (typically
    // zv::os::quitOnTerminationSignals); it runs after every attachment attempt, failed ones
    // included.
    static void setAttachHook(std::function<void()> hook);

    QString libraryPath() const { return m_path; }
    Firebird::IMaster *master() const { return m_master; }
    Firebird::IProvider *provider() const { return m_provider; }
    Firebird::IUtil *util() const { return m_util; }

    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // Internal: called by the layer after an attachment succeeded.
    static void attached();

private:
    Client() = default;

    QString m_path;
    Firebird::IMaster *m_master = nullptr;
    Firebird::IProvider *m_provider = nullptr;
    Firebird::IUtil *m_util = nullptr;
};

} // namespace zv::fb
