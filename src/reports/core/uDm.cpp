#include "reports/core/uDm.h"

Tdm::Tdm()
{
    frxPDFExport1.creator = QStringLiteral("Quiravel");
}

Tdm &Tdm::dm()
{
    static Tdm modulo;
    return modulo;
}

QList<const zv::report::ExportFilter *> Tdm::Filtros() const
{
    return {&frxPDFExport1};
}

const zv::report::ExportFilter *Tdm::FiltroDoFormato(const QString &formato) const
{
    for (const zv::report::ExportFilter *f : Filtros())
        if (f->defaultExtension().compare(formato, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}
