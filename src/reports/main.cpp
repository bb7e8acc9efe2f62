#include "platform/os/TerminationSignals.h"
#include "platform/widgets/ErrorGuard.h"

#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    zv::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quiravel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Gerador de Relatórios Zorvanti"));
    zv::os::quitOnTerminationSignals();

    // Only the product's main module starts this program, always with arguments.
    if (QCoreApplication::arguments().size() < 2) {
        QMessageBox::information(nullptr, QStringLiteral("Zorvanti"),
                                 QStringLiteral("O Gerador de Relatórios pode ser aberto somente pelo módulo principal."));
        return 0;
    }

    QMainWindow window;
    window.setObjectName(QStringLiteral("fPrincipal"));
    window.setWindowTitle(QStringLiteral("Gerador de Relatórios"));
    window.show();
    return app.exec();
}
