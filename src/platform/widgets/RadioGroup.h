#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace zv {

// Captioned group of radio items addressed by position; -1 means no item selected.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &title, const QStringList &items, QWidget *parent = nullptr);

    int currentIndex() const;
    // Selects the item at `index`; an index without an item leaves none selected.
    void setCurrentIndex(int index);
    int count() const;
    QString itemText(int index) const;
    void setItemText(int index, const QString &text);
    QRadioButton *button(int index) const;

private:
    QButtonGroup *m_group;
};

} // namespace zv
