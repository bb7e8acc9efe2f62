/*
 * Builds a list fixture whose rows are made on demand. The constructor gives source a callback for
 * NOME and VALOR, reads the layout fixture into report, and binds source to the dataset Q1 in
 * options, ready to hand to the fill.
 */
#pragma once

#include "platform/report/data/RowSource.h"
#include "platform/report/fill/Fill.h"
#include "platform/report/model/LayoutReader.h"

#include <QFile>

namespace zvtest {

// The list fixture over generated rows "Cliente N": about 47 rows a page.
struct GeneratedListReport {
    explicit GeneratedListReport(qint64 rows)
        : source({QStringLiteral("NOME"), QStringLiteral("VALOR")},
                 [rows](qint64 row, std::vector<zv::report::Value> &values) {
                     // Row indices start at 0: with rows 3, rows 0 to 2 give Cliente 1 to Cliente
                     // 3 with values 0 to 2, and row 3 ends the data.
                     if (row >= rows)
                         return false;
                     values = {zv::report::Value::fromText(QStringLiteral("Cliente %1").arg(row + 1)),
                               zv::report::Value::fromInteger(row)};
                     return true;
                 })
    {
        QFile f(QStringLiteral(ZV_FIXTURES_DIR "/report-list-with-sums.fr3"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("missing fixture report-list-with-sums.fr3");
        report = zv::report::readLayout(f.readAll());
        options.sources = {{QStringLiteral("Q1"), &source}};
    }
    zv::report::GeneratedRowSource source;
    zv::report::Report report;
    zv::report::FillOptions options;
};

} // namespace zvtest
