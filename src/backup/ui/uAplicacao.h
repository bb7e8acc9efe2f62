#pragma once

class QApplication;

// The program's start: its names, Qt's own Brazilian Portuguese texts (file and folder dialogs),
// the visible focus frame and the Portuguese wording of errors. Returns whether Qt's
// translations were found.
bool PrepararAplicacao(QApplication &app);
