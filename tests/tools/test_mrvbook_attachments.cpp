// A book's attachments, 8-bit text, replay output and archive copy through
// a real run: MRVMin.pif, mrvdos, mrvbook, pgp over gpg, and a one-hop
// remailer network that delivers what the run made.
#include "book_run_fixture.h"

#include <QDir>
#include <QRegularExpression>

using namespace morvel;
using namespace morvel::test;

namespace {

const QByteArray NymPass = "nym pass phrase";

// Fixture whose suite-wide state is built once in SetUpTestSuite: a mailbox folder, the one-hop
// network "alpha", and a gpg home holding the keys of Joe Nym, Bob and the nym server plus alpha's
// public key. Each test gets its own BookRunFolder, so books and results never carry over between
// tests, while deliveries pile up in the shared network.
class AttachmentRunTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        mailboxes_ = new TempFolder;
        network_ = new RemailerNetwork({"alpha"}, mailboxes_->path());
        user_ = new GpgHome("mba", {}, 120000);
        ProgramRun r = user_->makeKeys(keyParams({.name = "Joe Nym", .email = "joe@nym.test", .passphrase = NymPass}));
        // An ASSERT failure returns from SetUpTestSuite at once, so the keys after it are not made
        // and nymId_ and bobId_ stay empty.
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = user_->makeKeys(keyParams({.name = "Bob", .email = "bob@example.org"}));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = user_->makeKeys(keyParams({.name = "Nym Server", .email = "send@nym.test"}));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Alpha's public key goes into the user's keyring so the run can encrypt the message for
        // the remailer.
        r = user_->run({"--import"}, network_->publicKey("alpha"));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        nymId_ = keyId("joe@nym.test");
        bobId_ = keyId("bob@example.org");
    }
    static void TearDownTestSuite()
    {
        delete user_;
        delete network_;
        delete mailboxes_;
    }
    // Reads gpg's colon listing; the fifth field of a "sec" line is the 16-digit key id. A line
    // "sec:u:255:22:ABCDEF0123456789:..." gives "0xABCDEF0123456789"; with no secret key for `who`
    // the result is empty.
    static QByteArray keyId(const QString &who)
    {
        const ProgramRun r = user_->run({"--with-colons", "--list-secret-keys", who});
        const QRegularExpressionMatch m =
            QRegularExpression("(?m)^sec:[^:]*:[^:]*:[^:]*:([0-9A-F]{16}):").match(r.out);
        return m.hasMatch() ? "0x" + m.captured(1).toUtf8() : QByteArray();
    }

    // Runs the book (successfully) and delivers its mail through alpha.
    RemailerNetwork::Delivery runAndDeliver(const MessageBook &book, const QByteArray &input = BookRunFolder::jobString())
    {
        folder_.writeBook(book);
        folder_.writeJob(network_->listLines());
        const ProgramRun run = folder_.runLauncher(input, user_->path());
        // EXPECT rather than ASSERT, so delivery is still tried after a failed run and its result
        // is reported along with the run's error.
        EXPECT_EQ(folder_.result().value(0), "MRV_BOOKSUCCESS")
            << folder_.result().join('\n').toStdString() << run.err.toStdString();
        return deliver();
    }
    // Runs the book through MRVWin.pif in a terminal window where the user
    // types the lines of `typed` at each pass phrase question.
    ProgramRun runInWindow(const MessageBook &book, const QByteArray &typed)
    {
        folder_.writeBook(book);
        folder_.writeJob(network_->listLines());
        // The answering terminal is copied under the name x-terminal-emulator, with its
        // permissions so the copy stays executable.
        const QString terminal = folder_.folder.file("x-terminal-emulator");
        QFile::copy(ANSWERING_TERMINAL, terminal);
        QFile::setPermissions(terminal, QFile::permissions(ANSWERING_TERMINAL));
        QProcessEnvironment env = folder_.environment(user_->path());
        // The display lets MRVWin.pif open its window; MORVEL_TEST_TYPED carries the lines the
        // terminal types at each pass phrase question.
        env.insert("DISPLAY", ":99");
        env.insert("MORVEL_TEST_TYPED", QString::fromUtf8(typed));
        QByteArray input = BookRunFolder::jobString();
        // Only the first byte of the job string differs from the input that runAndDeliver passes
        // to the launcher.
        input[0] = 'M';
        return runProgram(folder_.folder.file("MRVWin.pif"), {}, input, env, {}, 180000);
    }
    RemailerNetwork::Delivery deliver()
    {
        // Deliveries accumulate in the shared network, so only the ones added by this receive
        // count. If none arrived, an empty Delivery comes back instead of an earlier test's mail,
        // and the header and text checks then fail.
        const qsizetype before = network_->deliveries().size();
        QString error;
        EXPECT_TRUE(network_->receive(folder_.mailTo(), folder_.body(), &error)) << error.toStdString();
        const QList<RemailerNetwork::Delivery> got = network_->deliveries().mid(before);
        return got.isEmpty() ? RemailerNetwork::Delivery{} : got.last();
    }
    QString attachment(const QString &name, const QByteArray &bytes) const
    {
        return folder_.folder.write(name, bytes);
    }
    // The first header whose name matches, in any case, wins; "content-type: text/plain" asked for
    // as "Content-Type" gives "text/plain". Absent headers give an empty string.
    static QString header(const QStringList &headers, const QString &name)
    {
        for (const QString &h : headers)
            if (h.startsWith(name + ": ", Qt::CaseInsensitive))
                return h.mid(name.size() + 2);
        return {};
    }
    // The part of a multipart body whose Content-Disposition names the
    // file: its header block and its decoded bytes.
    static std::pair<QByteArray, QByteArray> mimePart(const QStringList &headers, const QByteArray &body,
                                                      const QString &fileName)
    {
        // Takes the boundary with or without quotes: `multipart/mixed; boundary="abc"` gives abc,
        // and the delimiter becomes "--abc".
        const QRegularExpressionMatch m =
            QRegularExpression("boundary=\"?([^\";]+)\"?").match(header(headers, "Content-Type"));
        if (!m.hasMatch())
            return {};
        const QByteArray delimiter = "--" + m.captured(1).toUtf8();
        QList<QByteArray> parts;
        // Cuts the body at each delimiter, keeping the preamble and the text after the closing one
        // as parts too. When no delimiter is left, next becomes body.size(), so `at` passes the
        // end and the loop stops.
        for (qsizetype at = 0, next; at <= body.size(); at = next + delimiter.size()) {
            next = body.indexOf(delimiter, at);
            if (next < 0)
                next = body.size();
            parts << body.mid(at, next - at);
        }
        for (const QByteArray &part : parts) {
            const qsizetype split = part.indexOf("\n\n");
            const QByteArray head = part.left(split);
            const QString h = QString::fromUtf8(head);
            // Parts with no blank line, and those whose head does not name the file either bare or
            // in quotes, are skipped.
            if (split < 0 || (!h.contains("filename=" + fileName) && !h.contains("filename=\"" + fileName + "\"")))
                continue;
            const QByteArray content = part.mid(split + 2);
            // A base64 part is decoded; any other part is taken as it stands.
            if (head.contains("base64"))
                return {head, QByteArray::fromBase64(content)};
            // The newline before the next delimiter belongs to the delimiter: content
            // "<p>hello</p>\n\n" gives "<p>hello</p>\n".
            return {head, content.left(content.lastIndexOf('\n'))};
        }
        return {};
    }

    // Shared by all tests of the suite; created in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static TempFolder *mailboxes_;
    static RemailerNetwork *network_;
    static GpgHome *user_;
    static QByteArray nymId_, bobId_;
    BookRunFolder folder_;
};

TempFolder *AttachmentRunTest::mailboxes_ = nullptr;
RemailerNetwork *AttachmentRunTest::network_ = nullptr;
GpgHome *AttachmentRunTest::user_ = nullptr;
QByteArray AttachmentRunTest::nymId_;
QByteArray AttachmentRunTest::bobId_;

// The armoured block that follows the text.
QByteArray pgpBlock(const QByteArray &text)
{
    const QByteArray endLine = "-----END PGP MESSAGE-----";
    // Runs from the BEGIN line through the END line, with a newline added. If either marker is
    // missing the result is empty.
    const qsizetype begin = text.indexOf("-----BEGIN PGP MESSAGE-----");
    const qsizetype end = text.indexOf(endLine, begin);
    return begin < 0 || end < 0 ? QByteArray() : text.mid(begin, end + endLine.size() - begin) + '\n';
}

// Each byte value from 0 to 255, NUL, CR and LF included, three times over: 768 bytes. Tests take
// prefixes of 100, 300 and 500 bytes.
QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b += char(i);
    return b.repeated(3);
}

TEST_F(AttachmentRunTest, MimePartsCarryTheOriginalBytesUnderTheFileNameOnly)
{
    MessageBook book = plainBook({chainEntry("alpha")});
    const QString binary = attachment("all bytes.bin", allBytes());
    const QString html = attachment("page.htm", "<p>hello</p>\n");
    // Each attachment entry is the file path followed by its options, each option after "     ;".
    book.attachments = {binary + "     ;Encode: MIME Auto", html + "     ;Encode: MIME HTM", QString()};
    const RemailerNetwork::Delivery got = runAndDeliver(book);
    EXPECT_TRUE(header(got.headers, "Content-Type").startsWith("multipart/mixed")) << got.headers.join('|').toStdString();
    EXPECT_EQ(header(got.headers, "MIME-Version"), "1.0");
    const auto [binHead, binBytes] = mimePart(got.headers, got.text, "all bytes.bin");
    EXPECT_TRUE(binHead.contains("application/octet-stream")) << binHead.toStdString();
    EXPECT_EQ(binBytes, allBytes());
    const auto [htmHead, htmBytes] = mimePart(got.headers, got.text, "page.htm");
    EXPECT_TRUE(htmHead.contains("text/html"));
    EXPECT_EQ(htmBytes, "<p>hello</p>\n");
    EXPECT_TRUE(got.text.contains("see you at noon."));
    // The attachment names appear in the message, but the folder they were read from must not.
    EXPECT_FALSE(got.text.contains(folder_.folder.path().toUtf8())) << "no folder goes into the message";
}

TEST_F(AttachmentRunTest, UuEncodeAndNoneFollowTheText)
{
    MessageBook book = plainBook({chainEntry("alpha")});
    const QString uu = attachment("data.bin", allBytes().left(100));
    const QString raw = attachment("raw.txt", "raw line\n");
    book.attachments = {uu + "     ;Encode: UUEncode", raw + "     ;Encode: None", QString()};
    const RemailerNetwork::Delivery got = runAndDeliver(book);
    // UUEncode and None add no MIME header; both files follow the text directly.
    EXPECT_TRUE(header(got.headers, "Content-Type").isEmpty());
    EXPECT_TRUE(got.text.startsWith("Hello Bob,\nsee you at noon.\nbegin 644 data.bin\n")) << got.text.toStdString();
    // The "`" line is uuencode's empty last line, before "end"; the raw file follows unchanged.
    EXPECT_TRUE(got.text.endsWith("`\nend\nraw line\n"));
    // uudecode gives the bytes back.
    TempFolder out;
    out.write("in.uu", got.text.mid(got.text.indexOf("begin 644")));
    QProcess p;
    p.setWorkingDirectory(out.path());
    // Decodes each line between the "begin" line and "end" with binascii.a2b_uu and writes the
    // bytes to standard output.
    p.start("python3", {"-c", "import binascii,sys\nlines=open('in.uu','rb').read().split(b'\\n')\n"
                              "body=lines[1:lines.index(b'end')]\n"
                              "sys.stdout.buffer.write(b''.join(binascii.a2b_uu(l) for l in body))"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.readAllStandardOutput(), allBytes().left(100));
}

TEST_F(AttachmentRunTest, AnAttachmentEncryptedToTheRecipientAndSignedByTheNymDecryptsAndVerifies)
{
    MessageBook book = plainBook({chainEntry("alpha")});
    const QString file = attachment("secret.bin", allBytes().left(300));
    book.attachments = {file + "     ;Encrypt: " + bobId_ + "     ;Sign: " + nymId_ + "     ;Encode: MIME Auto",
                        QString()};
    // The job string carries the nym's pass phrase and key id, so the run can sign with the nym
    // key.
    const RemailerNetwork::Delivery got = runAndDeliver(book, BookRunFolder::jobString(NymPass, nymId_));
    const auto [head, sealed] = mimePart(got.headers, got.text, "secret.bin");
    ASSERT_TRUE(sealed.startsWith("-----BEGIN PGP MESSAGE-----")) << sealed.left(200).toStdString();
    // The same gpg home holds Bob's secret key and the nym's public key, so one call both decrypts
    // and checks the signature.
    const ProgramRun open = user_->run({"--decrypt"}, sealed);
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    EXPECT_TRUE(open.err.contains("Good signature")) << open.err.toStdString();
    EXPECT_EQ(open.out, allBytes().left(300));
}

TEST_F(AttachmentRunTest, PgpArmorFollowsTheTextAndOpensToTheBytes)
{
    MessageBook book = plainBook({chainEntry("alpha")});
    const QString file = attachment("all bytes.bin", allBytes());
    // An encoding's name counts in any case.
    book.attachments = {file + "     ;Encode: pgp armor", QString()};
    const RemailerNetwork::Delivery got = runAndDeliver(book);
    EXPECT_TRUE(got.text.startsWith("Hello Bob,\nsee you at noon.\n-----BEGIN PGP MESSAGE-----\n"))
        << got.text.left(200).toStdString();
    // --status-fd 2 sends gpg's status lines to err, where a missing DECRYPTION_ line shows the
    // block was only armoured.
    const ProgramRun open = user_->run({"--status-fd", "2", "--decrypt"}, pgpBlock(got.text));
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    EXPECT_EQ(open.out, allBytes());
    EXPECT_FALSE(open.err.contains("DECRYPTION_")) << "armoured only, not encrypted";
}

TEST_F(AttachmentRunTest, PgpConvTakesThePassphraseTypedInTheRunWindow)
{
    MessageBook book = plainBook({chainEntry("alpha")});
    const QString file = attachment("secret.bin", allBytes().left(500));
    book.attachments = {file + "     ;Encode: PGP Conv", QString()};
    const QByteArray pass = "typed at the window 7";
    // The phrase is typed twice: once when asked and once to confirm.
    const ProgramRun run = runInWindow(book, pass + '\n' + pass);
    ASSERT_EQ(folder_.result().value(0), "MRV_BOOKSUCCESS")
        << folder_.result().join('\n').toStdString() << run.err.toStdString();
    // The typed pass phrase must not be left in any file of the folder, nor in the mail body.
    for (const QString &name : QDir(folder_.folder.path()).entryList(QDir::Files))
        EXPECT_FALSE(folder_.folder.read(name).contains(pass)) << name.toStdString();
    EXPECT_FALSE(folder_.body().contains(pass));
    const RemailerNetwork::Delivery got = deliver();
    EXPECT_TRUE(got.text.startsWith("Hello Bob,\nsee you at noon.\n-----BEGIN PGP MESSAGE-----\n"));
    TempFolder out;
    const QString block = out.write("block.asc", pgpBlock(got.text));
    // --no-symkey-cache keeps gpg from caching a symmetric pass phrase, so each of the two decrypt
    // calls has to use the phrase it is given.
    const QStringList decrypt{"--pinentry-mode", "loopback", "--no-symkey-cache", "--passphrase-fd", "0", "--decrypt", block};
    EXPECT_NE(user_->run(decrypt, "some other phrase\n").exitCode, 0);
    const ProgramRun open = user_->run(decrypt, pass + '\n');
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    EXPECT_EQ(open.out, allBytes().left(500));
}

TEST_F(AttachmentRunTest, PgpEncodingsThatCannotBeMadeEndTheRunWithAnError)
{
    struct Case {
        const char *name;
        QString options;
        bool windowed;
        QByteArray typed;
        QString message;
        // An empty detail is contained in any text, so cases without one check only the message.
        QString detail = {}; // what PGP said
    };
    const QList<Case> cases = {
        {"two different pass phrases", "Encode: PGP Conv", true, "one phrase\nanother phrase",
         "PGP could not encrypt the attachment secret.bin.", "Pass phrases were different"},
        {"an empty pass phrase", "Encode: PGP Conv", true, "\n", "PGP could not encrypt the attachment secret.bin.",
         "No pass phrase given"},
        {"a run without a window to ask in", "Encode: PGP Conv", false, {},
         "The pass phrase for secret.bin (PGP Conv) is typed in the run's window, and this run has none."},
        {"armour with a signature", "Sign: " + nymId_ + "     ;Encode: PGP Armor", false, {},
         "The attachment secret.bin cannot be encrypted or signed with the encoding PGP Armor."},
        // An unknown encoding is never taken for "None": the file would go in clear.
        {"an unknown encoding", "Encode: Fancy", false, {},
         "The attachment " + folder_.folder.file("secret.bin") + " has the encoding \"Fancy\", which is not known."},
    };
    const QString file = attachment("secret.bin", "secret\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share folder_, so the tag file is removed first and the marker checked
        // afterwards comes from this case's run.
        QFile::remove(folder_.folder.file(RunTag + ".TAG"));
        MessageBook book = plainBook({chainEntry("alpha")});
        book.attachments = {file + "     ;" + c.options, QString()};
        if (c.windowed) {
            runInWindow(book, c.typed);
        } else {
            folder_.writeBook(book);
            folder_.writeJob(network_->listLines());
            folder_.runLauncher(BookRunFolder::jobString(), user_->path());
        }
        EXPECT_TRUE(folder_.marker());
        EXPECT_EQ(folder_.result().value(0), "MRV_BOOKERROR");
        EXPECT_TRUE(folder_.result().contains(c.message)) << folder_.result().join('\n').toStdString();
        EXPECT_TRUE(folder_.result().join('\n').contains(c.detail))
            << folder_.result().join('\n').toStdString();
        // A failed run must leave no mail file behind to send.
        EXPECT_FALSE(folder_.mailFiles());
    }
}

TEST_F(AttachmentRunTest, EightBitTextArrivesAsDeclaredUtf8)
{
    MessageBook book = plainBook({chainEntry("alpha")}, QString::fromUtf8("Grüße aus Köln\r\n"));
    book.setSwitch(BookSwitch::EightBit, true);
    const RemailerNetwork::Delivery got = runAndDeliver(book);
    EXPECT_EQ(header(got.headers, "Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(header(got.headers, "Content-Transfer-Encoding"), "8bit");
    // The book's CRLF line end arrives as LF, and the umlauts arrive as UTF-8 bytes.
    EXPECT_EQ(got.text, QString::fromUtf8("Grüße aus Köln\n").toUtf8());
}

TEST_F(AttachmentRunTest, ReplayOutputIsTheNymBlockBesideTheBookAndTheArchiveNamesTheMailFile)
{
    MessageBook book = plainBook({chainEntry("alpha")}, "From the start\r\nof it\r\n");
    book[BookField::From] = "joe@nym.test";
    book.setSwitch(BookSwitch::Replay, true);
    book.archiveMode = 1;
    book[BookField::ArchiveFile] = folder_.folder.file("archive.txt");
    // An older output that others could read: the new one is the owner's alone.
    const QString replayPath = folder_.folder.write("books/Letter.asc", "old");
    // Owner read/write plus other read: the run must narrow these permissions when it writes its
    // new output.
    QFile::setPermissions(replayPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const RemailerNetwork::Delivery got = runAndDeliver(book, BookRunFolder::jobString(NymPass, nymId_));
    // The delivered mail is addressed to the nym server's address, not to the book's recipient.
    EXPECT_EQ(got.to, "send@nym.test");
    // 0x7077 masks Qt's owner, group and other bits; 0x6000 is ReadOwner|WriteOwner, so only the
    // owner may read or write the new output.
    EXPECT_EQ(QFile::permissions(replayPath).toInt() & 0x7077, 0x6000);
    const QByteArray replay = folder_.folder.read("books/Letter.asc");
    EXPECT_TRUE(replay.startsWith("-----BEGIN PGP MESSAGE-----"));
    // The replay output and the delivered text are the same armoured block once outer whitespace
    // is trimmed.
    EXPECT_EQ(replay.trimmed(), got.text.trimmed());
    const QByteArray archive = folder_.folder.read("archive.txt");
    EXPECT_TRUE(archive.startsWith("From sent-copy@morvel.invalid ")) << archive.toStdString();
    EXPECT_TRUE(archive.contains("\r\nMRV-Mail: " + folder_.folder.file("mail/Letter.bk0").toUtf8() + "\r\n"));
    EXPECT_TRUE(archive.contains("\r\nFrom: joe@nym.test\r\n"));
    // The archive escapes a body line that starts with "From " as ">From", and its lines end in
    // CRLF.
    EXPECT_TRUE(archive.endsWith("\r\n>From the start\r\nof it\r\n\r\n")) << archive.toStdString();
}

} // namespace
