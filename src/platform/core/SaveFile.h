#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

namespace zv {

// Replaces the file at `path` with `bytes` in one step: a new file beside it, every write
// checked, flushed to disk, then renamed over the old one. On any failure the old file stays as
// it was and no temporary file is left. An existing file keeps its permissions and (where the
// process may set it) its owner and group; a new file is readable and writable by its owner only.
// False with the reason in `error` when the file could not be written.
bool trySaveFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// The same, throwing zv::Error ("Cannot create file ...") on failure.
void saveFile(const QString &path, const QByteArray &bytes);

// Removes what an interrupted save of `path` left beside it ("<name>.XXXXXX"): regular files of
// this user not changed for `minAge` (younger ones may belong to a save under way). Returns the
// names removed.
QStringList removeStaleSaveFiles(const QString &path, std::chrono::seconds minAge = std::chrono::minutes(1));

} // namespace zv
