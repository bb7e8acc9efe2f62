#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zv::os {

struct ModuleInfo {
    QString path;       // full file name
    QString soname;     // the name the module gives itself, if any
    QStringList needed; // libraries it requires, as recorded in the module
};

// Modules loaded into this process: the executable first, then every shared library in load
// order. With includeSystem false, libraries loaded from the operating system's library folders
// are left out, so what remains is the program and the libraries it brings along.
std::vector<ModuleInfo> loadedModules(bool includeSystem = false);

// Whether a path lies in one of the operating system's library folders.
bool isSystemLibraryPath(const QString &path);

} // namespace zv::os
