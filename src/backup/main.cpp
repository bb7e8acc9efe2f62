#include "backup/ui/PackForm.h"
#include "backup/ui/uAplicacao.h"
#include "backup/ui/uBackup.h"
#include "platform/firebird/Client.h"
#include "platform/os/TerminationSignals.h"
#include "platform/widgets/ErrorGuard.h"

#include <QListWidget>
#include <QScopeGuard>

int main(int argc, char *argv[])
{
    zv::GuardedApplication app(argc, argv);
    PrepararAplicacao(app);
    // The program may live hidden in the notification area: message boxes closing there must not
    // end it. It ends when its window closes, from the icon's menu or on another program's request.
    QApplication::setQuitOnLastWindowClosed(false);
    zv::os::quitOnTerminationSignals();
    // The database client takes SIGINT/SIGTERM on its first attachment: take them back each time.
    zv::fb::Client::setAttachHook([] { zv::os::quitOnTerminationSignals(); });

    const QStringList argumentos = QApplication::arguments().mid(1);
    TfBackup fBackup(argumentos);
    // A logout or a kill ends the program as the end request does: the run in progress stops and
    // cleans up first, and no box is shown (the window's close handler would ask).
    zv::os::setTerminationHandler([&fBackup] { fBackup.EncerrarPrograma(); });
    QObject::connect(&fBackup, &TfBackup::Fechada, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    const auto semManipulador = qScopeGuard([] { zv::os::setTerminationHandler({}); });
    if (argumentos.value(0) == QLatin1String("Projeto")) {
        TfPacotes fPacotes;
        if (fPacotes.lstNovos->count() > 0)
            fPacotes.exec();
    }
    if (fBackup.IconeBandejaVisivel()) {
        // Hidden: the icon is the way in.
    } else if (fBackup.DeveMostrarIconeBandeja()) {
        // The schedule runs but the desktop has no notification area: keep the window reachable.
        fBackup.showMinimized();
    } else {
        fBackup.show();
    }
    return app.exec();
}
