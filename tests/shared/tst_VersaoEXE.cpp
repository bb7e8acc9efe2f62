/*
 * Tests the version helpers against files written into a QTemporaryDir. SistemaOperacional maps a
 * platform id and a major version to a Windows name. VersaoArquivo finds the version marker in a
 * file and prints it without leading zeros. NumerosVersao fills whichever of the four 16-bit parts
 * the caller asks for. Each case makes its own directory, which is removed when the QTemporaryDir
 * goes out of scope, so the returned path is only usable while that object lives.
 */
#include "shared/core/VersaoEXE.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A program file carrying the version marker the build stamps into executables.
QString arquivoComVersao(const QTemporaryDir &dir, const QString &nome, const QByteArray &numeros)
{
    const QString path = dir.filePath(nome);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // The marker sits between 300 filler bytes and 50 zero bytes, with \x01 on both sides, so the
    // reader has to find it away from either end of the file.
    f.write(QByteArray(300, '\x7f') + "\x01ZvFileVersion:" + numeros + "\x01" + QByteArray(50, '\0'));
    return path;
}

} // namespace

class tst_VersaoEXE : public QObject {
    Q_OBJECT
private slots:
    void nomesDoWindows_data()
    {
        QTest::addColumn<int>("plataforma");
        QTest::addColumn<int>("versaoMaior");
        QTest::addColumn<QString>("nome");
        // Platform 2 with major 6 and major 10 both expect Vista, and both platform 3 and platform
        // -1 fall through to "N/C".
        QTest::newRow("32-bit extension") << 0 << 3 << QStringLiteral("Windows 95");
        QTest::newRow("95/98/Me") << 1 << 4 << QStringLiteral("Windows 98/95 Osr2");
        QTest::newRow("NT 4") << 2 << 4 << QStringLiteral("Windows NT/XP");
        QTest::newRow("XP") << 2 << 5 << QStringLiteral("Windows NT/XP");
        QTest::newRow("Vista") << 2 << 6 << QStringLiteral("Windows Vista");
        QTest::newRow("Windows 10") << 2 << 10 << QStringLiteral("Windows Vista");
        QTest::newRow("CE") << 3 << 6 << QStringLiteral("N/C");
        QTest::newRow("not Windows") << -1 << 6 << QStringLiteral("N/C");
    }

    void nomesDoWindows()
    {
        QFETCH(int, plataforma);
        QFETCH(int, versaoMaior);
        QFETCH(QString, nome);
        QCOMPARE(SistemaOperacional(plataforma, versaoMaior), nome);
    }

    // On Windows the answer depends on the running system, so only other systems check it; there
    // the slot passes with no comparison.
    void sistemaForaDaTabelaMostraNC()
    {
#ifndef Q_OS_WIN
        QCOMPARE(SistemaOperacional(), QStringLiteral("N/C"));
#endif
    }

    void versaoSemZerosAEsquerda_data()
    {
        QTest::addColumn<QByteArray>("numeros");
        QTest::addColumn<QString>("versao");
        QTest::newRow("2.3.0.15") << QByteArray("2.3.0.15") << QStringLiteral("2.3.0.15");
        QTest::newRow("leading zeros") << QByteArray("02.03.000.0015") << QStringLiteral("2.3.0.15");
        QTest::newRow("largest") << QByteArray("65535.65535.65535.65535")
                                 << QStringLiteral("65535.65535.65535.65535");
        QTest::newRow("not 16-bit") << QByteArray("70000.1.1.1") << QStringLiteral("0.0.0.0");
    }

    void versaoSemZerosAEsquerda()
    {
        QFETCH(QByteArray, numeros);
        QFETCH(QString, versao);
        QTemporaryDir dir;
        QCOMPARE(VersaoArquivo(arquivoComVersao(dir, QStringLiteral("Backup.exe"), numeros)), versao);
    }

    void arquivoSemVersaoDaZeros()
    {
        QTemporaryDir dir;
        const QString semVersao = dir.filePath(QStringLiteral("semversao.bin"));
        QFile f(semVersao);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just bytes, no version numbers at all");
        f.close();
        QCOMPARE(VersaoArquivo(semVersao), QStringLiteral("0.0.0.0"));
        // A file that does not exist gives the same zeros as a file with no marker.
        QCOMPARE(VersaoArquivo(dir.filePath(QStringLiteral("missing.exe"))), QStringLiteral("0.0.0.0"));
        quint16 maior = 77;
        // Only the false return is checked; whether maior keeps 77 is not asserted.
        QVERIFY(!NumerosVersao(semVersao, &maior));
    }

    void numerosVersaoDevolveSoOsPedidos()
    {
        QTemporaryDir dir;
        const QString arq = arquivoComVersao(dir, QStringLiteral("p.exe"), "7.8.9.10");
        quint16 maior = 0, menor = 0, release = 0, build = 0;
        QVERIFY(NumerosVersao(arq, &maior, &menor, &release, &build));
        QCOMPARE((QList<int>{maior, menor, release, build}), (QList<int>{7, 8, 9, 10}));
        // Any subset: the others are simply not asked for.
        quint16 soBuild = 0;
        // Null pointers skip those parts, so only build is written.
        QVERIFY(NumerosVersao(arq, nullptr, nullptr, nullptr, &soBuild));
        QCOMPARE(soBuild, quint16(10));
        // With no output pointers at all the call still reports whether a version was found.
        QVERIFY(NumerosVersao(arq));
    }
};

QTEST_GUILESS_MAIN(tst_VersaoEXE)
#include "tst_VersaoEXE.moc"
