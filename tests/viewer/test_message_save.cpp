// What saving writes: an unedited message comes back byte for byte but for
// its envelope line, edited text takes the message's line ends and
// character set, text output has no envelope, selected messages make one
// mailbox that imports back into the same messages, and a writer killed
// part-way leaves the old file or the new one whole.
#include "mail_import.h"
#include "mailbox_addresses.h"
#include "mbox_quoting.h"
#include "message_save.h"
#include "spawn_child.h"
#include "temp_folder.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Fixed time handed straight to savedPaneBytes, so the expected envelope lines can be built with
// envelopeLine at the same moment.
const QDateTime When(QDate(2026, 12, 12), QTime(9, 30, 5));

QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/viewer/fixtures/save/") + name);
    // A missing fixture reads as empty; the first test asserts the bytes are non-empty before
    // comparing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file without its first line.
QByteArray afterEnvelope(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    // With no LF, indexOf gives -1 and mid(0) returns the whole input.
    return bytes.mid(end + 1);
}

QByteArray save(const MessageDisplay &m, const QString &pane, bool allHeaders, bool mail = true)
{
    // Passing mail as false asks for text output, which is written without an envelope line.
    return savedPaneBytes({pane, allHeaders, &m}, mail, When);
}

TEST(MessageSave, AnUneditedMessageChangesOnlyItsEnvelope)
{
    for (const char *name : {"crlf.ML0", "lf.ML0", "windows1252.ML0", "from_quoted.ML0"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = fixture(QString::fromLatin1(name));
        ASSERT_FALSE(bytes.isEmpty());
        const MessageDisplay m = readMessageDisplay(bytes);
        // Both header views are saved unedited, and each must give the new envelope line followed
        // by the rest of the file unchanged, keeping its line ends, code page and ">From" quoting.
        for (bool all : {false, true})
            EXPECT_EQ(save(m, shownMessageText(m, all), all),
                      envelopeLine(SavedFromAddress, When) + afterEnvelope(bytes));
    }
}

TEST(MessageSave, EditedTextTakesTheMessagesLineEndsAndCharacterSet)
{
    const QByteArray env = envelopeLine(SavedFromAddress, When);
    // LF file, short header shown: the full block stays, the body is quoted.
    const MessageDisplay lf = readMessageDisplay(fixture(QStringLiteral("lf.ML0")));
    // Appends a line starting "From " to the shown short form, as if typed into the pane.
    QString pane = shownMessageText(lf, false) + QStringLiteral("From me\n");
    // The shown short form is replaced by the file's full header block, the body keeps LF ends,
    // and the typed line is quoted as ">From me".
    EXPECT_EQ(save(lf, pane, false),
              env + "From: Bob <bob@example.org>\nSubject: lf\n\nfirst\nsecond\n>From me\n");
    // Windows-1252 file, full headers shown and edited: encoded back, "?"
    // for what the code page lacks.
    const MessageDisplay w = readMessageDisplay(fixture(QStringLiteral("windows1252.ML0")));
    pane = shownMessageText(w, true);
    // U+00E9 exists in Windows-1252 and comes back as 0xE9; U+4E00 does not and is written as "?".
    // Unedited bytes such as 0x80 and 0x81 come back as they were.
    pane.replace(QStringLiteral("end"), QStringLiteral("\u00e9t\u00e9 \u4e00"));
    EXPECT_EQ(save(w, pane, true),
              env + "From: Ren\xe9 <r@example.org>\r\nSubject: caf\xe9 \x80 na\xefve\r\n\r\nno\xa0" "break \x81 \xe9t\xe9 ?\r\n");
    // No message shown: CR LF and UTF-8, quoted.
    EXPECT_EQ(savedPaneBytes({QStringLiteral("From x\n\u00e9\n"), false, nullptr}, true, When),
              env + ">From x\r\n\xc3\xa9\r\n");
}

TEST(MessageSave, TextOutputHasNoEnvelope)
{
    const MessageDisplay crlf = readMessageDisplay(fixture(QStringLiteral("crlf.ML0")));
    // The crlf fixture's short form is saved as text: no envelope, CR LF ends, and the Subject,
    // Date, From order of the shown text.
    EXPECT_EQ(save(crlf, shownMessageText(crlf, false), false, false),
              "Subject: crlf\r\nDate: Tue, 1 Dec 2026 10:00:00 -0000\r\nFrom: Ann <ann@example.org>\r\n\r\n"
              "line one\r\n\r\nline three\r\n");
    // A text file comes back as it was, mixed line ends and all, unless edited.
    const QByteArray notes = "one\r\ntwo\nthree \xe9";
    const MessageDisplay text = readTextDisplay(notes);
    // An unedited text-file pane gives back the original bytes, mixed line ends and the lone 0xE9
    // byte included.
    EXPECT_EQ(savedPaneBytes({paneText(text.Body), false, &text}, false, When), notes);
    // Edited text is written with CR LF ends and é as the single byte 0xE9.
    EXPECT_EQ(savedPaneBytes({QStringLiteral("one\nt\u00e9"), false, &text}, false, When), "one\r\nt\xe9");
}

TEST(MessageSave, SuggestedNamesAndOutputKinds)
{
    // With the third argument false an ML1 name is suggested as ML0, with it true an ML0 name as
    // ML1; Notes.txt keeps its name.
    EXPECT_EQ(suggestedSaveName(QStringLiteral("AB12CD34.ML1"), false, false), QStringLiteral("AB12CD34.ML0"));
    EXPECT_EQ(suggestedSaveName(QStringLiteral("AB12CD34.ML0"), false, true), QStringLiteral("AB12CD34.ML1"));
    EXPECT_EQ(suggestedSaveName(QStringLiteral("Notes.txt"), true, true), QStringLiteral("Notes.txt"));
    // The dot in the folder "a.b" does not matter and ML0 or ML1 match in any case; a second dot
    // in the name, a trailing ".bak" or ML2 does not count as mail.
    for (const char *mail : {"x.ML0", "x.ml1", "/a.b/x.Ml0"})
        EXPECT_TRUE(isMailFileName(QString::fromLatin1(mail))) << mail;
    for (const char *text : {"x.TXT", "x", "x.ML0.bak", "x.b.ML0", "x.ML2"})
        EXPECT_FALSE(isMailFileName(QString::fromLatin1(text))) << text;
}

TEST(MessageSave, SelectedMessagesImportBackIntoTheSameMessages)
{
    TempFolder from, to;
    // A third message is made by renaming "crlf" in a copy, so the three sources differ.
    const QList<QByteArray> sources = {fixture(QStringLiteral("crlf.ML0")), fixture(QStringLiteral("from_quoted.ML0")),
                                       fixture(QStringLiteral("crlf.ML0")).replace("crlf", "third")};
    QStringList paths;
    for (int i = 0; i < sources.size(); ++i)
        paths.append(from.write(QStringLiteral("M%1.ML0").arg(i), sources[i]));
    // Appending keeps what the file held.
    const QString box = from.write(QStringLiteral("archive.mbox"), "earlier\r\n");
    // Saving with true appends: the file's earlier line stays, and the message follows it with
    // three CR LFs after it.
    ASSERT_TRUE(saveSelectedMessages(box, true, paths.mid(0, 1)));
    EXPECT_EQ(from.read(QStringLiteral("archive.mbox")), "earlier\r\n" + sources[0] + "\r\n\r\n\r\n");
    ASSERT_TRUE(saveSelectedMessages(box, false, paths));

    // Reading the saved mailbox back with filter 1 must give exactly the three messages, each with
    // the three trailing CR LFs the save added.
    const ImportOutcome imported = importMailFile(box, importStartPass(1), to.path(), {});
    ASSERT_TRUE(imported.result);
    ASSERT_EQ(imported.files.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QFile f(imported.files[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), sources[i] + "\r\n\r\n\r\n") << i;
    }
}

TEST(MessageSave, AFailedSaveKeepsTheOldFile)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("x.ML0"), "old");
    // The missing source fails the whole save and the existing x.ML0 is not touched.
    EXPECT_FALSE(saveSelectedMessages(path, false, {folder.file(QStringLiteral("missing.ML0"))}));
    EXPECT_FALSE(saveOrAppend(folder.file(QStringLiteral("no/such/file")), false, "new"));
    EXPECT_EQ(folder.read(QStringLiteral("x.ML0")), "old");
    // Neither failed save leaves a temporary or partial file behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"x.ML0"});
}

TEST(MessageSave, AWriterKilledPartWayLeavesTheOldOrTheNewFileWhole)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("BIG.ML0"), "old message\r\n");
    // The child saves over path; with "stop" and 65536 it is expected to stop itself part-way
    // through the write, which wait with WUNTRACED reports as a stopped status.
    ChildGuard writer{spawnChild(SAVE_WRITER_CHILD, {path.toLocal8Bit(), "stop", "65536"})};
    ASSERT_GT(writer.pid, 0);
    const int stopped = writer.wait(WUNTRACED);
    ASSERT_TRUE(stopped != -1 && WIFSTOPPED(stopped)) << "the writer ended before it stopped mid-way";
    // While the writer is stopped mid-write the file still holds the old content.
    EXPECT_EQ(folder.read(QStringLiteral("BIG.ML0")), "old message\r\n");
    kill(writer.pid, SIGKILL);
    writer.wait();
    // Killing the writer mid-write leaves the old file whole and no partial file beside it.
    EXPECT_EQ(folder.read(QStringLiteral("BIG.ML0")), "old message\r\n");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"BIG.ML0"});

    ChildGuard whole{spawnChild(SAVE_WRITER_CHILD, {path.toLocal8Bit(), "whole"})};
    const int done = whole.wait();
    ASSERT_TRUE(WIFEXITED(done) && WEXITSTATUS(done) == 0);
    // A run left to finish replaces the file with the new content, over 65536 bytes.
    EXPECT_GT(folder.read(QStringLiteral("BIG.ML0")).size(), 65536);
}

} // namespace
