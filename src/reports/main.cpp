#include "platform/firebird/Client.h"
#include "platform/os/TerminationSignals.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/MessageBox.h"
#include "reports/core/uDm.h"
#include "reports/core/uLinhaComando.h"
#include "reports/ui/uPrincipal.h"

int main(int argc, char *argv[])
{
    zv::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quiravel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Gerador de Relatórios Zorvanti"));
    zv::os::quitOnTerminationSignals();
    // The database client takes these signals over when it attaches; they must still end us.
    zv::fb::Client::setAttachHook([] { zv::os::quitOnTerminationSignals(); });

    // Only the product's main module starts this program, always with arguments.
    const TLinhaComando linhaComando(QCoreApplication::arguments().mid(1));
    if (linhaComando.Vazia()) {
        zv::showMessage(nullptr, QStringLiteral("O Gerador de Relatórios pode ser aberto somente pelo módulo principal."),
                        QStringLiteral("Zorvanti"), zv::MessageIcon::Information);
        return 0;
    }

    Tdm::dm(); // the export filters exist before any window lists them
    TfPrincipal principal(linhaComando);
    principal.show();
    return app.exec();
}
