#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Servers started for the suite by tests/harness/servers.sh, found through ZV_* variables.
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

// True when the suite runs with the harness (scripts/test.sh): a missing server is then a failure,
// otherwise the test is skipped.
bool serversRequired();

} // namespace zvtest

// Inside a test function: binds `var` to the server or skips/fails the test.
#define ZV_REQUIRE_SERVER(var, getter, ...)                                                     \
    const auto var##_opt = zvtest::getter(__VA_ARGS__);                                         \
    if (!var##_opt) {                                                                           \
        if (zvtest::serversRequired())                                                          \
            QFAIL("test server missing although the harness ran");                              \
        QSKIP("no test server; run through scripts/test.sh");                                   \
    }                                                                                           \
    [[maybe_unused]] const auto &var = *var##_opt
