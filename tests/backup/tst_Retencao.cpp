/*
 * Tests TRetencao. NomeDoProduto tells whether a file name is one of this product's backups, and
 * Aplicar deletes all but the newest N of them in a folder. Aplicar returns the removed paths and
 * fills an optional error list. The cases check name matching, a mixed folder with links and
 * another account's file, keeping the run's own archive, and a count of zero.
 */
#include "backup/core/uRetencao.h"

#include "support/OtherAccount.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

class tst_Retencao : public QObject {
    Q_OBJECT

private:
    static QStringList nomes(const QString &pasta)
    {
        // Hidden and system entries are listed too, sorted by name; symlinks are included because
        // NoSymLinks is not set.
        return QDir(pasta).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }

private slots:
    void nomeDoProduto_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("produto");
        // Rows accept BKP, an eight-digit date, an underscore, a four-digit time and an FBK or zip
        // extension in any case, and reject anything added before or after.
        QTest::newRow("fbk") << "BKP20260101_0730.FBK" << true;
        QTest::newRow("zip") << "BKP20260101_0730.zip" << true;
        QTest::newRow("caixa") << "bkp20260101_0730.ZIP" << true;
        QTest::newRow("outro prefixo") << "XYZ20260101_0730.zip" << false;
        QTest::newRow("sem hora") << "BKP20260101.zip" << false;
        QTest::newRow("outra extensao") << "BKP20260101_0730.txt" << false;
        QTest::newRow("sufixo") << "BKP20260101_0730.zip.bak" << false;
        QTest::newRow("prefixo extra") << "xBKP20260101_0730.zip" << false;
    }
    void nomeDoProduto()
    {
        QFETCH(QString, nome);
        QFETCH(bool, produto);
        QCOMPARE(TRetencao::NomeDoProduto(nome), produto);
    }

    // Only the oldest of this product's archives go; other products' files, other files, links
    // (even to an old archive) and another account's archive stay.
    void pastaMista()
    {
        QTemporaryDir tmp;
        const QString p = tmp.path();
        // Five names match the product (0101 to 0105, one of them an FBK); the other three do not.
        for (const char *n : {"BKP20260101_0730.zip", "BKP20260102_0730.zip", "BKP20260103_0730.FBK",
                              "BKP20260104_0730.zip", "BKP20260105_0730.zip", "OUTRO20250101_0730.zip",
                              "notas.txt", "BKP20260101.zip"})
            zvtest::writeFile(p + u'/' + QLatin1String(n), "x");
        // A link with an older name points at the oldest archive; it must survive even though its
        // target gets deleted.
        QVERIFY(QFile::link(p + QStringLiteral("/BKP20260101_0730.zip"), p + QStringLiteral("/BKP20250101_0000.zip")));
        zvtest::writeFile(p + QStringLiteral("/BKP20250505_0000.zip"), "alheio");
        const passwd *pw = ::getpwnam(zvtest::otherAccount().toLocal8Bit().constData());
        QVERIFY(pw);
        // This product archive is handed to another account, so Aplicar must leave it alone.
        QCOMPARE(::chown(QFile::encodeName(p + QStringLiteral("/BKP20250505_0000.zip")).constData(), pw->pw_uid,
                         pw->pw_gid),
                 0);

        QStringList erros;
        // Keeping 2 of the test's own archives 0101 to 0105 keeps 0104 and 0105 and removes 0101,
        // 0102 and 0103, hence 3.
        const QStringList removidos = TRetencao::Aplicar(p, 2, p + QStringLiteral("/BKP20260105_0730.zip"), &erros);
        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(u'\n')));
        QCOMPARE(removidos.size(), 3);
        QCOMPARE(nomes(p), (QStringList{"BKP20250101_0000.zip", "BKP20250505_0000.zip", "BKP20260101.zip",
                                        "BKP20260104_0730.zip", "BKP20260105_0730.zip", "OUTRO20250101_0730.zip",
                                        "notas.txt"}));
    }

    // The run's own archive is kept even when the clock put it behind older names.
    void preservaOProprio()
    {
        QTemporaryDir tmp;
        const QString p = tmp.path();
        for (const char *n : {"BKP20260101_0730.zip", "BKP20260102_0730.zip", "BKP20260103_0730.zip"})
            zvtest::writeFile(p + u'/' + QLatin1String(n), "x");
        // Keeping 1 with the oldest name marked as this run's own: 0102 and 0103 go, and 0101
        // stays.
        TRetencao::Aplicar(p, 1, p + QStringLiteral("/BKP20260101_0730.zip"));
        QCOMPARE(nomes(p), QStringList{"BKP20260101_0730.zip"});
    }

    void zeroMantemTudo()
    {
        QTemporaryDir tmp;
        for (const char *n : {"BKP20260101_0730.zip", "BKP20260102_0730.zip"})
            zvtest::writeFile(tmp.path() + u'/' + QLatin1String(n), "x");
        // A count of zero removes nothing and returns an empty list.
        QVERIFY(TRetencao::Aplicar(tmp.path(), 0).isEmpty());
        QCOMPARE(nomes(tmp.path()).size(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_Retencao)
#include "tst_Retencao.moc"
