// Any bytes given to the packet reader either load or raise zv::Error; whatever loads writes
// out again and reads back with the same rows and the same change log.
#include "platform/core/Error.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/DataSet.h"

#include <QByteArray>
#include <QDate>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Input that is no packet serves as a filter expression over a small table.
static void filterText(const QByteArray &bytes)
{
    using namespace zv::data;
    static DataSet *table = [] {
        auto *t = new DataSet;
        t->setFields({FieldDef::of(QStringLiteral("CODIGO"), FieldType::Integer), FieldDef::text(QStringLiteral("NOME"), 20),
                      FieldDef::of(QStringLiteral("DATA"), FieldType::Date)});
        t->createDataSet();
        for (int i = 0; i < 3; ++i) {
            t->append();
            t->setValue(0, i);
            t->setValue(1, i == 1 ? QVariant() : QVariant(QStringLiteral("Nome %1").arg(i)));
            t->setValue(2, QDate(2024, 1, 1 + i));
            t->post();
        }
        return t;
    }();
    try {
        table->setFilter(QString::fromUtf8(bytes));
        table->setFiltered(true);
        (void)table->recordCount();
        table->setFiltered(false);
    } catch (const zv::Error &) {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    zv::data::DataSet ds;
    try {
        zv::data::readPacket(bytes, ds);
    } catch (const zv::Error &) {
        filterText(bytes);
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
