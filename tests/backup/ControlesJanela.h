#pragma once

#include "platform/widgets/RadioGroup.h"
#include "platform/widgets/SpinEdit.h"
#include "shared/ui/YUXCheckBox.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// A control of a window by its name, as the window names it; a missing one ends the test
// program at once (no test may go on with a null control).
template <typename T>
T *controle(const QWidget &janela, const char *nome)
{
    T *c = janela.findChild<T *>(QLatin1String(nome));
    if (!c) {
        std::fprintf(stderr, "control not found: %s\n", nome);
        std::abort();
    }
    return c;
}
