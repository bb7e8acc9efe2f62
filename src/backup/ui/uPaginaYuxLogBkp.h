#pragma once

#include <QWidget>

class QAbstractItemView;
class QPushButton;

// The history page: the automatic backups' log and its buttons.
class TPaginaYuxLogBkp : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaYuxLogBkp(QWidget *parent = nullptr);

    QAbstractItemView *YUXDBGrid1() const { return FYUXDBGrid1; }
    QPushButton *btnExcluirItemLog() const { return FbtnExcluirItemLog; }
    QPushButton *btnLimparLog() const { return FbtnLimparLog; }

private:
    QAbstractItemView *FYUXDBGrid1 = nullptr;
    QPushButton *FbtnExcluirItemLog = nullptr;
    QPushButton *FbtnLimparLog = nullptr;
};
