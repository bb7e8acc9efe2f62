#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

#include <optional>

namespace zv::os {

// The four 16-bit numbers of a program file's version.
struct FileVersion {
    quint16 major = 0;
    quint16 minor = 0;
    quint16 release = 0;
    quint16 build = 0;

    // "major.minor.release.build" in decimal, without leading zeros.
    QString toString() const;
    friend bool operator==(const FileVersion &, const FileVersion &) = default;
};

// The version a program file carries, or nothing when the file has none or cannot be read.
// On Linux the executable holds a marker "\x01ZvFileVersion:A.B.C.D\x01" stamped by the build;
// on Windows the version resource is read.
std::optional<FileVersion> readFileVersion(const QString &path);

// The first well-formed version marker in bytes. Occurrences of the marker's prefix that are not
// followed by four numbers (0..65535) and the closing byte are skipped: the reader's own search
// text sits in every binary that links it.
std::optional<FileVersion> findFileVersionStamp(QByteArrayView bytes);

// The same search over a device read in chunks, for files that cannot be mapped into memory.
std::optional<FileVersion> findFileVersionStamp(QIODevice &device);

// The marker text for a version, as the build stamps it (for tools and tests).
QByteArray fileVersionStamp(const FileVersion &version);

} // namespace zv::os
