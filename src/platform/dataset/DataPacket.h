#pragma once

#include <QByteArray>

namespace zv::data {

class DataSet;

// The client-dataset XML data packet. Reading fills the dataset with the packet's fields (or
// checks them against the dataset's own), rows and change log; throws zv::Error for anything
// that is not a readable packet.
void readPacket(const QByteArray &bytes, DataSet &ds);
// Writes the dataset with its pending change log.
QByteArray writePacket(const DataSet &ds);

} // namespace zv::data
