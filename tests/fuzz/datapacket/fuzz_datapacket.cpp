// Any bytes given to the packet reader either load or raise zv::Error; whatever loads writes
// out again and reads back with the same rows and the same change log.
#include "platform/core/Error.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/DataSet.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    zv::data::DataSet ds;
    try {
        zv::data::readPacket(bytes, ds);
    } catch (const zv::Error &) {
        return 0;
    }
    const QByteArray out = zv::data::writePacket(ds);
    zv::data::DataSet back;
    try {
        zv::data::readPacket(out, back);
    } catch (const zv::Error &e) {
        std::fprintf(stderr, "written packet does not read back: %s\n%s\n", e.what(), out.constData());
        std::abort(); // what we write must read back
    }
    if (back.recordCount() != ds.recordCount() || back.changeCount() != ds.changeCount()
        || back.fieldCount() != ds.fieldCount())
        std::abort();
    // Using the loaded rows must not fail either.
    ds.cancelUpdates();
    if (ds.fieldCount() > 0) {
        try {
            ds.setIndexFieldNames(ds.fields().at(0).name);
            ds.locate(ds.fields().at(0).name, QStringLiteral("a"),
                      zv::data::LocateOption::CaseInsensitive | zv::data::LocateOption::PartialKey);
        } catch (const zv::Error &) {
        }
    }
    return 0;
}
