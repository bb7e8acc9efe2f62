#pragma once

#include "platform/report/fill/PreparedReport.h"

#include <functional>

class QPrinter;

namespace zv::report {

// Prints the pages on a printer set up by the caller (a dialog, or defaults). False when the
// printer could not start or `progress` stopped it.
bool printReport(const PreparedReport &report, QPrinter &printer,
                 const std::function<bool(int, int)> &progress = {});

} // namespace zv::report
