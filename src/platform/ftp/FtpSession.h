#pragma once

#include "platform/core/Error.h"

#include <QString>

#include <functional>
#include <memory>

namespace zv::ftp {

enum class ErrorKind {
    Connection, // the server cannot be reached, or the connection broke
    Timeout,    // the server stopped answering or the transfer stalled
    Login,      // user or password refused
    Reply,      // the server refused a command; message() holds its reply
    Local,      // a local file could not be read, or an argument was refused
};

// Failures of the FTP layer. The message is the server's reply or the library's text, never
// a password.
class Error : public zv::Error {
public:
    Error(ErrorKind kind, QString message, int replyCode = 0);
    ErrorKind kind() const { return m_kind; }
    int replyCode() const { return m_replyCode; }
    // A short name of the kind of failure, for logs ("ReplyError", "TimeoutError", ...).
    QString typeName() const;

private:
    ErrorKind m_kind;
    int m_replyCode;
};

struct Settings {
    QString host;
    int port = 21;
    QString user;
    QString password;
    bool passive = false;     // false: active mode, the server connects back to us
    int connectTimeout = 30;  // seconds to reach the server and log in
    int responseTimeout = 60; // seconds to wait for any reply or for the data connection
    int lowSpeedLimit = 1;    // a transfer slower than this many bytes per second ...
    int lowSpeedTime = 60;    // ... for this many seconds is ended
};

// Observers of one upload. progress returns false to abort the transfer.
struct TransferHandlers {
    std::function<void(qint64 expected)> begin;
    std::function<bool(qint64 done, qint64 expected)> progress;
    std::function<void()> end; // always after begin, also when the upload failed or was aborted
};

enum class UploadResult { Completed, Aborted };

// True for C0 control characters and DEL, which no FTP field may hold: they would end or break
// the command the field travels in.
bool hasControlCharacter(const QString &text);

// One FTP session: one control connection kept open between commands, binary transfers,
// folder paths tracked by the session so that every command names an absolute path.
class Session {
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Connects and logs in; throws Error (also for control characters in the host, user or
    // password). The current folder becomes the login folder.
    void connectToHost(const Settings &settings);
    bool isConnected() const;
    // True while an upload runs (its handlers may process events that call back in here);
    // every other call then throws Error.
    bool isBusy() const;
    // Says goodbye and closes the connection; nothing when not connected.
    void quit();

    QString currentDirectory() const; // absolute, ends with "/"
    // Both take a name relative to the current folder or an absolute path; throw Error with
    // the server's reply when it refuses.
    void makeDirectory(const QString &path);
    void changeDirectory(const QString &path);

    // Stores the local file under remoteName in the current folder: sent under a hidden partial
    // name and renamed on the server once complete. Throws Error; an abort through the progress
    // handler is no error. After an abort or a failure the partial file is deleted where the
    // server still answers; an abort keeps the connection (the server is told with ABOR).
    UploadResult upload(const QString &localPath, const QString &remoteName,
                        const TransferHandlers &handlers = {});

    // Control connections opened since connectToHost; 1 while the session kept its connection.
    int connectionCount() const;

    // The server's last final reply ("550 File exists."), for callers that need its text.
    QString lastReply() const;

    struct Private; // opaque; public only so that the library's callbacks can reach it

private:
    std::unique_ptr<Private> d;
};

} // namespace zv::ftp
