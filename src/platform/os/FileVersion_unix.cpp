#include "platform/os/FileVersion.h"

#ifndef Q_OS_WIN

#include <QFile>
#include <QFileInfo>

namespace zv::os {

namespace {

// Longest marker: prefix, four five-digit numbers, three dots and the closing byte.
constexpr qint64 kOverlap = 64;
constexpr qint64 kChunk = 1 << 20;

// For files the system will not map: read in chunks that overlap by more than one marker.
std::optional<FileVersion> scanInChunks(QFile &file)
{
    QByteArray buffer;
    QByteArray tail;
    while (true) {
        buffer = file.read(kChunk);
        if (buffer.isEmpty())
            return std::nullopt;
        const QByteArray window = tail + buffer;
        if (auto v = findFileVersionStamp(window))
            return v;
        tail = window.right(kOverlap);
    }
}

} // namespace

std::optional<FileVersion> readFileVersion(const QString &path)
{
    const QFileInfo info(path);
    // Only regular files: a device or a pipe could be endless.
    if (!info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return std::nullopt;
    // Mapping avoids copying a large executable into memory on every call.
    if (uchar *data = file.map(0, file.size())) {
        const auto v = findFileVersionStamp(
            QByteArrayView(reinterpret_cast<const char *>(data), file.size()));
        file.unmap(data);
        return v;
    }
    return scanInChunks(file);
}

} // namespace zv::os

#endif
