#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Servers started for the suite by tests/harness/servers.sh, found through ZV_* variables: those
// of the environment, or else those the harness wrote into the build tree's test-servers/env
// (ctest starts the harness there as a fixture and cannot pass variables between tests).
namespace zvtest {

struct FirebirdServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString dataDir;   // a folder the server may write into
    QString clientLib; // libfbclient to load
    // "host/port", the server text of a connection.
    QString serverText() const { return host + u'/' + QString::number(port); }
    // Makes a fresh folder under dataDir that the server may write into.
    QString makeFolder(const QString &name) const;
};

struct FtpServer {
    QString name; // as in ftpServerNames()
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString root; // the login folder, on this machine
    // False when the account sees the server's whole tree and logs in below its root.
    bool lockedIn = true;
    // The server's log of every command and reply, where it keeps one (vsftpd).
    QString protocolLog;
    // Gives what a test made under root (a path relative to it) to the account the server's
    // sessions run as, so that they may write there.
    void handOver(const QString &relative) const;
};

struct SmtpServer {
    QString host;
    int port = 0;
    QString mailbox; // mbox file the sink appends to
};

std::optional<FirebirdServer> firebirdServer();
// The FTP servers the harness starts: the test server ("pyftpdlib"), and vsftpd and ProFTPD
// each with an account locked into its folder ("-preso") and one that is not ("-livre").
QStringList ftpServerNames();
// One of them; the test server when no name is given.
std::optional<FtpServer> ftpServer(const QString &name = QStringLiteral("pyftpdlib"));
// Adds a string column "servidor" and one row per FTP server.
void addFtpServerRows();
std::optional<SmtpServer> smtpServer();

// The harness's env file the fixture writes.
QString harnessEnvFile();
// Parses the harness's `export NAME=value` lines; nullopt (and `error` set) when any line is not
// of that form with a ZV_* or DISPLAY name and a plain value.
std::optional<QList<std::pair<QByteArray, QByteArray>>> parseHarnessEnv(const QByteArray &text,
                                                                        QString *error = nullptr);
// Copies the harness's variables that the environment lacks into it (its DISPLAY always), unless
// the environment is a harness's itself (ZV_TEST_SERVERS=1); once per process.
void loadHarnessEnvironment();
// Why `what` is missing and how to start the servers, for a failing test.
QByteArray missingServerText(const char *what);

} // namespace zvtest

// Inside a test function: binds `var` to the server or fails the test; never skips.
#define ZV_REQUIRE_SERVER(var, getter, ...)                                                        \
    const auto var##_opt = zvtest::getter(__VA_ARGS__);                                            \
    if (!var##_opt)                                                                                \
        QFAIL(zvtest::missingServerText(#getter "(" #__VA_ARGS__ ")").constData());                \
    [[maybe_unused]] const auto &var = *var##_opt
