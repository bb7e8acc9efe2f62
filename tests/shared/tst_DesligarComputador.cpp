/*
 * Tests the timed shutdown window and the API helpers with a recording executor standing in for
 * the real power-off. init installs a fresh RecordingExecutor that points at calls and forced, so
 * each test counts the power-off requests it caused and sees whether force was asked;
 * cleanupTestCase removes it. The countdown is driven by calling Timer1Timer directly instead of
 * waiting on the timer. ChecaDesligar is run for its not-asked, immediate and cancelled paths.
 */
#include "platform/os/Shutdown.h"
#include "shared/ui/funcoesAPI.h"
#include "shared/ui/uDesligarComputador.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Counts powerOff calls and keeps the last force flag through pointers into the test object.
struct RecordingExecutor : zv::os::ShutdownExecutor {
    int *calls;
    bool *forced;
    RecordingExecutor(int *c, bool *f) : calls(c), forced(f) {}
    bool powerOff(bool force) override
    {
        ++*calls;
        *forced = force;
        return false; // as if refused: the countdown must go on asking
    }
};

} // namespace

class tst_DesligarComputador : public QObject {
    Q_OBJECT
    int calls = 0;
    bool forced = false;

private slots:
    void init()
    {
        calls = 0;
        forced = false;
        // A new executor for each test, bound to the counters just reset.
        zv::os::setShutdownExecutor(std::make_unique<RecordingExecutor>(&calls, &forced));
    }
    // Leaves no executor installed once every test has run.
    void cleanupTestCase() { zv::os::setShutdownExecutor(nullptr); }

    // The sentences are laid out for the fonts at hand, never cut by a width measured for others.
    void textsAreNeverCut()
    {
        // Three points larger than the application font, to catch a layout sized for one font
        // only.
        QFont grande = QApplication::font();
        grande.setPointSize(grande.pointSize() + 3);
        for (const QFont &fonte : {QApplication::font(), grande}) {
            const QFont antes = QApplication::font();
            // The font is set only while the window is built, so the window takes it at
            // construction; it is restored at once so other widgets keep theirs.
            QApplication::setFont(fonte);
            TfDesligarComputador janela(nullptr);
            QApplication::setFont(antes);
            janela.setMinutos(1);
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            QVERIFY(janela.width() >= 487 && janela.height() >= 213);
            // One tick so the labels hold countdown text before their widths are checked.
            janela.Timer1Timer();
            for (QLabel *l : {janela.Label1, janela.Label2, janela.Label3, janela.Label4, janela.Label5})
                QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName() + u' ' + l->text()));
            QVERIFY(janela.BitBtn1->width() >= janela.BitBtn1->sizeHint().width());
            // Cancels, which stops the timer before the window is destroyed.
            janela.BitBtn1Click();
        }
    }

    void noShutdownWhenNotAsked()
    {
        // Not asked, no call is made whatever the minutes.
        ChecaDesligar(nullptr, false, 0);
        ChecaDesligar(nullptr, false, 5);
        QCOMPARE(calls, 0);
    }

    void zeroMinutesShutsDownAtOnceWithForce_data()
    {
        QTest::addColumn<int>("minutos");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -3;
    }
    // Zero or fewer minutes powers off at once with force, and no modal countdown stays open.
    void zeroMinutesShutsDownAtOnceWithForce()
    {
        QFETCH(int, minutos);
        ChecaDesligar(nullptr, true, minutos);
        QCOMPARE(calls, 1);
        QVERIFY(forced);
        QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
    }

    void oneMinuteIsSixtyStepsThenShutdown()
    {
        TfDesligarComputador w;
        w.setMinutos(1);
        w.show();
        // One minute is a bar of 60 steps, as two minutes give 120 in cancelStopsTheCountdown.
        QCOMPARE(w.pgbr->maximum(), 60);
        QVERIFY(w.Timer1->isActive());
        const QTime start = QTime::fromString(w.Label4->text(), QStringLiteral("HH:mm:ss"));
        const QTime planned = QTime::fromString(w.Label5->text(), QStringLiteral("HH:mm:ss"));
        QVERIFY(start.isValid());
        // The planned time is 60 s after the start; a start at 23:59:30 plans 00:00:30, where
        // secsTo gives 60 - 86400.
        QCOMPARE(start.secsTo(planned) == 60 || start.secsTo(planned) == 60 - 86400, true);
        // 59 ticks leave one step, so no call yet.
        for (int i = 1; i < 60; ++i)
            w.Timer1Timer();
        QCOMPARE(calls, 0);
        QVERIFY(w.Label2->text().startsWith(QStringLiteral("O computador será desligado em 00:")));
        // The 60th tick fills the bar and asks for a forced power-off.
        w.Timer1Timer();
        QCOMPARE(calls, 1);
        QVERIFY(forced);
        // Refused: the bar starts over and asks again when full.
        for (int i = 0; i < 61; ++i)
            w.Timer1Timer();
        // After the refusal, 61 more ticks bring a second request.
        QCOMPARE(calls, 2);
    }

    void cancelStopsTheCountdown()
    {
        bool sawWindow = false;
        // Runs once the modal loop inside ChecaDesligar has started, so the window can be reached
        // from inside it.
        QTimer::singleShot(0, this, [&] {
            auto *w = qobject_cast<TfDesligarComputador *>(QApplication::activeModalWidget());
            QVERIFY(w);
            sawWindow = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("Backup"));
            QCOMPARE(w->pgbr->maximum(), 120);
            w->Timer1Timer();
            // Cancel stops the timer and ends the modal wait, so ChecaDesligar returns without
            // calling the executor.
            w->BitBtn1->click();
            QVERIFY(!w->Timer1->isActive());
        });
        ChecaDesligar(nullptr, true, 2);
        QVERIFY(sawWindow);
        QCOMPARE(calls, 0);
    }

    void unknownPrivilegeIsRefused()
    {
        // The shutdown privilege name is accepted; an unknown name returns false.
        QVERIFY(HabilitaPrivilegio(QStringLiteral("SeShutdownPrivilege"), true));
        QVERIFY(!HabilitaPrivilegio(QStringLiteral("NoSuchThing"), true));
    }

    void accountNamesAreKnown()
    {
        QVERIFY(!UsuarioWindows().isEmpty());
        // The domain name may be empty but stays within 32 characters.
        QVERIFY(DominioUsuario().size() <= 32);
    }

    void driveWithoutVolumeIsNotAvailable()
    {
        // A lower-case letter is accepted for the system drive; Q is expected to have no volume.
        QVERIFY(DriveDisponivel(u'c'));
        QVERIFY(!DriveDisponivel(u'Q'));
    }
};

QTEST_MAIN(tst_DesligarComputador)
#include "tst_DesligarComputador.moc"
