#pragma once

#include <QByteArray>
#include <QString>

namespace zvtest {

// Writes the bytes (making the folders), fails the whole test program on error; returns the path.
QString writeFile(const QString &path, const QByteArray &data);
// The file's bytes, empty when it cannot be read.
QByteArray readFile(const QString &path);

} // namespace zvtest
