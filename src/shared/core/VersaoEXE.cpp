/*
 * Names the running operating system from its platform identifier and major version, and reads a
 * program file's four version numbers, either into optional outputs or as one dotted text.
 */
#include "shared/core/VersaoEXE.h"

#include "platform/os/FileVersion.h"
#include "platform/os/OsInfo.h"

QString SistemaOperacional(int plataforma, int versaoMaior)
{
    switch (plataforma) {
    // Identifiers 0 and 1 name a system outright; only identifier 2 also looks at the major
    // version.
    case 0:
        return QStringLiteral("Windows 95");
    case 1:
        return QStringLiteral("Windows 98/95 Osr2");
    case 2:
        // Every NT version from 6 on, later ones included, reads as Vista.
        return versaoMaior >= 6 ? QStringLiteral("Windows Vista") : QStringLiteral("Windows NT/XP");
    default:
        return QStringLiteral("N/C");
    }
}

QString SistemaOperacional()
{
    const zv::os::OsVersion v = zv::os::currentOsVersion();
    // The platform value is passed on as its integer, which is what the switch above reads.
    return SistemaOperacional(int(v.platform), v.majorVersion);
}

bool NumerosVersao(const QString &arquivo, quint16 *maior, quint16 *menor, quint16 *release,
                   quint16 *build)
{
    const auto v = zv::os::readFileVersion(arquivo);
    // An empty result means the file carries no readable version, and no output is touched.
    if (!v)
        return false;
    if (maior)
        *maior = v->major;
    if (menor)
        *menor = v->minor;
    if (release)
        *release = v->release;
    if (build)
        *build = v->build;
    return true;
}

QString VersaoArquivo(const QString &arquivo)
{
    quint16 maior = 0, menor = 0, release = 0, build = 0;
    if (!NumerosVersao(arquivo, &maior, &menor, &release, &build))
        return QStringLiteral("0.0.0.0");
    // The numbers are written without padding, so 1, 2, 0 and 15 give 1.2.0.15.
    return QStringLiteral("%1.%2.%3.%4").arg(maior).arg(menor).arg(release).arg(build);
}
