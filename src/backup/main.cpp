#include "platform/os/TerminationSignals.h"
#include "platform/widgets/ErrorGuard.h"

#include <QMainWindow>

int main(int argc, char *argv[])
{
    zv::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Backup"));
    zv::os::quitOnTerminationSignals();

    QMainWindow window;
    window.setObjectName(QStringLiteral("fBackup"));
    window.show();
    return app.exec();
}
