#include "backup/ui/uBackup.h"
#include "platform/firebird/Client.h"
#include "platform/os/TerminationSignals.h"
#include "platform/widgets/ErrorGuard.h"

int main(int argc, char *argv[])
{
    zv::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Backup"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zorvanti Backup"));
    zv::os::quitOnTerminationSignals();
    // The database client takes SIGINT/SIGTERM on its first attachment: take them back each time.
    zv::fb::Client::setAttachHook([] { zv::os::quitOnTerminationSignals(); });

    TfBackup fBackup(QApplication::arguments().mid(1));
    // The package dialog, asked for with "Projeto" as the first argument, is attached here.
    if (!fBackup.IconeBandejaVisivel())
        fBackup.show();
    return app.exec();
}
