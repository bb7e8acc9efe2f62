/*
 * Tests TfPacotes, a dialog that lists the loaded modules in a tree and copies modules found
 * outside the program folder into it. The first test uses this process's real module list, and the
 * second passes a program folder and a hand-built module list. Each ModuleInfo holds the module's
 * path first and its needed libraries last. Whether anything was copied shows in three places: the
 * lstNovos entries, whether Timer1 still runs, and the red list background.
 */
#include "backup/ui/PackForm.h"

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

class tst_PackForm : public QObject {
    Q_OBJECT

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // QVERIFY inside this void helper only returns from the helper, so a failed open is
        // recorded but the calling test carries on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void thisProgramListsItselfAndCopiesNothing()
    {
        // Built without libraries of its own: only the executable, nothing copied, timer runs.
        const auto modules = zv::os::loadedModules();
        QStringList paths;
        for (const auto &m : modules)
            paths << m.path;
        // The test binary must have loaded only its own executable; on failure the message lists
        // every path found.
        QVERIFY2(modules.size() == 1, qPrintable(paths.join(u' ')));
        QVERIFY(modules.front().needed.contains(QStringLiteral("libQt6Core.so.6")));
        // With only the executable loaded there is one tree node, nothing is copied, and the timer
        // keeps running at 6000 ms.
        TfPacotes dlg;
        QCOMPARE(dlg.TreeView1->topLevelItemCount(), 1);
        QCOMPARE(dlg.lstNovos->count(), 0);
        QVERIFY(dlg.Timer1->isActive());
        QCOMPARE(dlg.Timer1->interval(), 6000);
    }

    void moduleFromElsewhereIsCopiedButNeverOverwrites()
    {
        QTemporaryDir program, elsewhere;
        writeFile(elsewhere.filePath("libnovo.so"), "new module");
        writeFile(elsewhere.filePath("libexiste.so"), "other build");
        writeFile(program.filePath("libexiste.so"), "kept");
        writeFile(program.filePath("Backup"), "exe");
        // Backup needs libnovo.so, which lies only elsewhere; libexiste.so lies elsewhere too but
        // already exists in the program folder.
        const std::vector<zv::os::ModuleInfo> modules = {
            {program.filePath("Backup"), {}, {QStringLiteral("libnovo.so")}},
            {elsewhere.filePath("libnovo.so"), QStringLiteral("libnovo.so"), {QStringLiteral("libc.so.6")}},
            {elsewhere.filePath("libexiste.so"), {}, {}},
        };
        TfPacotes dlg(program.path(), modules);
        QCOMPARE(dlg.lstNovos->count(), 1);
        QCOMPARE(dlg.lstNovos->item(0)->text(), QStringLiteral("Copiou: libnovo.so"));
        // A copy stops the timer and paints the list red.
        QVERIFY(!dlg.Timer1->isActive());
        QCOMPARE(dlg.lstNovos->palette().color(QPalette::Base), QColor(Qt::red));
        QFile kept(program.filePath("libexiste.so"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The program folder's own libexiste.so keeps its "kept" content and is not replaced by
        // "other build".
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        QVERIFY(QFile::exists(program.filePath("libnovo.so")));
        // Tree: one node per module with its required libraries.
        QCOMPARE(dlg.TreeView1->topLevelItemCount(), 3);
        // The second node is libnovo.so; its child at index 1 is the "Requires" node, holding
        // libc.so.6.
        QTreeWidgetItem *second = dlg.TreeView1->topLevelItem(1);
        QCOMPARE(second->child(1)->text(0), QStringLiteral("Requires"));
        QCOMPARE(second->child(1)->child(0)->text(0), QStringLiteral("libc.so.6"));
    }
};

QTEST_MAIN(tst_PackForm)
#include "tst_PackForm.moc"
