// The viewer's decryption requests: selected messages into the shared
// request, their old decrypted copies deleted or wiped, the refusal of a
// request larger than it can hold, and the Decrypt entries that run the
// main window's own.
#include "desktop.h"
#include "dos_session.h"
#include "frm_dos_session.h"
#include "frm_viewer.h"
#include "mailbox_addresses.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"
#include "viewer_window_test.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Checks how the viewer turns selected rows into a decryption request. Message files are written
// into Inbox with modification times that fix their row order, rows are selected, and
// DecryptSelected or the Decrypt menu handlers are called. The tests then check the shared request
// fields, the sessions that main records, the '!' marks on rows and the files left in the folder.
// One test runs a real wipe script through the DOS session box, and TearDown puts back the poll
// interval, modal driver and session box so later tests start plain.
const QDateTime Day(QDate(2026, 12, 1), QTime(8, 0));

// Contents written as a message's .ML1 decrypted copy; its first line is a From line naming
// DecryptorFromAddress.
const QByteArray Copy = "From " + DecryptorFromAddress.toLatin1() + " 1. Tue Dec  1 10:05:00 2026\r\n\r\nSubject: "
                        "plain\r\n\r\ndecrypted text\r\n";

class ViewerDecryptRequests : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        shared().ProgramDir = program.path();
        // The default wipe command; the wiping test swaps in its own recwipe script.
        shared().Settings[SetWipeCommand] = QStringLiteral("del");
        folder.mkdir(QStringLiteral("Inbox"));
    }
    void TearDown() override
    {
        Viewer::unload();
        setDOSPollInterval(1000);
        setModalDriver({});
        DOSSessionBox::unload();
        ViewerTest::TearDown();
    }
    // Writes base.ML0, and base.ML1 when withCopy is set, dated 60 seconds per row before Day, so
    // row 0 is newest: row 2 gets Day minus 120 seconds and lists third.
    void message(const QString &base, int row, bool withCopy)
    {
        setModified(folder.write(QStringLiteral("Inbox/") + base + QStringLiteral(".ML0"), retrievedMessage(base.toLatin1())),
                    Day.addSecs(-60 * row));
        if (withCopy)
            setModified(folder.write(QStringLiteral("Inbox/") + base + QStringLiteral(".ML1"), Copy),
                        Day.addSecs(-60 * row));
    }
    void selectAll(frmViewer &v)
    {
        for (int i = 0; i < v.lstMail->count(); ++i)
            v.lstMail->item(i)->setSelected(true);
    }
    // Serves as ProgramDir; holds the copied session programs, the wipe script and the log it
    // writes.
    TempFolder program;
};

TEST_F(ViewerDecryptRequests, SelectedMessagesRawMailAndTextFiles)
{
    message(QStringLiteral("A"), 0, false);
    message(QStringLiteral("B"), 1, false);
    folder.write(QStringLiteral("Inbox/notes.txt"), "a text");
    frmViewer &v = Viewer::get();
    ASSERT_EQ(v.MessageCount(), 3);
    selectAll(v);
    // B's raw mail is gone: reported and left out.
    QFile::remove(folder.file(QStringLiteral("Inbox/B.ML0")));
    scriptedDialogs().expectMsgBox(QStringLiteral("Original mail message for message 2 of 3 was not found."), vbOK);
    // B's row is deselected and left out, the text file stays in, so the request holds two inputs
    // and main records a session with target 2.
    v.mnuDecSelect_Click(2);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Original Message Missing"));
    SharedState &s = shared();
    EXPECT_EQ(main.sessions, (QList<QPair<int, int>>{{1, 2}}));
    EXPECT_EQ(s.DecryptCount, 2);
    EXPECT_EQ(s.DecryptInput[0], inbox + QStringLiteral("/A.ML0"));
    EXPECT_EQ(s.DecryptInput[1], inbox + QStringLiteral("/notes.txt"));
    EXPECT_EQ(s.DecryptFolder, inbox);
    EXPECT_TRUE(v.lstMail->item(0)->text().startsWith(u'!'));
    EXPECT_FALSE(v.lstMail->item(1)->isSelected());
    EXPECT_FALSE(v.lstMail->item(1)->text().startsWith(u'!'));

    // To Current Folder sends target 4; nothing selected asks nothing.
    v.lstMail->clearSelection();
    v.lstMail->item(0)->setSelected(true);
    // Handler argument 1 maps to target 4.
    v.mnuDecSelect_Click(1);
    EXPECT_EQ(main.sessions.last(), qMakePair(1, 4));
    v.lstMail->clearSelection();
    // With an empty selection no session is added and no box is shown, so the count stays at two.
    v.mnuDecSelect_Click(1);
    EXPECT_EQ(main.sessions.size(), 2);
}

TEST_F(ViewerDecryptRequests, OldCopiesGoAndTheFolderIsReadAgain)
{
    message(QStringLiteral("A"), 0, true);
    message(QStringLiteral("B"), 1, false);
    frmViewer &v = Viewer::get();
    selectAll(v);
    // A's old .ML1 is deleted before the request while its .ML0 stays, and the folder is read
    // again with the marks kept.
    v.DecryptSelected(4);
    EXPECT_FALSE(folder.exists(QStringLiteral("Inbox/A.ML1")));
    EXPECT_TRUE(folder.exists(QStringLiteral("Inbox/A.ML0")));
    EXPECT_EQ(shared().DecryptInput[0], inbox + QStringLiteral("/A.ML0"));
    // The reloaded folder still shows both marks.
    ASSERT_EQ(v.lstMail->count(), 2);
    EXPECT_TRUE(v.lstMail->item(0)->text().startsWith(u'!'));
    EXPECT_TRUE(v.lstMail->item(1)->text().startsWith(u'!'));
    EXPECT_EQ(v.message(0).FileName, QStringLiteral("A.ML0"));
}

TEST_F(ViewerDecryptRequests, WithWipingOnOldCopiesGoThroughTheWipeProgram)
{
    // A wipe program that notes each file it is given, then removes it.
    for (const char *name : {"MRVMin.pif", "mrvdos"}) {
        const QString from = QStringLiteral(MORVEL_PROGRAM_DIR "/") + name;
        ASSERT_TRUE(QFile::copy(from, program.file(name)));
        QFile::setPermissions(program.file(name), QFile::permissions(from));
    }
    const QString wipe = program.write(QStringLiteral("recwipe"),
                                       "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/wiped.log\"\nrm -f \"$1\"\n");
    QFile::setPermissions(wipe, QFile::permissions(wipe) | QFile::ExeOwner);
    installDOSSessionBox();
    setModalDriver({});
    setDesktop(nullptr);
    // A 10 ms poll lets the DOS session's end be seen quickly; TearDown restores 1000.
    setDOSPollInterval(10);
    SharedState &s = shared();
    s.Settings[SetWipeCommand] = QStringLiteral("recwipe");
    // Setting 1 here sends old copies through the wipe command; at 0 below they are deleted
    // plainly.
    s.RetCheck[18] = 1;

    message(QStringLiteral("A"), 0, true);
    message(QStringLiteral("B"), 1, true);
    frmViewer &v = Viewer::get();
    selectAll(v);
    v.DecryptSelected(4);
    // The script logs one line per file, in row order: A's copy, then B's.
    EXPECT_EQ(program.read(QStringLiteral("wiped.log")),
              (inbox + QStringLiteral("/A.ML1\n") + inbox + QStringLiteral("/B.ML1\n")).toUtf8());
    EXPECT_FALSE(folder.exists(QStringLiteral("Inbox/A.ML1")));
    EXPECT_FALSE(folder.exists(QStringLiteral("Inbox/B.ML1")));

    // With wiping off, a plain delete: the wipe program is not asked.
    message(QStringLiteral("C"), 2, true);
    s.RetCheck[18] = 0;
    // The refresh lists C; its row's file is the .ML1 copy, as the assertion below requires.
    v.RefreshFolder();
    v.lstMail->clearSelection();
    v.lstMail->item(2)->setSelected(true);
    ASSERT_EQ(v.message(2).FileName, QStringLiteral("C.ML1"));
    v.DecryptSelected(4);
    EXPECT_FALSE(folder.exists(QStringLiteral("Inbox/C.ML1")));
    EXPECT_FALSE(program.read(QStringLiteral("wiped.log")).contains("C.ML1"));
}

TEST_F(ViewerDecryptRequests, MoreThanTheRequestHoldsIsRefusedBeforeAnythingChanges)
{
    // Writes 502 messages, M0000 to M0501, one more than the limit, and only M0000 gets a copy.
    for (int i = 0; i < 502; ++i)
        message(QStringLiteral("M%1").arg(i, 4, 10, QChar(u'0')), i, i == 0);
    frmViewer &v = Viewer::get();
    ASSERT_EQ(v.MessageCount(), 502);
    selectAll(v);
    // The snapshot shows that the refusal deletes no copy, not even M0000.ML1.
    const QMap<QString, QString> before = folderState(inbox);
    scriptedDialogs().expectMsgBox(QStringLiteral("At most 501 messages can be decrypted at once."), vbOK);
    v.DecryptSelected(4);
    EXPECT_EQ(folderState(inbox), before);
    EXPECT_TRUE(main.sessions.isEmpty());
    EXPECT_EQ(shared().DecryptCount, 0);
    for (int i = 0; i < v.MessageCount(); ++i)
        ASSERT_FALSE(v.message(i).Flags.startsWith(u'!')) << i;
    EXPECT_FALSE(v.ViewerBusy);

    // 501 fit.
    v.lstMail->item(501)->setSelected(false);
    // Exactly 501 selected rows are accepted as one session.
    v.DecryptSelected(4);
    EXPECT_EQ(shared().DecryptCount, 501);
    EXPECT_EQ(main.sessions.size(), 1);
}

TEST_F(ViewerDecryptRequests, EntriesOfTheMainWindowAndTheDiagnosticMark)
{
    frmViewer &v = Viewer::get();
    // Each entry is passed on to main, which records it as a word and the handler's argument.
    v.mnuDecMail_Click(3);
    v.mnuDecClip_Click(0);
    v.mnuDecInput_Click(2);
    EXPECT_EQ(main.entries, (QStringList{"mail 3", "clip 0", "input 2"}));
    EXPECT_FALSE(v.mnuDecDiag->isChecked());
    // Triggering the checkable action checks it and turns main's diagnostic mode on; calling the
    // handler directly below turns both off again.
    v.mnuDecDiag->trigger();
    EXPECT_TRUE(v.mnuDecDiag->isChecked());
    EXPECT_TRUE(main.diagnostic);
    v.mnuDecDiag_Click();
    EXPECT_FALSE(v.mnuDecDiag->isChecked());
    EXPECT_FALSE(main.diagnostic);
}

} // namespace
