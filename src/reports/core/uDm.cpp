/*
 * Holds the export filters in one static module that registers them with the report engine while
 * it exists. It unregisters them when it is destroyed at program exit.
 */
#include "reports/core/uDm.h"

#include "platform/report/export/ExportFilters.h"

#include <memory>

Tdm::Tdm()
{
    frxPDFExport1.creator = QStringLiteral("Quiravel");
    // The registry shares the filters without owning them: they live as long as this module.
    for (const zv::report::ExportFilter *f : Filtros())
        zv::report::registerExportFilter(
            std::shared_ptr<zv::report::ExportFilter>(const_cast<zv::report::ExportFilter *>(f), [](auto *) {}));
}

Tdm::~Tdm()
{
    for (const zv::report::ExportFilter *f : Filtros())
        zv::report::unregisterExportFilter(f);
}

Tdm &Tdm::dm()
{
    // Built on the first call and destroyed at exit, which runs the unregistering destructor.
    static Tdm modulo;
    return modulo;
}

QList<const zv::report::ExportFilter *> Tdm::Filtros() const
{
    // The single source for both the export menus and FiltroDoFormato.
    return {&frxPDFExport1};
}

const zv::report::ExportFilter *Tdm::FiltroDoFormato(const QString &formato) const
{
    for (const zv::report::ExportFilter *f : Filtros())
        if (f->defaultExtension().compare(formato, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}
