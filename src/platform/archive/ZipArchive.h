#pragma once

#include "platform/core/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zv::archive {

// Failures of the archive layer; the message is the library's text.
class Error : public zv::Error {
public:
    using zv::Error::Error;
};

// One file to pack: where it is read from and the name it gets inside the archive. The source is
// opened without following a link at its last component (give a link's resolved target) and
// must be a regular file; with `owner` set, it must also belong to that user id.
struct Entry {
    QString sourcePath;
    QString storedName;
    qint64 owner = -1;
};

enum class EventKind {
    Adding,       // a file is being added
    Extracting,   // an entry has been written to disk
    NothingFound, // there was nothing to add
};

struct Event {
    EventKind kind;
    QString name; // stored name (adding) or written file name (extracting)
};

// Byte progress of the running operation: bytes actually read from the sources while packing,
// bytes written while extracting.
struct Progress {
    QString itemName;
    qint64 itemSize = 0;
    qint64 itemDone = 0;
    qint64 totalSize = 0;
    qint64 totalDone = 0;
    int itemPercent() const;
    int totalPercent() const;
};

struct VerifyResult {
    bool ok = false;
    QString problem; // empty when ok
};

// The archive was written but did not read back complete.
class TestFailed : public Error {
public:
    using Error::Error;
};

// ZIP packing, checking and flat extraction. One operation at a time per object; handlers are
// called on the caller's thread from inside the operation (the place to process window events).
class ZipArchive {
public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    void setDeflateLevel(int level); // 1..9, default 6
    // Extensions (without dot, any case) whose files are stored without compression.
    void setStoredExtensions(const QStringList &extensions);
    void setEventHandler(std::function<void(const Event &)> handler);
    void setProgressHandler(std::function<void(const Progress &)> handler);

    // Asks the running operation to stop; it then throws Error.
    void cancel();
    bool isBusy() const;

    // Writes a new archive holding exactly these files (its folder is made when missing). It is
    // built in a private staging folder beside archivePath, read back (verify) and only then
    // renamed to archivePath, owner-only; what stood there is never opened. A link, a folder or
    // another user's file at archivePath is refused (UnsafeTarget, before any work); an own
    // earlier archive is replaced. Returns the number of files; 0 with a NothingFound event when
    // the list is empty. Throws Error (TestFailed when the read-back fails), leaving archivePath
    // as it was.
    int create(const QString &archivePath, const QList<Entry> &entries);

    // Stored names of all entries, in archive order.
    static QStringList entryNames(const QString &archivePath);

    // Reads every entry back (checking its CRC) and checks that every expected name is present.
    static VerifyResult verify(const QString &archivePath, const QStringList &expectedNames);

    // Writes every file entry directly into folder under the last component of its stored name
    // (folders, drive letters and "..", with either slash, are dropped), replacing existing
    // files and links (never following them). The files are owner-only. Returns the number of
    // files written. Throws Error on any failure.
    int extractFlat(const QString &archivePath, const QString &folder);

    // The file name an entry gets from extractFlat; empty for entries that are not files.
    static QString flatName(const QString &storedName);

    struct Private; // opaque; public only so that the library's sources can reach it

private:
    std::unique_ptr<Private> d;
};

} // namespace zv::archive
