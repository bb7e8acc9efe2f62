/*
 * Reads a file's version from its Windows version resource. It asks for the resource size, loads
 * the resource into a buffer, then takes the fixed file information of the root block.
 */
#include "platform/os/FileVersion.h"

#ifdef Q_OS_WIN

#include <qt_windows.h>

#include <memory>

#ifdef _MSC_VER
#pragma comment(lib, "version.lib")
#endif

namespace zv::os {

// The fixed file information of the file's version resource.
std::optional<FileVersion> readFileVersion(const QString &path)
{
    const std::wstring name = path.toStdWString();
    DWORD handle = 0;
    // Zero means the file has no version resource or cannot be read.
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
    if (size == 0)
        return std::nullopt;
    auto buffer = std::make_unique<char[]>(size);
    if (!GetFileVersionInfoW(name.c_str(), 0, size, buffer.get()))
        return std::nullopt;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    // The "\\" query returns the fixed block. The length check keeps a short block from being read
    // past its end.
    if (!VerQueryValueW(buffer.get(), L"\\", reinterpret_cast<void **>(&fixed), &length) || !fixed
        || length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    // Each 32-bit field holds two numbers, high word first: MS gives major and minor, LS gives
    // release and build.
    return FileVersion{HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                       HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
}

} // namespace zv::os

#endif
