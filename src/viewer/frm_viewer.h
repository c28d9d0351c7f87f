// The mail viewer window, as far as it is built yet: its load flag and its
// folder-refresh timer, which other windows steer through the timer's Tag.
#pragma once

#include "form.h"
#include "window_links.h"

#include <QAction>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace morvel {

// A timer with the free Tag text that callers hand a request in with.
class TaggedTimer : public QTimer {
public:
    QString Tag;
};

class frmViewer : public Form<QWidget>, public LinkedWindow {
    Q_OBJECT
public:
    void showLinked() override { showRestored(); }
    bool unloadLinked() override { return unload(); }
    frmViewer();
    ~frmViewer() override;

    void Form_Load() override;
    void Form_Unload(int &cancel) override;

    // Tag: a folder and " " (refresh the listing) or " Refresh" (reload).
    TaggedTimer tmrUpdate;
    void tmrUpdate_Timer();

    // The folder the viewer shows, without a trailing "/".
    QString shownFolder;
    // How often the listing was refreshed and the folder reloaded.
    int listingRefreshes = 0;
    int folderReloads = 0;

    // Decryption (mail decryption topic): the viewer's own "Diagnostic Mode"
    // item, whose check mark the main window keeps equal to its own.
    QAction *mnuDecDiag = createDecDiagItem();
    QAction *createDecDiagItem();

private:
    bool ticking_ = false;
};

using Viewer = DefaultInstance<frmViewer>;

} // namespace morvel
