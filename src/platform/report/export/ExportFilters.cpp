/*
 * Keeps one process-wide list of shared filter pointers in a function-local static, appending on
 * registration. Unregistering by raw pointer removes each entry that holds that object.
 */
#include "platform/report/export/ExportFilters.h"

#include <algorithm>

namespace zv::report {

namespace {
std::vector<std::shared_ptr<ExportFilter>> &registry()
{
    static std::vector<std::shared_ptr<ExportFilter>> filters;
    return filters;
}
} // namespace

void registerExportFilter(std::shared_ptr<ExportFilter> filter) { registry().push_back(std::move(filter)); }

void unregisterExportFilter(const ExportFilter *filter)
{
    auto &r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [filter](const auto &f) { return f.get() == filter; }), r.end());
}

const std::vector<std::shared_ptr<ExportFilter>> &exportFilters() { return registry(); }

} // namespace zv::report
