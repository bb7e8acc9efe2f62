/*
 * Checks two file helpers: copyOwnership gives a copy the owner and group of its original, and
 * replaceFile moves one file over another and reports failure when the source is gone. The
 * ownership test needs another local account and the right to chown a file to it, which on Linux
 * means running as root; escreve writes a file and reports whether every byte was written.
 */
#include "platform/os/FileOwnership.h"
#include "support/OtherAccount.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

namespace {

bool escreve(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size();
}

} // namespace

class tst_FileOwnership : public QObject {
    Q_OBJECT

private slots:
    // A copy made by root for the database server's account stays that account's.
    void copyTakesTheOriginalsOwnerAndGroup()
    {
        const passwd *pw = ::getpwnam(zvtest::otherAccount().toLocal8Bit().constData());
        QVERIFY(pw);
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("YUX.FDB"));
        const QString copia = dir.filePath(QStringLiteral("YUX_copia.FDB"));
        QVERIFY(escreve(original, "a") && escreve(copia, "a"));
        // The original goes to the other account first, so copyOwnership has a uid and gid
        // different from the test's own to copy.
        QCOMPARE(::chown(QFile::encodeName(original).constData(), pw->pw_uid, pw->pw_gid), 0);

        QVERIFY(zv::os::copyOwnership(original, copia));
        const QFileInfo info(copia);
        QCOMPARE(info.ownerId(), uint(pw->pw_uid));
        QCOMPARE(info.groupId(), uint(pw->pw_gid));
    }

    void copyFromAMissingFileFails()
    {
        QTemporaryDir dir;
        const QString copia = dir.filePath(QStringLiteral("copia"));
        QVERIFY(escreve(copia, "a"));
        // A missing source gives false.
        QVERIFY(!zv::os::copyOwnership(dir.filePath(QStringLiteral("nada")), copia));
    }

    void replaceOverwritesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString de = dir.filePath(QStringLiteral("novo"));
        const QString para = dir.filePath(QStringLiteral("antigo"));
        QVERIFY(escreve(de, "novo") && escreve(para, "antigo"));
        QVERIFY(zv::os::replaceFile(de, para));
        QVERIFY(!QFile::exists(de));
        QFile f(para);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("novo"));
        // The source is already gone after the first replace, so a second one must fail.
        QVERIFY(!zv::os::replaceFile(de, para));
    }
};

QTEST_MAIN(tst_FileOwnership)
#include "tst_FileOwnership.moc"
