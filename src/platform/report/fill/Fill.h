#pragma once

#include "platform/core/Error.h"
#include "platform/report/data/RowSource.h"
#include "platform/report/fill/PreparedReport.h"

#include <QHash>

#include <functional>

namespace zv::report {

class FunctionRegistry;

struct FillOptions {
    // The rows of each dataset, by the name expressions use (upper case not needed).
    QHash<QString, RowSource *> sources;
    // Values of the datasets' parameters, by upper-case name.
    ParameterValues parameters;
    QHash<QString, Value> variables;
    const FunctionRegistry *functions = nullptr;
    // Called after each finished page with the number of pages so far; false cancels.
    std::function<bool(int pages)> progress;
    // Called when a page is final and may be shown while the fill goes on (not on a counting
    // pass): report.page(pageIndex) reads it.
    std::function<void(const PreparedReport &report, int pageIndex)> pageReady;
    int memoryPageLimit = 64;
};

// Thrown when the progress callback cancels the fill.
class FillCancelled : public Error {
public:
    FillCancelled();
};

// Fills the report's pages from its datasets. Every expression is compiled once before the first
// row; a malformed one throws zv::Error naming its object. Rows are read once, in order.
PreparedReport fillReport(const Report &report, const FillOptions &options);

} // namespace zv::report
