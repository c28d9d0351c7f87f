// The Stats Book window: six text pages on tabs (Cypherpunk and Mixmaster
// statistics, Info, Add, the news page, Notes), kept in the page files from
// one run to the next; the finger command and the news page; the fetch
// layer (HTTP1, Sockline1) through which every fetch of the window runs.
#pragma once

#include "clickable_status_bar.h"
#include "form.h"
#include "stats_fetch.h"
#include "stats_page_box.h"
#include "window_links.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <array>

namespace morvel {

class frmStats : public Form<QMainWindow>, public LinkedWindow {
    Q_OBJECT
public:
    frmStats();
    ~frmStats() override;

    void showLinked() override { showRestored(); }
    bool unloadLinked(int mode) override { return unload(mode); }
    void setFormTag(const QString &tag) override { Tag = tag; }

    // Controls
    QWidget *client = nullptr;  // the client area
    QWidget *tabStats = nullptr; // the tab control: its strip and the pages
    QTabBar *tabStrip = nullptr;
    std::array<StatsPageBox *, 6> txtStats{};
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *cmdCorvix = nullptr;
    QPushButton *cmdUpdate = nullptr; // disabled while a transfer runs
    QPushButton *cmdClose = nullptr;
    std::array<QPushButton *, 3> cmdScroll{};
    ClickableStatusBar *barStat = nullptr;
    StatsFetch fetch; // HTTP1 and Sockline1

    QMenu *mnuFile = nullptr;
    QAction *mnuSaveStats = nullptr;
    QAction *mnuAbort = nullptr;
    QAction *mnuClose = nullptr;
    QMenu *mnuTools = nullptr;
    QAction *mnuUpdateCPunk = nullptr;
    QAction *mnuUpdateMix = nullptr;
    QAction *mnuCorvix = nullptr;
    QAction *mnuFinger = nullptr;
    QMenu *mnuWindow = nullptr;
    std::array<QAction *, 6> mnuWin{};

    // The address of the last finger command, offered by the next.
    QString LastFingerAddress;
    // Updates started so far.
    int updatesStarted = 0;

    // The current tab (tabStats.Tab).
    int Tab() const;
    void setTab(int tab);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int &cancel, int unloadMode) override;
    void Form_Unload(int &cancel) override;
    void Form_Resize();
    void tabStats_Click(int previousTab);
    void mnuWin_Click(int index);
    void mnuSaveStats_Click();
    void SaveStatsBook();
    void cmdClose_Click();
    void mnuClose_Click();
    void mnuAbort_Click();

    void cmdUpdate_Click();
    void mnuFinger_Click();
    void cmdCorvix_Click();
    void mnuCorvix_Click();
    void barStat_click();
    void EnableStatsControls(bool enabled);
    void BroadcastRemailersChanged();
    void cmdScroll_Click(int index);
    void mnuUpdateCPunk_Click();
    void mnuUpdateMix_Click();

    // What one source gave: its bytes, the web fetch's result (0 done,
    // 1 failed, 2 aborted), whether it was a local file that is missing, and
    // where the text was cut (0 when it was not).
    struct FetchedSource {
        QByteArray bytes;
        int status = 0;
        bool missingFile = false;
        qsizetype cutAt = 0;
    };
    // Fetches a source: a web address ("http://" or "https://", any case),
    // a finger address ("finger:", or anything not a path), or a local
    // file (a path beginning with "/") read up to fileLimit bytes.
    FetchedSource fetchSource(const QString &source, qsizetype fileLimit);

    // True while one of the window's commands runs (and may be fetching).
    bool commandRunning() const { return commandDepth_ > 0; }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // Marks a command of the window as running. A close asked for meanwhile
    // ends the fetch and waits; the window unloads when the command returns.
    class Command {
    public:
        explicit Command(frmStats &form);
        ~Command();

    private:
        frmStats &form_;
    };

    void buildMenus();
    struct UpdateRun;
    // The end of a key or list update: the status and the controls back.
    void endListUpdate(const QString &status);
    bool updateSource(UpdateRun &run, int pass, int index, QString &page);
    void buildControls();
    void applyPageFonts();
    void storeRectIfNormal();

    int commandDepth_ = 0;
    bool closeRequested_ = false;
    int closeMode_ = vbFormControlMenu;
    bool aborting_ = false;
    bool autoUpdating_ = false;
};

using StatsWindow = DefaultInstance<frmStats>;

} // namespace morvel
