// The address list window: the address book as text, one address a line.
// Update stores the text in the shared table, marks the user data as
// changed, tells the open book windows to reload their lists and hides the
// window; Cancel unloads it without storing.
#pragma once

#include "form.h"
#include "window_links.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QResizeEvent;

namespace morvel {

class frmAdds : public Form<QWidget>, public LinkedWindow {
    Q_OBJECT
public:
    frmAdds();

    void showLinked() override { showRestored(); }
    bool unloadLinked(int mode) override { return unload(mode); }

    void Form_Load() override;
    void Form_Unload(int &cancel) override;
    void Form_Resize();
    void cmdUpdate_click();
    void cmdCancel_Click();

    QPlainTextEdit *txtAdds = nullptr;
    QPushButton *cmdUpdate = nullptr, *cmdCancel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void savePositionIfNormal();
};

using AddsWindow = DefaultInstance<frmAdds>;

} // namespace morvel
