#pragma once

#include "platform/report/expr/Value.h"
#include "platform/report/model/Report.h"

namespace zv::report {

// The text of a value under an object's display format:
//  numeric: "%W.Pn" (grouped), "%W.Pf" (fixed), "%W.Pm" (money), "%d", "%g", or a picture
//           such as "#,##0.00";
//  date-time: a picture such as "dd/mm/yyyy hh:nn";
//  boolean: "false text,true text";
//  text (or an empty format string): the value's plain text.
// Values that do not suit the format (text under a numeric format) keep their plain text.
QString formatValue(const Value &value, const DisplayFormat &format,
                    const RegionalSettings &settings = RegionalSettings::current());

} // namespace zv::report
