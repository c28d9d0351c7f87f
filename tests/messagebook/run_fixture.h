// The book window set up for runs: a program folder in a temporary folder,
// a book window on a blank book, short poll intervals, and a played book
// worker behind the recording desktop that answers each run as told.
#pragma once

#include "book_window_setup.h"
#include "frm_mbook.h"
#include "linked_windows_double.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"
#include "wait_for_events.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace morvel::test {

struct RunMainDouble : MainWindowLink {
    int refreshes = 0;
    void showMainWindow() override {}
    void OpenBookFile(const QString &, bool) override {}
    void setBookMenuEntry(bool, int, const QString &, bool) override {}
    void refreshBookLists() override { ++refreshes; }
    void requestDecryptSession(quint8, quint8) override {}
};

// What the played worker got, and what it answers.
struct PlayedRun {
    QChar mode;
    QString tag;
    QString tail;
};

class BookRunTest : public DialogTest {
protected:
    TempFolder d;
    RunMainDouble main;
    RecordingDesktop desk;
    QString books, work;
    QList<PlayedRun> runs;
    // The block appended to the job file, or nullopt to leave it as it is.
    std::optional<QByteArray> answer = successBlock(QStringLiteral("Mail written."));
    bool createMarker = true;
    std::function<void(const PlayedRun &)> alsoDo;

    static QByteArray successBlock(const QString &status)
    {
        return PartMarker.toUtf8() + "\r\nMRV_BOOKSUCCESS\r\nline 1\r\nline 2\r\n" + status.toUtf8() + "\r\n";
    }

    void SetUp() override
    {
        books = setUpBookWindows(d, main);
        work = d.mkdir("work");
        SharedState &s = shared();
        s.Settings[SetWorkPath] = work;
        s.Settings[SetWipeCommand] = QStringLiteral("del");
        s.Options[1] = QStringLiteral("0");
        setDesktop(&desk);
        frmMBook::setRunPollIntervals(20, 20);
        desk.onStart = [this](const StartRequest &r) { play(r); };
    }
    void TearDown() override
    {
        for (frmMBook *w : {frmMBook0::peek(), frmMBook1::peek()})
            if (w) {
                w->tmrWait.stop();
                w->RunActive = false;
                w->RunPending = false;
            }
        frmMBook0::unload();
        frmMBook1::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        setDesktop(nullptr);
        frmMBook::setRunPollIntervals(3000, 2000);
        DialogTest::TearDown();
    }

    void play(const StartRequest &r)
    {
        const QString in = QString::fromUtf8(r.standardInput);
        PlayedRun run{in.at(0), in.mid(1, 8), in.mid(9)};
        if (run.mode != u'm' && run.mode != u'M')
            return; // a wipe session: nothing is wiped
        runs.append(run);
        if (alsoDo)
            alsoDo(run);
        if (answer) {
            QFile job(d.file(run.tag + QStringLiteral(".RUN")));
            if (job.open(QIODevice::Append))
                job.write(*answer);
        }
        if (createMarker)
            d.write(run.tag + QStringLiteral(".TAG"), {});
    }

    // Window n on a blank book that needs a run: a recipient and one hop.
    frmMBook &openRunnable(int n)
    {
        shared().BookPaths[n].clear();
        frmMBook &w = n == 0 ? frmMBook0::get() : frmMBook1::get();
        w.setFormTag(QString::number(n));
        w.Form_Activate();
        w.cboTo[0]->setEditText(QStringLiteral("bob@example.org"));
        setChain(w, {QStringLiteral("alpha")});
        w.chkMin->setChecked(true);
        return w;
    }
    static void setChain(frmMBook &w, const QStringList &hops)
    {
        w.lstRemailers->clear();
        for (const QString &h : hops)
            w.lstRemailers->addItem(h);
        w.lstRemailers->addItem(QString());
    }
    static bool waitFor(const std::function<bool()> &done, int ms = 5000) { return waitForEvents(done, ms); }
    static bool idle(const frmMBook &w) { return !w.RunActive && !w.RunPending && w.cmdRunBook->isEnabled(); }
    QStringList runFiles() const
    {
        return QDir(d.path()).entryList({QStringLiteral("*.RUN"), QStringLiteral("*.TAG")}, QDir::Files);
    }
};

} // namespace morvel::test
