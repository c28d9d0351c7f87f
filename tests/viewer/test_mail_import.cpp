// Splitting a mail file into message files: Unix mailboxes at their "From "
// lines, PGP messages at their armour, the whole file as one message; body
// lines quoted, long lines and line ends that straddle a read kept whole.
#include "clock.h"
#include "mail_import.h"
#include "mailbox_addresses.h"
#include "mbox_quoting.h"
#include "temp_folder.h"
#include "text_helpers.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Fixed moment used as the clock's "now" in every test here, so the envelope line and Date header
// of each imported file can be written out byte for byte in the expected values.
const QDateTime When(QDate(2026, 12, 12), QTime(9, 30, 5));

// The four lines that open an imported PGP or single message.
QByteArray importEnvelope()
{
    // Built from the same helpers and the same fixed time the import uses; the PGP and whole-file
    // cases expect each written file to be this prefix followed by the message text with CR LF
    // line ends.
    return envelopeLine(ImportFromAddress, When) + "From: Imported Message\r\nDate: " + MailDate(When).toUtf8()
           + "\r\n\r\n";
}

struct ImportRun {
    ImportOutcome outcome;
    QList<QByteArray> files; // contents, in the order written
    // How many times the importer called importAnyway; the cases check it to see when the user is
    // asked before the whole file is taken as one message.
    int questions = 0;
    QStringList statuses;
};

class MailImport : public testing::Test {
protected:
    void SetUp() override { setFixedNow(When); }
    // An empty QDateTime lifts the fixed clock so later tests see real time again.
    void TearDown() override { setFixedNow({}); }

    // Empties the target folder first, because one fixture runs many cases into the same folder
    // and the file-count check below needs a clean start; then records the status texts, answers
    // every question with anyway, and reads each written file back in the order the outcome lists
    // them. A listed file that cannot be opened reads as "(missing)", so the comparison fails.
    ImportRun import(const QByteArray &input, int filterIndex, bool anyway = false)
    {
        for (const QFileInfo &f : QDir(target.path()).entryInfoList(QDir::Files))
            QFile::remove(f.filePath());
        const QString path = source.write(QStringLiteral("input.txt"), input);
        ImportRun run;
        ImportCallbacks callbacks;
        callbacks.status = [&run](const QString &text) { run.statuses.append(text); };
        callbacks.importAnyway = [&run, anyway] {
            ++run.questions;
            return anyway;
        };
        run.outcome = importMailFile(path, importStartPass(filterIndex), target.path(), callbacks);
        for (const QString &file : run.outcome.files) {
            QFile f(file);
            run.files.append(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)"));
        }
        // The folder must hold exactly the files the outcome names, with no stray or half-written
        // extras.
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), run.outcome.files.size());
        return run;
    }
    TempFolder source, target;
};

const QByteArray Armour = "-----BEGIN PGP MESSAGE-----\nVersion: 2.6\n\nhQEMA1\n=abcd\n-----END PGP MESSAGE-----\n";

TEST_F(MailImport, SplitsByTheChosenScan)
{
    // Imported files carry CR LF line ends, so the expected PGP content is the armour with each LF
    // turned into CR LF.
    const QByteArray armourCrLf = QByteArray(Armour).replace("\n", "\r\n");
    struct Case {
        const char *name;
        QByteArray input;
        int filter;
        bool anyway;
        QList<QByteArray> expected;
        int questions;
    };
    // Worked example, first case: the junk before the first "From " line is dropped, the LF, CR LF
    // and lone CR line ends all come out as CR LF, ">From quoted" is left as it is, and "last"
    // gains a CR LF. In the lower-case marker case the importer asks once and the No answer leaves
    // no files; the empty file asks once and writes nothing even with Yes.
    const QList<Case> cases = {
        {"mailbox of three, text before the first", "junk\nmore junk\nFrom a@b Mon Dec 7 10:00:00 2026\nSubject: 1\n\nbody 1\n"
                                                   "From c@d Mon Dec 7 11:00:00 2026\r\nSubject: 2\r\n\r\n>From quoted\r\n"
                                                   "From e@f Mon Dec 7 12:00:00 2026\rSubject: 3\r\rlast",
         1, false,
         {"From a@b Mon Dec 7 10:00:00 2026\r\nSubject: 1\r\n\r\nbody 1\r\n",
          "From c@d Mon Dec 7 11:00:00 2026\r\nSubject: 2\r\n\r\n>From quoted\r\n",
          "From e@f Mon Dec 7 12:00:00 2026\r\nSubject: 3\r\n\r\nlast\r\n"},
         0},
        {"\"From \" as the last line starts nothing", "From a@b x\nbody\nFrom c@d y", 2, false,
         {"From a@b x\r\nbody\r\n"}, 0},
        {"a mailbox read as PGP messages only", "From a@b x\nbody\n" + Armour + "From c@d y\nmore\n", 3, false,
         {importEnvelope() + armourCrLf}, 0},
        {"two PGP messages, text between", "Hello\n" + Armour + "between\ntext\n" + Armour + "after\n", 3, false,
         {importEnvelope() + armourCrLf, importEnvelope() + armourCrLf}, 0},
        {"without its END line to the next BEGIN or the end",
         "-----BEGIN PGP MESSAGE-----\nabc\n-----BEGIN PGP MESSAGE-----\ndef\nghi", 3, false,
         {importEnvelope() + "-----BEGIN PGP MESSAGE-----\r\nabc\r\n",
          importEnvelope() + "-----BEGIN PGP MESSAGE-----\r\ndef\r\nghi\r\n"},
         0},
        {"found by All Files after no mailbox entry", "text\n" + Armour, 1, false,
         {importEnvelope() + armourCrLf}, 0},
        {"lower-case or indented marker, then No", "-----begin pgp message-----\nabc\n -----BEGIN PGP MESSAGE-----\n", 1,
         false, {}, 1},
        {"no marker, then Yes: the whole file", "Dear all,\nFrom the start\n>From here\nbye", 3, true,
         {importEnvelope() + "Dear all,\r\n>From the start\r\n>>From here\r\nbye\r\n"}, 1},
        {"single message: From lines quoted", "From x@y Mon\nFrom: x@y\n\nFrom me\n>From you\n", 4, false,
         {importEnvelope() + ">From x@y Mon\r\nFrom: x@y\r\n\r\n>From me\r\n>>From you\r\n"}, 0},
        {"single message of one line", "only line\n", 4, false, {}, 0},
        {"an empty file", "", 1, true, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportRun run = import(c.input, c.filter, c.anyway);
        // The import reports success even in the cases that write no files.
        EXPECT_TRUE(run.outcome.result) << run.outcome.result.errorString.toStdString();
        EXPECT_EQ(run.files, c.expected);
        EXPECT_EQ(run.outcome.count, c.expected.size());
        EXPECT_EQ(run.questions, c.questions);
        // Each written name is eight upper-case letters or digits followed by ".ML0".
        for (const QString &file : run.outcome.files)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{8}\\.ML0$")).match(QFileInfo(file).fileName()).hasMatch());
    }
}

TEST_F(MailImport, StatusTextsFollowTheScans)
{
    const ImportRun run = import("text\n" + Armour + Armour, 1);
    // With filter 1 the Unix scan runs first and finds no "From " line, then the PGP scan runs,
    // and one status text follows for each message imported.
    EXPECT_EQ(run.statuses, (QStringList{"Scanning for UNIX messages...", "Scanning for PGP messages...",
                                         "Importing message 1...", "Importing message 2..."}));
}

TEST_F(MailImport, LongLinesAndLineEndsAcrossReadsStayWhole)
{
    // A body line longer than a read, with "From " where a piece begins, and
    // a CR LF whose CR ends the first read.
    QByteArray first = "From a@b x\r\n";
    // The envelope line is 12 bytes and 65523 'p's follow, which puts the CR of this CR LF at
    // offset 65535, the last byte of a 65536-byte read, with its LF first in the next read.
    first += QByteArray(65536 - first.size() - 1, 'p') + "\r\nnext\r\n";
    // Searching from offset 20 skips the envelope line's own CR at offset 10.
    ASSERT_EQ(first.indexOf('\r', 20), 65535);
    // "From inside" follows 65536 'y's on the same line, so it is not a line start and must not
    // begin a message; the 200000-byte 'z' line spans several reads and must come through whole.
    first += QByteArray(65536, 'y') + "From inside\r\n" + QByteArray(200000, 'z') + "\r\n";
    const QByteArray second = "From c@d y\r\nbody\r\n";
    const ImportRun run = import(first + second, 1);
    ASSERT_TRUE(run.outcome.result);
    // The input splits into exactly its two messages, byte for byte, with nothing added or lost at
    // the seam.
    EXPECT_EQ(run.files, (QList<QByteArray>{first, second}));

    // A "From " line longer than a read as the last line starts nothing.
    const ImportRun last = import(second + "From " + QByteArray(100000, 'q'), 1);
    EXPECT_EQ(last.files, QList<QByteArray>{second});
}

} // namespace
