#include "platform/os/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::os {

namespace {

constexpr int kFirstOffset = 1;
constexpr int kSecondOffset = 32;

void putShortString(QByteArray &record, int offset, const QByteArray &text, int max)
{
    const QByteArray cut = text.left(max);
    record[offset] = char(cut.size());
    for (int i = 0; i < cut.size(); ++i)
        record[offset + 1 + i] = cut[i];
}

std::optional<QByteArray> takeShortString(const QByteArray &record, int offset, int max)
{
    const int length = quint8(record[offset]);
    if (length > max)
        return std::nullopt;
    return record.mid(offset + 1, length);
}

// A folder only this user can enter: a real directory, owned by the user, closed to others.
bool privateFolder(const QString &dir)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

QString baseName(const QString &program, const QString &programFolder)
{
    const QFileInfo info(programFolder);
    QString folder = info.canonicalFilePath();
    if (folder.isEmpty())
        folder = info.absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return program + u'-' + QString::fromLatin1(hash);
}

} // namespace

QByteArray EndRequest::encode() const
{
    QByteArray record(Size, '\0');
    record[0] = char(flag);
    putShortString(record, kFirstOffset, first, FirstMax);
    putShortString(record, kSecondOffset, second, SecondMax);
    return record;
}

std::optional<EndRequest> EndRequest::decode(const QByteArray &bytes)
{
    if (bytes.size() != Size)
        return std::nullopt;
    const auto first = takeShortString(bytes, kFirstOffset, FirstMax);
    const auto second = takeShortString(bytes, kSecondOffset, SecondMax);
    if (!first || !second)
        return std::nullopt;
    EndRequest r;
    r.flag = quint8(bytes[0]);
    r.first = *first;
    r.second = *second;
    return r;
}

std::optional<uid_t> peerUid(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return std::nullopt;
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

bool peerAllowed(std::optional<uid_t> peer, uid_t self)
{
    return peer.has_value() && *peer == self;
}

namespace {

// A folder others cannot put anything into: a real directory of this user (or root's), not
// writable by group or others.
bool closedParent(const QString &dir)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & 022) == 0;
}

// `dir` made private (0700) inside a closed parent; empty when that cannot be had.
QString privateChild(const QString &parent, const QString &name)
{
    if (!closedParent(parent))
        return {};
    const QString dir = parent + u'/' + name;
    ::mkdir(QFile::encodeName(dir).constData(), 0700);
    return privateFolder(dir) ? dir : QString();
}

} // namespace

QString runtimeFolder()
{
    // Worked out on every use, so that a folder removed or opened up since is never trusted.
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty() && privateFolder(session))
        return session;
    // Without a session folder: one under the home folder, where no other user can make it first.
    const QString home = QDir::homePath();
    if (home != QDir::rootPath()) {
        const QString cache = home + QStringLiteral("/.cache");
        if (closedParent(home))
            ::mkdir(QFile::encodeName(cache).constData(), 0700);
        const QString dir = privateChild(cache, QStringLiteral("zv-runtime"));
        if (!dir.isEmpty())
            return dir;
    }
    // Last, the temporary folder: only a folder this user made and keeps closed counts. One that
    // someone else made first is refused rather than shared.
    const QString fallback = QDir::tempPath() + QStringLiteral("/zv-runtime-") + QString::number(::geteuid());
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    if (privateFolder(fallback))
        return fallback;
    qWarning("SingleInstance: %s belongs to another user or is open to others; remove it or set XDG_RUNTIME_DIR",
             qPrintable(fallback));
    return {};
}

QString SingleInstance::serverPathFor(const QString &program, const QString &programFolder)
{
    const QString dir = runtimeFolder();
    if (dir.isEmpty())
        return {};
    return dir + u'/' + baseName(program, programFolder) + QStringLiteral(".sock");
}

SingleInstance::SingleInstance(const QString &program, const QString &programFolder, QObject *parent)
    : QObject(parent)
{
    const QString dir = runtimeFolder();
    if (dir.isEmpty()) {
        // Without a private folder there is no safe guard: this instance counts as the first.
        qWarning("SingleInstance: no private runtime folder; instance guard disabled");
        return;
    }
    const QString base = dir + u'/' + baseName(program, programFolder);
    m_lockPath = base + QStringLiteral(".lock");
    m_serverPath = base + QStringLiteral(".sock");

    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // A living holder keeps its lock however old it is; only a dead holder's lock is stale.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            m_first = false;
            return;
        }
        qWarning("SingleInstance: cannot create %s", qPrintable(m_lockPath));
        return;
    }

    // Holding the lock, any socket file left there is a dead instance's.
    QLocalServer::removeServer(m_serverPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverPath)) {
        qWarning("SingleInstance: cannot listen on %s: %s", qPrintable(m_serverPath),
                 qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection())
        serve(socket);
}

void SingleInstance::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerAllowed(peerUid(socket->socketDescriptor()), ::geteuid())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto *timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    timeout->start(m_readTimeoutMs);

    auto answer = [this, socket, timeout] {
        if (socket->bytesAvailable() < EndRequest::Size)
            return;
        timeout->stop();
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        const auto request = EndRequest::decode(socket->read(EndRequest::Size));
        const bool end = request && request->flag == 0;
        const char reply = end ? 1 : 0;
        socket->write(&reply, 1);
        socket->flush();
        socket->disconnectFromServer();
        if (end)
            emit endRequested();
    };
    connect(socket, &QLocalSocket::readyRead, this, answer);
    answer(); // the record may have arrived with the connection
}

std::optional<quint8> sendEndRequest(const QString &serverPath, const EndRequest &request, int timeoutMs)
{
    if (serverPath.isEmpty())
        return std::nullopt;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return std::nullopt;
    socket.write(request.encode());
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return std::nullopt;
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
    }
    char reply = 0;
    socket.getChar(&reply);
    return quint8(reply);
}

} // namespace zv::os
