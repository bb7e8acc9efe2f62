#pragma once

#include "platform/report/model/Report.h"

#include <QByteArray>

namespace zv::report {

// Writes a report as an XML layout document (UTF-8), with the attributes and elements that were
// preserved on reading.
QByteArray writeLayout(const Report &report);

} // namespace zv::report
