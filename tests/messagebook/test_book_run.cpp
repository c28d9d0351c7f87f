// The Run command over a played book worker: its refusals and questions,
// the hand-over and the job file, the wait for a busy session, the abort,
// the completion in each outcome and what follows a successful run.
#include "run_fixture.h"

#include "clock_shift.h"
#include "dos_session.h"

#include <QDir>
#include <QFileInfo>

using namespace morvel;
using namespace morvel::test;

namespace {

// The book window is switched into Mix mode by making the Mix check box's font bold, not by
// ticking the box.
void setMix(frmMBook &w, bool on)
{
    QFont f = w.chkMix->font();
    f.setBold(on);
    w.chkMix->setFont(f);
}

} // namespace

// Each case either stops the Run command with a box or lets it run. Options[1] is reset to "0" and
// a fresh window is opened for every case, so no case leaks its setup into the next.
TEST_F(BookRunTest, RefusalsAndQuestionsOfTheRunCommand)
{
    // fragment is matched against the expected box, and answer is what the scripted dialog
    // returns. runs tells whether the played worker must be started. An empty title stands for the
    // usual "Run Error".
    struct Case {
        const char *name;
        std::function<void(frmMBook &)> setUp;
        QString fragment; // the box's text or title
        int style;
        int answer;
        bool runs;
        QString title = {}; // the question's title; refusals are "Run Error"
    };
    // This file exists, so the last case can show that an attachment found on disk passes the
    // check.
    const QString attachment = d.write("doc.txt", "attached\r\n");
    const Case cases[] = {
        {"no To", [](frmMBook &w) { w.cboTo[0]->setEditText({}); }, QStringLiteral("The To header must contain an address."),
         vbCritical, vbOK, false},
        {"Post-To in Mix mode",
         [](frmMBook &w) {
             setMix(w, true);
             w.cboFrom->setEditText(QStringLiteral("me@nym.invalid"));
             // The Post-To header sits in the second header row, which shows that every row is
             // checked and not only the first.
             w.cboHeader[1]->setEditText(QStringLiteral("Post-To:"));
             w.cboHeaderValue[1]->setEditText(QStringLiteral("alt.test"));
         },
         QStringLiteral("cannot be used with Mixmaster remailers."), vbCritical, vbOK, false},
        {"Post-To from a nym",
         [](frmMBook &w) {
             w.cboFrom->setEditText(QStringLiteral("me@nym.invalid"));
             // For a nym From, "Anon-Post-To:" is refused just as Post-To is.
             w.cboHeader[0]->setEditText(QStringLiteral("Anon-Post-To:"));
             w.cboHeaderValue[0]->setEditText(QStringLiteral("alt.test"));
         },
         QStringLiteral("cannot be used with nym messages."), vbCritical, vbOK, false},
        {"Post-To and To, Cancel",
         [](frmMBook &w) {
             w.cboHeader[0]->setEditText(QStringLiteral("Post-To:"));
             w.cboHeaderValue[0]->setEditText(QStringLiteral("alt.test"));
             w.txtSubject->setText(QStringLiteral("s"));
         },
         QStringLiteral("You have included both Post-To and To headers.\r\nNormally the To header should be left blank "
                        "when using Post-To.\r\nContinue run?"),
         vbOKCancel | vbInformation, vbCancel, false, QStringLiteral("Advisory Note")},
        {"Post-To and To, OK",
         [](frmMBook &w) {
             w.cboHeader[0]->setEditText(QStringLiteral("Post-To:"));
             w.cboHeaderValue[0]->setEditText(QStringLiteral("alt.test"));
             w.txtSubject->setText(QStringLiteral("s"));
         },
         QStringLiteral("Advisory Note"), vbOKCancel | vbInformation, vbOK, true, QStringLiteral("Advisory Note")},
        {"lower-case post-to is no Post-To header; mail2news without subject",
         [](frmMBook &w) {
             // The lower-case spelling is not taken as a Post-To header, so no advisory appears.
             // The mail2news address still brings up the missing Subject question.
             w.cboHeader[0]->setEditText(QStringLiteral("post-to:"));
             w.cboHeaderValue[0]->setEditText(QStringLiteral("alt.test"));
             w.cboTo[0]->setEditText(QStringLiteral("mail2news@example.org"));
         },
         QStringLiteral("You have not included a Subject.  This is generally required when posting to newsgroups."),
         vbOKCancel | vbExclamation, vbCancel, false, QStringLiteral("Subject Missing")},
        {"From with the at sign first",
         [](frmMBook &w) { w.cboFrom->setEditText(QStringLiteral("@nym.invalid")); },
         QStringLiteral("The From field must contain your full nym account address."), vbCritical, vbOK, false},
        {"zero remailers warned",
         [](frmMBook &w) {
             // Options[1] set to "1" turns on the zero-remailer warning. The empty chain and an
             // encryption key together make the book need a run.
             shared().Options[1] = QStringLiteral("1");
             setChain(w, {});
             w.cboEncrypt[0]->setEditText(QStringLiteral("bob"));
         },
         QStringLiteral("You have selected no remailers.\r\nYour email address will be visible to the recipient.\r\n"),
         vbOKCancel | vbExclamation | vbDefaultButton2, vbCancel, false, QStringLiteral("Zero Remailers Warning")},
        {"first Mixmaster hop random",
         [](frmMBook &w) {
             setMix(w, true);
             // RANDOM as the first hop of a Mixmaster chain is refused.
             setChain(w, {QStringLiteral("RANDOM"), QStringLiteral("beta")});
         },
         QStringLiteral("The first Mixmaster remailer cannot be random."), vbCritical, vbOK, false},
        {"Remix-To on the last type-1 hop",
         [](frmMBook &w) { setChain(w, {QStringLiteral("alpha"), QStringLiteral("beta     ;Remix-To: y")}); },
         QStringLiteral("with the last remailer in a chain."), vbCritical, vbOK, false},
        {"the same option on an earlier type-1 hop runs",
         [](frmMBook &w) { setChain(w, {QStringLiteral("alpha     ;Remix-To: x"), QStringLiteral("beta")}); },
         {}, 0, 0, true},
        {"Encrypt-To in Mix mode with two chains",
         [](frmMBook &w) {
             setMix(w, true);
             w.txtChains->setText(QStringLiteral("2"));
             // An Encrypt-To option on a hop is refused in Mix mode, here with two chains.
             setChain(w, {QStringLiteral("alpha     ;Encrypt-To: x"), QStringLiteral("beta")});
         },
         QStringLiteral("when sending a Mixmaster message."), vbCritical, vbOK, false},
        {"two chains, only the last hop random",
         [](frmMBook &w) {
             setMix(w, true);
             w.txtChains->setText(QStringLiteral("2"));
             // With two chains and only the last hop random, the chains cannot differ, so the user
             // is asked.
             setChain(w, {QStringLiteral("alpha"), QStringLiteral("RANDOM")});
         },
         QStringLiteral("You have selected multiple chains with no intermediate random remailers.  All chains will be "
                        "identical."),
         vbOKCancel | vbExclamation | vbDefaultButton2, vbCancel, false, QStringLiteral("No Random Remailers in Chain")},
        {"missing attachment",
         [](frmMBook &w) {
             // The path begins with a blank, and its options follow the ";". The box quotes the
             // path with that blank, hence the two spaces in the expected text.
             w.lstAttach->addItem(QStringLiteral(" /no/such/file.txt     ;Encode: PGP"));
             w.lstAttach->addItem(QString());
         },
         QStringLiteral("Attachment  /no/such/file.txt not found."), vbCritical, vbOK, false},
        {"archive file that is a directory",
         [this](frmMBook &w) {
             w.optArchive[1]->click();
             // The remark in parentheses is dropped, which leaves the work folder itself, a
             // directory, as the archive file.
             w.cboArchiveFile->setEditText(work + QStringLiteral(" (remark)"));
         },
         QStringLiteral("The file specified in Message Archive is a directory, not a file."), vbCritical, vbOK, false},
        {"archive folder that cannot be made",
         [this](frmMBook &w) {
             w.optArchive[0]->click();
             // The folder would lie below an ordinary file, so it cannot be created.
             w.cboArchiveFolder->setEditText(d.write("plain", "a file") + QStringLiteral("/Sent     (Sent Folder)"));
         },
         QStringLiteral("Unable to access or create directory"), vbCritical, vbOK, false,
         QStringLiteral("Path Access Error")},
        {"an attachment that exists runs",
         [attachment](frmMBook &w) {
             w.lstAttach->addItem(attachment + QStringLiteral("     ;Sign: key"));
             w.lstAttach->addItem(QString());
             shared().Options[1] = QStringLiteral("1");
         },
         {}, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shared().Options[1] = QStringLiteral("0");
        frmMBook &w = openRunnable(0);
        c.setUp(w);
        // The count of played runs before the click shows whether this case started one.
        const int before = static_cast<int>(runs.size());
        if (!c.fragment.isEmpty())
            scriptedDialogs().expectMsgBox(c.fragment, c.answer);
        // The played worker leaves no mail files, so the send that follows refuses.
        if (c.runs)
            scriptedDialogs().expectMsgBox(QStringLiteral("were not found in"), vbOK);
        w.cmdAndSend_Click();
        // Style and title are checked only when a box was actually shown.
        if (!c.fragment.isEmpty() && !scriptedDialogs().shown().isEmpty()) {
            const ShownBox &box = scriptedDialogs().shown().first();
            EXPECT_EQ(box.style, c.style);
            EXPECT_EQ(box.title, c.title.isEmpty() ? QStringLiteral("Run Error") : c.title);
        }
        // A case that runs ends in the sender's refusal, because the played worker writes no mail.
        // SendAfterRun must be cleared afterwards.
        if (c.runs) {
            EXPECT_EQ(runs.size(), before + 1);
            EXPECT_TRUE(waitFor([&] { return idle(w); }));
            EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Send Mail Error"));
            EXPECT_FALSE(w.SendAfterRun);
        } else {
            EXPECT_EQ(runs.size(), before);
            EXPECT_FALSE(w.SendAfterRun);
            EXPECT_TRUE(idle(w));
        }
        scriptedDialogs().verifyAndReset();
        // The window is unloaded and its deferred deletion processed, so the next case's
        // openRunnable builds a new window.
        frmMBook0::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// With an empty chain and a short message the book does not need a run. No worker is started, and
// the status bar says so.
TEST_F(BookRunTest, ABookThatNeedsNoRunSaysSo)
{
    frmMBook &w = openRunnable(0);
    setChain(w, {});
    w.cmdRunBook_Click();
    EXPECT_EQ(w.barStat->currentMessage(),
              QStringLiteral("This message book does not need to be run.  Press &Send to send."));
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_TRUE(idle(w));
    // A message of 34000 characters needs a run.
    w.txtMessage->setText(QString(34000, u'x'));
    w.cmdRunBook_Click();
    // The long message alone makes the same click start a run.
    EXPECT_EQ(runs.size(), 1);
}

// The empty mail path and the ticked Wipe Book are both reflected in the job and in the final
// status.
TEST_F(BookRunTest, ARunHandsTheJobToTheWorkerAndFinishes)
{
    frmMBook &w = openRunnable(0);
    w.cboMailpath->setEditText({});
    w.chkWipeBook->setChecked(true);
    const QString book = shared().BookPaths[0];
    // The second remailer entry looks like a part marker and must not reach the job file.
    w.RemailerNames = {QStringLiteral("$alpha  (alpha)  a@r.invalid  00:12  99.9%  D LC  "), PartMarker};
    w.RemailerNameCount = 2;
    QByteArray jobSeen;
    bool busyWhileRunning = false;
    // alsoDo runs while the played worker is running. It captures the job file, checks that both
    // Run controls are disabled, and removes the book as a wiping worker would.
    alsoDo = [&](const PlayedRun &run) {
        jobSeen = d.read(run.tag + QStringLiteral(".RUN"));
        busyWhileRunning = !w.cmdRunBook->isEnabled() && !w.mnuRun->menuAction()->isEnabled();
        QFile::remove(book); // the worker wipes the book
    };
    const int refreshesBefore = main.refreshes;
    w.mnuMakeOut->trigger();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(busyWhileRunning);
    // Lowercase 'm' goes with the minimised launcher MRVMin.pif; the second run below, with
    // Minimise off, uses 'M' and MRVWin.pif.
    EXPECT_EQ(runs[0].mode, u'm');
    EXPECT_EQ(runs[0].tail, QStringLiteral("\""));
    // The session gets no command-line arguments; what it needs arrives through standard input, as
    // the signer test shows.
    EXPECT_TRUE(desk.started[0].arguments.isEmpty());
    EXPECT_TRUE(desk.started[0].program.endsWith(QStringLiteral("/MRVMin.pif")));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("DOS Session running...  (Click here to Abort)"));
    // While the run lasts, the shared DOSTagFile names this run's tag marker, which is how other
    // windows see that the session is busy.
    EXPECT_EQ(shared().DOSTagFile, runs[0].tag + QStringLiteral(".TAG"));
    // The mail path became the book's folder, and the job names it.
    EXPECT_EQ(w.cboMailpath->currentText(), books);
    const QStringList lines = QString::fromUtf8(jobSeen).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 16);
    EXPECT_EQ(lines[0], QStringLiteral("MRV_BOOKRUN"));
    EXPECT_EQ(lines[5], book);
    EXPECT_EQ(lines[6], books);
    EXPECT_EQ(lines[7], work);
    EXPECT_EQ(lines[11], QStringLiteral("L"));
    EXPECT_EQ(lines[12], QStringLiteral("---RemailerList"));
    EXPECT_EQ(lines[13], w.RemailerNames[0]);
    EXPECT_EQ(lines[14], QString()); // the marker-like entry is never written
    // The job file is written without read permission for other users.
    EXPECT_FALSE(QFileInfo(d.file(runs[0].tag + QStringLiteral(".RUN"))).permissions() & QFileDevice::ReadOther);

    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    // After the worker finishes, the status reports the mail written and the book wiped. The job
    // and tag files are gone, DOSTagFile is cleared, and the main window has been refreshed at
    // least twice.
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Mail written.    (Book file wiped)"));
    EXPECT_TRUE(w.RunSinceOpen);
    EXPECT_TRUE(runFiles().isEmpty());
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    EXPECT_GE(main.refreshes - refreshesBefore, 2);

    // A second run with the book not wiped is reported.
    w.RunSinceOpen = false;
    // With alsoDo cleared, the book file survives this run and triggers the warning.
    alsoDo = nullptr;
    w.chkMin->setChecked(false);
    const QString warning = QStringLiteral("Warning: Book file ") + book + QStringLiteral(" not successfully wiped.");
    scriptedDialogs().expectMsgBox(warning, vbOK);
    w.cmdRunBook->click();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[1].mode, u'M');
    EXPECT_TRUE(desk.started[1].program.endsWith(QStringLiteral("/MRVWin.pif")));
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Book File Remains"));
    EXPECT_EQ(w.barStat->currentMessage(), warning);
}

// The pass phrase of a conventionally encrypted attachment is typed in the
// run's window, so such a run is never minimised: the encoding is read as
// the worker reads it (blanks around it, any case).
TEST_F(BookRunTest, AConventionallyEncryptedAttachmentRunsInAWindow)
{
    // Both spellings, with extra blanks and lower case, count as conventional encryption. Each run
    // therefore uses 'M' and the windowed launcher even though Minimise was ticked, and Minimise
    // ends unticked.
    frmMBook &w = openRunnable(0);
    const QString file = d.write("doc.bin", "bytes");
    for (const QString option : {"     ;Encode: PGP Conv", "     ;Encode:  pgp conv "}) {
        SCOPED_TRACE(option.toStdString());
        w.chkMin->setChecked(true);
        w.lstAttach->clear();
        w.lstAttach->addItem(file + option);
        w.lstAttach->addItem(QString());
        const qsizetype before = runs.size();
        w.cmdRunBook_Click();
        ASSERT_EQ(runs.size(), before + 1);
        EXPECT_EQ(runs.last().mode, u'M');
        EXPECT_TRUE(desk.started.last().program.endsWith(QStringLiteral("/MRVWin.pif")));
        ASSERT_TRUE(waitFor([&] { return idle(w); }));
        EXPECT_FALSE(w.chkMin->isChecked());
    }
}

TEST_F(BookRunTest, TheSignerComesFromTheRegistryAndOnlyThroughStandardInput)
{
    SharedState &s = shared();
    // The nym entry supplies the pass phrase "secret words", and "0xAB12" is the signing key.
    s.NymTable[0] = {QStringLiteral("me@nym.invalid"), QStringLiteral("secret words"), QStringLiteral("0xAB12"), {},
                     QStringLiteral("True"), {}, {}};
    frmMBook &w = openRunnable(0);
    w.cboFrom->setEditText(QStringLiteral("me@nym.invalid"));
    QByteArray jobSeen;
    alsoDo = [&](const PlayedRun &run) { jobSeen = d.read(run.tag + QStringLiteral(".RUN")); };
    w.cmdRunBook_Click();
    ASSERT_EQ(runs.size(), 1);
    // Standard input is the mode letter, the tag, the pass phrase, a double quote, and then the
    // key: for example "m" + tag + "secret words\"0xAB12".
    EXPECT_EQ(desk.started[0].standardInput, ("m" + runs[0].tag + "secret words\"0xAB12").toUtf8());
    EXPECT_TRUE(desk.started[0].arguments.isEmpty());
    // The pass phrase never reaches the job file. The letter line before the remailer list is "S"
    // here, where the unsigned run had "L".
    EXPECT_FALSE(jobSeen.contains("secret words"));
    EXPECT_TRUE(jobSeen.contains("\r\nS\r\n---RemailerList\r\n"));
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    // The pass phrase does not appear in the status bar after completion.
    EXPECT_FALSE(w.barStat->currentMessage().contains(QStringLiteral("secret")));
}

// answer is the block the played worker leaves behind. std::nullopt writes no marker line, and
// deleteJob removes the job file before completion reads it.
TEST_F(BookRunTest, CompletionInEachOutcome)
{
    const QByteArray mk = PartMarker.toUtf8();
    struct Case {
        const char *name;
        std::optional<QByteArray> block;
        bool deleteJob;
        QString box; // "" when the run succeeds
        QString status;
    };
    // Worked parse: on success the first line after the keyword becomes the status. On error the
    // two lines after the keyword are skipped, and the lines up to the next marker form the box. A
    // nonempty code line after that marker adds "(bad key [12])"; "B" with an empty line adds
    // nothing. An unknown keyword counts as an unknown problem.
    const Case cases[] = {
        {"success cut short after one line", mk + "\r\nMRV_BOOKSUCCESS\r\nonly line\r\n", false, {},
         QStringLiteral("only line")},
        {"error without C", mk + "\r\nMRV_BOOKERROR\r\n1\r\n2\r\nPGP said no\r\nreally\r\n" + mk + "\r\nB\r\n\r\n",
         false, QStringLiteral("PGP said no\r\nreally\r\n"), {}},
        {"error with C", mk + "\r\nMRV_BOOKERROR\r\n1\r\n2\r\nPGP said no\r\n" + mk + "\r\n12\r\nbad key\r\n", false,
         QStringLiteral("PGP said no\r\n(bad key [12])"), {}},
        {"no marker line", std::nullopt, false, QStringLiteral("Run unsuccessful.  (Unknown problem.)"), {}},
        {"no job file", std::nullopt, true, QStringLiteral("Run unsuccessful.  (Unknown problem.)"), {}},
        {"unknown keyword", mk + "\r\nMRV_BOOKWHAT\r\n", false, QStringLiteral("Run unsuccessful.  (Unknown problem.)"),
         {}},
    };
    frmMBook &w = openRunnable(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.block;
        alsoDo = [&](const PlayedRun &run) {
            if (c.deleteJob)
                QFile::remove(d.file(run.tag + QStringLiteral(".RUN")));
        };
        w.RunSinceOpen = false;
        if (!c.box.isEmpty())
            scriptedDialogs().expectMsgBox(c.box, vbOK);
        w.cmdRunBook_Click();
        ASSERT_TRUE(waitFor([&] { return idle(w); }));
        if (!c.box.isEmpty()) {
            EXPECT_EQ(scriptedDialogs().last().text, c.box);
            EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Run Error"));
            EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
            // A failed run leaves RunSinceOpen false; a successful one sets it.
            EXPECT_FALSE(w.RunSinceOpen);
        } else {
            EXPECT_EQ(w.barStat->currentMessage(), c.status);
            EXPECT_TRUE(w.RunSinceOpen);
        }
        // In every outcome the run's temporary files are removed.
        EXPECT_TRUE(runFiles().isEmpty());
        scriptedDialogs().verifyAndReset();
    }
}

TEST_F(BookRunTest, LeftoverTemporaryFiles)
{
    frmMBook &w = openRunnable(0);
    QString prefix;
    alsoDo = [&](const PlayedRun &run) {
        // A run's leftovers are the work files named "M" plus the first four characters of the
        // tag. other.tmp does not match and must survive every choice.
        prefix = QStringLiteral("M") + run.tag.left(4);
        for (const char *name : {"0.bat", "5.tmp", "a.tmp", "B.TMP"})
            d.write(QStringLiteral("work/") + prefix + QLatin1String(name), "x");
        d.write(QStringLiteral("work/other.tmp"), "x");
    };
    const QString question = QStringLiteral("Temporary files from this run remain in the workpath (") + work +
                             QStringLiteral(")\r\nDelete/Wipe them now?");
    auto left = [&] { return QDir(work).entryList(QDir::Files); };

    // Cancel: nothing goes, nothing more is asked.
    scriptedDialogs().expectMsgBox(question, vbCancel);
    w.cmdRunBook_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    // After Cancel all four run files and other.tmp remain, so the count is five.
    EXPECT_EQ(left().size(), 5);
    scriptedDialogs().verifyAndReset();
    // The work folder is emptied by hand so the next step starts clean.
    for (const QString &f : left())
        QFile::remove(work + u'/' + f);

    // OK with plain deletion: the run's files go, others stay.
    scriptedDialogs().expectMsgBox(question, vbOK);
    w.cmdRunBook_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    EXPECT_EQ(left(), QStringList{QStringLiteral("other.tmp")});
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Temporary Files Remain"));
    EXPECT_EQ(scriptedDialogs().last().style, vbOKCancel | vbExclamation);
    scriptedDialogs().verifyAndReset();

    // Wiping with a program that removes nothing: one try per file kind, then
    // the loop ends and the rest is reported.
    shared().Settings[SetWipeCommand] = QStringLiteral("zapfile /3");
    w.chkWipeTemp->setChecked(true);
    alsoDo = [&](const PlayedRun &run) {
        prefix = QStringLiteral("M") + run.tag.left(4);
        for (const char *name : {"a.tmp", "b.tmp"})
            d.write(QStringLiteral("work/") + prefix + QLatin1String(name), "x");
    };
    // Only the first 40 characters of the question are matched.
    scriptedDialogs().expectMsgBox(question.left(40), vbOK);
    scriptedDialogs().expectMsgBox(QStringLiteral("not successfully wiped"), vbOK);
    scriptedDialogs().expectMsgBox(QStringLiteral("Some temporary files still remain in the workpath (") + work + u')',
                                   vbOK);
    const qsizetype startsBefore = desk.started.size();
    w.cmdRunBook_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    // Two run files of the same kind need only one wipe start, after which the leftovers are
    // reported.
    EXPECT_EQ(desk.started.size() - startsBefore, 2); // the run and one wipe
    // The wipe session's standard input begins with "D" and carries the wipe command followed by a
    // blank.
    EXPECT_EQ(QString::fromUtf8(desk.started.last().standardInput).left(1), QStringLiteral("D"));
    EXPECT_TRUE(QString::fromUtf8(desk.started.last().standardInput).contains(QStringLiteral("zapfile /3 ")));
}

TEST_F(BookRunTest, WaitingForABusySessionAndTwoWaitingWindows)
{
    // With createMarker false the worker leaves no tag marker, so a run it starts stays active.
    // The foreign DOSTagFile makes the session look busy to both windows.
    createMarker = false;
    shared().DOSTagFile = QStringLiteral("OTHERSES.TAG");
    frmMBook &a = openRunnable(0);
    frmMBook &b = openRunnable(1);
    const QString waiting = QStringLiteral("Waiting for available DOS session... (Click here to abort)");
    a.cmdRunBook_Click();
    b.cmdRunBook_Click();
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(a.barStat->currentMessage(), waiting);
    EXPECT_EQ(b.barStat->currentMessage(), waiting);
    EXPECT_TRUE(a.RunPending && b.RunPending);
    EXPECT_FALSE(a.cmdRunBook->isEnabled());

    // Clearing DOSTagFile frees the session. Only one window takes it, and the other keeps waiting
    // because the first now holds the session.
    shared().DOSTagFile.clear();
    ASSERT_TRUE(waitFor([&] { return a.RunActive || b.RunActive; }));
    frmMBook &runner = a.RunActive ? a : b;
    frmMBook &other = a.RunActive ? b : a;
    QApplication::processEvents();
    EXPECT_EQ(runs.size(), 1);
    EXPECT_TRUE(other.RunPending);
    EXPECT_EQ(other.barStat->currentMessage(), waiting);

    // A click returns the waiting window to idle, without a box.
    other.barStat_click();
    EXPECT_TRUE(idle(other));
    EXPECT_TRUE(other.barStat->currentMessage().isEmpty());

    // Writing the runner's tag marker ends its run. The window that stopped waiting never starts a
    // second run.
    d.write(runs[0].tag + QStringLiteral(".TAG"), {});
    ASSERT_TRUE(waitFor([&] { return idle(runner); }));
    EXPECT_EQ(runs.size(), 1);
}

// With createMarker false the run stays active until it is aborted. desk.stopped records the
// process ids stopped, in order: 1001 for the first session and 1002 for the second.
TEST_F(BookRunTest, AbortFromTheStatusBarAndFromTheCloseGuard)
{
    createMarker = false;
    frmMBook &w = openRunnable(0);
    w.SendAfterRun = true;
    w.cmdRunBook_Click();
    ASSERT_TRUE(w.RunActive);
    const QString tag = runs[0].tag;
    d.write(tag + QStringLiteral(".TAG"), {}); // as if the marker appeared just now
    w.tmrWait.stop();                          // the click comes before the tick
    w.tmrWait.start();
    w.barStat_click();
    EXPECT_EQ(desk.stopped, QList<qint64>{1001});
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Run aborted."));
    EXPECT_TRUE(idle(w));
    // The abort also drops a pending send.
    EXPECT_FALSE(w.SendAfterRun);
    EXPECT_TRUE(runFiles().isEmpty());
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());

    w.cmdRunBook_Click();
    ASSERT_TRUE(w.RunActive);
    int cancel = 0;
    scriptedDialogs().expectMsgBox(QStringLiteral("A run is in progress.  Abort?"), vbNo);
    // The close guard asks first. No sets cancel to 1 and the run goes on; Yes aborts the run and
    // leaves cancel at 0, so the window may close.
    w.Form_QueryUnload(cancel, 0);
    EXPECT_EQ(cancel, 1);
    EXPECT_TRUE(w.RunActive);
    cancel = 0;
    scriptedDialogs().expectMsgBox(QStringLiteral("A run is in progress.  Abort?"), vbYes);
    w.Form_QueryUnload(cancel, 0);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(desk.stopped, (QList<qint64>{1001, 1002}));
    EXPECT_TRUE(runFiles().isEmpty());
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}

TEST_F(BookRunTest, WhatFollowsASuccessfulRun)
{
    // Started from "& Send": sent without a question; with Queue On Send, queued.
    // The played worker leaves no mail files: the sender says so.
    frmMBook &w = openRunnable(0);
    scriptedDialogs().expectMsgBox(QStringLiteral("were not found in"), vbOK);
    w.cmdAndSend->click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Send Mail Error"));
    EXPECT_FALSE(w.SendAfterRun);
    // mnuBookOpt[1] toggles Queue On Send. It is turned off again after the second send.
    w.mnuBookOpt[1]->trigger();
    ASSERT_TRUE(w.mnuBookOpt[1]->isChecked());
    scriptedDialogs().expectMsgBox(QStringLiteral("were not found in"), vbOK);
    w.cmdAndSend_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Send Mail Error"));
    EXPECT_FALSE(w.SendAfterRun);
    w.mnuBookOpt[1]->trigger();

    // A replay run asks; No makes the replay book at once.
    w.cboEncrypt[0]->setEditText(QStringLiteral("bob"));
    w.chkReplay->setChecked(true);
    scriptedDialogs().expectMsgBox(QStringLiteral("Send/Queue message now?"), vbNo);
    w.cmdRunBook_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Send Mail Query"));
    EXPECT_EQ(scriptedDialogs().last().style, vbYesNo);
    // Answering No switches the window to the replay book Blank.bk_ at once.
    EXPECT_EQ(shared().BookPaths[0], d.file(QStringLiteral("Books/Blank.bk_")));
    frmMBook0::unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Yes sends first; a send that fails makes no replay book, which would
    // overwrite the unsent mail files.
    frmMBook &v = openRunnable(0);
    v.cboEncrypt[0]->setEditText(QStringLiteral("bob"));
    v.chkReplay->setChecked(true);
    scriptedDialogs().expectMsgBox(QStringLiteral("Send/Queue message now?"), vbYes);
    scriptedDialogs().expectMsgBox(QStringLiteral("were not found in"), vbOK);
    v.cmdRunBook_Click();
    ASSERT_TRUE(waitFor([&] { return idle(v); }));
    // Answering Yes leads to a failed send, so the window keeps Blank.bk.
    EXPECT_EQ(shared().BookPaths[0], d.file(QStringLiteral("Books/Blank.bk")));
    EXPECT_FALSE(v.SendAfterRun);
    // A failed run neither sends nor asks.
    answer = PartMarker.toUtf8() + "\r\nMRV_BOOKERROR\r\n1\r\n2\r\nfailed\r\n" + PartMarker.toUtf8() + "\r\n\r\n\r\n";
    scriptedDialogs().expectMsgBox(QStringLiteral("failed"), vbOK);
    v.cmdAndSend_Click();
    ASSERT_TRUE(waitFor([&] { return idle(v); }));
    EXPECT_TRUE(v.barStat->currentMessage().isEmpty());
}

TEST_F(BookRunTest, TheViewerRefreshesTheArchiveFolderAndTheStatisticsLine)
{
    // The viewer double records the folders it is told to refresh; ViewerLoaded tells the book
    // that a viewer is open.
    LinkedWindowDoubles doubles{{WindowKind::Viewer, QStringLiteral("viewer")}};
    windowLinks().setMainWindow(&main);
    windowLinks().registerWindow(WindowKind::MessageBook0, defaultInstanceAccess<frmMBook0>());
    shared().ViewerLoaded = true;
    frmMBook &w = openRunnable(0);
    const QString sent = d.mkdir("Inbox/Sent");
    w.cboArchiveFolder->setEditText(sent + QStringLiteral("/     (Sent Folder)"));
    w.cmdRunBook_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    // After the run the viewer is asked to refresh the archive folder, recorded as the path
    // followed by " |500".
    EXPECT_EQ(doubles[WindowKind::Viewer].folderRefreshes, QStringList{sent + QStringLiteral(" |500")});

    SharedState &s = shared();
    // The statistics line is built from the book path, the message length in bytes, the active
    // SMTP server's host with the address in parentheses, and StatsUpdated.
    s.ActiveSMTP = 1;
    s.SMTPServers[1][0] = QStringLiteral("me@example.org");
    s.SMTPServers[1][2] = QStringLiteral("smtp.example.org");
    w.StatsUpdated = QStringLiteral("12 Dec 2026");
    w.txtMessage->setText(QStringLiteral("hello"));
    w.barStat_click();
    EXPECT_EQ(w.barStat->currentMessage(),
              s.BookPaths[0] + QStringLiteral("     Text: 5 bytes     SMTP: smtp.example.org (me@example.org)     "
                                              "Stats: 12 Dec 2026"));
    // Once entry 3 of the server is set, it is shown in place of the host and address.
    s.SMTPServers[1][3] = QStringLiteral("home");
    w.barStat_click();
    EXPECT_TRUE(w.barStat->currentMessage().contains(QStringLiteral("bytes     SMTP: home     Stats:")));
}

TEST_F(BookRunTest, AlterPgpTimeStampShiftsTheClockForTheRunOnly)
{
    // Options[8] set to "1" turns on the time stamp shift. createMarker false keeps each run
    // active until the status bar click aborts it.
    shared().Options[8] = QStringLiteral("1");
    createMarker = false;
    frmMBook &w = openRunnable(0);
    // Nothing to sign: no shift.
    w.cmdRunBook_Click();
    // With nothing to sign, the run sets no clock shift.
    EXPECT_FALSE(clockShiftSeconds().has_value());
    w.barStat_click();

    // A signed attachment shifts; the abort puts the clock back.
    w.lstAttach->addItem(d.write("a.txt", "x") + QStringLiteral("     ;Sign: key"));
    w.lstAttach->addItem(QString());
    w.cmdRunBook_Click();
    // A signed attachment makes the run shift the clock, and the abort that follows removes the
    // shift.
    EXPECT_TRUE(clockShiftSeconds().has_value());
    w.barStat_click();
    EXPECT_FALSE(clockShiftSeconds().has_value());

    // A sign key shifts; the completion puts the clock back.
    createMarker = true;
    w.cboSign[0]->setEditText(QStringLiteral("key"));
    bool shiftedWhileRunning = false;
    // The shift is checked while the worker runs and again after completion, which puts the clock
    // back.
    alsoDo = [&](const PlayedRun &) { shiftedWhileRunning = clockShiftSeconds().has_value(); };
    w.cmdRunBook_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    EXPECT_TRUE(shiftedWhileRunning);
    EXPECT_FALSE(clockShiftSeconds().has_value());
}
