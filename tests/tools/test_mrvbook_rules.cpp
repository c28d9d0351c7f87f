// The book worker's pure rules: the job file, the command tail, the chain
// and its addresses, the layering, the PGP and Mixmaster arguments, the
// mail header file.
#include "chain.h"
#include "command_tail.h"
#include "run_job.h"
#include "job_file.h"
#include "layering.h"
#include "mail_files.h"
#include "message_parts.h"
#include "mix_args.h"
#include "pgp_runner.h"

#include <gtest/gtest.h>

using namespace mrvbook;

namespace {

QStringList jobLines(const QString &first = "MRV_BOOKRUN")
{
    return {first, "banner", "hint", "Version 1.3.6", "Created x", "/b/Letter.bk", "/mail", "/work",
            "", "zapfile /3", "/mix", "L", "---RemailerList", "a@r.test (alpha) 1", "", "b@r.test (beta) 2", ""};
}

TEST(MrvbookJobFile, ReadsTheJobLinesAndTheList)
{
    QString error;
    const std::optional<JobFile> job = parseJobFile(jobLines(), &error);
    ASSERT_TRUE(job) << error.toStdString();
    EXPECT_EQ(job->bookPath, "/b/Letter.bk");
    EXPECT_EQ(job->workPath, "/work");
    EXPECT_EQ(job->pgpCommand, "pgp +armorlines=0") << "an empty PGP command takes the default";
    EXPECT_EQ(job->mixPath, "/mix");
    EXPECT_EQ(job->remailers, QStringList({"a@r.test (alpha) 1", "b@r.test (beta) 2"}));

    QStringList withResult = jobLines();
    withResult << "=============================================Next_Part===" << "MRV_BOOKERROR";
    EXPECT_EQ(parseJobFile(withResult, &error)->remailers.size(), 2);

    for (const QStringList &bad : {jobLines("MRV_BOOKRUN "), jobLines("mrv_bookrun"), jobLines().mid(0, 12), QStringList()})
        EXPECT_FALSE(parseJobFile(bad, &error));
}

TEST(MrvbookCommandTail, SplitsAtTheLastQuote)
{
    struct Case {
        std::string text;
        bool ok;
        std::string pass, key;
    };
    const Case cases[] = {
        {"mAB12CD34\"", true, "", ""},
        {"mAB12CD34pass\"0x1234ABCD", true, "pass", "0x1234ABCD"},
        {"MAB12CD34a \"b\" c; $(x)\"key", true, "a \"b\" c; $(x)", "key"},
        {"mAB12CD34noquote", true, "", "noquote"},
        {"dAB12CD34\"", false, "", ""},
        {"mAB/2CD34\"", false, "", ""},
        {"mAB12", false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<CommandTail> tail = parseCommandTail(c.text);
        ASSERT_EQ(tail.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(tail->passphrase, c.pass);
            EXPECT_EQ(tail->signerKey, c.key);
            EXPECT_EQ(tail->tag, "AB12CD34");
        }
    }
}

TEST(MrvbookChain, HopsTheirAddressesAndOptions)
{
    const QStringList list = {"a@r.test (alpha) 99.9% 0:10", "b@r.test (Beta) 98%", "noparen@r.test"};
    struct Case {
        QString hop;
        QString address;
    };
    const Case cases[] = {{"alpha", "a@r.test"}, {"BETA", "b@r.test"}, {"x@y.test", "x@y.test"},
                          {"gamma", ""}, {"noparen@r.test", "noparen@r.test"}, {"alph", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(hopAddress(c.hop, list), c.address) << c.hop.toStdString();

    const Hop hop = splitChainEntry("alpha 99.9%                               "
                                    "     ;Latent-Time: +2:00     ;remail-to");
    EXPECT_EQ(hop.name, "alpha");
    EXPECT_EQ(hop.options, QStringList({"Latent-Time: +2:00"}));
    EXPECT_EQ(hop.routing, "Remail-To");
    EXPECT_EQ(splitChainEntry("beta").routing, "Anon-To");

    QString error;
    const auto hops = resolveChain({"alpha", "", "beta     ;Cutmarks: --"}, list, &error);
    ASSERT_TRUE(hops) << error.toStdString();
    ASSERT_EQ(hops->size(), 2u);
    EXPECT_EQ((*hops)[1].options, QStringList({"Cutmarks: --"}));
    for (const QString bad : {"auto", "gamma", "alpha     ;Bad Header: x", "alpha     ;X-A: b\tc"})
        EXPECT_FALSE(resolveChain({bad}, list, &error)) << bad.toStdString();
}

// The padding goes below a cut mark, so the last hop must cut: its list
// line (as remailer.txt holds it) shows "C" among its option letters.
TEST(MrvbookChain, OnlyALastHopWhoseListLineShowsCCutsThePadding)
{
    const QStringList list = {
        "a@r.test (alpha)      666666666666 00:10 100  LC    ",
        "b@r.test (beta)       666666666666 00:10 100  L     ",
        "d@r.test (delta)      666666666666 00:10 100 DLCPEM9",
        "old@r.test (old) 99.99% 0:10 cpunks pgp latent",
        "short@r.test (short) C",
    };
    struct Case {
        const char *name;
        QString hop;
        bool cuts;
    };
    const Case cases[] = {
        {"listed with C", "alpha", true},
        {"listed with C, any case", "ALPHA", true},
        {"all letters", "delta", true},
        {"listed without C", "beta", false},
        {"a line without letters", "old", false},
        {"a line too short for its letters", "short", false},
        {"explicit address listed with C", "A@r.test", true},
        {"explicit address listed without C", "b@r.test", false},
        {"explicit address missing from the list", "someone@elsewhere.test", false},
        {"an AUTO left undrawn", "AUTO", false},
        {"a name missing from the list", "gamma", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hopCutsAtCutmarks(splitChainEntry(c.hop), list), c.cuts) << c.name;
    EXPECT_FALSE(hopCutsAtCutmarks(splitChainEntry("alpha"), {})) << "an empty list";
    EXPECT_EQ(remailerListLine("b@R.test", list), list[1]);
}

TEST(MrvbookChain, CheckedAddresses)
{
    for (const QString good : {"a@b.test", "first.last+tag@mail.example.org"})
        EXPECT_TRUE(isCheckedAddress(good)) << good.toStdString();
    for (const QString bad : {"-a@b.test", "a b@c.test", "a@b.test c", "ab.test", "@b.test", "a@", "a@b@c", "<a@b.test>",
                              "a\"@b.test", "a@-b.test"})
        EXPECT_FALSE(isCheckedAddress(bad)) << bad.toStdString();
}

// Stands in for PGP: marks what was encrypted to whom.
std::optional<QByteArray> fakeSeal(const QByteArray &plain, const Hop &hop)
{
    return "[to " + hop.address.toUtf8() + "]\n" + plain + "[end " + hop.address.toUtf8() + "]";
}

TEST(MrvbookLayering, LayersFromTheLastHopBack)
{
    Hop a{"alpha", "a@r.test", "Anon-To", {}};
    Hop b{"beta", "b@r.test", "Anon-To", {"Latent-Time: +2:00"}};
    Hop c{"gamma", "c@r.test", "Remix-To", {}};
    FinalPart part;
    part.destination = "bob@x.test";
    part.headers = {"Subject: Hi"};
    part.text = "text\n";

    struct Case {
        std::vector<Hop> hops;
        FinalPart part;
        QByteArray expected;
    };
    FinalPart post = part;
    post.routingName = "Anon-Post-To";
    post.destination = "alt.test";
    post.headers = {};
    // Padding goes below the cut mark in the last layer only; a hop's own
    // Cutmarks option names the mark.
    FinalPart padded = part;
    padded.text = "text";
    padded.garbage = "pad\n";
    padded.cutmark = "--mark";
    Hop ownMark{"beta", "b@r.test", "Anon-To", {"Cutmarks: ==cut", "Latent-Time: +1:00"}};
    const Case cases[] = {
        {{a, b}, padded,
         "::\nEncrypted: PGP\n\n[to a@r.test]\n::\nAnon-To: b@r.test\n\n"
         "::\nEncrypted: PGP\n\n[to b@r.test]\n::\nAnon-To: bob@x.test\nLatent-Time: +2:00\nCutmarks: --mark\n\n"
         "##\nSubject: Hi\n\ntext\n--mark\npad\n[end b@r.test]\n[end a@r.test]\n"},
        {{ownMark}, padded,
         "::\nEncrypted: PGP\n\n[to b@r.test]\n::\nAnon-To: bob@x.test\nCutmarks: ==cut\nLatent-Time: +1:00\n\n"
         "##\nSubject: Hi\n\ntext\n==cut\npad\n[end b@r.test]\n"},
        {{a}, part,
         "::\nEncrypted: PGP\n\n[to a@r.test]\n::\nAnon-To: bob@x.test\n\n##\nSubject: Hi\n\ntext\n[end a@r.test]\n"},
        {{a, b}, part,
         "::\nEncrypted: PGP\n\n[to a@r.test]\n::\nAnon-To: b@r.test\n\n"
         "::\nEncrypted: PGP\n\n[to b@r.test]\n::\nAnon-To: bob@x.test\nLatent-Time: +2:00\n\n##\nSubject: Hi\n\ntext\n"
         "[end b@r.test]\n[end a@r.test]\n"},
        {{c, a}, post,
         "::\nEncrypted: PGP\n\n[to c@r.test]\n::\nRemix-To: a@r.test\n\n"
         "::\nEncrypted: PGP\n\n[to a@r.test]\n::\nAnon-Post-To: alt.test\n\ntext\n[end a@r.test]\n[end c@r.test]\n"},
    };
    for (const Case &k : cases) {
        const std::optional<QByteArray> body = layerChain(k.hops, k.part, fakeSeal);
        ASSERT_TRUE(body);
        EXPECT_EQ(*body, k.expected);
    }
    EXPECT_FALSE(layerChain({a, b}, part, [](const QByteArray &, const Hop &) { return std::optional<QByteArray>(); }));

    const QByteArray garbage = randomGarbage(5 * 1024);
    EXPECT_EQ(garbage.size(), 5 * 1024);
    EXPECT_EQ(garbage.count('\n'), 80);
    EXPECT_TRUE(garbage.endsWith('\n'));
    EXPECT_NE(garbage, randomGarbage(5 * 1024));
}

TEST(MrvbookMessage, HeadersRecipientsAndNymAddress)
{
    morvel::MessageBook book;
    book[morvel::BookField::To] = "bob@x.test, eve@x.test";
    book[morvel::BookField::CC] = "carol@x.test";
    book[morvel::BookField::Subject] = "Hi";
    book[morvel::BookField::Header0] = "X-One:";
    book[morvel::BookField::HeaderValue0] = "1";
    book[morvel::BookField::XHeaders] = "X-Two: 2\r\n\r\nX-Three: 3\r\n";
    QString bad;
    EXPECT_EQ(bookRecipients(book, &bad), QStringList({"bob@x.test", "eve@x.test", "carol@x.test"}));
    EXPECT_EQ(pastedHeaders(book), QStringList({"Subject: Hi", "Cc: carol@x.test", "X-One: 1", "X-Two: 2", "X-Three: 3"}));
    book[morvel::BookField::BCC] = "-oops";
    EXPECT_FALSE(bookRecipients(book, &bad));
    EXPECT_EQ(bad, "-oops");
    EXPECT_EQ(nymSendAddress("me@nym.test"), "send@nym.test");
    EXPECT_EQ(nymSendAddress("nobody"), "");
    EXPECT_TRUE(isNewsgroup("alt.anonymous.messages"));
    EXPECT_FALSE(isNewsgroup("bob@x.test"));
    EXPECT_FALSE(isNewsgroup("-alt.test"));
}

TEST(MrvbookPgp, FilterArgumentsKeepNamesOutOfTheOptions)
{
    struct Case {
        PgpRequest request;
        std::optional<QStringList> expected;
    };
    const Case cases[] = {
        {{{"a@r.test"}, {}}, QStringList{"+batchmode", "-feat", "--", "a@r.test"}},
        {{{}, "0x1234ABCD"}, QStringList{"+batchmode", "+clearsig=on", "-fsat", "-u", "0x1234ABCD"}},
        {{{"0x1234ABCD", "b@r.test"}, "me@nym.test"},
         QStringList{"+batchmode", "-fesat", "-u", "me@nym.test", "--", "0x1234ABCD", "b@r.test"}},
        {{{"-o"}, {}}, std::nullopt},
        {{{"a@r.test"}, "-z"}, std::nullopt},
        {{{}, {}}, std::nullopt},
        // A user id is one argument, blanks and all.
        {{{"Bob Test", "0x1234ABCD"}, {}}, QStringList{"+batchmode", "-feat", "--", "Bob Test", "0x1234ABCD"}},
        {{{}, "ghost"}, QStringList{"+batchmode", "+clearsig=on", "-fsat", "-u", "ghost"}},
        {{{"ghost"}, "Alice Smith"}, QStringList{"+batchmode", "-fesat", "-u", "Alice Smith", "--", "ghost"}},
        {{{"-o x"}, {}}, std::nullopt},
        {{{"Bob\nTest"}, {}}, std::nullopt},
        {{{"bob"}, "a\tb"}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pgpFilterArgs(c.request), c.expected);
}

TEST(MrvbookMix, ArgumentsCopiesAndPackets)
{
    QString error;
    EXPECT_EQ(mixmasterArgs({{"mixa", "RANDOM", "b.c"}, 3, "/w/M12345.tmp"}, &error),
              QStringList({"-l", "mixa,*,b.c", "-c", "3", "-o", "/w/M12345.tmp"}));
    for (const QStringList &bad : {QStringList{"-l"}, QStringList{"a b"}, QStringList{"a,b"}, QStringList{}})
        EXPECT_FALSE(mixmasterArgs({bad, 1, "/w/x.tmp"}, &error)) << bad.join('|').toStdString();
    EXPECT_FALSE(mixmasterArgs({{"a"}, 1, "w/x.tmp"}, &error));

    EXPECT_EQ(mixCopies(" 3 "), 3);
    for (const QString c : {"", "0", "100", "x"})
        EXPECT_EQ(mixCopies(c), 1);

    const QList<MixPacket> packets =
        splitPackets("To: a@m.test\nX: y\n\n::\nbody one\n\nTo: b@m.test\n\n::\nbody two\n");
    ASSERT_EQ(packets.size(), 2);
    EXPECT_EQ(packets[0].to, "a@m.test");
    EXPECT_EQ(packets[0].body, "::\nbody one\n");
    EXPECT_EQ(packets[1].body, "::\nbody two\n");
    EXPECT_TRUE(splitPackets("garbage\n").isEmpty());
}

TEST(MrvbookMailFiles, HeaderFileAndLineEnds)
{
    EXPECT_EQ(withCrLf("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
    MailOutput mail{"Letter.bk", {"To: a@r.test"}, {"x", "y"}};
    EXPECT_EQ(formatHeaderFile(mail, "1.3.6", "Sat, 12 Dec 2026 10:00:00 -0000"),
              "MRV_MAILHEADER\r\nMorvel Mail Header - DO NOT EDIT THIS FILE\r\nDelete this file if necessary.\r\n"
              "Version 1.3.6\r\nCreated Sat, 12 Dec 2026 10:00:00 -0000\r\n---Book\r\nLetter.bk\r\n"
              "---MultiPart\r\n2\r\n---Headers\r\nTo: a@r.test\r\n"
              "=============================================Next_Part===\r\n");
    mail.bodies = {"x"};
    EXPECT_FALSE(formatHeaderFile(mail, "1.3.6", "d").contains("---MultiPart"));
}

} // namespace

TEST(MrvbookSigner, TheSignerOfASignFieldAndOfTheCommandTail)
{
    const std::pair<const char *, const char *> cases[] = {
        {" ghost ", "ghost"},
        {"Alice Smith", "Alice Smith"},
        {"\"Ghost <ghost@nym.invalid>\"", "Ghost <ghost@nym.invalid>"},
        // The key window's choice: the key id, three blanks, the user id.
        {"0x1234ABCD   \"Ghost <ghost@nym.invalid>\"", "0x1234ABCD"},
    };
    for (const auto &[field, signer] : cases)
        EXPECT_EQ(morvel::signerName(QString::fromUtf8(field)), QString::fromUtf8(signer)) << field;
    // A key with a double quote in it would move the passphrase's end: the
    // tail leaves it out and the worker reads the Sign field instead.
    EXPECT_EQ(morvel::runCommandTail({"pass \"x\"", "Alice Smith", u'L'}), "pass \"x\"\"Alice Smith");
    EXPECT_EQ(morvel::runCommandTail({"pass", "say \"hi\" now", u'L'}), "pass\"");
}
