#pragma once

namespace zv::os {

// Platform identifiers as Windows reports them; every other system reports Other.
enum class OsPlatform : int {
    Win32s = 0,       // 16-bit Windows with the 32-bit extension
    Win32Windows = 1, // the Windows 95, 98, Me family
    Win32NT = 2,      // the NT family
    Other = -1,
};

struct OsVersion {
    OsPlatform platform = OsPlatform::Other;
    int majorVersion = 0;
    int minorVersion = 0;
};

// The running system's platform and version (on Linux: Other and the kernel's version).
OsVersion currentOsVersion();

} // namespace zv::os
