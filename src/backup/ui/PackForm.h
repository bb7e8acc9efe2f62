#pragma once

#include "platform/os/Modules.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QSplitter;
class QTimer;
class QTreeWidget;

// Lists the modules loaded into the program and copies into the program folder those loaded
// from elsewhere. Worth showing only when something was copied.
class TfPacotes : public QDialog {
    Q_OBJECT
public:
    // Defaults: the running program's folder and the modules of this process.
    explicit TfPacotes(QWidget *parent = nullptr);
    TfPacotes(const QString &programFolder, const std::vector<zv::os::ModuleInfo> &modules,
              QWidget *parent = nullptr);

    QTreeWidget *TreeView1;
    QSplitter *Splitter1;
    QListWidget *lstNovos;
    QTimer *Timer1;
    QString AplPath;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void montar(const std::vector<zv::os::ModuleInfo> &modules);
};
