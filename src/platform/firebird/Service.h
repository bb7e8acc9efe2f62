#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace zv::fb {

class Client;

struct ServiceParams {
    QString server; // "host", "host/port" or empty (local)
    QString user;
    QString password;
};

enum class RestoreMode {
    Replace,    // overwrite an existing database file
    CreateNewDB // create the file; fails when it exists
};

// The server's services manager: one backup or restore at a time, its output read line by line.
// Detached on destruction (errors ignored there; call detach() to see them).
class Service {
public:
    static Service attach(Client &client, const ServiceParams &params);

    Service(Service &&other) noexcept;
    Service &operator=(Service &&other) noexcept;
    ~Service();

    bool isAttached() const;
    void detach();

    // Both paths as the server sees them. No backup options, default blocking factor.
    void startBackup(const QString &database, const QString &backupFile, bool verbose);
    // pageBuffers 0 leaves the server's default.
    void startRestore(const QString &backupFile, const QString &database, RestoreMode mode, bool verbose,
                      int pageSize = 8192, int pageBuffers = 0);

    // The next output line of the running service, trimmed; false once the
    // service has reported the end of its output. A failure of the service throws zv::fb::Error.
    bool readLine(QString &line);
    // Calls onLine for every line until the end of the output.
    void readAll(const std::function<void(const QString &)> &onLine);

private:
    struct Impl;
    explicit Service(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d;
};

} // namespace zv::fb
