// The fixture of the viewer window's tests: an Inbox in a throwaway program
// folder, and a main window double that records what the viewer asks of it.
#pragma once

#include "frm_viewer.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace morvel::test {

struct ViewerMainDouble : MainWindowLink {
    int shows = 0, checkTimers = 0, newMailClears = 0, disconnects = 0;
    QString status, disconnectError;
    bool diagnostic = false;
    QList<QPair<int, int>> sessions; // decryption sessions asked for: source, target
    QStringList entries;             // the main window's Decrypt entries run
    ViewerMainDouble() { windowLinks().setMainWindow(this); }
    ~ViewerMainDouble() override { windowLinks().setMainWindow(nullptr); }
    void showMainWindow() override { ++shows; }
    void OpenBookFile(const QString &, bool) override {}
    void setBookMenuEntry(bool, int, const QString &, bool) override {}
    void refreshBookLists() override {}
    void requestDecryptSession(quint8 source, quint8 target) override { sessions.append({source, target}); }
    void clearNewMailStatus() override { ++newMailClears; }
    void startCheckMailTimer() override { ++checkTimers; }
    void setMainStatusText(const QString &text) override { status = text; }
    QString disconnectMail() override
    {
        ++disconnects;
        return disconnectError;
    }
    bool decryptDiagnosticMode() const override { return diagnostic; }
    void setDecryptDiagnosticMode(bool on) override { diagnostic = on; }
    void decryptNewMail(int index) override { entries.append(QStringLiteral("mail %1").arg(index)); }
    void decryptClipboard(int index) override { entries.append(QStringLiteral("clip %1").arg(index)); }
    void decryptInputFiles(int index) override { entries.append(QStringLiteral("input %1").arg(index)); }
};

class ViewerTest : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        SharedState &s = shared();
        s.ProgramDir = folder.path();
        s.RetText[1] = folder.path() + QStringLiteral("/Inbox/");
        inbox = folder.path() + QStringLiteral("/Inbox");
        s.AppVersion = QStringLiteral("1.0");
    }
    void TearDown() override
    {
        Viewer::unload();
        DialogTest::TearDown();
    }
    TempFolder folder;
    QString inbox;
    ViewerMainDouble main;
};

} // namespace morvel::test
