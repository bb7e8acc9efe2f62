/*
 * Lists the modules loaded into this process by walking the loader's program headers with
 * dl_iterate_phdr. For each module, visit fills a ModuleInfo with its path. readDynamic then takes
 * the needed libraries and the soname from the module's dynamic section. Results gather in a
 * Collect on the caller's stack. The first module is the executable and is named by Qt's
 * application path; later ones are named by the loader's name.
 */
#include "platform/os/Modules.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <elf.h>
#include <link.h>

namespace zv::os {

namespace {

struct Collect {
    std::vector<ModuleInfo> modules;
    bool includeSystem = false;
};

// Reads DT_NEEDED and DT_SONAME from a loaded module's dynamic section.
void readDynamic(const dl_phdr_info *info, ModuleInfo &m)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_DYNAMIC)
            continue;
        // Segment addresses are relative to the module's load base, dlpi_addr.
        const auto *dyn = reinterpret_cast<const ElfW(Dyn) *>(info->dlpi_addr + ph.p_vaddr);
        const char *strtab = nullptr;
        // This first pass only finds the string table, because DT_NEEDED and DT_SONAME hold
        // offsets into it and may come earlier in the section.
        for (const ElfW(Dyn) *d = dyn; d->d_tag != DT_NULL; ++d) {
            if (d->d_tag == DT_STRTAB)
                strtab = reinterpret_cast<const char *>(d->d_un.d_ptr);
        }
        if (!strtab)
            return;
        // The loader has already relocated DT_STRTAB to an absolute address on glibc; a small
        // value means an offset into the module instead.
        if (reinterpret_cast<ElfW(Addr)>(strtab) < info->dlpi_addr)
            strtab = reinterpret_cast<const char *>(info->dlpi_addr + reinterpret_cast<ElfW(Addr)>(strtab));
        for (const ElfW(Dyn) *d = dyn; d->d_tag != DT_NULL; ++d) {
            if (d->d_tag == DT_NEEDED)
                m.needed << QString::fromLocal8Bit(strtab + d->d_un.d_val);
            else if (d->d_tag == DT_SONAME)
                m.soname = QString::fromLocal8Bit(strtab + d->d_un.d_val);
        }
        return;
    }
}

int visit(dl_phdr_info *info, size_t, void *data)
{
    auto *c = static_cast<Collect *>(data);
    ModuleInfo m;
    // The executable is never skipped, so an empty list means this is the first callback: the main
    // program.
    const bool isExecutable = c->modules.empty();
    if (isExecutable) {
        m.path = QCoreApplication::applicationFilePath();
    } else {
        if (!info->dlpi_name || !*info->dlpi_name)
            return 0;
        const QFileInfo fi(QString::fromLocal8Bit(info->dlpi_name));
        if (!fi.exists())
            return 0; // the vDSO is named but is no file
        m.path = fi.absoluteFilePath();
        if (!c->includeSystem && isSystemLibraryPath(m.path))
            return 0;
    }
    readDynamic(info, m);
    c->modules.push_back(std::move(m));
    return 0;
}

} // namespace

bool isSystemLibraryPath(const QString &path)
{
    static const char *const roots[] = {"/lib/", "/lib32/", "/lib64/", "/libx32/", "/usr/lib/", "/usr/lib32/",
                                        "/usr/lib64/", "/usr/libx32/"};
    // Symlinks are resolved, so a library reached through a link is judged by where it really
    // lies. A missing file gives an empty canonical path, so the given path is used instead.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString p = canonical.isEmpty() ? path : canonical;
    for (const char *r : roots) {
        if (p.startsWith(QLatin1String(r)))
            return true;
    }
    return false;
}

std::vector<ModuleInfo> loadedModules(bool includeSystem)
{
    Collect c;
    c.includeSystem = includeSystem;
    dl_iterate_phdr(&visit, &c);
    // A callback returning 0 lets dl_iterate_phdr visit every module.
    return std::move(c.modules);
}

} // namespace zv::os
