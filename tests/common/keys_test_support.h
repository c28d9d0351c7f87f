// Shared by the key window and PGP front-end tests: a DOS-session waiter
// that polls for the worker's marker the way the wait box does (without a
// window, so the key window's modal driver sees only the key window), a
// driver that answers each showing of the key window in turn, and the
// fixture that sets both up over fresh shared state.
#pragma once

#include "desktop.h"
#include "dos_session.h"
#include "form.h"
#include "frm_keys.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace morvel::test {

class PollingWaiter final : public DOSSessionWaiter {
public:
    QStringList tasks;
    bool abortNext = false;
    // Runs when the marker appeared, before the runner reads any output.
    std::function<void()> onFinished;
    // The permissions of the work folder's files when each session ended.
    QMap<QString, QFileDevice::Permissions> modes;

    void wait(const DOSSessionWait &session) override
    {
        tasks << session.task;
        if (abortNext) {
            abortNext = false;
            stop(session);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const DOSPoll poll = pollDOSSession();
            if (poll == DOSPoll::Finished) {
                const QDir work(shared().Settings[SetWorkPath]);
                for (const QFileInfo &f : work.entryInfoList(QDir::Files))
                    modes[f.fileName()] = f.permissions();
                if (onFinished)
                    onFinished();
                return;
            }
            if (poll == DOSPoll::NoSession)
                return;
            // Not a timing check: a worker that never ends must not hang the run.
            if (clock.elapsed() > 120000) {
                ADD_FAILURE() << "the DOS session never ended: " << session.task.toStdString();
                stop(session);
                return;
            }
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }

private:
    static void stop(const DOSSessionWait &session)
    {
        shared().DialogOK = false;
        if (session.processId)
            desktop().stopProgram(*session.processId);
    }
};

// Answers the key window's showings in order; a showing with no answer
// queued fails the test and cancels.
class KeyPicker {
public:
    using Answer = std::function<void(frmKeys &)>;
    QList<Answer> answers;
    QStringList titles;

    KeyPicker()
    {
        setModalDriver([this](FormBase &form) {
            auto *keys = dynamic_cast<frmKeys *>(&form);
            ASSERT_NE(keys, nullptr) << "a modal form other than the key window";
            titles << keys->windowTitle();
            if (answers.isEmpty()) {
                ADD_FAILURE() << "unexpected key window: " << keys->windowTitle().toStdString();
                keys->cmdOK_Click(1);
                return;
            }
            answers.takeFirst()(*keys);
        });
    }
    ~KeyPicker() { setModalDriver({}); }

    // Selects every entry that contains one of the fragments, then OK.
    KeyPicker &select(const QStringList &fragments)
    {
        answers << [fragments](frmKeys &k) {
            k.lstKeys->clearSelection();
            for (int row = 0; row < k.lstKeys->count(); ++row)
                for (const QString &f : fragments)
                    if (k.lstKeys->item(row)->text().contains(f))
                        k.lstKeys->item(row)->setSelected(true);
            k.cmdOK_Click(0);
        };
        return *this;
    }
    // Types the text into the combo box, then OK.
    KeyPicker &type(const QString &text)
    {
        answers << [text](frmKeys &k) {
            k.cboID->setEditText(text);
            k.cmdOK_Click(0);
        };
        return *this;
    }
    KeyPicker &cancel()
    {
        answers << [](frmKeys &k) { k.cmdOK_Click(1); };
        return *this;
    }
    KeyPicker &then(Answer answer)
    {
        answers << std::move(answer);
        return *this;
    }
};

// Fresh shared state that runs PGP as "pgp +armorlines=0" with its files in
// the work folder, the polling waiter installed and the key picker ready.
// The key window is unloaded after each test.
class KeysUiTest : public DialogTest {
protected:
    // The program folder and wipe command differ between a played worker
    // and the real programs.
    void startKeysSession(const QString &programDir, const QString &wipeCommand)
    {
        resetSharedState();
        SharedState &s = shared();
        s.ProgramDir = programDir;
        s.Settings[SetWorkPath] = work.path();
        s.Settings[SetPGPCommand] = QStringLiteral("pgp +armorlines=0");
        s.Settings[SetWipeCommand] = wipeCommand;
        setDOSSessionWaiter(&waiter);
    }
    void TearDown() override
    {
        KeysWindow::unload();
        setDOSSessionWaiter(nullptr);
        DialogTest::TearDown();
    }

    // What a played worker leaves when its session ends: the marker named
    // by the tag in the session's input line.
    static void leaveMarker(const TempFolder &program, const StartRequest &r)
    {
        QFile(program.file(QString::fromUtf8(r.standardInput).mid(1, 8) + QStringLiteral(".TAG")))
            .open(QIODevice::WriteOnly);
    }

    TempFolder work;
    PollingWaiter waiter;
    KeyPicker picker;
};

} // namespace morvel::test
