#include <QImage>
#include <QtTest>

// The icons come with whatever links the resources target: no file beside the program, no init call.
class tst_Resources : public QObject {
    Q_OBJECT

private slots:
    void iconsAreCompiledIntoTheProgram_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addRow("print") << QStringLiteral(":/icons/imprimir.png");
        for (const char *grid : {"seta-abaixo", "angulo", "caixa-marcada", "caixa-vazia", "radio-marcado",
                                 "radio-vazio", "informacao"})
            QTest::addRow("grid %s", grid) << QStringLiteral(":/icons/grade/%1.png").arg(QLatin1String(grid));
    }
    void iconsAreCompiledIntoTheProgram()
    {
        QFETCH(QString, caminho);
        const QImage imagem(caminho);
        QVERIFY2(!imagem.isNull(), qPrintable(caminho));
        QCOMPARE(imagem.size(), QSize(16, 16));
    }
};

QTEST_MAIN(tst_Resources)
#include "tst_Resources.moc"
