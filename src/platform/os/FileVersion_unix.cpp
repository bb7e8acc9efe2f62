#include "platform/os/FileVersion.h"

#ifndef Q_OS_WIN

#include <QFile>
#include <QFileInfo>

namespace zv::os {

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
    return findFileVersionStamp(static_cast<QIODevice &>(file));
}

} // namespace zv::os

#endif
