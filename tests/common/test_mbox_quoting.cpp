// The mboxrd pair: what the writer quotes the reader gives back byte for
// byte, whatever the line ends; only ">*From " lines change.
#include "mbox_quoting.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace {

TEST(MboxQuotingTest, QuoteAndUnquoteTable)
{
    struct Case {
        QByteArray body, quoted;
    };
    const Case cases[] = {
        {"From me\r\n", ">From me\r\n"},
        {"x\r\nFrom the start\r\n", "x\r\n>From the start\r\n"},
        {">From y\n>>From z\n", ">>From y\n>>>From z\n"},
        {"a\rFrom b\r", "a\r>From b\r"},             // CR line ends
        {"Fromage\r\nFrom\r\n>F\r\n", "Fromage\r\nFrom\r\n>F\r\n"}, // no "From " word: untouched
        {"x From a\r\n>x>From b\r\n", "x From a\r\n>x>From b\r\n"},
        {"", ""},
        {"From ", ">From "}, // a last line without an end
    };
    for (const Case &c : cases) {
        EXPECT_EQ(mboxrdQuote(c.body), c.quoted) << c.body.constData();
        EXPECT_EQ(mboxrdUnquote(c.quoted), c.body) << c.quoted.constData();
    }
}

TEST(MboxQuotingTest, QuoterCarriesStateAcrossPieces)
{
    const QByteArray in = "ok\r\nFrom x\r\n>>From y\r\nFrom";
    const QByteArray whole = mboxrdQuote(in);
    for (int cut = 0; cut <= in.size(); ++cut) {
        MboxrdQuoter q;
        QByteArray out = q.quote(in.left(cut));
        out += q.quote(in.mid(cut));
        out += q.finish();
        ASSERT_EQ(out, whole) << "cut at " << cut;
    }
    EXPECT_EQ(mboxrdUnquote(whole), in);
}

TEST(MboxQuotingTest, EnvelopeLine)
{
    const QDateTime when(QDate(2026, 12, 9), QTime(7, 5, 3));
    EXPECT_EQ(envelopeLine(QStringLiteral("a@b.invalid"), when),
              QByteArray("From a@b.invalid Wed Dec 9 07:05:03 2026\r\n"));
}

} // namespace

#include "mailbox_addresses.h"

namespace {

// Each pseudo-address marks where an entry came from; the sent copy is told
// apart by the first 22 characters of its "From " line.
TEST(MailboxAddressesTest, DistinctAndSentCopyKnownByItsStart)
{
    const QString all[] = {RetrievalFromAddress, DecryptorFromAddress, BookRunFromAddress, ImportFromAddress,
                           SavedFromAddress, SentCopyFromAddress};
    for (const QString &a : all) {
        for (const QString &b : all) {
            if (&a != &b) {
                EXPECT_NE(a, b);
            }
        }
    }
    for (const QString &other : all) {
        if (&other != &all[5]) {
            EXPECT_NE(("From " + other).left(22), ("From " + SentCopyFromAddress).left(22)) << other.toStdString();
        }
    }
}

} // namespace

TEST(MboxQuoting, WithoutEnvelopeLine)
{
    const struct {
        QByteArray entry, message;
    } cases[] = {
        {"From a@b Sat Dec 12 10:00:00 2026\r\nSubject: x\r\n\r\nbody\r\n", "Subject: x\r\n\r\nbody\r\n"},
        {"From a@b Sat Dec 12 10:00:00 2026\nSubject: x\n", "Subject: x\n"},
        {"From a@b Sat Dec 12 10:00:00 2026\rSubject: x\r", "Subject: x\r"},
        {"From a@b only", ""},
        {"Subject: no envelope\r\nFrom a@b\r\n", "Subject: no envelope\r\nFrom a@b\r\n"},
        {">From a@b\r\nbody\r\n", ">From a@b\r\nbody\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withoutEnvelopeLine(c.entry), c.message) << c.entry.constData();
}
