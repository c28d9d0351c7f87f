// The header scan of message files and the list row, as tables over small
// fixtures.
#include "list_row.h"
#include "mailbox_addresses.h"
#include "message_header.h"
#include "temp_folder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Modification time given to the raw ML0 file, earlier than the record's starting FileDate of 5
// Dec 09:00.
const QDateTime Arrival(QDate(2026, 12, 1), QTime(10, 0));

// "From " line, headers, empty line, body.
QByteArray entry(const QByteArray &headers, const QByteArray &body = "body\r\n")
{
    // A retrieved message: envelope naming the retrieval address, the given headers, the empty
    // line, then the body.
    return "From " + RetrievalFromAddress.toLatin1() + " Tue Dec  1 10:00:00 2026\r\n" + headers + "\r\n" + body;
}

// Returns before numbered lines followed by line, so line becomes body line before + 1.
QByteArray bodyLines(int before, const QByteArray &line)
{
    QByteArray body;
    for (int i = 0; i < before; ++i)
        body += "line " + QByteArray::number(i) + "\r\n";
    return body + line + "\r\n";
}

struct Scan {
    MessageRecord record;
    Result result;
};

// Starts the record with Flags "*" and a FileDate of 5 Dec 09:00 so the tests can see which fields
// the scan sets and which it leaves; an empty ackLog means no acknowledgement log is written.
Scan scan(const TempFolder &folder, const QString &name, const QString &ackLog = {}, const AliasTable *aliases = nullptr)
{
    Scan s;
    s.record.FileName = name;
    s.record.Flags = QStringLiteral("*");
    s.record.FileDate = QDateTime(QDate(2026, 12, 5), QTime(9, 0));
    HeaderScanContext ctx;
    ctx.aliases = aliases;
    ctx.ackLogPath = ackLog;
    s.result = ParseMessageHeader(s.record, folder.path(), ctx);
    return s;
}

TEST(MessageHeader, TypesSubjectsAndSenders)
{
    // Row 0's address is upper case, and the lookup matches it regardless of case.
    AliasTable aliases;
    aliases[0] = {QStringLiteral("FRIEND@example.org"), QStringLiteral("My Friend")};
    aliases[1] = {QStringLiteral("nobody.example"), QStringLiteral("Nobody")};
    aliases[3] = {QStringLiteral("alice"), QStringLiteral("Behind the gap")}; // after an empty row: never used

    struct Case {
        const char *what;
        const char *name;
        QByteArray bytes;
        const char *type, *subject, *sender, *date;
    } cases[] = {
        {"quoted name", "A.ML0", entry("From: \"Alice Smith\" <alice@example.org>\r\nSubject: Hello\r\nDate: Tue, 1 Dec 2026\r\n"),
         "Msg", "Hello", "Alice Smith", "Tue, 1 Dec 2026"},
        {"name in parentheses", "B.ML0", entry("From: bob@example.org (Bob Jones)\r\n"), "Msg",
         "---Plain Text Message---", "Bob Jones", ""},
        {"anonymous quoted name", "C.ML0", entry("From: \"Anonymous Remailer\" <remailer@example.net>\r\n"), "Msg",
         "---Plain Text Message---", "remailer@example.net", ""},
        {"unquoted name", "D.ML0", entry("From: Carol <carol@example.org>\r\n"), "Msg", "---Plain Text Message---",
         "Carol <carol@example.org>", ""},
        {"alias in any case, last row wins", "E.ML0",
         entry("From: friend@EXAMPLE.org (nobody.example)\r\n"), "Msg", "---Plain Text Message---", "Nobody", ""},
        {"Subject: without blank", "F.ML0", entry("Subject:no blank\r\n"), "Msg", "---Plain Text Message---", "", ""},
        {"last header of a key counts", "G.ML0", entry("Subject: one\r\nSubject: two\r\n"), "Msg", "two", "", ""},
        {"sent copy", "H.ML0",
         "From " + SentCopyFromAddress.toLatin1() + " Tue Dec  1 10:00:00 2026\r\nFrom: me\r\nTo: you@example.org\r\n"
             "Subject: sent\r\n\r\nbody\r\n",
         "Snt", "sent", "To: you@example.org", ""},
        {"sent copy without subject", "I.ML0",
         "From " + SentCopyFromAddress.toLatin1() + " x\r\nTo: you\r\n\r\nbody\r\n", "Snt", "---Sent Message---",
         "To: you", ""},
        {"armour on body line 10", "J.ML0", entry("Subject: s\r\n", bodyLines(9, "-----BEGIN PGP MESSAGE-----")),
         "PGP", "s", "", ""},
        {"armour on body line 11", "K.ML0", entry("Subject: s\r\n", bodyLines(10, "-----BEGIN PGP MESSAGE-----")),
         "Msg", "s", "", ""},
        {"armour in a decrypted copy", "L.ML1", entry("", bodyLines(0, "-----BEGIN PGP MESSAGE-----")), "Dec",
         "---Decrypted Message---", "", ""},
        {"encrypted without subject", "M.ML0", entry("", "-----BEGIN PGP MESSAGE-----\r\n"), "PGP",
         "---PGP Message---", "", ""},
        {"empty file", "N.ML0", "", "Msg", "---Plain Text Message---", "", ""},
        {"only empty lines", "O.ML0", "\r\n\r\n\n\r", "Msg", "---Plain Text Message---", "", ""},
        {"lone CR ends a header line", "P.ML0", "Subject: a\rb\r\n\r\nbody", "Msg", "a", "", ""},
        {"no body", "Q.ML0", "Subject: last", "Msg", "last", "", ""},
        {"text file", "notes.txt", "Subject: ignored\r\n", "TXT", "", "", ""},
        {"numbered text file", "log.2", "Subject: ignored\r\n", "TXT", "", "", ""},
        {"Latin-1 subject", "R.ML0", entry("Subject: Caf\xe9\r\n"), "Msg", "Caf\u00e9", "", ""},
    };
    TempFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes its own file name into the one folder, so earlier files do not affect
        // later cases.
        folder.write(QString::fromLatin1(c.name), c.bytes);
        const Scan s = scan(folder, QString::fromLatin1(c.name), {}, &aliases);
        EXPECT_TRUE(s.result.success) << s.result.errorString.toStdString();
        EXPECT_EQ(s.record.MsgType, QString::fromUtf8(c.type));
        EXPECT_EQ(s.record.Subject, QString::fromUtf8(c.subject));
        EXPECT_EQ(s.record.Sender, QString::fromUtf8(c.sender));
        EXPECT_EQ(s.record.DateText, QString::fromUtf8(c.date));
        EXPECT_EQ(s.record.Flags, QStringLiteral("*")); // left alone
        // Size is the file's byte count, but zero for text files.
        EXPECT_EQ(s.record.Size, s.record.MsgType == u"TXT" ? 0.0 : double(c.bytes.size()));
    }
}

TEST(MessageHeader, MissingFileIsAnErrorEntryWithoutABox)
{
    TempFolder folder;
    const Scan s = scan(folder, QStringLiteral("GONE.ML0"));
    // A missing file still scans successfully, as a row of type ERR.
    EXPECT_TRUE(s.result.success);
    EXPECT_EQ(s.record.MsgType, QStringLiteral("ERR"));
}

TEST(MessageHeader, DecryptedCopyKeepsTheArrivalDate)
{
    TempFolder folder;
    folder.write(QStringLiteral("X.ML0"), entry("Subject: raw\r\n"));
    folder.write(QStringLiteral("X.ML1"), "Subject: clear\r\n\r\ntext\r\n");
    QFile raw(folder.file(QStringLiteral("X.ML0")));
    ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
    ASSERT_TRUE(raw.setFileTime(Arrival, QFileDevice::FileModificationTime));
    raw.close();
    // An ML1 copy takes its sort date from the raw ML0 of the same stem when that file is older
    // than the record's FileDate.
    const Scan s = scan(folder, QStringLiteral("X.ML1"));
    EXPECT_EQ(s.record.MsgType, QStringLiteral("Dec"));
    EXPECT_EQ(s.record.Subject, QStringLiteral("clear"));
    EXPECT_EQ(s.record.FileDate, Arrival);

    // A later raw file leaves the sort date alone.
    ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
    ASSERT_TRUE(raw.setFileTime(QDateTime(QDate(2027, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    raw.close();
    // A raw file dated after the record's FileDate leaves FileDate at its starting 5 Dec 09:00.
    EXPECT_EQ(scan(folder, QStringLiteral("X.ML1")).record.FileDate, QDateTime(QDate(2026, 12, 5), QTime(9, 0)));
}

TEST(MessageHeader, Acknowledgements)
{
    // The acknowledgement body: the line with "under your pseudonym:", a "=====" rule, then the To
    // and Subject of the message sent, with an empty line between them.
    const QByteArray ack = entry("From: nym server\r\nDate: Wed, 2 Dec 2026\r\n",
                                 "Your message was sent under your pseudonym:\r\n"
                                 "=====\r\n"
                                 "To: alice@example.org\r\n"
                                 "\r\n"
                                 "Subject: plans\r\n");
    // A failure notice: "was NOT REMAILED" after the pseudonym phrase, and only a To line.
    const QByteArray nak = entry("From: nym server\r\n",
                                 "Message under your pseudonym: was NOT REMAILED\r\nTo: bob\r\n");
    // Worked outcomes: the acknowledgement's subject becomes "---Ack: " plus the sent subject and
    // its sender the sent To line; logging appends two empty lines, the Date in parentheses, then
    // the To and Subject lines without the empty line between them. The notice without a subject
    // gives "!!!NAKSend---" and an empty Date.
    struct Case {
        const char *what;
        QByteArray bytes;
        bool logging;
        const char *subject, *sender;
        QByteArray log;
    } cases[] = {
        {"ack, logged", ack, true, "---Ack: plans", "To: alice@example.org",
         "\r\n\r\n(Date: Wed, 2 Dec 2026)\r\nTo: alice@example.org\r\nSubject: plans\r\n"},
        {"ack, not logged", ack, false, "---Ack: plans", "To: alice@example.org", ""},
        {"nak without subject", nak, true, "!!!NAKSend---", "To: bob", "\r\n\r\n(Date: )\r\nTo: bob\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.write(QStringLiteral("A.ML0"), c.bytes);
        const QString log = c.logging ? folder.file(QStringLiteral("AckSend.txt")) : QString();
        const Scan s = scan(folder, QStringLiteral("A.ML0"), log);
        // Acknowledgements keep the type Msg.
        EXPECT_EQ(s.record.MsgType, QStringLiteral("Msg"));
        EXPECT_EQ(s.record.Subject, QString::fromLatin1(c.subject));
        EXPECT_EQ(s.record.Sender, QString::fromLatin1(c.sender));
        // Without a log path nothing is written, so the log reads back empty.
        EXPECT_EQ(folder.read(QStringLiteral("AckSend.txt")), c.log);
    }
}

TEST(MessageHeader, UnwritableAckLogIsAScanError)
{
    TempFolder folder;
    folder.write(QStringLiteral("A.ML0"), entry("", "under your pseudonym:\r\n"));
    // The log path lies inside a folder that does not exist.
    const Scan s = scan(folder, QStringLiteral("A.ML0"), folder.file(QStringLiteral("no/such/AckSend.txt")));
    EXPECT_FALSE(s.result.success);
    // Failing to write the log fails the scan and marks the row ERR.
    EXPECT_EQ(s.record.MsgType, QStringLiteral("ERR"));
}

TEST(MessageHeader, SentCopyAddressStandsApart)
{
    // The sent copy is told by "From " and 17 characters of its address.
    for (const QString &other : {RetrievalFromAddress, DecryptorFromAddress, BookRunFromAddress, ImportFromAddress,
                                 SavedFromAddress})
        EXPECT_NE(other.left(17), SentCopyFromAddress.left(17));
}

TEST(ListRow, Columns)
{
    struct Case {
        double size;
        const char *column;
    } sizes[] = {{0, "   "}, {1, "1  "}, {1023, "1  "}, {1024, "1  "}, {10240, "10 "}, {1023999, "999"},
                 {1024000, "+++"}};
    // Sizes show as whole kilobytes, cut down, left-aligned in three columns: 10240 gives "10 ",
    // 1023999 gives "999"; 1 and 1023 bytes both show "1", 0 shows blanks and 1024000 shows "+++".
    for (const Case &c : sizes)
        EXPECT_EQ(sizeColumn(c.size), QString::fromLatin1(c.column)) << c.size;

    MessageRecord r;
    r.MsgType = QStringLiteral("PGP");
    r.Subject = QStringLiteral("A subject that runs far past thirty-two characters");
    r.Sender = QStringLiteral("somebody.with.a.long@address.example");
    r.DateText = QStringLiteral("Tue, 1 Dec 2026");
    r.Size = 10240;
    // Layout of this row: one flag character, the type, the subject cut to 32 characters, the size
    // column, the sender cut to 16 characters, then padding so the date starts at index 60.
    const QString row = FormatListRow(r);
    EXPECT_EQ(row.toStdString(), " PGP A subject that runs far past thi 10  somebody.with.a.  Tue, 1 Dec 2026");
    EXPECT_EQ(row.indexOf(QStringLiteral("Tue")), 60); // the date starts at character 61
    // FormatListRow changes the record it is given: here it sets Flags to two spaces.
    EXPECT_EQ(r.Flags, QStringLiteral("  "));

    MessageRecord shortOne;
    shortOne.Flags = QStringLiteral("*");
    shortOne.MsgType = QStringLiteral("Msg");
    shortOne.Subject = QStringLiteral("Hi");
    shortOne.DateText = QStringLiteral("today");
    EXPECT_EQ(FormatListRow(shortOne).indexOf(QStringLiteral("today")), 60);
    // The "*" flag fills the first column, and the short fields are padded so the date still
    // starts at index 60.
    EXPECT_TRUE(FormatListRow(shortOne).startsWith(QStringLiteral("*Msg Hi ")));

    MessageRecord text;
    text.Flags = QStringLiteral("*");
    text.MsgType = QStringLiteral("TXT");
    text.FileName = QStringLiteral("notes.txt");
    // For a TXT record the subject is filled in from the file name and written back to the record,
    // and Flags is reset as for the PGP row.
    EXPECT_TRUE(FormatListRow(text).startsWith(QStringLiteral(" TXT ===Text File: notes.txt")));
    EXPECT_EQ(text.Subject, QStringLiteral("===Text File: notes.txt"));
    EXPECT_EQ(text.Flags, QStringLiteral("  "));
}

} // namespace
