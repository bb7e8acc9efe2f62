/*
 * Exercises the FTP Session against live test servers supplied as data rows, and against a local
 * stalling server, covering uploads, folder commands, refused replies, aborts, timeouts and input
 * checks. Most tests build Settings from a server description, connect, work inside a fresh
 * uniquely named folder, and then check the result directly in the server's root folder on disk.
 * Helpers read files back, list a folder including hidden entries, and pull one session's commands
 * out of a protocol log by following the process id of the line that named the test folder.
 * Several tests also require connectionCount to stay 1, showing that refusals and aborts reuse the
 * control connection.
 */
#include "platform/ftp/FtpSession.h"

#include "support/TestServers.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace zv::ftp;

namespace {

// Copies the server's address and account and sets every timeout to 10, so a hung server fails the
// test instead of blocking it.
Settings settingsFor(const zvtest::FtpServer &s)
{
    Settings out;
    out.host = s.host;
    out.port = s.port;
    out.user = s.user;
    out.password = s.password;
    out.connectTimeout = 10;
    out.responseTimeout = 10;
    out.lowSpeedTime = 10;
    return out;
}

using zvtest::readFile;
using zvtest::writeFile;

// Fills the array with 32-bit words from a generator seeded with 7, so every run produces the same
// bytes; n / 4 words cover all n bytes when n is a multiple of 4, as in every call here (1 << 20
// gives 262144 words).
QByteArray randomBytes(qint64 n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(7);
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), int(n / 4));
    return b;
}

// The names in a folder on the server's side, hidden ones included.
QStringList entries(const QString &folder)
{
    // NoDotAndDotDot drops . and .., Hidden and System keep leftovers visible, and sorting by name
    // makes comparison with a fixed list stable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The commands of the session that named `marker`, from a vsftpd protocol log.
QStringList sessionCommands(const QString &log, const QString &marker)
{
    // The log is split into lines and scanned twice: first for the session's process id, then for
    // that id's commands.
    const QStringList lines = QString::fromUtf8(readFile(log)).split(u'\n');
    QString pid;
    for (const QString &line : lines)
        if (line.contains(marker) && line.contains("[pid ")) {
            // The id is the text between "[pid " and the next "]"; only the first line that names
            // the marker counts.
            pid = line.section("[pid ", 1).section(u']', 0, 0);
            break;
        }
    QStringList commands;
    const QRegularExpression command(QStringLiteral("FTP command: Client \"[^\"]*\", \"([A-Z]+)"));
    for (const QString &line : lines) {
        // The closing bracket in the match keeps pid 12 from matching pid 123; with no pid found
        // every line is skipped and the list stays empty.
        if (pid.isEmpty() || !line.contains("[pid " + pid + "]"))
            continue;
        const auto m = command.match(line);
        if (m.hasMatch())
            commands << m.captured(1);
    }
    return commands;
}

QString uniqueName()
{
    // A "t" followed by the first 12 hex digits of a fresh UUID gives each test its own folder on
    // the shared server root, with a name that needs no quoting.
    return QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// A small server of ours that stops answering; killed when the test ends.
struct StallServer {
    QProcess process;
    // Stays 0 if the script prints nothing within 10000 ms; the test checks port > 0 before using
    // it.
    int port = 0;
    explicit StallServer(const QString &mode)
    {
        // The stall mode goes to the script as its argument, and the first line it prints is read
        // as the listening port.
        process.start("/usr/bin/python3", {ZV_FTP_TEST_DIR "/stall_server.py", mode});
        if (process.waitForReadyRead(10000))
            port = process.readLine().trimmed().toInt();
    }
    // Killing the process and waiting for it keeps the script from outliving the test, even when
    // it stalls forever.
    ~StallServer()
    {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

class tst_FtpSession : public QObject {
    Q_OBJECT

private slots:
    void foldersAndBinaryUploadInActiveMode_data() { zvtest::addFtpServerRows(); }
    void foldersAndBinaryUploadInActiveMode()
    {
        QFETCH(QString, servidor);
        ZV_REQUIRE_SERVER(server, ftpServer, servidor);
        QTemporaryDir dir;
        // Nine bytes mixing CR, LF, CRLF, NUL and a lone CR, repeated 100000 times, followed by 1
        // MiB of random bytes: 900000 + 1048576 = 1948576 bytes, which any line-ending conversion
        // or stop at NUL would alter.
        const QByteArray data = QByteArray("a\r\nb\nc\0d\r", 9).repeated(100000) + randomBytes(1 << 20);
        // The space in the local and remote name checks that such names travel intact.
        const QString local = writeFile(dir.filePath("BKP 2024.zip"), data);

        Session s;
        s.connectToHost(settingsFor(server));
        QVERIFY(s.isConnected());
        const QString login = s.currentDirectory();
        // When server.lockedIn is set the login folder reads as "/", otherwise as the server's
        // root path; both end in a slash.
        QCOMPARE(login, server.lockedIn ? QString("/") : server.root + "/");
        const QString folder = uniqueName();
        s.makeDirectory(folder);
        // An absolute CWD and then a relative one, so both forms are exercised; the session
        // reports folders with a trailing slash.
        s.changeDirectory(login + folder + "/");
        s.makeDirectory("sub");
        s.changeDirectory("sub");
        QCOMPARE(s.currentDirectory(), login + folder + "/sub/");

        // -1 marks "never called", so a missing begin or progress callback fails the comparisons
        // below.
        qint64 expected = -1, lastDone = -1;
        int ends = 0;
        TransferHandlers h;
        h.begin = [&](qint64 n) { expected = n; };
        // Returning true lets the transfer go on; the total argument is not used here.
        h.progress = [&](qint64 done, qint64) {
            lastDone = done;
            return true;
        };
        h.end = [&] { ++ends; };
        QCOMPARE(s.upload(local, "BKP 2024.zip", h), UploadResult::Completed);
        // begin reports the full size up front, and the last progress call reaches it: 1948576 in
        // both cases.
        QCOMPARE(expected, qint64(data.size()));
        QCOMPARE(lastDone, qint64(data.size()));
        QCOMPARE(ends, 1);
        // Read straight from the server's disk, the bytes must match exactly.
        QCOMPARE(readFile(server.root + "/" + folder + "/sub/BKP 2024.zip"), data);
        // Only the finished file: the partial name it travelled under is gone.
        QCOMPARE(entries(server.root + "/" + folder + "/sub"), QStringList{"BKP 2024.zip"});
        // The folder commands and the upload all ran over one control connection.
        QCOMPARE(s.connectionCount(), 1);
        s.quit();
        QVERIFY(!s.isConnected());
    }

    void refusedCommandsCarryTheReplyAndKeepTheSession_data() { zvtest::addFtpServerRows(); }
    void refusedCommandsCarryTheReplyAndKeepTheSession()
    {
        QFETCH(QString, servidor);
        ZV_REQUIRE_SERVER(server, ftpServer, servidor);
        Session s;
        s.connectToHost(settingsFor(server));
        const QString login = s.currentDirectory();
        const QString folder = uniqueName();
        s.makeDirectory(folder);
        try {
            // MKD of a folder that already exists must throw a reply error carrying a 5xx
            // permanent-failure code, not end the session.
            s.makeDirectory(folder);
            QFAIL("second MKD accepted");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), ErrorKind::Reply);
            QVERIFY2(e.replyCode() >= 500, qPrintable(e.message()));
            QCOMPARE(e.typeName(), QString("ReplyError"));
        }
        try {
            // The session's current folder plus a missing child must be refused with a reply
            // error.
            s.changeDirectory(login + folder + "/missing/");
            QFAIL("CWD into a missing folder accepted");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), ErrorKind::Reply);
        }
        QCOMPARE(s.currentDirectory(), login); // a refused change moves nowhere
        s.changeDirectory(folder);             // and the session still works
        QCOMPARE(s.currentDirectory(), login + folder + "/");
        // Checked on disk: the first MKD really created the folder.
        QVERIFY(QFileInfo(server.root + "/" + folder).isDir());
        QCOMPARE(s.connectionCount(), 1); // refusals did not cost the control connection
    }

    // The rename at the end is refused (a folder holds the name): the transfer is no success,
    // and neither the final name nor the partial file is left with data in it.
    void refusedRenameLeavesNoPartialFile_data() { zvtest::addFtpServerRows(); }
    void refusedRenameLeavesNoPartialFile()
    {
        QFETCH(QString, servidor);
        ZV_REQUIRE_SERVER(server, ftpServer, servidor);
        QTemporaryDir dir;
        const QString local = writeFile(dir.filePath("BKP.zip"), randomBytes(1 << 20));
        Session s;
        s.connectToHost(settingsFor(server));
        const QString folder = uniqueName();
        s.makeDirectory(folder);
        s.changeDirectory(folder);
        // A folder with the target name, holding a child, makes the final rename onto BKP.zip fail
        // on the server.
        s.makeDirectory("BKP.zip");
        s.makeDirectory("BKP.zip/inside"); // a folder that is not empty is never replaced
        // The upload throws instead of returning a result; afterwards only the blocking folder
        // remains, so the partial upload was removed.
        QVERIFY_THROWS_EXCEPTION(Error, s.upload(local, "BKP.zip"));
        QCOMPARE(entries(server.root + "/" + folder), QStringList{"BKP.zip"});
        QVERIFY(QFileInfo(server.root + "/" + folder + "/BKP.zip").isDir());
    }

    // One refused-login row per configured server, plus one row aimed at a port with no listener,
    // which must fail as a connection error before any login; kind is stored and compared as int.
    void connectionFailures_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<int>("kind");
        for (const QString &name : zvtest::ftpServerNames())
            QTest::addRow("%s refused login", qPrintable(name)) << name << "wrong-Secret-9" << false << int(ErrorKind::Login);
        QTest::newRow("refused connection") << "pyftpdlib" << "other-Secret-9" << true << int(ErrorKind::Connection);
    }
    void connectionFailures()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, password);
        QFETCH(bool, closedPort);
        QFETCH(int, kind);
        ZV_REQUIRE_SERVER(server, ftpServer, servidor);
        Settings settings = settingsFor(server);
        // The row's password replaces the server's real one; the refused-login rows use a password
        // the server does not accept.
        settings.password = password;
        if (closedPort) {
            // Binding to a port the OS picks and then letting the listener close at the end of the
            // block gives a port that was free a moment ago and now refuses connections.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            settings.port = probe.serverPort();
        } // closed when probe goes: nobody listens there now
        Session s;
        try {
            s.connectToHost(settings);
            QFAIL("connected");
        } catch (const Error &e) {
            QCOMPARE(int(e.kind()), kind);
            // The error must carry a message but never echo the password it was given.
            QVERIFY(!e.message().isEmpty());
            QVERIFY2(!e.message().contains(password), "password in the error text");
        }
        // A failed connect leaves the session disconnected.
        QVERIFY(!s.isConnected());
    }

    void abortInTheMiddleOfALargeUpload_data() { zvtest::addFtpServerRows(); }
    void abortInTheMiddleOfALargeUpload()
    {
        QFETCH(QString, servidor);
        ZV_REQUIRE_SERVER(server, ftpServer, servidor);
        QTemporaryDir dir;
        // 64 << 20 = 67108864 bytes.
        const qint64 size = 64 << 20;
        const QString local = writeFile(dir.filePath("big.FBK"), randomBytes(size));
        Session s;
        s.connectToHost(settingsFor(server));
        const QString folder = uniqueName();
        s.makeDirectory(folder);
        s.changeDirectory(folder);

        qint64 abortedAt = 0;
        int ends = 0;
        TransferHandlers h;
        // The first call with 0 < done < total records its position and returns false, asking the
        // session to abort; every later call keeps returning false.
        h.progress = [&](qint64 done, qint64 total) {
            if (done > 0 && done < total && abortedAt == 0)
                abortedAt = done;
            return abortedAt == 0;
        };
        h.end = [&] { ++ends; };
        // An abort is a result, not an exception, and end still fires exactly once.
        QCOMPARE(s.upload(local, "big.FBK", h), UploadResult::Aborted);
        QVERIFY(abortedAt > 0);
        QCOMPARE(ends, 1);
        // Nothing under the real name, and the cut-off data is deleted.
        QCOMPARE(entries(server.root + "/" + folder), QStringList());

        // The session goes on after an abort, on the same control connection.
        const QString small = writeFile(dir.filePath("small.txt"), "after the abort");
        QCOMPARE(s.upload(small, "small.txt"), UploadResult::Completed);
        QCOMPARE(readFile(server.root + "/" + folder + "/small.txt"), QByteArray("after the abort"));
        // Still one connection: recovery from the abort did not reconnect.
        QCOMPARE(s.connectionCount(), 1);
        s.quit();
        // Only servers with a protocol log can show what they received; the folder name selects
        // this test's session among others in the log.
        if (!server.protocolLog.isEmpty()) {
            // The server heard of the abort and saw a goodbye, in that session.
            const QStringList commands = sessionCommands(server.protocolLog, folder);
            QVERIFY2(commands.contains("ABOR"), qPrintable(commands.join(", ")));
            // quit() must have sent QUIT as the session's final command.
            QCOMPARE(commands.last(), QString("QUIT"));
        }
    }

    void stalledServerEndsWithATimeout_data()
    {
        QTest::addColumn<QString>("mode");
        // silent: the server accepts the connection but never greets, so connectToHost itself must
        // time out; upload: login succeeds and the server stops reading data during the upload.
        QTest::newRow("never greets") << "silent";
        QTest::newRow("stops reading the upload") << "upload";
    }
    void stalledServerEndsWithATimeout()
    {
        QFETCH(QString, mode);
        StallServer stall(mode);
        QVERIFY(stall.port > 0);
        QTemporaryDir dir;
        const QString local = writeFile(dir.filePath("big.FBK"), randomBytes(32 << 20));
        Settings settings;
        settings.host = "127.0.0.1";
        settings.port = stall.port;
        settings.user = "u";
        settings.password = "p";
        // Values of 2 keep the test short; each stalled case must end through one of these limits.
        settings.connectTimeout = 2;
        settings.responseTimeout = 2;
        settings.lowSpeedTime = 2;
        Session s;
        try {
            s.connectToHost(settings);
            // Reaching this line means the connection succeeded, which only the upload mode may
            // allow.
            QCOMPARE(mode, QString("upload"));
            s.upload(local, "big.FBK");
            QFAIL("upload to a stalled server finished");
        } catch (const Error &e) {
            // A stall must surface as a Timeout error with the matching type name.
            QCOMPARE(e.kind(), ErrorKind::Timeout);
            QCOMPARE(e.typeName(), QString("TimeoutError"));
            // The library's first, recovered complaint is not the cause.
            QVERIFY2(e.message().startsWith("Timeout was reached"), qPrintable(e.message()));
        }
    }

    void namesThatWouldBreakACommandAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // A line feed or carriage return would start a second command, here DELE, on the control
        // connection; NUL, tab, escape and an empty name are refused as well.
        QTest::newRow("line feed") << "a\nDELE x";
        QTest::newRow("carriage return") << "a\rDELE x";
        QTest::newRow("nul") << QString("a") + QChar(0) + "b";
        QTest::newRow("tab") << "a\tb";
        QTest::newRow("escape") << "a\x1b" "b";
        QTest::newRow("empty") << "";
    }
    void namesThatWouldBreakACommandAreRefused()
    {
        QFETCH(QString, name);
        // No row names a server, so any configured one will do.
        ZV_REQUIRE_SERVER(server, ftpServer);
        Session s;
        s.connectToHost(settingsFor(server));
        // The same name is tried as a folder to make, a folder to enter and an upload target,
        // using the script as any existing local file; each must be refused with ErrorKind::Local
        // rather than a server reply.
        for (int op = 0; op < 3; ++op) {
            try {
                if (op == 0)
                    s.makeDirectory(name);
                else if (op == 1)
                    s.changeDirectory(name);
                else
                    s.upload(QStringLiteral(ZV_FTP_TEST_DIR "/stall_server.py"), name);
                QFAIL("accepted");
            } catch (const Error &e) {
                QCOMPARE(e.kind(), ErrorKind::Local);
            }
        }
    }

    void controlCharactersInTheAccountAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // CR LF, a bare LF, NUL, 0x01 and DEL (0x7f); with three fields this gives 15 rows, named
        // "host 0" through "password 4".
        const QStringList bad{"x\r\nDELE a", "x\nDELE a", QString("x") + QChar(0) + "y", "x\x01", "x\x7f"};
        for (const char *field : {"host", "user", "password"})
            for (int i = 0; i < bad.size(); ++i)
                QTest::addRow("%s %d", field, i) << QString::fromLatin1(field) << bad.at(i);
    }
    void controlCharactersInTheAccountAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        Settings settings;
        settings.host = "127.0.0.1";
        settings.port = 1; // nothing is reached: the refusal comes first
        settings.user = "u";
        settings.password = "p";
        (field == "host" ? settings.host : field == "user" ? settings.user : settings.password) = value;
        Session s;
        try {
            s.connectToHost(settings);
            QFAIL("accepted");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), ErrorKind::Local);
            // The rejected text must not appear in the message, so a bad password is never echoed.
            QVERIFY(!e.message().contains(value));
        }
    }

    // A slash and an @ in the host would change how a URL built from it reads, so connectToHost
    // must throw; no port or account is set.
    void hostsThatWouldChangeTheUrlAreRefused()
    {
        Settings settings;
        settings.host = "127.0.0.1/evil@other";
        Session s;
        QVERIFY_THROWS_EXCEPTION(Error, s.connectToHost(settings));
    }
};

// The tests need no GUI, only a core application.
QTEST_GUILESS_MAIN(tst_FtpSession)
#include "tst_FtpSession.moc"
