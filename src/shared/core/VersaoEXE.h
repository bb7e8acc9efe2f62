#pragma once

#include <QString>

// Windows names by platform identifier and major version; "N/C" for anything the table does not
// cover (every system other than Windows).
QString SistemaOperacional(int plataforma, int versaoMaior);
// The name of the running system.
QString SistemaOperacional();

// Reads the version numbers of a program file; false when it has none. Any of the four numbers
// may be left out by passing nullptr.
bool NumerosVersao(const QString &arquivo, quint16 *maior = nullptr, quint16 *menor = nullptr,
                   quint16 *release = nullptr, quint16 *build = nullptr);

// "maior.menor.release.build", or "0.0.0.0" when the numbers cannot be read.
QString VersaoArquivo(const QString &arquivo);
