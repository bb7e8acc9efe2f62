#pragma once

#include <QString>

class QLabel;
class QTableView;
class QWidget;

// What the backup window's pages share: named controls, the black page heading, the grids.

template <typename T>
T *nomear(T *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

// The title of the wizard's refusals of what was typed or chosen.
inline const QString kValidacao = QStringLiteral("Validação");

// The white-on-black heading at the top of a page.
QLabel *cabecalho(const QString &texto, QWidget *parent);
// A read-only list grid in the backup tool's style.
QTableView *novaGrade(QWidget *parent);
