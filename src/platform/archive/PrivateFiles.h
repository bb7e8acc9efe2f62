#pragma once

#include "platform/archive/ZipArchive.h"

#include <QRegularExpression>
#include <QString>

namespace zv::archive {

// What a path names, links followed, plus whether the path itself is a link.
struct PathFacts {
    enum class Kind { Missing, Regular, Folder, Other };
    Kind kind = Kind::Missing; // of the target when the path is a link; Other: FIFO, socket, device
    bool link = false;
    uint owner = 0;            // user id of the target
    QString target;            // canonical path of the target; empty when missing
};
PathFacts pathFacts(const QString &path);

// The effective user id of this process.
uint currentUser();

// What stands at a path that is about to be replaced.
enum class TargetState {
    Missing,    // nothing there
    OwnFile,    // a regular file of this process's user
    Link,       // a symbolic link, whatever it points at
    NotAFile,   // a folder, FIFO, socket or device
    OthersFile, // a regular file of another user
};
// Looks at the path itself (lstat): a link is reported as a link, never followed.
TargetState inspectTarget(const QString &path);

// A replacement refused because of what stands at the target.
class UnsafeTarget : public Error {
public:
    UnsafeTarget(const QString &path, TargetState state);
    const QString &path() const { return m_path; }
    TargetState state() const { return m_state; }

private:
    QString m_path;
    TargetState m_state;
};

// A file being made for `target`: it is written inside a folder "<target>.XXXXXX" beside the
// target, created exclusively with mode 0700 and locked while this object lives, so that no other
// user can reach the data while it is incomplete and a later cleanup can tell a live one from a
// leftover. The folder goes with this object; commit() first moves the file over the target.
class StagedFile {
public:
    explicit StagedFile(const QString &target); // throws Error
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Where to write the file.
    QString path() const { return m_path; }
    // Makes the written file owner-only (0600) and renames it over the target, which may only be
    // missing or a regular file of this user (else UnsafeTarget; nothing is touched).
    void commit();

private:
    QString m_target;
    QString m_folder;
    QString m_path;
    int m_lock = -1;
};

// Copies source to target through a StagedFile: the copy is owner-only and appears under the
// target's name complete or not at all; a link, folder or another user's file at the target is
// refused (UnsafeTarget) and left as it is. Other failures throw Error.
void copyPrivately(const QString &source, const QString &target);

// Removes leftovers of interrupted runs from folder: entries named "<name>.XXXXXX" whose <name>
// matches `names` (the whole name), owned by this user, and not held by a live StagedFile; the
// staging folders go with their contents. Returns how many were removed.
int removeStaleTemporaries(const QString &folder, const QRegularExpression &names);

// Creates the folder exclusively (nothing may stand there, not even a link), mode 0700.
bool makePrivateFolder(const QString &path);
// Creates a fresh folder "<prefix>XXXXXX" with mode 0700; empty when it cannot.
QString makeUniquePrivateFolder(const QString &prefix);

// Gives the named group access to path: group ownership, then `mode` (octal, for example 0640).
// Nothing changes when the group does not exist or this user may not hand the path to it. Never
// follows a link.
enum class ShareResult { Shared, NoSuchGroup, NotAllowed };
ShareResult shareWithGroup(const QString &path, const QString &group, uint mode);

} // namespace zv::archive
