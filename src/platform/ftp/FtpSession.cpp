#include "platform/ftp/FtpSession.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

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

// Names travel inside FTP commands: a line break would start a command of its own.
void checkPath(const QString &path)
{
    if (path.isEmpty() || path.contains(u'\r') || path.contains(u'\n') || path.contains(QChar(0)))
        throw Error(ErrorKind::Local, QStringLiteral("Invalid name: \"%1\"").arg(path));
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

    static int progress(void *userp, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
    {
        auto *p = static_cast<Private *>(userp);
        if (!p->handlers || !p->handlers->progress)
            return 0;
        try {
            if (!p->handlers->progress(qint64(ulnow), qint64(ultotal))) {
                p->aborted = true;
                return 1;
            }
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
        if (rc == CURLE_OK || (rc == CURLE_ABORTED_BY_CALLBACK && aborted))
            return;
        QString text = QString::fromUtf8(errorBuffer);
        if (text.isEmpty())
            text = QString::fromUtf8(curl_easy_strerror(rc));
        const QString reply = replies.isEmpty() ? QString() : replies.last().text;
        const int code = replies.isEmpty() ? 0 : replies.last().code;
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

    // Sends one command on the control connection; the reply decides.
    void command(const QByteArray &cmd)
    {
        setCommon();
        curl_easy_setopt(curl, CURLOPT_URL, baseUrl.constData());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        // "*": a refusal must not close the connection; the reply is judged below.
        const QByteArray quoted = "*" + cmd;
        curl_slist *list = curl_slist_append(nullptr, quoted.constData());
        curl_easy_setopt(curl, CURLOPT_QUOTE, list);
        try {
            perform();
        } catch (...) {
            curl_slist_free_all(list);
            throw;
        }
        curl_slist_free_all(list);
        const QByteArray verb = cmd.left(cmd.indexOf(' '));
        for (auto it = replies.crbegin(); it != replies.crend(); ++it) {
            if (it->command.startsWith(verb + ' ')) {
                if (it->code >= 400)
                    throw Error(ErrorKind::Reply, it->text, it->code);
                return;
            }
        }
        throw Error(ErrorKind::Connection, QStringLiteral("No reply to %1").arg(QString::fromUtf8(verb)));
    }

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
    if (host.isEmpty() || std::any_of(host.begin(), host.end(),
                                      [](QChar c) { return forbidden.contains(c); }))
        throw Error(ErrorKind::Local, QStringLiteral("Invalid host name: \"%1\"").arg(host));
    if (settings.port <= 0 || settings.port > 65535)
        throw Error(ErrorKind::Local, QStringLiteral("Invalid port: %1").arg(settings.port));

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

    // Absolute path in the STOR command itself: the upload does not depend on where an earlier
    // command left the server.
    const QString remote = d->cwd + remoteName;
    const QByteArray url = d->baseUrl + "%2F" + QUrl::toPercentEncoding(remote.mid(1), "/");

    d->setCommon();
    curl_easy_setopt(d->curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, file.get());
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(d->curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(d->curl, CURLOPT_XFERINFOFUNCTION, &Private::progress);
    curl_easy_setopt(d->curl, CURLOPT_XFERINFODATA, d.get());

    d->handlers = &handlers;
    d->aborted = false;
    if (handlers.begin)
        handlers.begin(size);
    d->busy = true;
    try {
        d->perform();
    } catch (...) {
        d->busy = false;
        d->handlers = nullptr;
        if (handlers.end) {
            try {
                handlers.end();
            } catch (...) {
                // the transfer's own failure is the one to report
            }
        }
        throw;
    }
    d->busy = false;
    d->handlers = nullptr;
    if (handlers.end)
        handlers.end();
    return d->aborted ? UploadResult::Aborted : UploadResult::Completed;
}

} // namespace zv::ftp
