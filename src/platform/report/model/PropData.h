#pragma once

#include "platform/report/model/Report.h"

#include <QByteArray>
#include <QStringView>

namespace zv::report {

// Version-4 layouts keep some lists in "PropData" attributes: the hex text of a binary property
// stream (a property name, then a tagged value, repeated; tag 0 ends a list).
struct PropDataContent {
    QList<DataSetReference> dataSets;
    QList<Variable> variables;
};

// Reads the report's stream. Damaged streams give what could be read before the damage.
PropDataContent decodeReportPropData(QStringView hex);

// The image bytes (BMP, JPEG or PNG) inside a picture's stream; empty when none is found.
QByteArray imageFromPictureData(QStringView hex);

// Reads an attribute fragment such as ` DataSet="X" DataSetName="Y"`.
XmlAttributes parseAttributeFragment(QStringView fragment);

} // namespace zv::report
