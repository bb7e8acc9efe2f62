// Packs one file the way the backup tool does (deflate level 6), for timing against zip -6.
#include "platform/archive/ZipArchive.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack ARCHIVE FILE\n");
        return 2;
    }
    const QString archive = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    try {
        zv::archive::ZipArchive zip;
        zip.setDeflateLevel(6);
        zip.create(archive, {{file, QFileInfo(file).fileName()}});
    } catch (const zv::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
