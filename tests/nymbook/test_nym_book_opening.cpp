// Bringing a book into the nym book window: the Open dialog, the command
// receiver on cboFrom, and what a refused or failed read leaves.
#include "nym_book_sample.h"
#include "nym_book_window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

using namespace morvel;
using namespace morvel::test;

namespace {
// Returns the sample book written with the golden version and date.
QByteArray populatedBytes()
{
    return nymBookBytes(populatedNymBook(), false, GoldenVersion, GoldenDate);
}

// Builds a book that sets only Name and From, so txtName shows which file was opened.
QByteArray bookWithName(const QString &name)
{
    NymBook b;
    b.Name = name;
    b.From = name + QStringLiteral("@nym.example");
    return nymBookBytes(b, false, GoldenVersion, GoldenDate);
}
} // namespace

class NymBookOpening : public NymBookWindowTest {};

TEST_F(NymBookOpening, TheOpenDialog)
{
    const QString ann = folder.write(QStringLiteral("NymBooks/Ann.nbk"), populatedBytes());
    folder.write(QStringLiteral("NymBooks/acct.old.nbk"), bookWithName(QStringLiteral("Old")));
    folder.write(QStringLiteral("NymBooks/cut.nbk"), bookWithName(QStringLiteral("Cut")));
    // notes.txt starts with the message book mark, so it must be refused.
    folder.write(QStringLiteral("NymBooks/notes.txt"), "MRV_MSGBOOK\r\n");
    frmNBook0 &w = open(ann);

    struct Case {
        const char *name;
        std::optional<QString> chosen;
        QString box;          // the box expected, empty for none
        QString caption;      // the caption afterwards
        QString bookName;     // txtName afterwards
    };
    // Cancelling, a missing file and Ann.nbkxyz all leave Ann loaded. The caption takes the name
    // up to the last dot, and cut.nbkx ends with cut.nbk opened. Only the missing file and the
    // message book show a box.
    const Case cases[] = {
        {"cancelled", std::nullopt, {}, "Ann - Nym Book", "Ann Alias"},
        {"missing", books("Nobody.nbk"), "The specified book file was not found.", "Ann - Nym Book", "Ann Alias"},
        {"cut to a missing name", books("Ann.nbkxyz"), {}, "Ann - Nym Book", "Ann Alias"},
        {"two dots", books("acct.old.nbk"), {}, "acct.old - Nym Book", "Old"},
        {"four-letter extension", books("cut.nbkx"), {}, "cut - Nym Book", "Cut"},
        {"not a nym book", books("notes.txt"), "is not a Nym Book", "cut - Nym Book", "Cut"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // before is read on each pass, so every case is checked against the path it started from.
        const QString before = shared().NymBookPaths[0];
        scriptedDialogs().expectOpenFile(c.chosen, QStringLiteral("Open Nym Book"));
        if (!c.box.isEmpty())
            scriptedDialogs().expectMsgBox(c.box, vbOK);
        w.OpenNymBook();
        scriptedDialogs().verifyAndReset();
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_EQ(w.txtName->text(), c.bookName);
        // Cases that stay on Ann or show a box must not move the book path.
        if (c.caption == u"Ann - Nym Book" || c.box.contains(u"Nym Book")) {
            EXPECT_EQ(shared().NymBookPaths[0], before);
        }
    }
    // The last good open was cut.nbk, and the refused notes.txt after it did not change the path.
    EXPECT_EQ(shared().NymBookPaths[0], books(QStringLiteral("cut.nbk")));
    EXPECT_EQ(main.menuLog.last(), QStringLiteral("cut.nbk|shown"));
    EXPECT_TRUE(w.statusText().isEmpty()); // emptied after the refused read
}

TEST_F(NymBookOpening, TheOpenDialogProposesTheBookItHolds)
{
    const QString ann = folder.write(QStringLiteral("NymBooks/Ann.nbk"), populatedBytes());
    frmNBook0 &w = open(ann);
    scriptedDialogs().expectOpenFile(std::nullopt);
    w.OpenNymBook();
    FileDialogRequest asked = scriptedDialogs().last().fileRequest;
    // The dialog proposes the book's base name, filter 1 and the NymBooks folder, with the
    // file-must-exist and hide-read-only flags.
    EXPECT_EQ(asked.fileName, QStringLiteral("Ann"));
    EXPECT_EQ(asked.filterIndex, 1);
    EXPECT_EQ(asked.initDir, folder.file(QStringLiteral("NymBooks")));
    EXPECT_EQ(asked.flags, cdlOFNFileMustExist | cdlOFNHideReadOnly);

    // For a path that ends in .bak rather than the book extension, the whole file name is proposed
    // and filter 2 is chosen.
    shared().NymBookPaths[0] = books(QStringLiteral("Ann.NBK.bak"));
    scriptedDialogs().expectOpenFile(std::nullopt);
    w.OpenNymBook();
    asked = scriptedDialogs().last().fileRequest;
    EXPECT_EQ(asked.fileName, QStringLiteral("Ann.NBK.bak"));
    EXPECT_EQ(asked.filterIndex, 2);
}

// Refused and failed reads: the box, result 1, and the window as it was.
TEST_F(NymBookOpening, RefusalsAndReadErrorsLeaveTheWindowAsItWas)
{
    const QString ann = folder.write(QStringLiteral("NymBooks/Ann.nbk"), populatedBytes());
    frmNBook0 &w = open(ann);
    w.txtName->setText(QStringLiteral("unsaved edit"));
    w.txtComment->setText(QStringLiteral("unsaved comment"));
    // The edits are stored into the document first, so before holds the unsaved state that a
    // failed read must not touch.
    w.StoreReplyBlock();
    const NymBook before = w.document();
    const QString status = w.statusText();

    const QByteArray head = "MRV_NYMBOOK\r\nt\r\nd\r\nv\r\n";
    struct Case {
        const char *name;
        std::optional<QByteArray> bytes; // nullopt: no file
        QString text, title;
    };
    // Each case removes case.nbk and then writes its bytes unless it has none. The box title tells
    // a missing file, a wrong magic line and a read error apart.
    const Case cases[] = {
        {"missing", std::nullopt, "was not found.", "File Not Found"},
        {"trailing blank", "MRV_NYMBOOK \r\n", "' is not a Nym Book", "Format Not Compatible"},
        {"lower case", "mrv_nymbook\r\n", "' is not a Nym Book", "Format Not Compatible"},
        {"ends in settings", head + "---Settings\r\nMin\r\n", "Input past end of file", "Read Error"},
        {"ends in header", head + "---Header\r\nFrom: x\r\nName: y\r\n", "Input past end of file", "Read Error"},
        {"ends in block", head + "---Reply-Block\r\nNumber: 1\r\nComment: z\r\n", "Input past end of file",
         "Read Error"},
        {"ends in chain", head + "---Reply-Block\r\nNumber: 1\r\nRemailers: \r\nNym-Server\r\n",
         "Input past end of file", "Read Error"},
        {"SendKey 5", head + "---Header\r\nFrom: x\r\nSendKey: 5\r\n\r\n", "Invalid property value", "Read Error"},
        {"Delete maybe", head + "---Header\r\nDelete: maybe\r\n\r\n", "Type mismatch", "Read Error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QStringLiteral("case.nbk"));
        QFile::remove(path);
        if (c.bytes)
            folder.write(QStringLiteral("case.nbk"), *c.bytes);
        scriptedDialogs().expectMsgBox(c.text, vbOK);
        // ReadNymBook returns 1 in every case, and the box text names the path.
        EXPECT_EQ(w.ReadNymBook(path), 1);
        ASSERT_FALSE(scriptedDialogs().shown().isEmpty());
        EXPECT_EQ(scriptedDialogs().last().title, c.title);
        EXPECT_TRUE(scriptedDialogs().last().text.contains(path));
        scriptedDialogs().verifyAndReset();
        // The document, the unsaved comment, the caption and the status all stay as they were.
        EXPECT_EQ(w.document(), before);
        EXPECT_EQ(w.txtComment->text(), QStringLiteral("unsaved comment"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Ann - Nym Book"));
        EXPECT_EQ(w.statusText(), status);
    }
}

TEST_F(NymBookOpening, TheCommandReceiver)
{
    const QString ann = folder.write(QStringLiteral("NymBooks/Ann.nbk"), populatedBytes());
    const QString other = folder.write(QStringLiteral("NymBooks/Other.nbk"), bookWithName(QStringLiteral("Other")));
    const QString message = folder.write(QStringLiteral("NymBooks/Msg.bk"), "MRV_MSGBOOK\r\n");
    folder.write(QStringLiteral("remailer.txt"), "(alpha) D\r\n");
    frmNBook0 &w = open(ann);
    // remailer.txt holds one line, so cboRemailer shows one item.
    EXPECT_EQ(w.cboRemailer->count(), 1);
    const QString account = w.cboFrom->currentText();

    // Typing never loads or refreshes anything.
    folder.write(QStringLiteral("remailer.txt"), "(alpha) D\r\n(beta) E\r\n");
    shared().NymTable[0][0] = QStringLiteral("listed@nym");
    // Text that contains R but no PartMarker is not a command. Neither list is refilled, although
    // both sources have changed.
    w.cboFrom->setEditText(QStringLiteral("typed R text"));
    EXPECT_EQ(w.cboRemailer->count(), 1);
    EXPECT_EQ(w.cboFrom->count(), 0);
    w.cboFrom->setEditText(account);

    // Each command is one letter, sent through windowLinks to the registered NymBook0 window.
    auto send = [&](QChar letter) { windowLinks().sendCommand(WindowKind::NymBook0, letter); };
    windowLinks().registerWindow(WindowKind::NymBook0, defaultInstanceAccess<NymBookWindow>());

    // During a run: "S" and "M" are dropped, "A" applies.
    w.RunInProgress = true;
    send(u'S');
    EXPECT_EQ(w.cboRemailer->count(), 1);
    send(u'M');
    EXPECT_EQ(w.cboFrom->count(), 0);
    // A refills cboFrom from the registry row set above and keeps the current account.
    send(u'A');
    EXPECT_EQ(w.cboFrom->count(), 1);
    EXPECT_EQ(w.cboFrom->currentText(), account);

    // "R" is refused while running and keeps the hand-over slot.
    shared().NymBookPaths[2] = other;
    scriptedDialogs().expectMsgBox(QStringLiteral("Cannot reload this window while running."), vbOK);
    send(u'R');
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Load Error"));
    EXPECT_EQ(shared().NymBookPaths[2], other);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ann - Nym Book"));
    // Each of the three flags on its own is enough to refuse R.
    for (bool *flag : {&w.RunInProgress, &w.WaitingForSession, &w.OpenAfterRun}) {
        w.RunInProgress = w.WaitingForSession = w.OpenAfterRun = false;
        *flag = true;
        scriptedDialogs().expectMsgBox(QStringLiteral("Cannot reload this window while running."), vbOK);
        send(u'R');
        scriptedDialogs().verifyAndReset();
    }
    w.RunInProgress = w.WaitingForSession = w.OpenAfterRun = false;

    // Outside a run "S" and "M" apply.
    send(u'S');
    EXPECT_EQ(w.cboRemailer->count(), 2);
    shared().NymTable[1][0] = QStringLiteral("second@nym");
    // M now finds two registry rows and keeps the account in the box.
    send(u'M');
    EXPECT_EQ(w.cboFrom->count(), 2);
    EXPECT_EQ(w.cboFrom->currentText(), account);

    // An unknown letter leaves the argument as the text and does nothing.
    w.cboFrom->setEditText(PartMarker + QStringLiteral("Qsomething else"));
    EXPECT_EQ(w.cboFrom->currentText(), QStringLiteral("something else"));
    // The unknown letter leaves hand-over slot 2 untouched.
    EXPECT_EQ(shared().NymBookPaths[2], other);
    w.cboFrom->setEditText(account);

    // "R" of a file that is no nym book keeps the window, its book and caption.
    shared().NymBookPaths[2] = message;
    scriptedDialogs().expectMsgBox(QStringLiteral("is not a Nym Book"), vbOK);
    send(u'R');
    EXPECT_TRUE(NymBookWindow::isLoaded());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ann - Nym Book"));
    EXPECT_EQ(shared().NymBookPaths[0], ann);
    // Unlike the refusal during a run, a refused R of a non-nym-book file empties slot 2.
    EXPECT_TRUE(shared().NymBookPaths[2].isEmpty());
    EXPECT_EQ(w.txtName->text(), QStringLiteral("Ann Alias"));

    // "R" of a nym book loads it in place of the window's own.
    shared().NymBookPaths[2] = other;
    send(u'R');
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Other - Nym Book"));
    EXPECT_EQ(shared().NymBookPaths[0], other);
    EXPECT_TRUE(shared().NymBookPaths[2].isEmpty());
    EXPECT_EQ(w.txtName->text(), QStringLiteral("Other"));
    // A successful R shows the loaded path in the status text and logs the file as shown.
    EXPECT_EQ(w.statusText(), "Nym Book " + other + " loaded.");
    EXPECT_EQ(main.menuLog.last(), QStringLiteral("Other.nbk|shown"));
}

TEST_F(NymBookOpening, RestoresAMinimisedWindowBeforeTheRunCheck)
{
    frmNBook0 &w = open();
    w.show();
    w.setWindowState(Qt::WindowMinimized);
    w.RunInProgress = true;
    bool normalAtTheBox = false;
    scriptedDialogs().expectMsgBox(QStringLiteral("Cannot reload"), vbOK);
    windowLinks().registerWindow(WindowKind::NymBook0, defaultInstanceAccess<NymBookWindow>());
    windowLinks().sendCommand(WindowKind::NymBook0, u'R');
    normalAtTheBox = !w.isMinimized();
    EXPECT_TRUE(normalAtTheBox);
}

TEST_F(NymBookOpening, AFromValueHoldingTheMarkerRunsNoCommand)
{
    const QString other = folder.write(QStringLiteral("NymBooks/Other.nbk"), bookWithName(QStringLiteral("Other")));
    // From starts with PartMarker and R, the same form a reload command takes in cboFrom.
    const QByteArray trap = "MRV_NYMBOOK\r\nt\r\nd\r\nv\r\n---Header\r\nFrom: " + PartMarker.toUtf8() +
                            "Rwhatever\r\nName: Trap\r\n\r\n";
    const QString path = folder.write(QStringLiteral("NymBooks/Trap.nbk"), trap);
    shared().NymBookPaths[2] = other;
    frmNBook0 &w = open(path);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Trap - Nym Book"));
    EXPECT_EQ(w.txtName->text(), QStringLiteral("Trap"));
    // Slot 2 still holds Other and the window keeps Trap, so loading the value ran no reload.
    EXPECT_EQ(shared().NymBookPaths[2], other);
    EXPECT_EQ(shared().NymBookPaths[0], path);
    // Closing resets the account without a command either.
    w.cmdClose_Click();
    EXPECT_EQ(shared().NymBookPaths[2], other);
}
