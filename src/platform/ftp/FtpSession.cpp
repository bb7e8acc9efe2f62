#include "platform/ftp/FtpSession.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <mutex>

namespace zv::ftp {

Error::Error(ErrorKind kind, QString message, int replyCode)
    : zv::Error(std::move(message)), m_kind(kind), m_replyCode(replyCode)
{
}

QString Error::typeName() const
{
    switch (m_kind) {
    case ErrorKind::Connection: return QStringLiteral("ConnectionError");
    case ErrorKind::Timeout: return QStringLiteral("TimeoutError");
    case ErrorKind::Login: return QStringLiteral("LoginError");
    case ErrorKind::Reply: return QStringLiteral("ReplyError");
    case ErrorKind::Local: return QStringLiteral("LocalError");
    }
    return QStringLiteral("Error");
}

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

namespace {

struct Reply {
    QByteArray command; // the command it answers ("PASS" without its argument)
    int code = 0;
    QString text;
};

struct FileCloser {
    void operator()(std::FILE *f) const
    {
        if (f)
            std::fclose(f);
    }
};

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString printable(QString text)
{
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'?';
    return text;
}

void checkPath(const QString &path)
{
    if (path.isEmpty() || hasControlCharacter(path))
        throw Error(ErrorKind::Local, QStringLiteral("Invalid name: \"%1\"").arg(printable(path)));
}

// The partial upload's name beside the final one: hidden, and unique so that two senders of
// the same file do not write into each other's partial file.
QString partialName(const QString &remoteName)
{
    return u'.' + remoteName + u'.' + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".part");
}

} // namespace

struct Session::Private {
    CURL *curl = nullptr;
    Settings settings;
    QByteArray baseUrl;
    bool connected = false;
    QString cwd = QStringLiteral("/");
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray pendingCommand;
    QList<Reply> replies; // of the running perform
    Reply last;
    const TransferHandlers *handlers = nullptr;
    std::exception_ptr handlerError;
    std::FILE *source = nullptr;
    qint64 sourceSize = 0;
    bool aborted = false;
    bool busy = false;
    int connections = 0;

    void requireIdle() const
    {
        if (busy)
            throw Error(ErrorKind::Local, QStringLiteral("A transfer is running"));
    }

    ~Private() { close(); }

    void close()
    {
        if (curl)
            curl_easy_cleanup(curl); // sends QUIT on a live connection
        curl = nullptr;
        connected = false;
    }

    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *userp)
    {
        auto *p = static_cast<Private *>(userp);
        if (type == CURLINFO_HEADER_OUT) {
            QByteArray cmd(data, qsizetype(size));
            cmd = cmd.trimmed();
            if (cmd.startsWith("PASS"))
                cmd = "PASS"; // never keep the password
            p->pendingCommand = cmd;
        } else if (type == CURLINFO_HEADER_IN) {
            const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
            // A final reply line is three digits and a blank; continuation lines are skipped.
            if (line.size() >= 4 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1])) &&
                std::isdigit(uchar(line[2])) && line[3] == ' ') {
                Reply r{p->pendingCommand, line.left(3).toInt(), QString::fromUtf8(line)};
                p->replies << r;
                p->last = r;
            }
        }
        return 0;
    }

    // An abort ends the data at the next read: the library then closes the data connection and
    // keeps the control connection, which an abort through the progress callback would drop
    // without a word to the server.
    static size_t read(char *buffer, size_t size, size_t count, void *userp)
    {
        auto *p = static_cast<Private *>(userp);
        if (p->aborted || p->handlerError)
            return 0;
        const size_t n = std::fread(buffer, size, count, p->source);
        if (n == 0 && std::ferror(p->source))
            return CURL_READFUNC_ABORT;
        return n;
    }

    static int progress(void *userp, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
    {
        auto *p = static_cast<Private *>(userp);
        if (p->aborted || !p->handlers || !p->handlers->progress)
            return 0;
        try {
            if (!p->handlers->progress(qint64(ulnow), p->sourceSize))
                p->aborted = true;
        } catch (...) {
            // Exceptions must not cross the C library: keep it and rethrow after the call.
            p->handlerError = std::current_exception();
            return 1;
        }
        return 0;
    }

    void setCommon()
    {
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L); // feeds debug(), which prints nothing
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Private::debug);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.toUtf8().constData());
        if (!settings.passive)
            curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(settings.connectTimeout));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(settings.responseTimeout));
        curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(settings.responseTimeout) * 1000L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(settings.lowSpeedLimit));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(settings.lowSpeedTime));
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    }

    // Runs one request and turns a failure into Error.
    void perform()
    {
        errorBuffer[0] = 0;
        replies.clear();
        pendingCommand.clear();
        handlerError = nullptr;
        const CURLcode rc = curl_easy_perform(curl);
        long opened = 0;
        if (curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &opened) == CURLE_OK)
            connections += int(opened);
        if (handlerError)
            std::rethrow_exception(handlerError);
        if (rc == CURLE_OK)
            return;
        const QString reply = replies.isEmpty() ? QString() : replies.last().text;
        const int code = replies.isEmpty() ? 0 : replies.last().code;
        // The library's error buffer holds its first complaint of the request, which can be a
        // harmless one it recovered from; the failing operation's own code says what happened.
        QString text = QString::fromUtf8(curl_easy_strerror(rc)) + QStringLiteral(" (%1:%2)").arg(settings.host).arg(settings.port);
        if (code >= 400)
            text += QStringLiteral(": ") + reply;
        switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_FTP_WEIRD_SERVER_REPLY:
            throw Error(ErrorKind::Connection, text);
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_FTP_ACCEPT_TIMEOUT:
            throw Error(ErrorKind::Timeout, text);
        case CURLE_LOGIN_DENIED:
            throw Error(ErrorKind::Login, reply.isEmpty() ? text : reply, code);
        case CURLE_READ_ERROR:
            throw Error(ErrorKind::Local, text);
        default:
            // Refusals the server explained: its reply says more than the library's text.
            if (code >= 400)
                throw Error(ErrorKind::Reply, reply, code);
            throw Error(ErrorKind::Connection, text);
        }
    }

    QString absolute(const QString &path) const
    {
        QString p = path.startsWith(u'/') ? path : cwd + path;
        return p;
    }

    // Sends commands on the control connection, in order; the first refusal throws with its
    // reply (the rest are still sent and then refused by the server as out of sequence).
    void command(const QList<QByteArray> &cmds)
    {
        setCommon();
        curl_easy_setopt(curl, CURLOPT_URL, baseUrl.constData());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        // "*": a refusal must not close the connection; the replies are judged below.
        curl_slist *list = nullptr;
        for (const QByteArray &cmd : cmds)
            list = curl_slist_append(list, QByteArray("*" + cmd).constData());
        curl_easy_setopt(curl, CURLOPT_QUOTE, list);
        try {
            perform();
        } catch (...) {
            curl_slist_free_all(list);
            throw;
        }
        curl_slist_free_all(list);
        qsizetype next = 0;
        for (const QByteArray &cmd : cmds) {
            const qsizetype blank = cmd.indexOf(' ');
            const QByteArray verb = blank < 0 ? cmd : cmd.left(blank);
            auto it = std::find_if(replies.cbegin() + next, replies.cend(), [&](const Reply &r) {
                return r.command == verb || r.command.startsWith(verb + ' ');
            });
            if (it == replies.cend())
                throw Error(ErrorKind::Connection, QStringLiteral("No reply to %1").arg(QString::fromUtf8(verb)));
            if (it->code >= 400)
                throw Error(ErrorKind::Reply, it->text, it->code);
            next = (it - replies.cbegin()) + 1;
        }
    }
    void command(const QByteArray &cmd) { command(QList<QByteArray>{cmd}); }

    // Best effort after a cancelled or failed upload: the server may refuse or be gone, and
    // the upload's own outcome is what the caller hears about. Waits briefly, not the full
    // time-outs of a transfer.
    void tryCommand(const QByteArray &cmd)
    {
        const Settings saved = settings;
        settings.connectTimeout = std::min(settings.connectTimeout, 5);
        settings.responseTimeout = std::min(settings.responseTimeout, 10);
        try {
            command(cmd);
        } catch (const Error &) {
        }
        settings = saved;
    }

    QByteArray remotePath(const QString &path) const { return absolute(path).toUtf8(); }

    void requireConnection() const
    {
        requireIdle();
        if (!connected)
            throw Error(ErrorKind::Connection, QStringLiteral("Not connected"));
    }
};

Session::Session() : d(std::make_unique<Private>())
{
    globalInit();
}

Session::~Session() = default;

void Session::connectToHost(const Settings &settings)
{
    d->requireIdle();
    d->close();
    // The host goes into a URL: anything that could change the URL's meaning is refused.
    const QString host = settings.host.trimmed();
    static const QString forbidden = QStringLiteral("/@?#\\ \t\r\n:[]%");
    if (host.isEmpty() || hasControlCharacter(settings.host) || std::any_of(host.begin(), host.end(),
                                      [](QChar c) { return forbidden.contains(c); }))
        throw Error(ErrorKind::Local, QStringLiteral("Invalid host name: \"%1\"").arg(printable(host)));
    if (settings.port <= 0 || settings.port > 65535)
        throw Error(ErrorKind::Local, QStringLiteral("Invalid port: %1").arg(settings.port));
    if (hasControlCharacter(settings.user))
        throw Error(ErrorKind::Local, QStringLiteral("Invalid user name: control characters"));
    if (hasControlCharacter(settings.password))
        throw Error(ErrorKind::Local, QStringLiteral("Invalid password: control characters"));

    d->settings = settings;
    d->connections = 0;
    QByteArray ace = QUrl::toAce(host);
    if (ace.isEmpty())
        ace = host.toUtf8();
    d->baseUrl = "ftp://" + ace + ':' + QByteArray::number(settings.port) + '/';
    d->curl = curl_easy_init();
    if (!d->curl)
        throw Error(ErrorKind::Local, QStringLiteral("Cannot start the FTP client"));
    d->setCommon();
    curl_easy_setopt(d->curl, CURLOPT_URL, d->baseUrl.constData());
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
    try {
        d->perform();
    } catch (...) {
        d->close();
        throw;
    }
    const char *entry = nullptr;
    curl_easy_getinfo(d->curl, CURLINFO_FTP_ENTRY_PATH, &entry);
    d->cwd = entry && *entry ? QString::fromUtf8(entry) : QStringLiteral("/");
    if (!d->cwd.startsWith(u'/'))
        d->cwd.prepend(u'/');
    if (!d->cwd.endsWith(u'/'))
        d->cwd += u'/';
    d->connected = true;
}

bool Session::isConnected() const
{
    return d->connected;
}

bool Session::isBusy() const
{
    return d->busy;
}

void Session::quit()
{
    d->requireIdle();
    d->close();
}

QString Session::currentDirectory() const
{
    return d->cwd;
}

int Session::connectionCount() const
{
    return d->connections;
}

QString Session::lastReply() const
{
    return d->last.text;
}

void Session::makeDirectory(const QString &path)
{
    d->requireConnection();
    checkPath(path);
    d->command("MKD " + d->absolute(path).toUtf8());
}

void Session::changeDirectory(const QString &path)
{
    d->requireConnection();
    checkPath(path);
    QString target = d->absolute(path);
    d->command("CWD " + target.toUtf8());
    if (!target.endsWith(u'/'))
        target += u'/';
    d->cwd = target;
}

UploadResult Session::upload(const QString &localPath, const QString &remoteName,
                             const TransferHandlers &handlers)
{
    d->requireConnection();
    checkPath(remoteName);
    if (remoteName.contains(u'/'))
        throw Error(ErrorKind::Local, QStringLiteral("Invalid name: \"%1\"").arg(remoteName));
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(localPath).constData(), "rb"));
    if (!file)
        throw Error(ErrorKind::Local, QStringLiteral("Cannot read %1").arg(localPath));
    const qint64 size = QFileInfo(localPath).size();

    // The data goes under a partial name and takes the real one only once the server has all of
    // it: a cut-off transfer never looks like a finished file. Absolute paths in every command:
    // nothing depends on where an earlier command left the server.
    const QByteArray partial = d->remotePath(partialName(remoteName));
    const QByteArray final = d->remotePath(remoteName);
    const QByteArray url = d->baseUrl + "%2F" + QUrl::toPercentEncoding(QString::fromUtf8(partial.mid(1)), "/");

    d->setCommon();
    curl_easy_setopt(d->curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->curl, CURLOPT_READFUNCTION, &Private::read);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, d.get());
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(d->curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(d->curl, CURLOPT_XFERINFOFUNCTION, &Private::progress);
    curl_easy_setopt(d->curl, CURLOPT_XFERINFODATA, d.get());
    // No announced size: an abort ends the data early, which the library would take for a
    // failed transfer and answer by dropping the connection.

    d->handlers = &handlers;
    d->source = file.get();
    d->sourceSize = size;
    d->aborted = false;
    auto finish = [&] {
        d->busy = false;
        d->handlers = nullptr;
        d->source = nullptr;
    };
    auto notifyEnd = [&] {
        if (handlers.end)
            handlers.end();
    };
    if (handlers.begin)
        handlers.begin(size);
    d->busy = true;
    try {
        d->perform();
        if (d->aborted) {
            // The data connection ended at the cut; ABOR makes the end explicit to the server
            // (nothing runs any more, so it answers that), and the partial file goes.
            d->tryCommand("ABOR");
            d->tryCommand("DELE " + partial);
        } else {
            d->command({"RNFR " + partial, "RNTO " + final});
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        d->tryCommand("DELE " + partial);
        finish();
        try {
            notifyEnd();
        } catch (...) {
            // the transfer's own failure is the one to report
        }
        std::rethrow_exception(failure);
    }
    finish();
    notifyEnd();
    return d->aborted ? UploadResult::Aborted : UploadResult::Completed;
}

} // namespace zv::ftp
