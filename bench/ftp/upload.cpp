// Uploads one file through the FTP layer in active mode, for timing against curl -T.
#include "platform/ftp/FtpSession.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: upload HOST PORT USER PASSWORD FILE\n");
        return 2;
    }
    zv::ftp::Settings s;
    s.host = QString::fromLocal8Bit(argv[1]);
    s.port = std::atoi(argv[2]);
    s.user = QString::fromLocal8Bit(argv[3]);
    s.password = QString::fromLocal8Bit(argv[4]);
    const QString file = QString::fromLocal8Bit(argv[5]);
    try {
        zv::ftp::Session session;
        session.connectToHost(s);
        // A handler like the backup tool's: it sees every progress report.
        qint64 last = 0;
        zv::ftp::TransferHandlers h;
        h.progress = [&](qint64 done, qint64) {
            last = done;
            return true;
        };
        session.upload(file, QStringLiteral("ours.bin"), h);
        session.quit();
    } catch (const zv::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
