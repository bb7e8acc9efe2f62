#pragma once

#include <QString>
#include <QStringList>

// A second local account for tests that check what another user of the machine can reach.
// The suite runs as root in CI; the account is made on first use and left for later runs.
namespace zvtest {

struct CommandResult {
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

// The account's name, creating it (no home, no login shell) when it does not exist yet.
// Fails the test program when it cannot be created, so a test never passes without it.
QString otherAccount();
// Runs `program args` as the other account (setpriv, no shell between) and waits at most 60 s.
CommandResult runAsOther(const QString &program, const QStringList &args);
// Hands a file, folder or link (not its target) over to the other account, as if that user had
// made it; fails the test program when it cannot.
void giveToOther(const QString &path);
// Runs `program args` as the given local account and waits at most 60 s.
CommandResult runAs(const QString &account, const QString &program, const QStringList &args);
// True when the other account may open the file for reading (checked by really opening it).
bool otherCanRead(const QString &path);
// True when the other account may create a file in `folder`.
bool otherCanWriteInto(const QString &folder);

} // namespace zvtest
