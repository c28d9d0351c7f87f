// The nym book window under test: a fresh shared state with a program folder
// and a nym books folder, a recording main window, and the window opened as
// the main window opens it (slot "0", book path set, then activated).
#pragma once

#include "frm_nbook0.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"
#include "window_links.h"

#include <QCoreApplication>
#include <QStringList>

namespace morvel::test {

struct RecordingMain : MainWindowLink {
    QStringList menuLog; // "caption|visible" of each change of the nym book's entry
    int refreshes = 0;
    int shows = 0;
    void showMainWindow() override { ++shows; }
    void OpenBookFile(const QString &, bool) override {}
    void setBookMenuEntry(bool nymBook, int index, const QString &caption, bool visible) override
    {
        if (nymBook && index == 0)
            menuLog.append(caption + (visible ? QStringLiteral("|shown") : QStringLiteral("|hidden")));
    }
    void refreshBookLists() override { ++refreshes; }
    void requestDecryptSession(quint8, quint8) override {}
};

class NymBookWindowTest : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().AppVersion = QStringLiteral("1.3.6");
        shared().ProgramDir = folder.path();
        shared().Settings[SetNymBooksFolder] = folder.mkdir(QStringLiteral("NymBooks"));
        for (QString &o : shared().Options)
            o = QStringLiteral("0");
        windowLinks().setMainWindow(&main);
    }
    void TearDown() override
    {
        NymBookWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        DialogTest::TearDown();
    }
    // Opens the window on a book path (empty: a new book).
    frmNBook0 &open(const QString &path = {})
    {
        shared().NymBookPaths[0] = path;
        frmNBook0 &w = NymBookWindow::get();
        w.setFormTag(QStringLiteral("0"));
        w.Form_Activate();
        return w;
    }
    QString books(const QString &name) const { return folder.file(QStringLiteral("NymBooks/") + name); }

    TempFolder folder;
    RecordingMain main;
};

} // namespace morvel::test
