#pragma once

#include "platform/report/export/ExportFilter.h"

#include <memory>
#include <vector>

namespace zv::report {

// The export filters a program offers, in registration order.
void registerExportFilter(std::shared_ptr<ExportFilter> filter);
void unregisterExportFilter(const ExportFilter *filter);
const std::vector<std::shared_ptr<ExportFilter>> &exportFilters();

// The name a dot-matrix printer filter carries; previews leave it out of their export menus.
inline constexpr const char *kDotMatrixFilterName = "DotMatrix";

} // namespace zv::report
