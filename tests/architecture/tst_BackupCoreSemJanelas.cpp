// A program built on the backup core alone: it links without Qt Widgets, and at run time the
// widget library is not even loaded.
#include "backup/core/uTZorvantiConexoes.h"

#include <QFile>

#include <cstdio>

int main()
{
    int falhas = 0;
    const auto confere = [&](const QString &obtido, const QString &esperado) {
        if (obtido != esperado) {
            std::fprintf(stderr, "got \"%s\", expected \"%s\"\n", qPrintable(obtido), qPrintable(esperado));
            ++falhas;
        }
    };
    confere(PastaCaminhoServidor(QStringLiteral("C:\\Dados\\YUX.FDB")), QStringLiteral("C:\\Dados\\"));
    confere(NomeCaminhoServidor(QStringLiteral("C:\\Dados\\YUX.FDB")), QStringLiteral("YUX.FDB"));
    confere(NomeCaminhoServidor(QStringLiteral("/srv/dados/YUX.FDB")), QStringLiteral("YUX.FDB"));

    QFile mapas(QStringLiteral("/proc/self/maps"));
    if (!mapas.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read /proc/self/maps\n");
        return 1;
    }
    if (mapas.readAll().contains("libQt6Widgets")) {
        std::fprintf(stderr, "the backup core loaded Qt Widgets\n");
        ++falhas;
    }
    return falhas == 0 ? 0 : 1;
}
