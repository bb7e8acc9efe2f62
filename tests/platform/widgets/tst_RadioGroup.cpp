/*
 * Checks zv::RadioGroup only through its public calls. A data-driven test moves the selection from
 * a starting index to a second one and expects exactly one checked button, or none at all. A
 * second test covers the title, the item count, text set and read by position, lookups past the
 * end that give empty or null results, and a real click that updates the current index.
 */
#include "platform/widgets/RadioGroup.h"

#include <QRadioButton>
#include <QtTest>

class tst_RadioGroup : public QObject {
    Q_OBJECT

private slots:
    void setCurrentIndexSelectsOneOrNone_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::newRow("first") << -1 << 0 << 0;
        QTest::newRow("another") << 0 << 2 << 2;
        // An exclusive group keeps its last checked button unless told otherwise.
        QTest::newRow("none") << 1 << -1 << -1;
        // Index 3 is one past the three items "a", "b" and "c", so the group is expected to clear
        // every button and report -1, the same as asking for -1 directly.
        QTest::newRow("past the end") << 2 << 3 << -1;
    }
    void setCurrentIndexSelectsOneOrNone()
    {
        QFETCH(int, before);
        QFETCH(int, index);
        QFETCH(int, expected);
        zv::RadioGroup group(QStringLiteral("Options"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        group.setCurrentIndex(before);
        QCOMPARE(group.currentIndex(), before);
        group.setCurrentIndex(index);
        QCOMPARE(group.currentIndex(), expected);
        // Each button's own checked state is compared, not just currentIndex, so a button still
        // checked from the "before" step would fail the test.
        for (int i = 0; i < group.count(); ++i)
            QCOMPARE(group.button(i)->isChecked(), i == expected);
    }

    void itemsAreAddressedByPosition()
    {
        zv::RadioGroup group(QStringLiteral("Options"), {QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(group.title(), QStringLiteral("Options"));
        QCOMPARE(group.count(), 2);
        group.setItemText(1, QStringLiteral("B"));
        // Position 5 is past the two items, so this call is expected to change nothing, and
        // reading it back gives empty text and a null button.
        group.setItemText(5, QStringLiteral("ignored"));
        QCOMPARE(group.itemText(1), QStringLiteral("B"));
        QCOMPARE(group.button(1)->text(), QStringLiteral("B"));
        QVERIFY(group.itemText(5).isEmpty());
        QVERIFY(!group.button(5));
        // The click goes through the button itself, so currentIndex must follow a check made by
        // the user, not only one made through setCurrentIndex.
        group.button(0)->click();
        QCOMPARE(group.currentIndex(), 0);
    }
};

QTEST_MAIN(tst_RadioGroup)
#include "tst_RadioGroup.moc"
