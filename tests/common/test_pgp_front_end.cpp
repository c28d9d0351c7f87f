// The PGP front end's command lines: titles, option letters, arguments, the
// key commands, and the checks that keep key-ring text off the command line.
#include "pgp_front_end.h"

#include <gtest/gtest.h>

using namespace morvel;

// Each operation, source and target code picks a fixed title, and an out-of-range code gives no
// title at all rather than a partial one. Option letters depend on where the text comes from and
// goes to. For example, a clipboard sign to the clipboard gets "atw +clearsig=on", while a file
// sign to a binary file gets none.
TEST(PgpFrontEnd, TitlesAndOptionLetters)
{
    EXPECT_EQ(pgpOperationTitle(OpEncrypt, SourceClipboard, TargetAsciiFile),
              std::optional<QString>(QStringLiteral("Encrypt Clipboard To ASCII File")));
    EXPECT_EQ(pgpOperationTitle(OpAddKey, SourceFile, 0), std::optional<QString>(QStringLiteral("Add Key File")));
    EXPECT_EQ(pgpOperationTitle(OpCertifyKey, SourceFile, 0), std::optional<QString>(QStringLiteral("Certify Key")));
    EXPECT_EQ(pgpOperationTitle(6, 0, 0), std::nullopt);
    EXPECT_EQ(pgpOperationTitle(OpDecrypt, 0, 3), std::nullopt);

    // Each row pairs one operation, source and target triple with the exact flag string expected.
    // The loop streams the triple on failure, so the failing row can be told apart.
    struct Case {
        int op, source, target;
        const char *flags;
    } cases[] = {
        {OpSign, SourceFile, TargetBinaryFile, ""},
        {OpSign, SourceClipboard, TargetBinaryFile, "w"},
        {OpSign, SourceClipboard, TargetClipboard, "atw +clearsig=on"},
        {OpEncrypt, SourceFile, TargetAsciiFile, "at"},
        {OpAddKey, SourceClipboard, 0, "w"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pgpOptionFlags(c.op, c.source, c.target), QString::fromLatin1(c.flags)) << c.op << c.source << c.target;
}

TEST(PgpFrontEnd, KeyNames)
{
    // A key id, an address or a user id is a name; only a leading "-" and
    // control characters or line breaks are refused, each with its reason.
    for (const char *ok : {"0x1A2B3C4D", "ghost", "Alice Smith", "Ghost <ghost@nym.invalid>", "+batchmode", "a\"b"})
        EXPECT_TRUE(keyNameProblem(QString::fromUtf8(ok)).isEmpty()) << ok;
    // A name beginning with "-" would be read by PGP as an option, so it is refused with a reason
    // naming the dash.
    EXPECT_TRUE(keyNameProblem(QStringLiteral("-o")).contains(QStringLiteral("begins with \"-\"")));
    // Tab, CR, LF and the Unicode line separator all count as a line break or control character,
    // so a name cannot smuggle a second line into the command.
    for (const QString &bad : {QStringLiteral("ghost\n-o"), QStringLiteral("a\tb"), QStringLiteral("a\rb"),
                               QStringLiteral("a\u2028b")})
        EXPECT_TRUE(keyNameProblem(bad).contains(QStringLiteral("control character or a line break"))) << bad.toStdString();
    // A name of blanks only is refused too, though the test does not fix its reason text.
    EXPECT_FALSE(keyNameProblem(QStringLiteral("  ")).isEmpty());

    QString problem;
    // The typed text is split on runs of blanks, with outer blanks dropped, and a double-quoted
    // group stays one name without its quotes. Here that gives three names.
    EXPECT_EQ(keyNames(QStringLiteral(" 0x1A2B3C4D  ghost \"Alice Smith\" "), &problem),
              std::optional<QStringList>({QStringLiteral("0x1A2B3C4D"), QStringLiteral("ghost"), QStringLiteral("Alice Smith")}));
    // One bad word fails the whole list, and the problem text quotes the offending word.
    EXPECT_EQ(keyNames(QStringLiteral("ghost -o"), &problem), std::nullopt);
    EXPECT_TRUE(problem.contains(QStringLiteral("\"-o\"")));
    // An unbalanced quote fails, and so does input that holds no names at all.
    EXPECT_EQ(keyNames(QStringLiteral("\"Alice"), &problem), std::nullopt);
    EXPECT_EQ(keyNames(QStringLiteral("  "), &problem), std::nullopt);
}

// The cases build the whole argument text. Flag letters join the operation letter, paths are
// double-quoted, the signer follows -u, the output follows -o, and recipients or the key to
// certify follow "--". Recipient text of exactly "-C" or "-c" means conventional encryption. It
// replaces "e" with "c" and drops the "--" list, so encrypt with "atw" becomes "-catw" and
// encrypt-and-sign becomes "-sc".
TEST(PgpFrontEnd, OperationArguments)
{
    const QString in = QStringLiteral("/w/MRV_MSG.asc");
    const QString out = QStringLiteral("/w/MRV_MSG.tmp");
    struct Case {
        // The fields are given by position. As the expected texts show, they are: operation, flag
        // letters, input path, output path, recipient names, the -u name for signing and
        // certifying, the key named after "--" for certifying, and the -u name for adding a key.
        PGPOperationChoice choice;
        const char *expected;
    } cases[] = {
        {{OpDecrypt, "w", in, out, {}, {}, {}, {}}, R"("/w/MRV_MSG.asc" -o "/w/MRV_MSG.tmp")"},
        {{OpEncrypt, "atw", in, out, "0x1A2B3C4D 0xDEADBEEF", {}, {}, {}},
         R"(-eatw "/w/MRV_MSG.asc" -o "/w/MRV_MSG.tmp" -- 0x1A2B3C4D 0xDEADBEEF)"},
        {{OpEncrypt, "atw", in, out, "ghost \"Alice Smith\"", {}, {}, {}},
         R"(-eatw "/w/MRV_MSG.asc" -o "/w/MRV_MSG.tmp" -- ghost "Alice Smith")"},
        {{OpEncrypt, "atw", in, out, "-C", {}, {}, {}}, R"(-catw "/w/MRV_MSG.asc" -o "/w/MRV_MSG.tmp")"},
        {{OpSign, "atw +clearsig=on", in, out, {}, "0x1A2B3C4D", {}, {}},
         R"(-satw +clearsig=on "/w/MRV_MSG.asc" -u 0x1A2B3C4D -o "/w/MRV_MSG.tmp")"},
        {{OpSign, "", in, out, {}, "ghost", {}, {}}, R"(-s "/w/MRV_MSG.asc" -u ghost -o "/w/MRV_MSG.tmp")"},
        {{OpEncryptSign, "", in, out, "-c", "0x1A2B3C4D", {}, {}},
         R"(-sc "/w/MRV_MSG.asc" -u 0x1A2B3C4D -o "/w/MRV_MSG.tmp")"},
        {{OpEncryptSign, "at", "/my files/a b.txt", "/out/x.asc", "0xDEADBEEF", "0x1A2B3C4D", {}, {}},
         R"(-seat "/my files/a b.txt" -u 0x1A2B3C4D -o "/out/x.asc" -- 0xDEADBEEF)"},
        {{OpAddKey, "w", in, {}, {}, {}, {}, "  "}, R"(-ka "/w/MRV_MSG.asc")"},
        {{OpAddKey, "", in, {}, {}, {}, {}, "0x1A2B3C4D"}, R"(-ka "/w/MRV_MSG.asc" -u 0x1A2B3C4D)"},
        {{OpCertifyKey, "", {}, {}, {}, "0x1A2B3C4D", "0xDEADBEEF", {}}, R"(-ks -u 0x1A2B3C4D -- 0xDEADBEEF)"},
        {{OpCertifyKey, "", {}, {}, {}, "Alice Smith", "+force", {}}, R"(-ks -u "Alice Smith" -- +force)"},
    };
    for (const Case &c : cases) {
        const CommandText t = pgpOperationArguments(c.choice);
        // Each case must succeed; on failure, the error text is printed to explain why.
        EXPECT_TRUE(t.ok()) << t.error.toStdString();
        EXPECT_EQ(t.text, QString::fromLatin1(c.expected));
    }
}

// Each choice holds text that would turn into an option or break a quoted path. There is a leading
// "-", a blank before "-c" (only the exact text marks conventional), an open quote, a line break,
// a quote inside the input path, and an output path of "-o".
TEST(PgpFrontEnd, RefusesWhatCouldBecomeAnOption)
{
    const QString in = QStringLiteral("/w/MRV_MSG.asc");
    const QString out = QStringLiteral("/w/MRV_MSG.tmp");
    const PGPOperationChoice bad[] = {
        {OpEncrypt, "at", in, out, "-o /tmp/x", {}, {}, {}},
        {OpEncrypt, "at", in, out, " -c", {}, {}, {}}, // a leading blank is not conventional
        {OpEncrypt, "at", in, out, "\"Alice", {}, {}, {}},
        {OpSign, "at", in, out, {}, "ghost\n-o", {}, {}},
        {OpCertifyKey, "", in, {}, {}, "0x1A2B3C4D", "-o", {}},
        {OpAddKey, "", in, {}, {}, {}, {}, "-u"},
        {OpDecrypt, "", QStringLiteral("/w/a\".asc"), out, {}, {}, {}, {}},
        {OpDecrypt, "", in, QStringLiteral("-o"), {}, {}, {}, {}},
        {OpDecrypt, "", in, QStringLiteral("/w/x\n-o"), {}, {}, {}, {}},
    };
    for (const PGPOperationChoice &c : bad) {
        const CommandText t = pgpOperationArguments(c);
        EXPECT_FALSE(t.ok()) << t.text.toStdString();
        // A refusal must also leave the text empty, so a caller cannot run a half-built command by
        // mistake.
        EXPECT_TRUE(t.text.isEmpty());
    }
}

TEST(PgpFrontEnd, KeyReferencesAndKeyCommands)
{
    // A reference of the form "id ( ring )" gives the id and the ring path, with the blanks inside
    // the parentheses trimmed. A bare id gives an empty ring.
    const KeyReference withRing = parseKeyReference(QStringLiteral("0x1A2B3C4D ( /r/other.pgp )"));
    EXPECT_EQ(withRing.id, QStringLiteral("0x1A2B3C4D"));
    EXPECT_EQ(withRing.ring, QStringLiteral("/r/other.pgp"));
    const KeyReference noRing = parseKeyReference(QStringLiteral("0x1A2B3C4D"));
    EXPECT_EQ(noRing.ring, QString());
    // Cut to 90 characters first: the end of a long ring path is lost.
    const QString longRing = QStringLiteral("/") + QString(100, u'r');
    // Worked numbers: the text is 12 + 101 + 1 = 114 characters and is cut to 90. The closing ")"
    // is lost, so the ring keeps the 90 - 12 = 78 characters after "0x1A2B3C4D (".
    EXPECT_EQ(parseKeyReference(QStringLiteral("0x1A2B3C4D (") + longRing + u')').ring.size(), 90 - 12);

    const QString pgp = QStringLiteral("pgp +armorlines=0");
    // An export runs the configured command with "+bat -kxa -- id", then the key file "MRVKey" in
    // the work folder, then the ring if there is one. A delete (true) uses "-kr -- id [ring]" with
    // no work file.
    EXPECT_EQ(keyCommandText(pgp, withRing, false, QStringLiteral("/w")).text,
              QStringLiteral("pgp +armorlines=0 +bat -kxa -- 0x1A2B3C4D /w/MRVKey /r/other.pgp"));
    EXPECT_EQ(keyCommandText(pgp, noRing, false, QStringLiteral("/w")).text,
              QStringLiteral("pgp +armorlines=0 +bat -kxa -- 0x1A2B3C4D /w/MRVKey"));
    EXPECT_EQ(keyCommandText(pgp, withRing, true, QStringLiteral("/w")).text,
              QStringLiteral("pgp +armorlines=0 -kr -- 0x1A2B3C4D /r/other.pgp"));
    // A user id is one quoted word.
    EXPECT_EQ(keyCommandText(pgp, parseKeyReference(QStringLiteral("Alice Smith")), true, QStringLiteral("/w")).text,
              QStringLiteral("pgp +armorlines=0 -kr -- \"Alice Smith\""));

    // Refused cases: an id beginning with "-", an id holding CR LF, and a ring with a blank, a
    // leading "-" or a ">".
    for (const KeyReference &bad : {KeyReference{QStringLiteral("-o /tmp/x"), {}},
                                    KeyReference{QStringLiteral("alice\r\n-o"), {}},
                                    KeyReference{QStringLiteral("0x1A2B3C4D"), QStringLiteral("a b")},
                                    KeyReference{QStringLiteral("0x1A2B3C4D"), QStringLiteral("-o")},
                                    KeyReference{QStringLiteral("0x1A2B3C4D"), QStringLiteral("r>x")}})
        EXPECT_FALSE(keyCommandText(pgp, bad, false, QStringLiteral("/w")).ok()) << bad.id.toStdString();
}

TEST(PgpFrontEnd, RingListing)
{
    // The listing keeps only the program word of the command, without its leading blanks or its
    // +armorlines option. It adds "+verbose=1 -kv", the ring if one is given, and a redirection
    // into KeyRing.tmp in the work folder.
    EXPECT_EQ(keyringListingText(QStringLiteral("  pgp +armorlines=0"), {}, QStringLiteral("/w")).text,
              QStringLiteral("pgp +verbose=1 -kv > /w/KeyRing.tmp"));
    EXPECT_EQ(keyringListingText(QStringLiteral("pgp"), QStringLiteral("/r/other.pgp"), QStringLiteral("/w")).text,
              QStringLiteral("pgp +verbose=1 -kv /r/other.pgp > /w/KeyRing.tmp"));
    // A ring name that the worker could read as a redirection or a second word.
    for (const char *bad : {"a>b", "x.pgp > /etc/x", "-o", "+batchmode", "r|x"})
        EXPECT_FALSE(keyringListingText(QStringLiteral("pgp"), QString::fromLatin1(bad), QStringLiteral("/w")).ok())
            << bad;
}
