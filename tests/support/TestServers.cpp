#include "support/TestServers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <qplatformdefs.h>
#include <QTest>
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

QStringList ftpServerNames()
{
    return {QStringLiteral("pyftpdlib"), QStringLiteral("vsftpd-preso"), QStringLiteral("vsftpd-livre"),
            QStringLiteral("proftpd-preso"), QStringLiteral("proftpd-livre")};
}

std::optional<FtpServer> ftpServer(const QString &name)
{
    if (!ftpServerNames().contains(name))
        return std::nullopt;
    // ZV_FTP_* for the test server, ZV_VSFTPD_PRESO_* and so on for the others.
    const QByteArray prefix = name == QLatin1String("pyftpdlib")
                                  ? QByteArray("ZV_FTP_")
                                  : "ZV_" + name.toUpper().replace(u'-', u'_').toLatin1() + '_';
    auto var = [&](const char *key) { return env(QByteArray(prefix + key).constData()); };
    FtpServer s;
    s.name = name;
    s.host = var("HOST");
    s.port = var("PORT").toInt();
    s.user = var("USER");
    s.password = var("PASSWORD");
    s.root = var("ROOT");
    s.protocolLog = var("LOG");
    s.lockedIn = !name.endsWith(QLatin1String("-livre"));
    if (s.host.isEmpty() || s.port == 0)
        return std::nullopt;
    return s;
}

void FtpServer::handOver(const QString &relative) const
{
    QT_STATBUF st;
    if (QT_STAT(QFile::encodeName(root).constData(), &st) != 0)
        return;
    QStringList paths{root + u'/' + relative};
    QDirIterator it(paths.first(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString &p : paths)
        [[maybe_unused]] int rc = lchown(QFile::encodeName(p).constData(), st.st_uid, st.st_gid);
}

void addFtpServerRows()
{
    QTest::addColumn<QString>("servidor");
    for (const QString &name : ftpServerNames())
        QTest::newRow(name.toUtf8().constData()) << name;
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
