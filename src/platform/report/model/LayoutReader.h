#pragma once

#include "platform/report/model/Report.h"

#include <QByteArray>

namespace zv::report {

// Reads an XML layout document. Attributes and elements the model does not know are kept in
// the items' Preserved parts. Throws zv::Error when the bytes are not a layout.
Report readLayout(const QByteArray &bytes);

// Bytes that are not valid UTF-8 are taken as Windows-1252 and re-encoded, so that layouts with
// raw code-page bytes in their attributes can be parsed. Valid UTF-8 comes back unchanged.
QByteArray repairUtf8(const QByteArray &bytes);

// Reads a number written with either decimal separator ("22.67718", "-1,27E-15"); 0 when empty
// or malformed.
double parseLayoutNumber(QStringView text);

} // namespace zv::report
