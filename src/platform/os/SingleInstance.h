#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace zv::os {

// The record another program sends to ask the first instance to end: a flag byte and two short
// byte strings, each stored as a length byte followed by a fixed-size area.
struct EndRequest {
    static constexpr int Size = 53;
    static constexpr int FirstMax = 30;
    static constexpr int SecondMax = 20;

    quint8 flag = 0;
    QByteArray first;  // at most FirstMax bytes; longer texts are cut when encoded
    QByteArray second; // at most SecondMax bytes

    QByteArray encode() const;
    // Empty when `bytes` is not exactly one record or a length byte is out of range.
    static std::optional<EndRequest> decode(const QByteArray &bytes);
};

// Owner of a connected local socket's peer process, from the kernel; empty when unknown.
std::optional<uid_t> peerUid(qintptr socketDescriptor);
// Only a peer of the same user may ask; an unknown peer is refused.
bool peerAllowed(std::optional<uid_t> peer, uid_t self);

// Per-user folder for the guard's lock and socket (mode 0700, owned by the user): the session's
// runtime folder; without one, "~/.cache/zv-runtime"; without a usable home, a folder in the
// temporary folder, refused (empty, with a warning) when another user made it or it is open.
QString runtimeFolder();

// One instance per user and program folder. The first instance holds a lock file and listens on a
// local socket for end requests; later instances see that an older one runs. Both files live in
// the user's runtime folder under a name keyed by the program and a hash of its folder.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    SingleInstance(const QString &program, const QString &programFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // An older instance held the guard when this one was made.
    bool otherInstanceRunning() const { return !m_first; }
    // The end-request channel is open (first instance only).
    bool isListening() const;

    QString lockFilePath() const { return m_lockPath; }
    QString serverPath() const { return m_serverPath; }
    // Where the first instance of `program` in `programFolder` listens.
    static QString serverPathFor(const QString &program, const QString &programFolder);

    // How long a connection may take to deliver its record.
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }

signals:
    // A record with flag 0 arrived and has been answered with 1.
    void endRequested();

private:
    void acceptConnections();
    void serve(QLocalSocket *socket);

    QString m_lockPath;
    QString m_serverPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_first = true;
    int m_readTimeoutMs = 5000;
};

// Sends `request` to the first instance listening at `serverPath` and waits for its answer byte
// (1: it ends; 0: refused). Empty when no instance answers within `timeoutMs`. Blocking: call it
// from a thread other than the listener's.
std::optional<quint8> sendEndRequest(const QString &serverPath, const EndRequest &request, int timeoutMs = 5000);

} // namespace zv::os
