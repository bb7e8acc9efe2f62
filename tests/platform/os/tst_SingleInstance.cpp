/*
 * Tests SingleInstance, which lets one process per program name and folder hold a guard and listen
 * on a local socket, and the 53-byte EndRequest record that other processes send to ask the holder
 * to end. Record tests check the encode and decode limits. Socket tests run a blocking client on a
 * separate thread while the test's event loop serves the listener, and read back the single answer
 * byte: 1 for a flag-0 request, 0 for the others tried here. Permission tests check that the
 * runtime folder and the socket are closed to other users and that a squatted fallback in the
 * temporary folder is never used. Started with --hold, the same binary becomes a child that holds
 * the guard for the cross-process tests.
 */
#include "platform/os/SingleInstance.h"

#include "support/OtherAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <thread>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using zv::os::EndRequest;
using zv::os::SingleInstance;

namespace {

// Shared by the tests, their child holders and every SingleInstance here; the guard is keyed by
// this name together with a folder.
const QString kProgram = QStringLiteral("zvtest-instance");
// The child's exit code when an end request made it quit, so the parent can tell that apart from a
// crash or a kill.
constexpr int kEndedByRequest = 7;

// Child mode: hold the instance for a folder, say which one this is, end on request.
int holdInstance(int argc, char **argv)
{
    // argv[2] is the folder whose guard the child takes.
    QCoreApplication app(argc, argv);
    SingleInstance instance(kProgram, QString::fromLocal8Bit(argv[2]));
    QObject::connect(&instance, &SingleInstance::endRequested, &app, [] { QCoreApplication::exit(kEndedByRequest); });
    // The parent reads this first line to learn whether the child got the guard; fflush sends it
    // at once, because stdout to a pipe is buffered.
    std::printf("%s\n", instance.otherInstanceRunning() ? "second" : "first");
    std::fflush(stdout);
    // A second instance has nothing to hold and exits at once with 0.
    if (instance.otherInstanceRunning())
        return 0;
    return app.exec();
}

// Runs the blocking client off the listener's thread while the test's event loop serves it.
std::optional<quint8> ask(const QString &serverPath, const QByteArray &raw, int timeoutMs = 5000)
{
    std::optional<quint8> answer;
    std::atomic<bool> done = false;
    // The client uses blocking waits, so it runs on its own thread while the test thread spins the
    // event loop in qWaitFor, letting the listener accept and answer.
    std::thread client([&] {
        QLocalSocket s;
        s.connectToServer(serverPath);
        if (s.waitForConnected(timeoutMs)) {
            s.write(raw);
            s.waitForBytesWritten(timeoutMs);
            if (s.waitForReadyRead(timeoutMs)) {
                char c = 0;
                // Only the first byte of the reply counts; no reply leaves the optional empty.
                if (s.getChar(&c))
                    answer = quint8(c);
            }
        }
        done = true;
    });
    // The result is ignored: join waits for the thread either way, and each of its waits is
    // bounded by timeoutMs.
    [[maybe_unused]] const bool finished = QTest::qWaitFor([&] { return done.load(); }, timeoutMs + 2000);
    client.join();
    return answer;
}

std::optional<quint8> send(const QString &serverPath, const EndRequest &r)
{
    std::optional<quint8> answer;
    std::atomic<bool> done = false;
    std::thread client([&] {
        // Same pattern as ask, but through the library's own sender with a 5000 ms limit; 7000 ms
        // of event loop covers it.
        answer = zv::os::sendEndRequest(serverPath, r, 5000);
        done = true;
    });
    [[maybe_unused]] const bool finished = QTest::qWaitFor([&] { return done.load(); }, 7000);
    client.join();
    return answer;
}

} // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT

private:
    // Starts this binary in --hold mode and waits until the child has printed its first line, so
    // the caller can read "first" or "second" straight away; the QProcess belongs to the test
    // object.
    QProcess *startHolder(const QString &folder)
    {
        auto *p = new QProcess(this);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), folder});
        if (p->waitForStarted(5000))
            p->waitForReadyRead(10000);
        return p;
    }

private slots:
    void recordDecoding_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("flag");

        EndRequest r;
        r.flag = 0;
        r.first = "PROGRAMA";
        r.second = "X";
        QTest::newRow("whole record") << r.encode() << true << 0;
        // Layout of the 53 bytes: flag at 0, first text's length at 1 and its 30-byte field at 2
        // to 31, second text's length at 32 and its 20-byte field from 33; 1 + 1 + 30 + 1 + 20 =
        // 53.
        QByteArray longest(EndRequest::Size, '\0');
        longest[0] = char(9);
        longest[1] = char(30);
        longest[32] = char(20);
        // Lengths of exactly 30 and 20 are accepted, with the texts left as NULs.
        QTest::newRow("both texts at their limit") << longest << true << 9;
        // 52 bytes, one less than a record needs.
        QTest::newRow("one byte short") << r.encode().left(52) << false << 0;
        QTest::newRow("one byte long") << r.encode() + 'x' << false << 0;
        QByteArray first = r.encode();
        // A length of 31 claims more than the 30-byte field holds.
        first[1] = char(31);
        QTest::newRow("first text over 30") << first << false << 0;
        QByteArray second = r.encode();
        second[32] = char(21);
        QTest::newRow("second text over 20") << second << false << 0;
    }
    void recordDecoding()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, valid);
        QFETCH(int, flag);
        const auto decoded = EndRequest::decode(raw);
        QCOMPARE(decoded.has_value(), valid);
        if (valid)
            QCOMPARE(int(decoded->flag), flag);
    }

    void recordEncodingPlacesAndCutsTexts()
    {
        EndRequest r;
        r.flag = 3;
        // Forty bytes of first text are cut to the 30 the field holds, so the length byte reads
        // 30, not 40.
        r.first = QByteArray(40, 'a');
        r.second = "bc";
        const QByteArray raw = r.encode();
        QCOMPARE(raw.size(), 53);
        QCOMPARE(int(raw[0]), 3);
        QCOMPARE(int(raw[1]), 30);
        QCOMPARE(raw.mid(2, 30), QByteArray(30, 'a'));
        QCOMPARE(int(raw[32]), 2);
        QCOMPARE(raw.mid(33, 2), QByteArray("bc"));
        const auto back = EndRequest::decode(raw);
        QVERIFY(back);
        QCOMPARE(back->first, QByteArray(30, 'a'));
        QCOMPARE(back->second, QByteArray("bc"));
    }

    void endRequestAnswers_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");

        EndRequest r;
        r.first = "Outro";
        r.second = "Programa";
        QTest::newRow("flag 0") << r.encode() << 1 << true;
        r.flag = 1;
        QTest::newRow("flag 1") << r.encode() << 0 << false;
        r.flag = 255;
        QTest::newRow("flag 255") << r.encode() << 0 << false;
        QByteArray bad = EndRequest().encode();
        bad[1] = char(200);
        // Flag 0 would ask for an end, but a length of 200 makes the record invalid, so the answer
        // is 0 and no signal fires.
        QTest::newRow("flag 0, length byte out of range") << bad << 0 << false;
    }
    void endRequestAnswers()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, answer);
        QFETCH(bool, ends);
        QTemporaryDir folder;
        SingleInstance first(kProgram, folder.path());
        QVERIFY(first.isListening());
        QSignalSpy spy(&first, &SingleInstance::endRequested);

        // Every row, invalid ones included, must get an answer byte.
        const auto got = ask(first.serverPath(), raw);
        QVERIFY(got.has_value());
        QCOMPARE(int(*got), answer);
        // Events are processed once more so a signal delivered after the reply is counted.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), ends ? 1 : 0);
    }

    void senderGetsTheAnswer()
    {
        QTemporaryDir folder;
        SingleInstance first(kProgram, folder.path());
        QSignalSpy spy(&first, &SingleInstance::endRequested);
        // The path computed from the name and folder alone matches the live instance's, which is
        // how another process finds it.
        QCOMPARE(SingleInstance::serverPathFor(kProgram, folder.path()), first.serverPath());

        EndRequest r;
        r.flag = 2;
        // Flag 2 gets 0 and does not end the instance; flag 0 then gets 1, and only that request
        // fires the signal.
        QCOMPARE(send(first.serverPath(), r), std::optional<quint8>(0));
        r.flag = 0;
        QCOMPARE(send(first.serverPath(), r), std::optional<quint8>(1));
        QTRY_COMPARE(spy.count(), 1);
    }

    void senderWithoutInstanceGetsNoAnswer()
    {
        QTemporaryDir folder;
        // With no listener at the computed path there is no answer within 1000 ms, and no error
        // either.
        QCOMPARE(zv::os::sendEndRequest(SingleInstance::serverPathFor(kProgram, folder.path()), EndRequest(), 1000),
                 std::optional<quint8>());
    }

    void incompleteRecordIsDroppedAndServerGoesOn()
    {
        QTemporaryDir folder;
        SingleInstance first(kProgram, folder.path());
        // A 300 ms read limit lets the server drop the half record well inside the client's 1500
        // ms wait.
        first.setReadTimeout(300);
        QSignalSpy spy(&first, &SingleInstance::endRequested);
        // Half a record, then silence: no answer and no end.
        QCOMPARE(ask(first.serverPath(), QByteArray(20, '\0'), 1500), std::optional<quint8>());
        QCOMPARE(spy.count(), 0);
        // A full default record (flag 0) right afterwards still gets 1: the dropped client did not
        // jam the server.
        QCOMPARE(send(first.serverPath(), EndRequest()), std::optional<quint8>(1));
        QTRY_COMPARE(spy.count(), 1);
    }

    void channelIsClosedToOtherUsers()
    {
        QTemporaryDir folder;
        SingleInstance first(kProgram, folder.path());
        // Both the runtime folder and the socket must belong to this user and have no group or
        // other permission bits (mode & 077 == 0).
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(zv::os::runtimeFolder()).constData(), &st), 0);
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(int(st.st_mode & 077), 0);
        QCOMPARE(::stat(QFile::encodeName(first.serverPath()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 077), 0);
    }

    void peerCheck_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<uint>("peer");
        QTest::addColumn<bool>("allowed");
        const uint self = ::geteuid();
        QTest::newRow("same user") << true << self << true;
        // Any uid other than this user's is refused; root (uid 0) is allowed only when the test
        // itself runs as root, and an unknown peer is always refused.
        QTest::newRow("another user") << true << self + 1 << false;
        QTest::newRow("root asking a user") << true << 0u << (self == 0);
        QTest::newRow("unknown peer") << false << self << false;
    }
    void peerCheck()
    {
        QFETCH(bool, known);
        QFETCH(uint, peer);
        QFETCH(bool, allowed);
        const std::optional<uid_t> p = known ? std::optional<uid_t>(peer) : std::nullopt;
        QCOMPARE(zv::os::peerAllowed(p, ::geteuid()), allowed);
    }

    void peerUidComesFromTheKernel()
    {
        int fds[2];
        // A connected socket pair inside this process, so the kernel must report this same user as
        // the peer.
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        QCOMPARE(zv::os::peerUid(fds[0]), std::optional<uid_t>(::geteuid()));
        ::close(fds[0]);
        ::close(fds[1]);
        // -1 is no socket, so no uid comes back.
        QCOMPARE(zv::os::peerUid(-1), std::optional<uid_t>());
    }

    void secondInstanceSeesTheFirst()
    {
        QTemporaryDir folder, other;
        SingleInstance first(kProgram, folder.path());
        QVERIFY(!first.otherInstanceRunning());
        // A second handle for the same name and folder sees the first one and does not listen
        // itself.
        SingleInstance second(kProgram, folder.path());
        QVERIFY(second.otherInstanceRunning());
        QVERIFY(!second.isListening());
        // Another program folder is another program.
        SingleInstance elsewhere(kProgram, other.path());
        QVERIFY(!elsewhere.otherInstanceRunning());
    }

    // Without a session runtime folder another user may have made the fallback in the temporary
    // folder first: it must never be used, and the guard must not silently switch off.
    void squattedTemporaryFolderIsNeverUsed_data()
    {
        QTest::addColumn<bool>("homeUsable");
        QTest::newRow("private folder under home") << true;
        QTest::newRow("no usable home: refused") << false;
    }
    void squattedTemporaryFolderIsNeverUsed()
    {
        QFETCH(bool, homeUsable);
        QTemporaryDir tmp, home, folder;
        // 01777 makes a world-writable sticky folder like /tmp, where any user may create entries.
        QCOMPARE(::chmod(QFile::encodeName(tmp.path()).constData(), 01777), 0);
        const QString squatted = tmp.path() + QStringLiteral("/zv-runtime-") + QString::number(::geteuid());
        // Qt's own fallback name too.
        const QString squattedQt = tmp.path() + QStringLiteral("/runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
        // The other account creates both possible fallback folders first, open to everyone, before
        // this user can.
        const auto made = zvtest::runAsOther(QStringLiteral("mkdir"), {QStringLiteral("-m"), QStringLiteral("0777"), squatted, squattedQt});
        QVERIFY2(made.exitCode == 0, made.output.constData());

        // The scope guard restores the environment even when a check fails and returns early; an
        // old value that was empty is unset rather than set to empty.
        const QByteArray oldXdg = qgetenv("XDG_RUNTIME_DIR"), oldTmp = qgetenv("TMPDIR"), oldHome = qgetenv("HOME");
        const auto restore = qScopeGuard([&] {
            for (const auto &[name, value] : {std::pair{"XDG_RUNTIME_DIR", oldXdg}, {"TMPDIR", oldTmp}, {"HOME", oldHome}}) {
                if (value.isEmpty())
                    qunsetenv(name);
                else
                    qputenv(name, value);
            }
        });
        // With XDG_RUNTIME_DIR unset the fallback path is forced; TMPDIR points at the squatted
        // folder, and HOME at a private folder or at /.
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        qputenv("HOME", homeUsable ? home.path().toLocal8Bit() : QByteArray("/"));

        if (homeUsable) {
            const QString dir = zv::os::runtimeFolder();
            // With a usable home, the runtime folder becomes .cache/zv-runtime under it, owned by
            // this user and closed to others.
            QCOMPARE(dir, home.path() + QStringLiteral("/.cache/zv-runtime"));
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(dir).constData(), &st), 0);
            QCOMPARE(st.st_uid, ::geteuid());
            QCOMPARE(int(st.st_mode & 077), 0);
            SingleInstance first(kProgram, folder.path());
            QVERIFY(first.isListening());
            SingleInstance second(kProgram, folder.path());
            QVERIFY(second.otherInstanceRunning());
            QCOMPARE(send(first.serverPath(), EndRequest()), std::optional<quint8>(1));
        } else {
            // With HOME at / there is no private place: runtimeFolder warns about the foreign
            // folder and returns empty, and SingleInstance warns again and runs without listening.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("belongs to another user")));
            QCOMPARE(zv::os::runtimeFolder(), QString());
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("belongs to another user")));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("guard disabled")));
            SingleInstance first(kProgram, folder.path());
            QVERIFY(!first.isListening());
        }
        // Nothing of this user went into the other user's folder.
        for (const QString &d : {squatted, squattedQt})
            QCOMPARE(QDir(d).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void firstInstanceInAnotherProcessEndsOnRequest()
    {
        QTemporaryDir folder;
        QProcess *holder = startHolder(folder.path());
        QCOMPARE(holder->readLine().trimmed(), QByteArray("first"));

        {
            SingleInstance second(kProgram, folder.path());
            QVERIFY(second.otherInstanceRunning());
            // The holder's lock stays valid however old it gets.
            const QByteArray lock = QFile::encodeName(second.lockFilePath());
            // Access and modification times both set 7200 s into the past: a lock this old must
            // still count as held while its holder lives.
            struct timeval old[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
            QCOMPARE(::utimes(lock.constData(), old), 0);
            SingleInstance third(kProgram, folder.path());
            QVERIFY(third.otherInstanceRunning());
        }

        EndRequest r;
        r.flag = 0;
        // The child answers 1 at the path computed for the folder, and should then exit with
        // kEndedByRequest.
        QCOMPARE(send(SingleInstance::serverPathFor(kProgram, folder.path()), r), std::optional<quint8>(1));
        // It may have ended already, so wait on its state rather than on waitForFinished.
        QTRY_VERIFY_WITH_TIMEOUT(holder->state() == QProcess::NotRunning, 5000);
        QCOMPARE(holder->exitStatus(), QProcess::NormalExit);
        QCOMPARE(holder->exitCode(), kEndedByRequest);

        // Once the holder has ended, the guard is free again.
        SingleInstance next(kProgram, folder.path());
        QVERIFY(!next.otherInstanceRunning());
    }

    void deadHoldersGuardIsTakenOver()
    {
        QTemporaryDir folder;
        QProcess *holder = startHolder(folder.path());
        QCOMPARE(holder->readLine().trimmed(), QByteArray("first"));
        // kill ends the holder without any cleanup, leaving its lock and socket file behind.
        holder->kill();
        QTRY_VERIFY_WITH_TIMEOUT(holder->state() == QProcess::NotRunning, 5000);

        SingleInstance next(kProgram, folder.path());
        QVERIFY(!next.otherInstanceRunning());
        // The dead holder's socket file does not keep the channel shut.
        QVERIFY(next.isListening());
        QSignalSpy spy(&next, &SingleInstance::endRequested);
        QCOMPARE(send(next.serverPath(), EndRequest()), std::optional<quint8>(1));
        QTRY_COMPARE(spy.count(), 1);
    }
};

// Exactly "--hold <folder>" turns the binary into a holder child; otherwise it runs the tests. The
// check comes before QCoreApplication is built, so the child builds its own.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return holdInstance(argc, argv);
    QCoreApplication app(argc, argv);
    tst_SingleInstance t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_SingleInstance.moc"
