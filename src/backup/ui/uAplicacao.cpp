/*
 * Sets the application's name, window title, focus style and Portuguese error wording, then loads
 * Qt's own Brazilian Portuguese "qtbase" translation from Qt's translations folder. When the file
 * is found, the translator is installed and owned by `app`; otherwise it is deleted and false is
 * returned.
 */
#include "backup/ui/uAplicacao.h"

#include "backup/ui/uMensagensErro.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/VisibleFocusStyle.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool PrepararAplicacao(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Backup"));
    // Not Qt's display name: the desktop would append it to every caption.
    zv::setApplicationTitle(QStringLiteral("Zorvanti Backup"));
    zv::useVisibleFocus();
    zv::setErrorTextHandler([](const std::exception_ptr &erro) { return TextoErroUsuario(erro); });

    auto *traducao = new QTranslator(&app);
    const bool carregada = traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (carregada)
        QApplication::installTranslator(traducao);
    else
        delete traducao;
    return carregada;
}
