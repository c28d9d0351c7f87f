// A combo box that the user may type into, as the book windows use for
// remailers, addresses and headers: typed text is never added to its list.
#pragma once

#include <QComboBox>

namespace morvel {

QComboBox *editableCombo(QWidget *parent);

} // namespace morvel
