/*
 * Builds a captioned box of radio buttons from a list of texts and keeps them in a button group
 * whose ids are their list positions. Every accessor maps an index straight to a button through
 * that group, and an id with no button reads as -1, a null button or no change.
 */
#include "platform/widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zv {

RadioGroup::RadioGroup(const QString &title, const QStringList &items, QWidget *parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), this);
        // The id is the list position, which is what checkedId returns and what button(index)
        // takes.
        m_group->addButton(radio, i);
        layout->addWidget(radio);
    }
    // The stretch keeps the items packed at the top when the box is taller than they need.
    layout->addStretch();
}

int RadioGroup::currentIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setCurrentIndex(int index)
{
    if (QAbstractButton *current = m_group->checkedButton()) {
        // An exclusive group never unchecks its last button by itself.
        m_group->setExclusive(false);
        current->setChecked(false);
        m_group->setExclusive(true);
    }
    if (QAbstractButton *b = m_group->button(index))
        b->setChecked(true);
}

int RadioGroup::count() const
{
    // One button was added for each item text, so this is the item count given to the constructor.
    return int(m_group->buttons().size());
}

QString RadioGroup::itemText(int index) const
{
    QAbstractButton *b = m_group->button(index);
    return b ? b->text() : QString();
}

void RadioGroup::setItemText(int index, const QString &text)
{
    if (QAbstractButton *b = m_group->button(index))
        b->setText(text);
}

QRadioButton *RadioGroup::button(int index) const
{
    // Null for an index without a button.
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

} // namespace zv
