/*
 * Builds a dialog that lists each loaded module with the libraries it records as needed. It also
 * copies into the program folder any module loaded from another folder, and lists each successful
 * copy below the tree. The default constructor feeds the second one the running program's folder
 * and this process's modules. montar must run after AplPath is set, because it compares each
 * module's folder against it. With nothing copied, a six-second single-shot timer closes the
 * dialog unless the user clicks in the tree; with copies, the list turns red and the dialog stays
 * open.
 */
#include "backup/ui/PackForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

TfPacotes::TfPacotes(QWidget *parent)
    : TfPacotes(QCoreApplication::applicationDirPath(), zv::os::loadedModules(), parent)
{
}

TfPacotes::TfPacotes(const QString &programFolder, const std::vector<zv::os::ModuleInfo> &modules, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fPacotes"));
    setWindowTitle(QStringLiteral("Package Information"));
    resize(513, 430);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    TreeView1 = new QTreeWidget(Splitter1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    lstNovos = new QListWidget(Splitter1);
    lstNovos->setObjectName(QStringLiteral("lstNovos"));
    // The sizes add up to the dialog's height of 430: 333 for the tree and 97 for the copy list.
    Splitter1->setSizes({430 - 97, 97});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(6000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &QDialog::close);

    TreeView1->installEventFilter(this);
    // Mouse presses land on the viewport rather than on the tree itself, so both are watched.
    TreeView1->viewport()->installEventFilter(this);

    // cleanPath plus one slash is the same form montar builds from each module's folder, so a
    // plain string compare decides whether two folders are the same.
    AplPath = QDir::cleanPath(programFolder) + u'/';
    montar(modules);

    if (lstNovos->count() == 0) {
        Timer1->start();
    } else {
        QPalette p = lstNovos->palette();
        p.setColor(QPalette::Base, Qt::red);
        lstNovos->setPalette(p);
    }
}

void TfPacotes::montar(const std::vector<zv::os::ModuleInfo> &modules)
{
    for (const auto &m : modules) {
        // Paths longer than 200 characters are cut, and the cut name is used for the tree, for the
        // folder test and as the copy source.
        const QString nome = m.path.left(200);
        auto *top = new QTreeWidgetItem(TreeView1, QStringList{nome});
        const QFileInfo fi(nome);
        const QString pasta = QDir::cleanPath(fi.absolutePath()) + u'/';
        if (pasta != AplPath) {
            // QFile::copy never overwrites: a file of that name in the program folder stays.
            if (QFile::copy(fi.absoluteFilePath(), AplPath + fi.fileName()))
                lstNovos->addItem(QStringLiteral("Copiou: ") + fi.fileName());
        }
        // ELF modules carry no unit table: "Contains" stays empty; "Requires" lists the
        // libraries the module records as needed.
        new QTreeWidgetItem(top, QStringList{QStringLiteral("Contains")});
        auto *requires_ = new QTreeWidgetItem(top, QStringList{QStringLiteral("Requires")});
        for (const QString &n : m.needed)
            new QTreeWidgetItem(requires_, QStringList{n});
    }
}

bool TfPacotes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeView1 || watched == TreeView1->viewport()) {
        // A click stops the auto-close so the user can read the list, and Escape closes at once.
        // The event is still passed on, so the tree gets it as well.
        if (event->type() == QEvent::MouseButtonPress)
            Timer1->stop();
        else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            close();
    }
    return QDialog::eventFilter(watched, event);
}
