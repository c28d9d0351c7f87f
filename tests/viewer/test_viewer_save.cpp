// The viewer's save, clipboard, text-file and import commands through their
// handlers, offscreen, with scripted dialogs: what each dialog is asked,
// what lands in which file, and the boxes of failed writes and imports.
#include "clock.h"
#include "frm_viewer.h"
#include "mailbox_addresses.h"
#include "mbox_quoting.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "viewer_fixtures.h"
#include "viewer_window_test.h"
#include "writer_child_limit.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// The fixed "now" set in SetUp. Every envelope line the viewer writes on save carries this time,
// so the expected bytes can be built with envelopeLine.
const QDateTime When(QDate(2026, 12, 12), QTime(9, 30, 5));
// Base modification time of the message files. message() sets the file for row n to n minutes
// before this, so a lower row is a newer file and the list shows files in that order.
const QDateTime Day(QDate(2026, 12, 1), QTime(8, 0));
// The dialog flags the save requests are compared against. Save, Save As, Save Selected and Save
// Clipboard with Options[4] "1" ask with SaveFlags + 2. The append commands, and Save Clipboard
// with Options[4] "0", ask with SaveFlags unchanged.
constexpr int SaveFlags = 34820;

// If the fixture file cannot be opened, this returns an empty array instead of failing, so a wrong
// name shows up as a failed expectation.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/viewer/fixtures/save/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The envelope line the viewer is expected to put in front of a saved message: SavedFromAddress
// and the fixed time.
QByteArray savedEnvelope()
{
    return envelopeLine(SavedFromAddress, When);
}

// Drops everything up to and including the first LF. Example: "From x\r\nbody" gives "body". With
// no LF, indexOf gives -1 and mid(0) returns the whole array.
QByteArray afterEnvelope(const QByteArray &bytes)
{
    return bytes.mid(bytes.indexOf('\n') + 1);
}

class ViewerSave : public ViewerTest {
protected:
    // The clock is fixed before any viewer code runs, so every envelope this test writes carries
    // When. TearDown clears it again with an empty QDateTime.
    void SetUp() override
    {
        ViewerTest::SetUp();
        setFixedNow(When);
        folder.mkdir(QStringLiteral("Inbox"));
    }
    void TearDown() override
    {
        ViewerTest::TearDown();
        setFixedNow({});
    }
    // Writes the file into the Inbox and sets it row minutes older than Day, so the list shows it
    // at that row.
    QString message(const QString &name, const QByteArray &bytes, int row)
    {
        const QString path = folder.write(QStringLiteral("Inbox/") + name, bytes);
        setModified(path, Day.addSecs(-60 * row));
        return path;
    }
    QByteArray inboxFile(const QString &name) const { return folder.read(QStringLiteral("Inbox/") + name); }
    QStringList inboxFiles() const { return QDir(inbox).entryList(QDir::Files); }
    // Opens the viewer and makes row the current one, which shows that message in the pane.
    frmViewer &show(int row)
    {
        frmViewer &v = Viewer::get();
        v.lstMail->setCurrentRow(row);
        return v;
    }
    // Sets the selection of every row and clears the rows not listed, so the multi-message
    // commands see exactly this set.
    void select(frmViewer &v, const QList<int> &rows)
    {
        for (int i = 0; i < v.lstMail->count(); ++i)
            v.lstMail->item(i)->setSelected(rows.contains(i));
    }
};

// A decrypted companion file: its own envelope line, a blank line, then the inner message. When it
// is saved, both that envelope and the blank line go, which is why afterEnvelope is applied twice
// below.
const QByteArray Decrypted = "From " + DecryptorFromAddress.toLatin1()
                             + " 1. Tue Dec  1 10:05:00 2026\r\n\r\nSubject: plain\r\nFrom: nym@example.org\r\n\r\n"
                               "the plain text\r\n";

TEST_F(ViewerSave, SaveWritesTheShownViewBackUnchangedButForItsEnvelope)
{
    message(QStringLiteral("A.ML0"), fixture(QStringLiteral("crlf.ML0")), 0);
    message(QStringLiteral("A.ML1"), Decrypted, 0);
    message(QStringLiteral("B.ML0"), fixture(QStringLiteral("windows1252.ML0")), 1);
    message(QStringLiteral("C.ML0"), fixture(QStringLiteral("lf.ML0")), 2);
    message(QStringLiteral("D.ML0"), fixture(QStringLiteral("from_quoted.ML0")), 3);

    // Raw views with the short header and with all headers, through the
    // text pane.
    const QStringList names = {"B.ML0", "C.ML0", "D.ML0"};
    const QStringList fixtures = {"windows1252.ML0", "lf.ML0", "from_quoted.ML0"};
    // In both header modes, saving writes the raw file back byte for byte apart from a fresh
    // envelope line. Each fixture's own line ends and character bytes survive, whatever the pane
    // shows.
    for (bool all : {false, true}) {
        for (int i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString() + (all ? " all headers" : " short header"));
            frmViewer &v = Viewer::get();
            v.chkHeader->setChecked(all);
            // A is newest at row 0, so B, C and D sit at rows 1 to 3.
            v.lstMail->setCurrentRow(i + 1);
            v.mnuSave_Click(0);
            EXPECT_EQ(inboxFile(names[i]), savedEnvelope() + afterEnvelope(fixture(fixtures[i])));
        }
    }
    // The decrypted view goes to .ML1, the raw view with all headers to .ML0.
    frmViewer &v = show(0);
    // A message with a .ML1 beside it is shown decrypted by default.
    ASSERT_TRUE(v.chkDecrypt->isChecked());
    v.mnuSave_Click(0);
    EXPECT_EQ(inboxFile(QStringLiteral("A.ML1")), savedEnvelope() + afterEnvelope(afterEnvelope(Decrypted)));
    // Saving the decrypted view leaves the raw file untouched.
    EXPECT_EQ(inboxFile(QStringLiteral("A.ML0")), fixture(QStringLiteral("crlf.ML0")));
    v.chkDecrypt->setChecked(false);
    v.chkHeader->setChecked(true);
    v.mnuSave_Click(0);
    // With decryption off and all headers shown, A.ML0 itself gets the fresh envelope.
    EXPECT_EQ(inboxFile(QStringLiteral("A.ML0")), savedEnvelope() + afterEnvelope(fixture(QStringLiteral("crlf.ML0"))));
    // The five files are A.ML0, A.ML1, B, C and D. Every save rewrote its file in place.
    EXPECT_EQ(inboxFiles().size(), 5); // no new file, no leftover

    // A text file goes back as it was, without an envelope; edited, in its
    // own line ends and character set.
    folder.write(QStringLiteral("Inbox/notes.txt"), "one\r\ntwo \xe9\r\n");
    // The new text file is listed after the four messages, at row 4.
    v.RefreshFolder();
    ASSERT_EQ(v.message(4).FileName, QStringLiteral("notes.txt"));
    v.lstMail->setCurrentRow(4);
    v.mnuSave_Click(0);
    // Saving an unedited text file writes its bytes back as they were, including the single \xe9
    // byte.
    EXPECT_EQ(inboxFile(QStringLiteral("notes.txt")), "one\r\ntwo \xe9\r\n");
    v.txtMail->moveCursor(QTextCursor::End);
    v.txtMail->insertPlainText(QStringLiteral("three \u00e8\n"));
    v.mnuSave_Click(0);
    // The inserted U+00E8 is written as the single byte \xe8 and its LF as CR LF, so the text
    // keeps the file's existing character set and line ends.
    EXPECT_EQ(inboxFile(QStringLiteral("notes.txt")), "one\r\ntwo \xe9\r\nthree \xe8\r\n");
    // None of these saves opened a dialog.
    EXPECT_EQ(scriptedDialogs().shown().size(), 0);
}

TEST_F(ViewerSave, SaveAsAsksForTheNameAndChoosesTheOutputByItsExtension)
{
    message(QStringLiteral("A.ML0"), fixture(QStringLiteral("crlf.ML0")), 0);
    folder.mkdir(QStringLiteral("out"));
    Viewer::get().chkHeader->setChecked(false);
    frmViewer &v = show(0);
    // A text file: the pane as shown, without an envelope.
    scriptedDialogs().expectSaveFile(folder.file(QStringLiteral("out/a.TXT")), QStringLiteral("Save Message"));
    v.mnuSave_Click(1);
    const FileDialogRequest asked = scriptedDialogs().last().fileRequest;
    EXPECT_EQ(asked.filter, QStringLiteral("All Files (*.*)|*.*|Raw Message (*.ML0)|*.ML0|Decrypted Message (*.ML1)|"
                                           "*.ML1|Text File (*.TXT)|*.TXT"));
    EXPECT_EQ(asked.flags, SaveFlags + 2);
    // Filter index 1 is the first entry, All Files. The dialog starts in the Inbox with the shown
    // file's name.
    EXPECT_EQ(asked.filterIndex, 1);
    EXPECT_EQ(asked.initDir, inbox);
    EXPECT_EQ(asked.fileName, QStringLiteral("A.ML0"));
    EXPECT_EQ(folder.read(QStringLiteral("out/a.TXT")),
              "Subject: crlf\r\nDate: Tue, 1 Dec 2026 10:00:00 -0000\r\nFrom: Ann <ann@example.org>\r\n\r\n"
              "line one\r\n\r\nline three\r\n");
    // The chosen folder is remembered with a trailing slash; the next dialog starts there, without
    // the slash.
    EXPECT_EQ(v.SaveFolder, folder.file(QStringLiteral("out/")));

    // A message file in the listed folder: an envelope, and the list merges it.
    scriptedDialogs().expectSaveFile(inbox + QStringLiteral("/COPY.ML0"), QStringLiteral("Save Message"));
    // A .ML0 name inside the listed folder gets an envelope, and the new file joins the list,
    // which makes two messages.
    v.mnuSave_Click(1);
    EXPECT_EQ(scriptedDialogs().last().fileRequest.initDir, folder.file(QStringLiteral("out")));
    EXPECT_EQ(inboxFile(QStringLiteral("COPY.ML0")), savedEnvelope() + afterEnvelope(fixture(QStringLiteral("crlf.ML0"))));
    EXPECT_EQ(v.MessageCount(), 2);
    // The busy flag is cleared again once the save ends.
    EXPECT_FALSE(v.ViewerBusy);

    // Nothing shown: Save asks with an empty name; typed text is written
    // with CR LF; a cancelled dialog writes nothing.
    v.mnuNew_Click();
    v.txtMail->setPlainText(QStringLiteral("typed\ntext"));
    scriptedDialogs().expectSaveFile(folder.file(QStringLiteral("out/new.txt")), QStringLiteral("Save Message"));
    // With nothing shown, plain Save asks for a name just as Save As does, with an empty file
    // name.
    v.mnuSave_Click(0);
    EXPECT_EQ(scriptedDialogs().last().fileRequest.fileName, QString());
    EXPECT_EQ(folder.read(QStringLiteral("out/new.txt")), "typed\r\ntext");
    // std::nullopt answers the dialog with Cancel.
    scriptedDialogs().expectSaveFile(std::nullopt, QStringLiteral("Save Message"));
    v.mnuSave_Click(0);
    // The out folder holds only a.TXT and new.txt; the cancelled Save added nothing.
    EXPECT_EQ(QDir(folder.file(QStringLiteral("out"))).entryList(QDir::Files).size(), 2);
}

TEST_F(ViewerSave, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    const QByteArray old = fixture(QStringLiteral("crlf.ML0"));
    message(QStringLiteral("A.ML0"), old, 0);
    frmViewer &v = show(0);
    // Unlocks the pane so the 4000 characters can be added; that makes the new text far larger
    // than the 1024 bytes the FileSizeLimit below allows.
    v.mnuLock_Click();
    v.txtMail->moveCursor(QTextCursor::End);
    v.txtMail->insertPlainText(QString(4000, u'x'));
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred saving this message."), vbOK);
    {
        // The limit lasts only for this block, so later writes are not affected.
        FileSizeLimit limit(1024);
        v.mnuSave_Click(0);
    }
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Save Message Error"));
    EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
    // The old bytes are still there, and no partial or extra file is left in the Inbox.
    EXPECT_EQ(inboxFile(QStringLiteral("A.ML0")), old);
    EXPECT_EQ(inboxFiles(), QStringList{"A.ML0"});

    // Saving selected messages over a file fails the same way.
    const QString box = folder.write(QStringLiteral("box"), "old box");
    // Selection-save onto the existing file "box" under a 64-byte limit. The box must come out as
    // it was and the error box must be shown.
    select(v, {0});
    scriptedDialogs()
        .expectSaveFile(box, QStringLiteral("Save Selected Messages"))
        .expectMsgBox(QStringLiteral("An error occurred saving messages."), vbOK);
    {
        FileSizeLimit limit(64);
        v.mnuSaveSel_Click(0);
    }
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Save Messages Error"));
    EXPECT_EQ(folder.read(QStringLiteral("box")), "old box");
    // The busy flag is cleared after a failed save too.
    EXPECT_FALSE(v.ViewerBusy);
}

TEST_F(ViewerSave, SelectedMessagesKeepTheChosenNameAndImportBack)
{
    const QList<QByteArray> sources = {retrievedMessage("first"), fixture(QStringLiteral("from_quoted.ML0")),
                                       retrievedMessage("third", "c@example.org", "no line end")};
    for (int i = 0; i < sources.size(); ++i)
        message(QStringLiteral("M%1.ML0").arg(i), sources[i], i);
    folder.mkdir(QStringLiteral("Inbox/Empty"));
    frmViewer &v = Viewer::get();
    ASSERT_EQ(v.MessageCount(), 3);

    // Nothing selected: nothing asked.
    select(v, {});
    v.mnuSaveSel_Click(0);

    const QString box = folder.file(QStringLiteral("archive.mbox"));
    select(v, {0, 2});
    scriptedDialogs().expectSaveFile(box, QStringLiteral("Save Selected Messages"));
    v.mnuSaveSel_Click(0);
    const FileDialogRequest asked = scriptedDialogs().last().fileRequest;
    EXPECT_EQ(asked.filter, QStringLiteral("All Files (*.*)|*.*|Text File (*.TXT)|*.TXT"));
    EXPECT_EQ(asked.flags, SaveFlags + 2);
    EXPECT_EQ(asked.initDir, inbox);
    // Each message is written as its raw bytes followed by three CR LF pairs.
    const QByteArray three = "\r\n\r\n\r\n";
    // Rows 0 and 2 are written in list order, into the file chosen in the dialog.
    EXPECT_EQ(folder.read(QStringLiteral("archive.mbox")), sources[0] + three + sources[2] + three);
    // The file keeps the name exactly as chosen; no name with the extension cut short is created.
    EXPECT_FALSE(folder.exists(QStringLiteral("archive.mbo")));
    EXPECT_EQ(v.SaveFolder, folder.path() + u'/');

    select(v, {1});
    scriptedDialogs().expectSaveFile(box, QStringLiteral("Append Selected Messages"));
    // Index 1 appends: sources[1] is added after what the box already holds, and the dialog starts
    // in the folder chosen last time.
    v.mnuSaveSel_Click(1);
    EXPECT_EQ(scriptedDialogs().last().fileRequest.flags, SaveFlags);
    EXPECT_EQ(scriptedDialogs().last().fileRequest.initDir, folder.path());
    EXPECT_EQ(folder.read(QStringLiteral("archive.mbox")), sources[0] + three + sources[2] + three + sources[1] + three);
    EXPECT_FALSE(v.ViewerBusy);

    // Imported into an empty folder: one file per message, each its source
    // and the three line ends.
    v.lstDrik->setCurrentItem(v.lstDrik->findItems(QStringLiteral("Empty"), Qt::MatchExactly).value(0));
    ASSERT_EQ(v.MessageCount(), 0);
    scriptedDialogs().expectOpenFileWithFilter(box, 2, QStringLiteral("Import Messages"));
    v.mnuImport_Click();
    EXPECT_EQ(v.MessageCount(), 3);
    QList<QByteArray> imported;
    // The test does not fix the names import gives the new files, so their contents are compared
    // as sorted lists.
    for (const QString &name : QDir(inbox + QStringLiteral("/Empty")).entryList({"*.ML0"}, QDir::Files))
        imported.append(folder.read(QStringLiteral("Inbox/Empty/") + name));
    std::sort(imported.begin(), imported.end());
    QList<QByteArray> expected = {sources[0] + three, sources[1] + three, sources[2] + three};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(imported, expected);
    // The imported file's path is kept in the shared InsertPath.
    EXPECT_EQ(shared().InsertPath, box);
}

TEST_F(ViewerSave, ClipboardToAndFromFiles)
{
    // The recording desktop holds the clipboard, so the test can set it and read it back.
    RecordingDesktop clip;
    message(QStringLiteral("A.ML0"), fixture(QStringLiteral("lf.ML0")), 0);
    Viewer::get().chkHeader->setChecked(false);
    frmViewer &v = show(0);
    clip.clipboard = QStringLiteral("clip \u00e9\n");
    const QString file = folder.file(QStringLiteral("clip.txt"));

    // With Options[4] at "1", the clipboard dialog carries SaveFlags + 2; with "0", as below, it
    // carries SaveFlags.
    shared().Options[4] = QStringLiteral("1");
    scriptedDialogs().expectSaveFile(file, QStringLiteral("Save Clipboard to File"));
    v.mnuWriteClip_Click(0);
    EXPECT_EQ(scriptedDialogs().last().fileRequest.flags, SaveFlags + 2);
    EXPECT_EQ(scriptedDialogs().last().fileRequest.filter, QStringLiteral("All Files (*.*)|*.*"));
    // The clipboard is written as UTF-8, so é becomes C3 A9, and its LF stays LF, unlike the
    // text-file saves.
    EXPECT_EQ(folder.read(QStringLiteral("clip.txt")), "clip \xc3\xa9\n");
    // ClipFile holds the last name, so the Append dialog starts with clip.txt in its folder.
    EXPECT_EQ(v.ClipFile, file);

    scriptedDialogs().expectSaveFile(file, QStringLiteral("Append Clipboard to File"));
    v.mnuWriteClip_Click(1);
    EXPECT_EQ(scriptedDialogs().last().fileRequest.flags, SaveFlags);
    EXPECT_EQ(scriptedDialogs().last().fileRequest.initDir, folder.path());
    EXPECT_EQ(scriptedDialogs().last().fileRequest.fileName, QStringLiteral("clip.txt"));
    EXPECT_EQ(folder.read(QStringLiteral("clip.txt")), "clip \xc3\xa9\nclip \xc3\xa9\n");

    shared().Options[4] = QStringLiteral("0");
    scriptedDialogs().expectSaveFile(std::nullopt, QStringLiteral("Save Clipboard to File"));
    v.mnuWriteClip_Click(0);
    EXPECT_EQ(scriptedDialogs().last().fileRequest.flags, SaveFlags);

    // A path inside a folder that does not exist makes the write fail. The box names the path,
    // followed by CR LF.
    const QString missing = folder.file(QStringLiteral("no/such.txt"));
    scriptedDialogs()
        .expectSaveFile(missing, QStringLiteral("Save Clipboard to File"))
        .expectMsgBox(QStringLiteral("An error occurred saving ") + missing + QStringLiteral("\r\n"), vbOK);
    v.mnuWriteClip_Click(0);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Not Saved"));

    // Load Clipboard takes a text file; Copy Message the whole pane.
    scriptedDialogs().expectOpenFile(folder.write(QStringLiteral("in.txt"), "from\r\nfile"), QStringLiteral("Open Text File"));
    // Index 2 loads a text file onto the clipboard as it is, CR LF included.
    v.mnuWriteClip_Click(2);
    EXPECT_EQ(clip.clipboard, QStringLiteral("from\r\nfile"));
    v.mnuClipMsg_Click();
    // Copy Message copies the whole pane as shown: short header and LF line ends.
    EXPECT_EQ(clip.clipboard, QStringLiteral("Subject: lf\nFrom: Bob <bob@example.org>\n\nfirst\nsecond\n"));
}

TEST_F(ViewerSave, LoadAndInsertTextFiles)
{
    message(QStringLiteral("A.ML0"), fixture(QStringLiteral("crlf.ML0")), 0);
    const QString file = folder.write(QStringLiteral("ins.txt"), "INS\r\nERT");
    Viewer::get().chkHeader->setChecked(false);
    frmViewer &v = show(0);
    ASSERT_TRUE(v.txtMail->isReadOnly());
    // In the protected head of a message with a body: the full header block
    // is shown and the text goes in at the very start, selected.
    v.txtMail->moveCursor(QTextCursor::Start);
    scriptedDialogs().expectOpenFile(file, QStringLiteral("Open Text File"));
    v.mnuReadFile_Click(1);
    EXPECT_TRUE(v.chkHeader->isChecked());
    EXPECT_EQ(v.txtMail->toPlainText(), QStringLiteral("INS\nERTFrom: Ann <ann@example.org>\nSubject: crlf\n"
                                                       "Date: Tue, 1 Dec 2026 10:00:00 -0000\nX-Long: a\n\n"
                                                       "line one\n\nline three\n"));
    EXPECT_EQ(v.txtMail->textCursor().selectionStart(), 0);
    EXPECT_EQ(v.txtMail->textCursor().selectionEnd(), 7);
    EXPECT_FALSE(v.txtMail->isReadOnly());
    EXPECT_FALSE(v.mnuLock->isChecked());
    // The same message is still the one shown.
    EXPECT_EQ(v.ShownIndex, 0);

    // Elsewhere it goes in at the caret.
    QTextCursor c = v.txtMail->textCursor();
    // With the caret at the very end, the text goes in there and the header stays as it is.
    c.setPosition(v.txtMail->toPlainText().size());
    v.txtMail->setTextCursor(c);
    scriptedDialogs().expectOpenFile(file, QStringLiteral("Open Text File"));
    v.mnuReadFile_Click(1);
    EXPECT_TRUE(v.txtMail->toPlainText().endsWith(QStringLiteral("line three\nINS\nERT")));

    // Load replaces the text and leaves no message shown; Cancel changes nothing.
    scriptedDialogs().expectOpenFile(file, QStringLiteral("Open Text File"));
    // Index 0 loads the file in place of the pane's text, and no message counts as shown any more.
    v.mnuReadFile_Click(0);
    EXPECT_EQ(v.txtMail->toPlainText(), QStringLiteral("INS\nERT"));
    EXPECT_EQ(v.ShownIndex, -1);
    scriptedDialogs().expectOpenFile(std::nullopt, QStringLiteral("Open Text File"));
    v.mnuReadFile_Click(0);
    EXPECT_EQ(v.txtMail->toPlainText(), QStringLiteral("INS\nERT"));
}

TEST_F(ViewerSave, ImportAsksBeforeTakingAFileWholeAndReportsWhatFails)
{
    message(QStringLiteral("A.ML0"), retrievedMessage("there"), 0);
    frmViewer &v = Viewer::get();
    const QString plain = folder.write(QStringLiteral("plain.txt"), "just\ntext\n");
    // plain.txt has no "From " line. Answering Yes imports it whole as one message, so the count
    // goes from 1 to 2, both unread.
    scriptedDialogs()
        .expectOpenFileWithFilter(plain, 1, QStringLiteral("Import Messages"))
        .expectMsgBox(QStringLiteral("No messages found in ") + plain + QStringLiteral("\rImport this file anyway?"),
                      vbYes);
    v.mnuImport_Click();
    const FileDialogRequest asked = scriptedDialogs().shown().first().fileRequest;
    EXPECT_EQ(asked.filter, QStringLiteral("All Files (*.*)|*.*|UNIX Message Files (*.*)|*.*|PGP Messages (*.*)|*.*|"
                                           "Single Message Files (*.*)|*.*"));
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("No Messages Found"));
    EXPECT_EQ(scriptedDialogs().last().style, vbYesNo | vbQuestion);
    EXPECT_EQ(v.MessageCount(), 2);
    EXPECT_EQ(v.lblStat->text(), QStringLiteral("Inbox: 2 messages.   2 unread."));

    // The next dialog starts where the last file was.
    const QString missing = folder.file(QStringLiteral("gone.mbox"));
    scriptedDialogs()
        .expectOpenFileWithFilter(missing, 1, QStringLiteral("Import Messages"))
        .expectMsgBox(QStringLiteral("The specified file was not found."), vbOK);
    v.mnuImport_Click();
    // shown() holds the first file request, its box, and then this request at index 2. It starts
    // with the last file's name and folder.
    EXPECT_EQ(scriptedDialogs().shown().at(2).fileRequest.fileName, QStringLiteral("plain.txt"));
    EXPECT_EQ(scriptedDialogs().shown().at(2).fileRequest.initDir, folder.path());
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Not Found"));
    // The busy flag is cleared after the not-found box.
    EXPECT_FALSE(v.ViewerBusy);

    // An error in the middle of the second message: the first stays, the
    // half second is removed, the box says so and the list stays as it was.
    const QByteArray big = "From b@c Mon Dec 7 11:00:00 2026\r\n\r\n" + QByteArray(300000, 'x') + "\r\n";
    const QString mbox = folder.write(QStringLiteral("three.mbox"),
                                      "From a@b Mon Dec 7 10:00:00 2026\r\nSubject: one\r\n\r\nbody\r\n" + big
                                          + "From d@e Mon Dec 7 12:00:00 2026\r\n\r\nthree\r\n");
    const QStringList before = inboxFiles();
    scriptedDialogs()
        .expectOpenFileWithFilter(mbox, 2, QStringLiteral("Import Messages"))
        .expectMsgBox(QStringLiteral("An error occurred while parsing this file.  (Format may be incompatible.)\r\n"),
                      vbOK);
    {
        FileSizeLimit limit(100000);
        v.mnuImport_Click();
    }
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Import Messages Error"));
    EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
    const QStringList after = inboxFiles();
    // Exactly one new file remains, holding the first message. The half-written second is removed
    // and the third is never written.
    EXPECT_EQ(after.size(), before.size() + 1);
    for (const QString &name : after) {
        if (!before.contains(name)) {
            EXPECT_EQ(inboxFile(name), "From a@b Mon Dec 7 10:00:00 2026\r\nSubject: one\r\n\r\nbody\r\n");
        }
    }
    // The list is not refreshed after the failure: it still counts 2 and the status line is empty.
    EXPECT_EQ(v.MessageCount(), 2);
    EXPECT_TRUE(v.lblStat->text().isEmpty());
    EXPECT_FALSE(v.ViewerBusy);
}

} // namespace
