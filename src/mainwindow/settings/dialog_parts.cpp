// Shared pieces of the settings dialogs (see dialog_parts.h).
#include "dialog_parts.h"

#include "fixed_font.h"

#include <QVBoxLayout>

namespace morvel {

// 0 shows clear and 2 shows greyed. Every other value, not only 1, shows checked.
void setCheckValue(QCheckBox *box, int value)
{
    box->setCheckState(value == 0 ? Qt::Unchecked : value == 2 ? Qt::PartiallyChecked : Qt::Checked);
}

// Together with setCheckValue, 0, 1 and 2 come back unchanged; anything else comes back as 1.
int checkValue(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::PartiallyChecked: return 2;
    default: return 1;
    }
}

QFont courierFont()
{
    return fixedPitchFont();
}

QPushButton *dialogButton(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    // With autoDefault off, Enter typed in a box does not press this button.
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout *buttonRow(QPushButton *update, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    // The stretches on both sides keep the pair centred as the row widens.
    row->addStretch();
    row->addWidget(update);
    row->addWidget(cancel);
    row->addStretch();
    return row;
}

void layOutTabsAndButtons(QWidget *dialog, QWidget *tabs, QPushButton *update, QPushButton *cancel)
{
    // The layout is installed on the dialog, which owns it and the widgets added to it.
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(tabs);
    layout->addLayout(buttonRow(update, cancel));
}

} // namespace morvel
