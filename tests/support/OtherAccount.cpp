/*
 * Creates and uses a second local account for tests. run starts a process with its output and
 * errors merged and bounded waits. otherAccount makes sure the account exists, once per process.
 * runAs wraps the program in setpriv, so it runs under the account's user and group ids. The read
 * and write probes try the access as that account and judge it only by the exit code.
 */
#include "support/OtherAccount.h"

#include <QProcess>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace zvtest {

namespace {
const QString kName = QStringLiteral("zvoutro");

CommandResult run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    CommandResult r;
    // A program that does not start within 10 s yields exitCode -1 and no output.
    if (!p.waitForStarted(10000))
        return r;
    // Closing its input gives a program that reads standard input end-of-file at once, instead of
    // leaving it waiting until the 60 s limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash counts as -1, so every caller's `== 0` check treats it as failure.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = p.readAll();
    return r;
}
} // namespace

QString otherAccount()
{
    static bool ready = false;
    if (ready)
        return kName;
    // `id -u` exits non-zero when no such account exists.
    if (run(QStringLiteral("id"), {QStringLiteral("-u"), kName}).exitCode != 0) {
        const auto r = run(QStringLiteral("useradd"),
                           {QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                            QStringLiteral("/usr/sbin/nologin"), kName});
        // A failed useradd is fatal only if the account is still absent, so an account that
        // appeared meanwhile still counts.
        if (r.exitCode != 0 && run(QStringLiteral("id"), {QStringLiteral("-u"), kName}).exitCode != 0)
            qFatal("cannot create the second test account: %s", r.output.constData());
    }
    ready = true;
    return kName;
}

CommandResult runAs(const QString &account, const QString &program, const QStringList &args)
{
    // --init-groups also takes the account's supplementary groups, and `--` keeps arguments that
    // begin with a dash away from setpriv's own options.
    QStringList full{QStringLiteral("--reuid=") + account, QStringLiteral("--regid=") + account,
                     QStringLiteral("--init-groups"), QStringLiteral("--"), program};
    full += args;
    return run(QStringLiteral("setpriv"), full);
}

CommandResult runAsOther(const QString &program, const QStringList &args)
{
    return runAs(otherAccount(), program, args);
}

void giveToOther(const QString &path)
{
    const passwd *pw = ::getpwnam(otherAccount().toLocal8Bit().constData());
    // lchown changes a link itself, not the file it points to.
    if (!pw || ::lchown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0)
        qFatal("cannot hand %s to the second test account", qPrintable(path));
}

bool otherCanRead(const QString &path)
{
    // cat exits 0 only when it could open and read the whole file.
    return runAsOther(QStringLiteral("/bin/cat"), {path}).exitCode == 0;
}

bool otherCanWriteInto(const QString &folder)
{
    const QString probe = folder + QStringLiteral("/.zvoutro-probe");
    const bool ok = runAsOther(QStringLiteral("/usr/bin/touch"), {probe}).exitCode == 0;
    // The probe is removed whether or not touch made it.
    QFile::remove(probe);
    return ok;
}

} // namespace zvtest
