#pragma once

#include <QString>

namespace zv::os {

// Gives `to` the owner and group of `from` (a copy stays usable by the account that owned the
// original). False when the system refuses, e.g. without the right to give files away.
bool copyOwnership(const QString &from, const QString &to);
// Moves `from` onto `to` in one step, replacing `to` when it exists.
bool replaceFile(const QString &from, const QString &to);
// The effective user id of this process.
uint currentUserId();

} // namespace zv::os
