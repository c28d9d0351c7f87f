// The decryptor's pure pieces: the argument string, the PassFile reader, the
// block finder, attachment names and decoding, and the run file.
#include "attachments.h"
#include "commands.h"
#include "dec_args.h"
#include "decrypt_job.h"
#include "pass_file.h"
#include "pgp_blocks.h"
#include "run_file.h"
#include "temp_folder.h"
#include "text_file.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::mrvdec;
using morvel::test::TempFolder;

TEST(DecArgs, SplitsPrefixAndPassFile)
{
    // The string as the launcher hands it over: the leading blank and the trailing newline must
    // end up in neither path.
    const DecArgs a = parseDecArgs(" -MRVX /prog/AB12CD34 -JI /work/PassFile.tmp\n");
    EXPECT_EQ(a.runPrefix, "/prog/AB12CD34");
    EXPECT_EQ(a.passFile, "/work/PassFile.tmp");
    // The flags are matched without regard to case, so "-mrvx" and "-ji" split the string the same
    // way.
    const DecArgs lower = parseDecArgs("-mrvx /p/T -ji /w/p");
    EXPECT_EQ(lower.runPrefix, "/p/T");
    EXPECT_EQ(lower.passFile, "/w/p");
    // Without a -MRVX flag the run prefix stays empty instead of taking the PassFile path.
    EXPECT_TRUE(parseDecArgs("-JI /w/p").runPrefix.isEmpty());
}

TEST(PassFileReader, ReadsSettingsListAndNyms)
{
    // Settings are "---Name=value" lines whose names match regardless of case ("WorkPath",
    // "attachpath"). The InputList's count line " 2 " is followed by exactly that many paths. The
    // two header comments before the settings give no nym, while each later "# account" line
    // starts one, two here.
    const QStringList lines = splitLines(QStringLiteral(
        "# Morvel PassFile\r\n"
        "# If this file remains after program termination, it should be deleted or wiped\r\n"
        "\r\n"
        "---versn=2.1\r\n"
        "---WorkPath=/w\r\n"
        "---attachpath=/a\r\n"
        "---DelWith=del\r\n"
        "---WipeWith=zapfile /3\r\n"
        "---PGP=pgp +armorlines=0\r\n"
        "---DSS/DH= 1 \r\n"
        "---KeepMail= 0 \r\n"
        "---Overwrite= 1 \r\n"
        "---UnixOut= 0 \r\n"
        "---InputFile=\r\n"
        "---OutputFile=/in/Dec.txt\r\n"
        "---MIME= 1 \r\n"
        "---UUE= 0 \r\n"
        "---FixedSize= 1 \r\n"
        "---FixedSizeInfo= 0 \r\n"
        "---FixedSizePath=/in/Fixed\r\n"
        "---OutputPath=/in\r\n"
        "---Diag=1\r\n"
        "\r\n"
        "---InputList\r\n"
        " 2 \r\n"
        "/in/A.ML0\r\n"
        "/in/B.ML0\r\n"
        "\r\n"
        "# nym@example.org\r\n"
        "---KeyID=1234ABCD\r\n"
        "---KeyPass= spaced pass=with equals \r\n"
        "---block\r\n"
        "---block = nym@example.org (nym.nbk) 12-Dec-26 10:00\r\n"
        "first\r\n"
        "second\r\n"
        "---endblock\r\n"
        "---prior\r\n"
        "old\r\n"
        "---endblock\r\n"
        "\r\n"
        "# other@example.org\r\n"
        "\r\n"));
    QString error;
    // The error is an out parameter; it staying empty is what marks the text as read.
    const PassFile p = parsePassFile(lines, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(p.version, "2.1");
    EXPECT_EQ(p.workPath, "/w");
    EXPECT_EQ(p.attachPath, "/a");
    EXPECT_EQ(p.wipeWith, "zapfile /3");
    EXPECT_EQ(p.pgp, "pgp +armorlines=0");
    // Flag values such as " 1 " and " 0 " are read with their blanks around them and still give
    // true and false.
    EXPECT_TRUE(p.dssDh);
    EXPECT_FALSE(p.keepMail);
    EXPECT_TRUE(p.overwrite);
    EXPECT_TRUE(p.mime);
    EXPECT_FALSE(p.uue);
    EXPECT_TRUE(p.fixedSize);
    EXPECT_FALSE(p.fixedSizeInfo);
    EXPECT_EQ(p.fixedSizePath, "/in/Fixed");
    EXPECT_EQ(p.outputPath, "/in");
    EXPECT_TRUE(p.diag);
    // An empty "---InputFile=" line leaves the path empty, so the input comes from the InputList.
    EXPECT_TRUE(p.inputFile.isEmpty());
    EXPECT_EQ(p.inputList, QStringList({"/in/A.ML0", "/in/B.ML0"}));
    ASSERT_EQ(p.nyms.size(), 2);
    EXPECT_EQ(p.nyms[0].account, "nym@example.org");
    EXPECT_EQ(p.nyms[0].keyId, "1234ABCD");
    EXPECT_EQ(p.nyms[0].keyPass, " spaced pass=with equals "); // passphrases are taken as written
    // The set's header line is a passphrase line as far as the reader knows;
    // trying it costs nothing.
    EXPECT_EQ(p.nyms[0].blockPasses,
              QStringList({"---block = nym@example.org (nym.nbk) 12-Dec-26 10:00", "first", "second"}));
    // Lines after "---prior" up to the next "---endblock" go to the prior sets, not to the current
    // ones.
    EXPECT_EQ(p.nyms[0].priorPasses, QStringList({"old"}));
    EXPECT_EQ(p.nyms[1].account, "other@example.org");
    // A nym with no KeyPass line still appears, with an empty key passphrase.
    EXPECT_TRUE(p.nyms[1].keyPass.isEmpty());
}

// A passphrase that cannot go whole into the pipe before PGP starts is
// refused as too long, never left waiting for a reader.
TEST(PgpCommand, APassphraseOf64KiBIsRefusedAsTooLong)
{
    // /bin/true never reads its input. The 1000-byte case can succeed only because the whole
    // passphrase fits the pipe before the program runs, while 65536 bytes is refused with the
    // message checked below.
    const Command pgp{QStringLiteral("/bin/true"), {}};
    const PgpOutcome o = runPgpDecrypt(pgp, "-----BEGIN PGP MESSAGE-----\n", QByteArray(65536, 'p'));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message.toStdString(), "The passphrase is too long to hand over (64 KiB or more).");
    EXPECT_TRUE(runPgpDecrypt(pgp, "-----BEGIN PGP MESSAGE-----\n", QByteArray(1000, 'p')).ok);
}

TEST(PassFileReader, RejectsBrokenFiles)
{
    QString error;
    // A text with no settings at all, only a comment, must set an error.
    parsePassFile(splitLines("# just a comment\r\n"), &error);
    EXPECT_FALSE(error.isEmpty());
    // The InputList announces 3 paths but gives only 1, which must also set an error.
    parsePassFile(splitLines("---versn=2.1\r\n---InputList\r\n 3 \r\n/a\r\n"), &error);
    EXPECT_FALSE(error.isEmpty());
}

TEST(PgpBlockFinder, FindsCompleteBlocksAtLineStarts)
{
    // The first BEGIN line follows "quoted " and so is not at a line start; the next two blocks
    // use CRLF and then bare LF endings; the last BEGIN has no END line and must not be reported.
    const QByteArray text = "Subject: x\r\n\r\n"
                            "quoted -----BEGIN PGP MESSAGE----- is not a block\r\n"
                            "-----BEGIN PGP MESSAGE-----\r\n\r\nAAAA\r\n-----END PGP MESSAGE-----\r\n"
                            "between\r\n"
                            "-----BEGIN PGP MESSAGE-----\nBBBB\n-----END PGP MESSAGE-----"
                            "\n-----BEGIN PGP MESSAGE-----\r\nno end\r\n";
    const QList<PgpBlock> blocks = findPgpBlocks(text);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(text.mid(blocks[0].begin).startsWith("-----BEGIN PGP MESSAGE-----\r\n\r\nAAAA"));
    // A block's end takes in the line break after its END line.
    EXPECT_TRUE(text.mid(blocks[0].begin, blocks[0].end - blocks[0].begin).endsWith("-----END PGP MESSAGE-----\r\n"));
    // The second block's end lands on the unfinished BEGIN, so the "\n" after its END counts to
    // the block even though it opens the next line.
    EXPECT_TRUE(text.mid(blocks[1].end).startsWith("-----BEGIN PGP MESSAGE-----\r\nno end"));
    EXPECT_FALSE(blocks[0].clearSigned);

    // A clear-signed text runs to the end of its signature, and the message
    // blocks before and after it are found in order.
    const QByteArray mixed = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nFrom me\n"
                             "-----BEGIN PGP SIGNATURE-----\nSSSS\n-----END PGP SIGNATURE-----\n"
                             "-----BEGIN PGP MESSAGE-----\nCCCC\n-----END PGP MESSAGE-----\n";
    const QList<PgpBlock> two = findPgpBlocks(mixed);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two[0].clearSigned);
    EXPECT_TRUE(mixed.left(two[0].end).endsWith("-----END PGP SIGNATURE-----\n"));
    EXPECT_FALSE(two[1].clearSigned);
    // The two blocks touch, because the clear-signed one ends just after its signature's newline.
    EXPECT_EQ(two[1].begin, two[0].end);
}

// Only the last component of the name is kept, with both '/' and '\' as separators. Names that are
// "." or "..", end in a separator, are empty, hold a newline or run to 300 characters give an
// empty path.
TEST(AttachmentNames, StayInsideTheAttachmentFolder)
{
    TempFolder d;
    const QString dir = d.mkdir("Attach");
    struct Case {
        QString raw;
        QString expected; // empty: refused
    } cases[] = {
        {"report.pdf", dir + "/report.pdf"},
        {"../../x", dir + "/x"},
        {"/etc/x", dir + "/x"},
        {"C:\\Windows\\win.ini", dir + "/win.ini"},
        {"..", ""},
        {".", ""},
        {"dir/", ""},
        {"", ""},
        {"a\nb", ""},
        {QString(300, u'a'), ""},
    };
    // Printing the raw name shows which case failed.
    for (const Case &c : cases)
        EXPECT_EQ(attachmentPath(dir, c.raw), c.expected) << c.raw.toStdString();
}

TEST(AttachmentFiles, NeverWrittenThroughALink)
{
    TempFolder d;
    const QString dir = d.mkdir("Attach");
    const QString outside = d.write("outside.txt", "keep");
    // A symbolic link inside the attachment folder that points at a file outside it.
    ASSERT_TRUE(QFile::link(outside, dir + "/link.txt"));
    QString written;
    // An empty return means the save worked; `written` reports the path actually used.
    EXPECT_TRUE(saveAttachment(dir + "/link.txt", "evil", written).isEmpty());
    EXPECT_EQ(written, dir + "/link_1.txt"); // beside the link, not through it
    EXPECT_EQ(d.read("outside.txt"), QByteArray("keep"));
    EXPECT_TRUE(saveAttachment(dir + "/new.txt", "data", written).isEmpty());
    EXPECT_EQ(written, dir + "/new.txt");
    EXPECT_EQ(d.read("Attach/new.txt"), QByteArray("data"));
    // The new file carries no read or write bits for group or others.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(dir + "/new.txt").permissions() & others);
}

TEST(AttachmentFiles, SameNameTwiceGivesTwoFiles)
{
    TempFolder d;
    const QString dir = d.mkdir("Attach");
    auto mail = [](const QByteArray &content) {
        return "Subject: report\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n"
               "--B\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\n"
               "Content-Disposition: attachment; filename=\"report.pdf\"\r\n\r\n" +
               content + "\r\n--B--\r\n";
    };
    // Each call decodes into the same folder and takes the next free numbered name, giving
    // report.pdf, report_1.pdf and report_2.pdf.
    const DecodeResult first = decodeMime(mail("first"), dir);
    const DecodeResult second = decodeMime(mail("second"), dir);
    const DecodeResult third = decodeMime(mail("third"), dir);
    EXPECT_EQ(first.saved, QStringList{dir + "/report.pdf"});
    EXPECT_EQ(second.saved, QStringList{dir + "/report_1.pdf"});
    EXPECT_EQ(third.saved, QStringList{dir + "/report_2.pdf"});
    EXPECT_EQ(d.read("Attach/report.pdf"), QByteArray("first"));
    EXPECT_EQ(d.read("Attach/report_1.pdf"), QByteArray("second"));
    // The report line in the text names the numbered path, not the one the sender asked for.
    EXPECT_TRUE(second.text.contains("=====Decrypt: MIME attachment saved to file " + (dir + "/report_1.pdf").toUtf8()));

    // The number goes before the extension, after the last dot only.
    EXPECT_EQ(numberedName("/a/b.tar.gz", 3), QStringLiteral("/a/b.tar_3.gz"));
    // A dot in a folder name is not taken for an extension.
    EXPECT_EQ(numberedName("/a.d/README", 1), QStringLiteral("/a.d/README_1"));
    // A leading dot does not start an extension, so the number goes at the end: ".profile_1".
    EXPECT_EQ(numberedName("/a/.profile", 1), QStringLiteral("/a/.profile_1"));
}

TEST(ReportLookalikes, SendersLinesAreMarked)
{
    const struct {
        QByteArray in, out;
    } cases[] = {
        {"=====Decrypt: saved to file /x\r\n", ">=====Decrypt: saved to file /x\r\n"},
        {"a\n=====Decrypt: x\n b =====Decrypt: y", "a\n>=====Decrypt: x\n b =====Decrypt: y"},
        {"a\r\n=====Decrypt:", "a\r\n>=====Decrypt:"},
        {"====Decrypt: four\n", "====Decrypt: four\n"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quoteReportLookalikes(c.in), c.out) << c.in.toStdString();
}

TEST(MimeDecoding, SavesAttachmentsAndReportsThem)
{
    TempFolder d;
    const QString dir = d.mkdir("Attach");
    // The base64 part names itself "data.bin" in Content-Type but "../../x" in
    // Content-Disposition. The quoted-printable part is named only by Content-Type.
    const QByteArray mail = "Subject: files\r\n"
                            "MIME-Version: 1.0\r\n"
                            "Content-Type: multipart/mixed; boundary=\"XX\"\r\n"
                            "\r\n"
                            "--XX\r\n"
                            "Content-Type: text/plain; charset=us-ascii\r\n"
                            "\r\n"
                            "See the files.\r\n"
                            "--XX\r\n"
                            "Content-Type: application/octet-stream; name=\"data.bin\"\r\n"
                            "Content-Disposition: attachment; filename=\"../../x\"\r\n"
                            "Content-Transfer-Encoding: base64\r\n"
                            "\r\n"
                            "AAECAwQ=\r\n"
                            "--XX\r\n"
                            "Content-Type: text/plain; name=\"/etc/passwd\"\r\n"
                            "Content-Transfer-Encoding: quoted-printable\r\n"
                            "\r\n"
                            "root=3D0\r\n"
                            "--XX--\r\n";
    const DecodeResult r = decodeMime(mail, dir);
    EXPECT_TRUE(r.errors.isEmpty());
    // The disposition's filename wins over the type's name, and both names lose their folder
    // parts.
    ASSERT_EQ(r.saved, QStringList({dir + "/x", dir + "/passwd"}));
    EXPECT_EQ(d.read("Attach/x"), QByteArray("\x00\x01\x02\x03\x04", 5));
    // "=3D" in the quoted-printable body decodes to "=".
    EXPECT_EQ(d.read("Attach/passwd"), QByteArray("root=0"));
    EXPECT_TRUE(r.text.startsWith("Subject: files\r\n\r\n")); // the MIME headers go with the parts
    EXPECT_TRUE(r.text.contains("See the files."));
    EXPECT_TRUE(r.text.contains("\r\n=====Decrypt: MIME attachment saved to file " + (dir + "/x").toUtf8() + "\r\n"));
    // The attachment's encoded body is replaced by the report line and does not stay in the text.
    EXPECT_FALSE(r.text.contains("AAECAwQ="));
    // Nothing is written to the parent of the attachment folder, despite the "../../" name.
    EXPECT_FALSE(QFileInfo::exists(d.path() + "/x"));

    // Text that is not MIME is left as it is.
    const QByteArray plain = "Subject: hello\r\n\r\nJust text.\r\n";
    // Without MIME headers the text comes back byte for byte.
    EXPECT_EQ(decodeMime(plain, dir).text, plain);
}

TEST(UueDecoding, SavesTheFileInsideTheFolder)
{
    TempFolder d;
    const QString dir = d.mkdir("Attach");
    // "Hello, world!\n" uuencoded.
    const QByteArray text = "Before\r\n"
                            "begin 644 ../../hello.txt\r\n"
                            ".2&5L;&\\L('=O<FQD(0H`\r\n"
                            "`\r\n"
                            "end\r\n"
                            "After\r\n";
    // The name on the "begin" line loses its "../../" part; the lines from "begin" through "end"
    // become one report line between the surrounding text.
    const DecodeResult r = decodeUue(text, dir);
    EXPECT_TRUE(r.errors.isEmpty());
    ASSERT_EQ(r.saved, QStringList({dir + "/hello.txt"}));
    EXPECT_EQ(d.read("Attach/hello.txt"), QByteArray("Hello, world!\n"));
    EXPECT_EQ(r.text, "Before\r\n=====Decrypt: UUE attachment saved to file " + (dir + "/hello.txt").toUtf8()
                          + "\r\nAfter\r\n");
}

TEST(RunFile, SuccessAndErrorLayouts)
{
    // A report with no errors gives six lines, "DEC_RUN" first and "SUCCESS" sixth.
    RunReport ok;
    ok.tag = "AB12CD34";
    const QStringList good = splitLines(QString::fromUtf8(runFileBytes(ok)));
    ASSERT_EQ(good.size(), 6);
    EXPECT_EQ(good[0], "DEC_RUN");
    EXPECT_EQ(good[5], "SUCCESS");

    RunReport bad;
    // An error holding CRLF is written over two lines. An error that reads "---end" gets a leading
    // blank, so only the closing line reads "---end".
    bad.errors = {"Unable to decrypt A.ML0, block 1: Error:  Bad pass phrase.", "two\r\nlines", "---end"};
    const QByteArray bytes = runFileBytes(bad);
    EXPECT_TRUE(bytes.endsWith("ERROR\r\nUnable to decrypt A.ML0, block 1: Error:  Bad pass phrase.\r\n"
                               "two\r\nlines\r\n ---end\r\n---end\r\n"));
}

TEST(DecryptorOutput, InputSiblingAndFromLine)
{
    // Everything from the first dot of the file name is replaced with ".1", so "a.b.c" gives
    // "a.1".
    EXPECT_EQ(inputSibling("/in/Mail.txt"), "/in/Mail.1");
    EXPECT_EQ(inputSibling("/in/a.b.c"), "/in/a.1");
    const QDateTime when(QDate(2026, 12, 12), QTime(9, 5, 7));
    // The count is followed by a dot; with no reply-block tag nothing comes between that dot and
    // the date.
    EXPECT_EQ(decryptorFromLine(3, {}, when), "From mail-decryptor@morvel.invalid 3. Sat Dec 12 09:05:07 2026");
    // With a tag, "RBE." and the tag follow the dot. The date uses zero-padded times such as
    // "09:05:07".
    EXPECT_EQ(decryptorFromLine(1, "3.12-Dec-26", when),
              "From mail-decryptor@morvel.invalid 1.RBE.3.12-Dec-26 Sat Dec 12 09:05:07 2026");
}
