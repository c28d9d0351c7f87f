// Pieces the settings dialogs share: check boxes that show and hand back
// the stored check values (0, 1, 2 greyed), the fixed-pitch font that some
// boxes use, and buttons that Enter in a box does not press.
#pragma once

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QPushButton>

namespace morvel {

void setCheckValue(QCheckBox *box, int value);
int checkValue(const QCheckBox *box);
// "Courier New", or the system's fixed-pitch face where it is missing.
QFont courierFont();
// A button that only a click, its access key or Space presses.
QPushButton *dialogButton(const QString &caption, QWidget *parent);
// The dialog's column: the tabs, then Update and Cancel side by side in the middle.
void layOutTabsAndButtons(QWidget *dialog, QWidget *tabs, QPushButton *update, QPushButton *cancel);
// Update and Cancel side by side in the middle of a row.
QHBoxLayout *buttonRow(QPushButton *update, QPushButton *cancel);

} // namespace morvel
