/*
 * Tests TYUXCheckBox, whose caption and text colour follow its checked state and focus. Unchecked
 * shows "Não" in maroon (128,0,0) and checked shows "Sim" in navy (0,0,128). Focused, they become
 * red (255,0,0) and blue (0,0,255). When disabled, the disabled palette group keeps the stock
 * QCheckBox colour while the active group stays navy. The width must fit the wider of both
 * captions.
 */
#include "shared/ui/YUXCheckBox.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class tst_YUXCheckBox : public QObject {
    Q_OBJECT

    static QColor textColour(const QCheckBox &b) { return b.palette().color(QPalette::WindowText); }

private slots:
    void startsAsNaoInMaroon()
    {
        TYUXCheckBox b;
        QCOMPARE(b.text(), QStringLiteral("Não"));
        QCOMPARE(textColour(b), QColor(128, 0, 0));
        // 43 pixels unless "Sim" or "Não" need more with the fonts at hand.
        QVERIFY(b.width() >= 43);
        // The width is checked again after the toggle, so the box must be wide enough for either
        // caption, not just the one shown first.
        QVERIFY2(b.width() >= b.sizeHint().width(), qPrintable(QString::number(b.width())));
        b.setChecked(true);
        QVERIFY(b.width() >= b.sizeHint().width());
    }

    void disabledBoxLooksDisabled()
    {
        TYUXCheckBox b;
        b.setChecked(true);
        b.setEnabled(false);
        const QColor desabilitada = b.palette().color(QPalette::Disabled, QPalette::WindowText);
        QVERIFY(desabilitada != QColor(0, 0, 128));
        // The disabled group must match a plain QCheckBox, so only the active group carries the
        // state colour.
        QCOMPARE(desabilitada, QCheckBox().palette().color(QPalette::Disabled, QPalette::WindowText));
        QCOMPARE(b.palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 128));
    }

    void tickedByCodeShowsSimInNavy()
    {
        TYUXCheckBox b;
        b.setChecked(true);
        QCOMPARE(b.text(), QStringLiteral("Sim"));
        QCOMPARE(textColour(b), QColor(0, 0, 128));
        b.setChecked(false);
        QCOMPARE(b.text(), QStringLiteral("Não"));
        QCOMPARE(textColour(b), QColor(128, 0, 0));
    }

    void focusColoursFollowTheState()
    {
        // Focus colours need a real window that is shown and exposed; QTRY_VERIFY waits because
        // focus arrives through the event loop.
        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        auto *b = new TYUXCheckBox(&w);
        auto *other = new QLineEdit(&w);
        layout->addWidget(b);
        layout->addWidget(other);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        b->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(b->hasFocus());
        QCOMPARE(textColour(*b), QColor(255, 0, 0));
        // A click while focused leaves the unfocused colour until focus comes back.
        QTest::keyClick(b, Qt::Key_Space);
        QCOMPARE(b->text(), QStringLiteral("Sim"));
        // Toggling while focused gives the unfocused checked colour, not the focused blue.
        QCOMPARE(textColour(*b), QColor(0, 0, 128));
        other->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(textColour(*b), QColor(0, 0, 128));
        b->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(b->hasFocus());
        // Regaining focus in the checked state gives blue (0,0,255), the checked counterpart of
        // the focused red.
        QCOMPARE(textColour(*b), QColor(0, 0, 255));
    }
};

QTEST_MAIN(tst_YUXCheckBox)
#include "tst_YUXCheckBox.moc"
