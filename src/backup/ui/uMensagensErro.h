#pragma once

#include <QString>

#include <exception>

// The user's Portuguese text for a failure. The platform layers word their failures in English
// for support; a known one becomes a Portuguese sentence, an unknown English one a Portuguese
// notice, each followed by the original text. The system's own Portuguese messages pass as they are.
QString TextoErroUsuario(const std::exception_ptr &erro);
QString TextoErroUsuario(const QString &texto);
