#include "platform/report/print/Printing.h"

#include "platform/report/render/PageRenderer.h"

#include <QPrinter>

namespace zv::report {

bool printReport(const PreparedReport &report, QPrinter &printer, const std::function<bool(int, int)> &progress)
{
    printer.setFullPage(true);
    if (!report.title.isEmpty())
        printer.setDocName(report.title);
    // The range the print dialog was left with, in pages counted from 1.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        return PageRenderer(report).paintAll(printer, progress, printer.fromPage() - 1,
                                             printer.toPage() > 0 ? printer.toPage() - 1 : -1);
    return PageRenderer(report).paintAll(printer, progress);
}

} // namespace zv::report
