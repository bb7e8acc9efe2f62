#pragma once

#include "platform/report/export/ExportFilter.h"

namespace zv::report {

// PDF through Qt's writer: texts stay text (searchable and copyable), fonts are embedded, and
// the document's title, author, subject and creator are set.
class PdfExport : public ExportFilter {
public:
    QString name() const override { return QStringLiteral("PDF"); }
    QString description() const override { return QStringLiteral("Arquivo PDF"); }
    QString defaultExtension() const override { return QStringLiteral("pdf"); }
    void exportTo(const PreparedReport &report, QIODevice &device, const Progress &progress = {}) const override;

    QString creator = QStringLiteral("Quiravel");
};

} // namespace zv::report
