/*
 * Finds the suite's servers through ZV_* environment variables, filling them once per process from
 * the harness's env file. loadHarnessEnvironment reads that file. parseHarnessEnv checks every
 * line against a strict pattern before anything enters the environment. Each getter reads its
 * variables through env, which runs that load first, and returns nullopt when host or port is
 * missing. harnessFileProblem is set when the file is rejected, and missingServerText adds it to
 * the failure message.
 */
#include "support/TestServers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <qplatformdefs.h>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <mutex>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace zvtest {

namespace {

// Why the harness's file was not taken, for the message of a missing server.
QString harnessFileProblem;

QString env(const char *name)
{
    // Loading here makes the getters work even before any start-up hook has run; call_once makes
    // later calls cheap.
    loadHarnessEnvironment();
    return qEnvironmentVariable(name);
}

} // namespace

QString harnessEnvFile()
{
    // Built at compile time from the ZV_SERVERS_DIR macro.
    return QStringLiteral(ZV_SERVERS_DIR "/env");
}

std::optional<QList<std::pair<QByteArray, QByteArray>>> parseHarnessEnv(const QByteArray &text,
                                                                        QString *error)
{
    // Values are ports, hosts, paths and hex passwords: no quoting, nothing a shell would expand.
    static const QRegularExpression line(
        QStringLiteral("^export (ZV_[A-Z0-9_]+|DISPLAY)=([A-Za-z0-9_.,:/@%+=-]*)$"));
    QList<std::pair<QByteArray, QByteArray>> vars;
    // A trailing newline leaves one empty last element, which is dropped: "a\n" splits into ["a",
    // ""] and becomes ["a"]. Empty text becomes [""] and then nothing, which parses as success
    // with no variables. An empty line anywhere else fails the pattern.
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto m = line.match(QString::fromUtf8(lines[i]));
        // The first bad line rejects the whole text, so no partial list is ever returned; lines
        // are numbered from 1 in the message.
        if (!m.hasMatch()) {
            if (error)
                *error = QStringLiteral("line %1 is not `export ZV_NAME=value`: %2")
                             .arg(i + 1)
                             .arg(QString::fromUtf8(lines[i]));
            return std::nullopt;
        }
        // The pattern allows only ASCII in names, so Latin-1 keeps them intact.
        vars.append({m.captured(1).toLatin1(), m.captured(2).toUtf8()});
    }
    return vars;
}

void loadHarnessEnvironment()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QFile f(harnessEnvFile());
        // A missing file is not a problem: harnessFileProblem stays empty and the environment is
        // left as it is.
        if (!f.open(QIODevice::ReadOnly))
            return;
        QString error;
        const auto vars = parseHarnessEnv(f.readAll(), &error);
        if (!vars) {
            harnessFileProblem = QStringLiteral("%1 was ignored: %2").arg(f.fileName(), error);
            qWarning("%s", qPrintable(harnessFileProblem));
            return;
        }
        // A harness's env sourced by the caller wins; otherwise the display is the harness's too,
        // not the desktop session the caller may run in.
        if (qEnvironmentVariable("ZV_TEST_SERVERS") == QLatin1String("1"))
            return;
        for (const auto &[name, value] : *vars)
            if (name == "DISPLAY" || !qEnvironmentVariableIsSet(name.constData()))
                qputenv(name.constData(), value);
    });
}

QByteArray missingServerText(const char *what)
{
    loadHarnessEnvironment();
    QString text =
        QStringLiteral(
            "no test server for %1: neither the environment nor %2 names it. Run the test "
            "through ctest in the build folder (it starts the servers), or start them with "
            "`bash %3 start %4` first")
            .arg(QString::fromLatin1(what), harnessEnvFile(), QStringLiteral(ZV_HARNESS),
                 QStringLiteral(ZV_SERVERS_DIR));
    if (!harnessFileProblem.isEmpty())
        text += QStringLiteral(" (%1)").arg(harnessFileProblem);
    return text.toLocal8Bit();
}

std::optional<FirebirdServer> firebirdServer()
{
    FirebirdServer s;
    s.host = env("ZV_FB_HOST");
    // toInt gives 0 for an empty or non-numeric value, which the check below treats as no server.
    s.port = env("ZV_FB_PORT").toInt();
    s.user = env("ZV_FB_USER");
    s.password = env("ZV_FB_PASSWORD");
    s.dataDir = env("ZV_FB_DATADIR");
    s.clientLib = env("ZV_FB_CLIENTLIB");
    // user, password and clientLib may be empty without making the server count as missing.
    if (s.host.isEmpty() || s.port == 0 || s.dataDir.isEmpty())
        return std::nullopt;
    return s;
}

QString FirebirdServer::makeFolder(const QString &name) const
{
    // Id128 is 32 hex digits, so the suffix is 8 random hex digits: name "x" gives dataDir + "/x-"
    // and then those digits, and repeated runs get separate folders.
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
    // An unknown name gives nullopt, which ZV_REQUIRE_SERVER turns into a failed test.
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
    // Only the "-livre" servers are not locked in; pyftpdlib and the "-preso" ones are.
    s.lockedIn = !name.endsWith(QLatin1String("-livre"));
    if (s.host.isEmpty() || s.port == 0)
        return std::nullopt;
    return s;
}

void FtpServer::handOver(const QString &relative) const
{
    QT_STATBUF st;
    // The new owner is whoever owns root; if root cannot be examined, for example when it is
    // empty, nothing changes.
    if (QT_STAT(QFile::encodeName(root).constData(), &st) != 0)
        return;
    QStringList paths{root + u'/' + relative};
    // The iterator yields only what lies below the path, including hidden entries, so the path
    // itself is listed first; for a plain file it yields nothing.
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
