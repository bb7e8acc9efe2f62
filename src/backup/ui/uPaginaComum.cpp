/*
 * Builds the two pieces every page shares: a bold white-on-black heading label with padding, and a
 * list grid given the backup tool's fixed set of options.
 */
#include "backup/ui/uPaginaComum.h"

#include "shared/ui/YUXDBGrid.h"

#include <QLabel>

QLabel *cabecalho(const QString &texto, QWidget *parent)
{
    auto *lb = new QLabel(texto, parent);
    // Without auto-fill the black Window colour would not be painted, and the white text would sit
    // on the normal background.
    lb->setAutoFillBackground(true);
    QPalette p = lb->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    lb->setPalette(p);
    QFont f = lb->font();
    f.setBold(true);
    lb->setFont(f);
    lb->setContentsMargins(6, 4, 6, 4);
    return lb;
}

QTableView *novaGrade(QWidget *parent)
{
    auto *grade = new TYUXDBGrid(parent);
    grade->setColunaChecked(false);
    grade->setRadioButton(true);
    grade->setAutoCheck(false);
    grade->setCampoCKEditar(false);
    grade->setDesabilitarBuscaKeyPress(false);
    grade->setMostrarNulos(false);
    return grade;
}
