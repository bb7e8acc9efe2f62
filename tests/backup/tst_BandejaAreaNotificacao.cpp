#include "backup/ui/uBackup.h"
#include "ControlesJanela.h"
#include "backup/ui/uIconeBandeja.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "support/UiServicesDouble.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The notification-area path on a real X display with a tray host (the suite starts Xvfb and
// one); offscreen runs have no notification area and never reach it.
class tst_BandejaAreaNotificacao : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> programa;
    zvtest::UiServicesDouble ui;
    QList<zv::MessageRequest> &mensagens = ui->messages;
    QStringList &erros = ui->errors;

    void escrever(const QString &nome, const QByteArray &conteudo)
    {
        QFile f(QDir(programa->path()).filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The tray host may still be starting.
        QTRY_VERIFY2_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), "no tray host on this display", 10000);
        ui->unansweredQuestion = zv::MessageResult::No;
    }

    void init()
    {
        programa = std::make_unique<QTemporaryDir>(QStringLiteral(ZV_BUILD_DIR "/tst_BandejaAreaNotificacao-XXXXXX"));
        QVERIFY(programa->isValid());
        escrever(QStringLiteral("yuxcon.ini"), "[YUX]\nCaminho=/dados/YUX.FDB\n");
        mensagens.clear();
        ui->notices.clear();
        erros.clear();
    }

    void applicationStartLivesInTheNotificationArea()
    {
        escrever(QStringLiteral("Backup.ini"), "[Agenda]\nTODODIA=1\nHORARIOS=07:30\nINICIALIZACAO=2\nAPLICACAO=2\n");
        TfBackup w({}, programa->path());
        TIconeBandeja *icone = w.IconeBandeja();
        QVERIFY(w.IconeBandejaVisivel());
        QVERIFY(icone->TrayIcon1->isVisible());
        QVERIFY(!w.isVisible());
        QCOMPARE(icone->TrayIcon1->toolTip(), QStringLiteral("YUX Backup - Zorvanti"));

        // "Abrir" shows the window; "Fechar" puts it back into the notification area.
        icone->mnAbrir->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy fechada(&w, &TfBackup::Fechada);
        controle<QPushButton>(w, "btnCancelar")->click();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.isMinimized());
        QCOMPARE(fechada.count(), 0);
        QVERIFY(w.IconeBandejaVisivel());

        // A balloon goes to the desktop without failing.
        icone->DefinirTextoBalao(QStringLiteral("Zorvanti Backup\rHoje não"));
        icone->MostrarBalao();
        QVERIFY(ui.texts().isEmpty());
        QVERIFY(erros.isEmpty());
    }

    void clickOnTheBalloonOpensTheWindowOnly()
    {
        escrever(QStringLiteral("Backup.ini"), "[Agenda]\nTODODIA=1\nINICIALIZACAO=2\n");
        TfBackup w({}, programa->path());
        TIconeBandeja *icone = w.IconeBandeja();
        QVERIFY(icone->TrayIcon1->isVisible());
        // The desktop reports the click that closes a balloon as a balloon click and an icon click.
        emit icone->TrayIcon1->messageClicked();
        emit icone->TrayIcon1->activated(QSystemTrayIcon::Trigger);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(2 * QApplication::doubleClickInterval());
        QVERIFY(!icone->PopupMenu1->isVisible());
    }
};

QTEST_MAIN(tst_BandejaAreaNotificacao)
#include "tst_BandejaAreaNotificacao.moc"
