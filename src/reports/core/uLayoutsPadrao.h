#pragma once

#include <QByteArray>

// The built-in layouts a new report starts from: a laser page (A4, title, page header and
// footer with page numbers) and a dot-matrix page on the character grid.
namespace uLayoutsPadrao {
QByteArray frxPadraoLaser();
QByteArray frxPadraoMatricial();
} // namespace uLayoutsPadrao
