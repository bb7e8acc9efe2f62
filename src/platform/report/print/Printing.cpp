#include "platform/report/print/Printing.h"

#include "platform/report/render/PageRenderer.h"

#include <QPrinter>

namespace zv::report {

bool printReport(const PreparedReport &report, QPrinter &printer, const std::function<bool(int, int)> &progress)
{
    printer.setFullPage(true);
    if (!report.title.isEmpty())
        printer.setDocName(report.title);
    return PageRenderer(report).paintAll(printer, progress);
}

} // namespace zv::report
