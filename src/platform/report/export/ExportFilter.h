#pragma once

#include "platform/core/Error.h"
#include "platform/report/fill/PreparedReport.h"

#include <QString>

#include <functional>

class QIODevice;

namespace zv::report {

// One way of writing prepared pages out (PDF, spreadsheets, ...). Filters throw zv::Error with
// a user text on failure.
class ExportFilter {
public:
    // Pages done and total; false cancels the export.
    using Progress = std::function<bool(int done, int total)>;

    virtual ~ExportFilter() = default;
    virtual QString name() const = 0;
    virtual QString description() const = 0;
    virtual QString defaultExtension() const = 0; // without the dot
    virtual void exportTo(const PreparedReport &report, QIODevice &device, const Progress &progress = {}) const = 0;

    // Writes a temporary file next to `path` and renames it over `path` only when everything was
    // written, so the chosen name never holds a half-written file.
    void exportToFile(const PreparedReport &report, const QString &path, const Progress &progress = {}) const;
};

// Thrown when the progress callback cancels an export.
class ExportCancelled : public Error {
public:
    ExportCancelled();
};

} // namespace zv::report
