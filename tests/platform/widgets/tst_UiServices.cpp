/*
 * Tests that the zv dialog helpers reach whatever UiServices object is installed, and that
 * UiServicesDouble instances nest and restore in order. It also tests two plain helpers:
 * qtFileFilter, which turns a pipe-separated "name|patterns" filter into Qt's ";;" list, and
 * existingFolder, which walks up a path to the nearest folder that exists. The double records each
 * request in lists the tests read back, and it answers from queues filled beforehand.
 */
#include "platform/core/Error.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/UiServices.h"
#include "support/UiServicesDouble.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_UiServices : public QObject {
    Q_OBJECT

private slots:
    // Messages, questions, notices, the error box (also through the guard), file choosers and the
    // print dialog all reach the one replaced object.
    void everyDialogReachesTheReplacedServices()
    {
        zvtest::UiServicesDouble ui;
        // Queued answers are used in order, so this No makes askYesNo at the first call return
        // false.
        ui->answers << zv::MessageResult::No;
        ui->files << QStringList{QStringLiteral("/tmp/a.zip")};
        ui->printAnswers << true;

        QVERIFY(!zv::askYesNo(nullptr, QStringLiteral("Continuar?"), QStringLiteral("Backup")));
        QCOMPARE(zv::showMessage(nullptr, QStringLiteral("Pronto"), QStringLiteral("Backup")), zv::MessageResult::Ok);
        zv::showNotice(nullptr, zv::MessageRequest{QStringLiteral("Aguarde"), QStringLiteral("Backup")});
        zv::showErrorBox(nullptr, QStringLiteral("Falhou"));
        // guarded catches the zv::Error and shows its text as an error box, which is why errors
        // ends up with two entries.
        zv::guarded(nullptr, [] { throw zv::Error(QStringLiteral("Disco cheio")); });
        zv::FileRequest abrir;
        abrir.title = QStringLiteral("Abrir");
        const QStringList escolhidos = zv::uiServices().chooseFiles(nullptr, abrir);
        QVERIFY(zv::uiServices().printDialog(nullptr, nullptr));

        // askYesNo and showMessage both count as messages, while showNotice goes to notices, so
        // messages[0] is the question with YesNo buttons.
        QCOMPARE(ui->messages.size(), 2);
        QCOMPARE(ui->messages[0].buttons, zv::MessageButtons::YesNo);
        QCOMPARE(ui->messages[1].text, QStringLiteral("Pronto"));
        QCOMPARE(ui->notices.size(), 1);
        QCOMPARE(ui->errors, (QStringList{QStringLiteral("Falhou"), QStringLiteral("Disco cheio")}));
        QCOMPARE(escolhidos, QStringList{QStringLiteral("/tmp/a.zip")});
        QCOMPARE(ui->fileRequests.size(), 1);
        QCOMPARE(ui->fileRequests[0].title, QStringLiteral("Abrir"));
        QCOMPARE(ui->printDialogs, 1);
    }

    // A double installed inside another gives the outer one back when it goes.
    void removingADoubleRestoresThePreviousServices()
    {
        zvtest::UiServicesDouble fora;
        {
            zvtest::UiServicesDouble dentro;
            zv::showErrorBox(nullptr, QStringLiteral("dentro"));
            QCOMPARE(dentro->errors, QStringList{QStringLiteral("dentro")});
        }
        zv::showErrorBox(nullptr, QStringLiteral("fora"));
        QCOMPARE(fora->errors, QStringList{QStringLiteral("fora")});
    }

    void fileFilterBecomesQtList_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("qt");
        // A single pair keeps the name as written and appends its patterns in parentheses, even
        // when the name already shows them.
        QTest::addRow("one pair") << QStringLiteral("Zip (*.zip)|*.zip") << QStringLiteral("Zip (*.zip) (*.zip)");
        // A ";" inside a pattern field becomes a space within the parentheses, and separate pairs
        // are joined with ";;".
        QTest::addRow("several patterns")
            << QStringLiteral("Todos|*.zip;*.fbk|Firebird|*.fbk")
            << QStringLiteral("Todos (*.zip *.fbk);;Firebird (*.fbk)");
        // "Sobra" has no pattern field after it, so the trailing name is dropped.
        QTest::addRow("odd tail ignored") << QStringLiteral("Todos|*.*|Sobra") << QStringLiteral("Todos (*.*)");
        QTest::addRow("empty") << QString() << QString();
    }
    void fileFilterBecomesQtList()
    {
        QFETCH(QString, filtro);
        QFETCH(QString, qt);
        QCOMPARE(zv::qtFileFilter(filtro), qt);
    }

    void choosersStartInTheNearestFolderThatExists_data()
    {
        QTest::addColumn<QString>("asked");    // under a temporary folder holding a/b
        QTest::addColumn<QString>("expected"); // under the same folder; "-" for none
        QTest::addRow("existing") << "a/b" << "a/b";
        QTest::addRow("removed below an existing one") << "a/b/gone/deeper" << "a/b";
        // "gone" does not exist, so the walk falls back past the trailing separator to "a".
        QTest::addRow("trailing separator") << "a/gone/" << "a";
        // file.txt exists but is not a folder, so the walk keeps going up to a/b.
        QTest::addRow("a file in the way") << "a/b/file.txt/x" << "a/b";
    }
    void choosersStartInTheNearestFolderThatExists()
    {
        QFETCH(QString, asked);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("a/b")));
        QFile file(root.filePath(QStringLiteral("a/b/file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The expected path goes through cleanPath, so the comparison holds whatever separators
        // root.filePath produces.
        QCOMPARE(zv::existingFolder(root.filePath(asked)), QDir::cleanPath(root.filePath(expected)));
        // An empty path gives an empty result rather than some default folder.
        QCOMPARE(zv::existingFolder(QString()), QString());
    }
};

QTEST_MAIN(tst_UiServices)
#include "tst_UiServices.moc"
