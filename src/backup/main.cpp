#include "backup/ui/PackForm.h"
#include "backup/ui/uBackup.h"
#include "platform/firebird/Client.h"
#include "platform/os/TerminationSignals.h"
#include "platform/widgets/ErrorGuard.h"

#include <QListWidget>

int main(int argc, char *argv[])
{
    zv::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Backup"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zorvanti Backup"));
    zv::os::quitOnTerminationSignals();
    // The database client takes SIGINT/SIGTERM on its first attachment: take them back each time.
    zv::fb::Client::setAttachHook([] { zv::os::quitOnTerminationSignals(); });

    const QStringList argumentos = QApplication::arguments().mid(1);
    TfBackup fBackup(argumentos);
    if (argumentos.value(0) == QLatin1String("Projeto")) {
        TfPacotes fPacotes;
        if (fPacotes.lstNovos->count() > 0)
            fPacotes.exec();
    }
    if (!fBackup.IconeBandejaVisivel())
        fBackup.show();
    return app.exec();
}
