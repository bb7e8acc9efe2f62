#pragma once

#include "platform/report/export/PdfExport.h"

#include <QList>

// The export filters, one per output format, created once at program start and registered with
// the engine, so the preview windows offer the same ones in their export menus.
class Tdm {
public:
    Tdm();
    ~Tdm();
    Tdm(const Tdm &) = delete;
    Tdm &operator=(const Tdm &) = delete;
    static Tdm &dm(); // the program's one data module

    zv::report::PdfExport frxPDFExport1;
    QString AssuntoPDF = QStringLiteral("Quiravel PDF export");

    // The filters the export menus list, in menu order.
    QList<const zv::report::ExportFilter *> Filtros() const;
    // The filter for a format name ("pdf"); null when the format is unknown.
    const zv::report::ExportFilter *FiltroDoFormato(const QString &formato) const;
};
