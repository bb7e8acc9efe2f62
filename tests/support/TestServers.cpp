#include "support/TestServers.h"

#include <QDir>
#include <QUuid>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace zvtest {

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace

bool serversRequired()
{
    return env("ZV_TEST_SERVERS") == QLatin1String("1");
}

std::optional<FirebirdServer> firebirdServer()
{
    FirebirdServer s;
    s.host = env("ZV_FB_HOST");
    s.port = env("ZV_FB_PORT").toInt();
    s.user = env("ZV_FB_USER");
    s.password = env("ZV_FB_PASSWORD");
    s.dataDir = env("ZV_FB_DATADIR");
    s.clientLib = env("ZV_FB_CLIENTLIB");
    if (s.host.isEmpty() || s.port == 0 || s.dataDir.isEmpty())
        return std::nullopt;
    return s;
}

QString FirebirdServer::makeFolder(const QString &name) const
{
    const QString path = dataDir + u'/' + name + u'-' + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(path);
    // The server runs as its own user and writes only where that user may.
    if (const passwd *pw = getpwnam("firebird"))
        [[maybe_unused]] int rc = chown(path.toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid);
    return path;
}

std::optional<FtpServer> ftpServer()
{
    FtpServer s;
    s.host = env("ZV_FTP_HOST");
    s.port = env("ZV_FTP_PORT").toInt();
    s.user = env("ZV_FTP_USER");
    s.password = env("ZV_FTP_PASSWORD");
    s.root = env("ZV_FTP_ROOT");
    if (s.host.isEmpty() || s.port == 0)
        return std::nullopt;
    return s;
}

std::optional<SmtpServer> smtpServer()
{
    SmtpServer s;
    s.host = env("ZV_SMTP_HOST");
    s.port = env("ZV_SMTP_PORT").toInt();
    s.mailbox = env("ZV_SMTP_MAILBOX");
    if (s.host.isEmpty() || s.port == 0)
        return std::nullopt;
    return s;
}

} // namespace zvtest
