/*
 * Checks that the reported platform is Win32NT only in a Windows build and Other elsewhere, and
 * that the major version is above zero.
 */
#include "platform/os/OsInfo.h"

#include <QTest>

class tst_OsInfo : public QObject {
    Q_OBJECT
private slots:
    void linuxIsNotAWindowsPlatform()
    {
        const auto v = zv::os::currentOsVersion();
#ifdef Q_OS_WIN
        QCOMPARE(v.platform, zv::os::OsPlatform::Win32NT);
#else
        QCOMPARE(v.platform, zv::os::OsPlatform::Other);
#endif
        QVERIFY(v.majorVersion > 0);
    }
};

QTEST_GUILESS_MAIN(tst_OsInfo)
#include "tst_OsInfo.moc"
