#pragma once

#include <QChar>
#include <QString>

namespace zv::os {

// Drive letters have no meaning on every platform. On Linux "C" stands for the root file system
// and any other letter for a volume mounted at /mnt/<letter> or /media/<user>/<LETTER>.
QString driveRoot(QChar letter);
// True when the drive's volume is mounted and answers a size query.
bool driveReady(QChar letter);

} // namespace zv::os
