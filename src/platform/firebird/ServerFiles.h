#pragma once

#include <QString>

#include <sys/types.h>

namespace zv::fb {

// The local account a database server runs under: the owner of its files.
struct ServerAccount {
    bool known = false;
    uid_t uid = 0;
    gid_t gid = 0;
    QString name;
};

// The account of a local server: the owner of `databasePath` when that file is on this computer,
// else the packaged server's account ("firebird"); unknown when neither exists.
ServerAccount localServerAccount(const QString &databasePath);

// True when `account` may enter `folder` and every folder above it (mode bits, the account's
// groups included). Used to say before a run that the server cannot reach a destination.
bool accountCanEnter(const ServerAccount &account, const QString &folder);

// The page size recorded in a backup file's header; 0 when the file cannot be read here or its
// header is not understood.
int backupPageSize(const QString &backupFile);

// Takes every right of "others" from a regular file the server wrote (possible for its owner and
// for root); false when the mode could not be changed.
bool removeOthersAccess(const QString &path);

// What stands under the name a backup is about to get.
enum class Destination {
    Free,        // nothing there
    OwnFile,     // a regular file of this process's user or of the server's account
    Link,        // a symbolic link (never written through)
    Foreign,     // a regular file of some other account
    NotAFile,    // a folder, device, pipe or socket
};
Destination checkDestination(const QString &finalPath, const ServerAccount &server);

// A backup file the server writes for us. The server is given a file this process created
// exclusively inside a private folder beside the final name, so no other account can swap it for
// a link, and a cut-off backup never appears under the final name. The file is moved to its final
// name by commit(); otherwise it is removed with its folder when this object ends.
class PendingBackup {
public:
    PendingBackup() = default;
    PendingBackup(PendingBackup &&other) noexcept;
    PendingBackup &operator=(PendingBackup &&other) noexcept;
    PendingBackup(const PendingBackup &) = delete;
    PendingBackup &operator=(const PendingBackup &) = delete;
    ~PendingBackup();

    // Empty (isValid() false) with `error` set when the folder or file cannot be made here.
    static PendingBackup create(const QString &finalPath, const ServerAccount &server, QString *error);

    bool isValid() const { return !m_file.isEmpty(); }
    QString path() const { return m_file; }
    // Readable by the server's account only through its group (0640); false when the server can
    // only reach the file as "others".
    bool privateToServer() const { return m_groupSet || m_sameAccount; }

    // Checks the file is still the one created, sets its final mode and moves it to the final
    // name (replacing only a regular file; a name taken meanwhile fails). False with `error` set.
    bool commit(QString *error);
    // Removes the file and its folder (also done by the destructor when not committed).
    void discard();

    // Removes the private folders that interrupted runs left beside `folder`'s backups.
    static int removeStale(const QString &folder);

private:
    QString m_final;
    QString m_folder;
    QString m_file;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    int m_lock = -1; // the folder, locked while in use
    bool m_groupSet = false;
    bool m_sameAccount = false;
};

} // namespace zv::fb
