// The pgp stand-in's pure mapping: the PGP 2.6 command line, output names,
// key command operands, gpg argument vectors and the key ring listing.
#include "key_listing.h"
#include "pgp_args.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace morvel::pgp;

namespace {

using Strings = std::vector<std::string>;

// Runs the parser and, if it refuses the command line, fails the current test with the parser's
// own error text. It then returns a default Request so the caller's field checks still run and
// fail against default values instead of stopping the test.
Request parse(const Strings &args)
{
    const ParseResult r = parseCommandLine(args);
    EXPECT_TRUE(r.request.has_value()) << r.error;
    return r.request.value_or(Request{});
}

// Joins the parts with single blanks and no leading blank, so {"-e", "f"} gives "-e f". The tests
// use it for trace labels and to search a whole argument vector for a substring. Blanks inside one
// part can't be told from the separators.
std::string joined(const Strings &parts)
{
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : " ") + p;
    return out;
}

// True only if some element equals the item exactly; a substring of an element does not count.
bool holds(const Strings &list, const std::string &item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

TEST(PgpArgs, CommandLinesOfTheProgram)
{
    // The fields are listed in the same order as the checks below, so each table row gives its six
    // switches as armor, text, wipe, batch, force and clearsig.
    struct Case {
        Strings args;
        Action action;
        bool armor, text, wipe, batch, force, clearsig;
        std::string user, output;
        Strings operands;
    };
    // Bundled letters are read one by one: "-eatw" yields Encrypt with armor, text and wipe set.
    // "-zpass word" is taken as the passphrase and never as an operand. "+f" sets force, and an
    // input with no action letter is Default. Unknown "+name=value" settings such as "+unknown=x"
    // are not refused.
    const std::vector<Case> cases = {
        {{"-eatw", "/w/MRV_MSG.asc", "0x1234ABCD", "0xDEADBEEF", "-o", "/w/MRV_MSG.tmp"},
         Action::Encrypt, true, true, true, false, false, false, "", "/w/MRV_MSG.tmp",
         {"/w/MRV_MSG.asc", "0x1234ABCD", "0xDEADBEEF"}},
        {{"-satw", "in", "-u", "alice", "-o", "out", "+clearsig=on"},
         Action::Sign, true, true, true, false, false, true, "alice", "out", {"in"}},
        {{"-se", "in", "bob", "-u", "alice", "-o", "out"},
         Action::EncryptSign, false, false, false, false, false, false, "alice", "out", {"in", "bob"}},
        {{"-sc", "in", "-u", "alice", "-o", "out"},
         Action::ConventionalSign, false, false, false, false, false, false, "alice", "out", {"in"}},
        {{"+bat", "-cw", "-zpass word", "/w/Temp.MRV", "-o", "/p/User.PGP"},
         Action::Conventional, false, false, true, true, false, false, "", "/p/User.PGP", {"/w/Temp.MRV"}},
        {{"+bat", "+f", "-zpw", "/d/dec.pgp", "-o", "/w/dec.ini"},
         Action::Default, false, false, false, true, true, false, "", "/w/dec.ini", {"/d/dec.pgp"}},
        {{"+bat", "-kxa", "0xAB", "/w/MRVKey", "/r/ring.pgp"},
         Action::KeyExtract, true, false, false, true, false, false, "", "", {"0xAB", "/w/MRVKey", "/r/ring.pgp"}},
        {{"+verbose=1", "-kv"}, Action::KeyView, false, false, false, false, false, false, "", "", {}},
        {{"-kvv", "bob"}, Action::KeyViewSigs, false, false, false, false, false, false, "", "", {"bob"}},
        {{"-kr", "0xAB"}, Action::KeyRemove, false, false, false, false, false, false, "", "", {"0xAB"}},
        {{"-ks", "bob", "-u", "alice"}, Action::KeySign, false, false, false, false, false, false, "alice", "", {"bob"}},
        {{"-ka", "keys.asc", "-u", "alice"}, Action::KeyAdd, false, false, false, false, false, false, "alice", "", {"keys.asc"}},
        {{"-u", "alice", "/w/MRVKey.tmp"}, Action::Default, false, false, false, false, false, false, "alice", "", {"/w/MRVKey.tmp"}},
        {{"-kg"}, Action::KeyGenerate, false, false, false, false, false, false, "", "", {}},
        // "a" alone armours; with a key command it stays the key command's.
        {{"+bat", "-fa"}, Action::Armor, true, false, false, true, false, false, "", "", {}},
        {{"-a", "f.bin", "-o", "out"}, Action::Armor, true, false, false, false, false, false, "", "out", {"f.bin"}},
        // File names that begin with "-" or hold blanks stay data, and so
        // does a user id with blanks: each one argument.
        {{"-e", "-my file.txt", "Joe Bloggs", "-o", "-out"},
         Action::Encrypt, false, false, false, false, false, false, "", "-out", {"-my file.txt", "Joe Bloggs"}},
        {{"-e", "--", "-sat", "+force"}, Action::Encrypt, false, false, false, false, false, false, "", "", {"-sat", "+force"}},
        {{"-fesat", "-u", "Ghost <ghost@nym.invalid>", "--", "ghost"},
         Action::EncryptSign, true, true, false, false, false, false, "Ghost <ghost@nym.invalid>", "", {"ghost"}},
        {{"-kr", "--", "Alice Smith"}, Action::KeyRemove, false, false, false, false, false, false, "", "", {"Alice Smith"}},
        {{"+armorlines=0", "+unknown=x", "-sa", "f"}, Action::Sign, true, false, false, false, false, false, "", "", {"f"}},
    };
    // Each row runs under a trace named by its joined command line, so a failing row can be found
    // from the test output.
    for (const Case &c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Request r = parse(c.args);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.armor, c.armor);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.wipe, c.wipe);
        EXPECT_EQ(r.batch, c.batch);
        EXPECT_EQ(r.force, c.force);
        EXPECT_EQ(r.clearsig, c.clearsig);
        EXPECT_EQ(r.user, c.user);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.operands, c.operands);
    }
}

// The passphrase may be attached ("-zsecret") or be the next argument, even one that begins with
// "-". Without -z the optional stays empty, not an empty string.
TEST(PgpArgs, PassphraseForms)
{
    EXPECT_EQ(parse({"-zsecret", "f"}).passphrase, std::string("secret"));
    EXPECT_EQ(parse({"-z", "-secret", "f"}).passphrase, std::string("-secret"));
    EXPECT_FALSE(parse({"f"}).passphrase.has_value());
}

TEST(PgpArgs, RefusedCommandLines)
{
    // Every line here must give no request and a non-empty error. Examples are "-ec" mixing two
    // actions, "-e f" with no recipient, two key commands, a dangling "-o" or "-ka", and user ids
    // that begin with "-" (even after "--") or hold a line break or tab.
    for (const Strings &args : std::vector<Strings>{
             {"-ec", "f", "bob"}, {"-e", "f"}, {"-kxa", "-e", "id", "f"}, {"-o"}, {"-ka"}, {"-kv", "-kr", "x"},
             // A user id that begins with "-" or holds a line break.
             {"-e", "f", "-Joe"}, {"-e", "--", "f", "-c"}, {"-s", "f", "-u", "-o"}, {"-fe", "bob\n-o"},
             {"-kxa", "--", "-x", "/w/k"}, {"-kr", "--", "-x"}, {"-ks", "--", "a\tb"}}) {
        SCOPED_TRACE(joined(args));
        const ParseResult r = parseCommandLine(args);
        EXPECT_FALSE(r.request.has_value());
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(PgpArgs, UserIdsAreCheckedAsUtf8)
{
    // C1 controls and the Unicode line breaks are refused in their UTF-8
    // form; letters whose bytes lie in the C1 range (U+0100 is C4 80) and
    // bytes that are no UTF-8 at all are not controls.
    for (const char *bad : {"bo\xC2\x85" "b", "a\xE2\x80\xA8" "b", "a\xE2\x80\xA9" "b", "a\x7F" "b", "a\x1B" "b"})
        EXPECT_FALSE(userIdProblem(bad).empty()) << bad;
    // userIdProblem returns an empty string for an acceptable id. U+0100 is accepted though its
    // second byte 0x80 lies in the C1 range, and the lone byte 0xF6 is accepted though it is not
    // UTF-8.
    for (const char *good : {"Alice M\xC3\xBCller", "\xC4\x80" "da", "Bj\xF6rn", "0x1234ABCD", "Joe Bloggs <j@b.example>"})
        EXPECT_EQ(userIdProblem(good), "") << good;
}

TEST(PgpArgs, OutputNames)
{
    // Armour gives ".asc" and binary gives ".pgp", replacing the input's extension. The
    // "/d.x/letter" case shows that a dot in a folder name is not taken as an extension. An -o
    // name with no extension gets one added; an -o name with an extension is kept as given.
    Request armored = parse({"-ea", "x", "bob"});
    Request binary = parse({"-e", "x", "bob"});
    EXPECT_EQ(messageOutputName(armored, "/d/letter.txt"), "/d/letter.asc");
    EXPECT_EQ(messageOutputName(binary, "/d/letter.txt"), "/d/letter.pgp");
    EXPECT_EQ(messageOutputName(binary, "/d.x/letter"), "/d.x/letter.pgp");
    armored.output = "/w/MRV_MSG";
    EXPECT_EQ(messageOutputName(armored, "/d/letter.txt"), "/w/MRV_MSG.asc");
    armored.output = "/w/MRV_MSG.tmp";
    EXPECT_EQ(messageOutputName(armored, "/d/letter.txt"), "/w/MRV_MSG.tmp");

    // Decryption strips ".asc" from the input name. An input with no extension and no -o gives an
    // empty name, and an -o value is used unchanged.
    Request dec = parse({"x.asc"});
    EXPECT_EQ(decryptOutputName(dec, "/d/X.asc"), "/d/X");
    EXPECT_EQ(decryptOutputName(dec, "/d.e/X"), "");
    dec.output = "/w/Temp.MRV";
    EXPECT_EQ(decryptOutputName(dec, "/d/X.asc"), "/w/Temp.MRV");

    // Key extraction follows the same rule: "-kxa" adds ".asc", "-kx" adds ".pgp", and a name that
    // already has an extension is kept.
    EXPECT_EQ(extractOutputName(parse({"-kxa", "id", "k"}), "/w/MRVKey"), "/w/MRVKey.asc");
    EXPECT_EQ(extractOutputName(parse({"-kx", "id", "k"}), "/w/MRVKey"), "/w/MRVKey.pgp");
    EXPECT_EQ(extractOutputName(parse({"-kxa", "id", "k"}), "/w/key.txt"), "/w/key.txt");
}

TEST(PgpArgs, KeyOperandsAndRings)
{
    // The existence check is injected, so no real file is touched. For -kv, an operand that names
    // an existing file is the ring and any other operand is a user id. For -kx, the operands are
    // user id, key file and ring, in that order. Too few or too many operands give an empty
    // optional.
    const auto exists = [](const std::string &p) { return p == "ring.pgp"; };
    auto ko = keyOperands(parse({"-kv", "ring.pgp"}), exists);
    ASSERT_TRUE(ko);
    EXPECT_EQ(ko->ring, "ring.pgp");
    EXPECT_EQ(ko->userId, "");
    ko = keyOperands(parse({"-kv", "alice"}), exists);
    EXPECT_EQ(ko->userId, "alice");
    EXPECT_EQ(ko->ring, "");
    ko = keyOperands(parse({"-kxa", "0xAB", "/w/MRVKey", "r.pgp"}), exists);
    EXPECT_EQ(ko->userId, "0xAB");
    EXPECT_EQ(ko->keyFile, "/w/MRVKey");
    EXPECT_EQ(ko->ring, "r.pgp");
    EXPECT_FALSE(keyOperands(parse({"-kxa", "0xAB"}), exists));
    EXPECT_FALSE(keyOperands(parse({"-kr", "a", "b", "c"}), exists));
}

TEST(PgpArgs, GpgArgumentVectors)
{
    // The expected order is operations, armour, text mode, signer, recipients in the order given,
    // "--output=-", "--" and then the input. Each value is joined to its option with "=", so "-in
    // file" and "Bob Test" each stay one argument. The passphrase never appears in the vector.
    Request r = parse({"-seat", "-in file", "Bob Test", "carol x", "-u", "Alice Test", "-zsecret"});
    const Strings a = messageGpgArgs(r, "-in file");
    EXPECT_EQ(a, (Strings{"--encrypt", "--sign", "--armor", "--textmode", "--local-user=Alice Test",
                              "--recipient=Bob Test", "--recipient=carol x", "--output=-", "--", "-in file"}));
    EXPECT_EQ(joined(a).find("secret"), std::string::npos);

    r = parse({"-sta", "+clearsig=on", "in"});
    EXPECT_EQ(messageGpgArgs(r, "in").front(), "--clearsign");
    // Clear signing needs armour; without "a" the request falls back to a plain "--sign".
    r = parse({"-st", "+clearsig=on", "in"}); // clear signing needs armour
    EXPECT_EQ(messageGpgArgs(r, "in").front(), "--sign");
    // In filter mode with an empty input name, no "--" and no file name follow "--output=-".
    // "+compress=off" becomes "--compress-level=0".
    r = parse({"-cf", "+compress=off"});
    EXPECT_EQ(messageGpgArgs(r, ""), (Strings{"--symmetric", "--compress-level=0", "--output=-"}));
    r = parse({"-fa", "+compress=off"});
    EXPECT_EQ(messageGpgArgs(r, ""), (Strings{"--store", "--armor", "--compress-level=0", "--output=-"}));
    r = parse({"-feat", "bob"});
    EXPECT_TRUE(holds(messageGpgArgs(r, ""), "--recipient=bob"));
    EXPECT_EQ(decryptGpgArgs("-x.asc"), (Strings{"--decrypt", "--output=-", "--", "-x.asc"}));

    // A non-empty faked time is passed on as "--faked-system-time", and an empty one adds no such
    // option. validFakedTime accepts epoch seconds or the basic "YYYYMMDDTHHMMSS" form and refuses
    // option-like or dashed text.
    const Strings common = commonGpgArgs("/h", "20261212T101010");
    for (const char *need : {"--homedir=/h", "--batch", "--pinentry-mode=loopback", "--status-fd=2",
                             "--no-auto-key-locate", "--faked-system-time=20261212T101010"})
        EXPECT_TRUE(holds(common, need)) << need;
    EXPECT_EQ(joined(commonGpgArgs("/h", "")).find("faked"), std::string::npos);
    EXPECT_TRUE(validFakedTime("1797098013"));
    EXPECT_TRUE(validFakedTime("20261212T101010"));
    EXPECT_FALSE(validFakedTime("--quiet"));
    EXPECT_FALSE(validFakedTime("2026-12-12"));
}

TEST(PgpArgs, KeyRingListingGolden)
{
    const std::string colons =
        "tru:o:1:1797098013:1:3:1:5\n"
        "pub:u:1024:1:C1910BFAD5B9DBE4:1797098013:::u:::escaESCA::::::::0:\n"
        "fpr:::::::::10AA08FACA104C5B03F755F0C1910BFAD5B9DBE4:\n"
        "uid:u::::1797098013::ED61::Alice Test <alice@example.org>::::::::::0:\n"
        "sig:::1:C1910BFAD5B9DBE4:1797098013::::Alice Test <alice@example.org>:13x::10AA:::10:\n"
        "uid:u::::1797098013::ED62::Alice\\x3a Work <a@work.example>::::::::::0:\n"
        "sub:u:1024:1:8E73F2821005EF0C:1797098013::::::esa:::::::\n"
        "fpr:::::::::12B74F64EEBFAB050EDA4EE78E73F2821005EF0C:\n"
        "sig:::1:C1910BFAD5B9DBE4:1797098013::::Alice Test <alice@example.org>:18x::10AA:::10:\n"
        "pub:r:512:1:00000000A907F377:20000101T000000:::u:::sc::::::::0:\n"
        "fpr:::::::::B854854D6A41CE2F46E0094CF10D634AA907F377:\n"
        "uid:r::::::4ABF::Old Bob::::::::::0:\n";
    // Colon records are grouped under the pub record before them, which gives two keys. The
    // fingerprint kept is the one right after the pub, not the subkey's.
    const std::vector<ListedKey> keys = parseColonListing(colons);
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0].fingerprint, "10AA08FACA104C5B03F755F0C1910BFAD5B9DBE4");

    // The key ID is the last eight hex digits of the long ID: C1910BFAD5B9DBE4 gives D5B9DBE4. Bit
    // counts are right-aligned to four places (" 512"). Dates come from epoch seconds or from the
    // "20000101T000000" form. "\x3a" is decoded to ":". A key with validity "r" prints "*** KEY
    // REVOKED ***" before its user ids. Further user ids are indented to the User ID column, and
    // subkeys are not listed.
    EXPECT_EQ(formatKeyListing("/h/pubring.kbx", keys, false),
              "Key ring: '/h/pubring.kbx'\n"
              "Type bits/keyID    Date       User ID\n"
              "pub  1024/D5B9DBE4 2026/12/12 Alice Test <alice@example.org>\n"
              "                              Alice: Work <a@work.example>\n"
              "pub   512/A907F377 2000/01/01 *** KEY REVOKED ***\n"
              "                              Old Bob\n"
              "2 matching keys found.\n");
    // With signatures shown, each sig record is printed under the user id it follows; the
    // signature after the sub record is not printed. One key gives the singular "key" in the count
    // line.
    EXPECT_EQ(formatKeyListing("/h/r.pgp", {keys[0]}, true),
              "Key ring: '/h/r.pgp'\n"
              "Type bits/keyID    Date       User ID\n"
              "pub  1024/D5B9DBE4 2026/12/12 Alice Test <alice@example.org>\n"
              "sig       D5B9DBE4             Alice Test <alice@example.org>\n"
              "                              Alice: Work <a@work.example>\n"
              "1 matching key found.\n");
    // An empty key list still prints both header lines and the plural "0 matching keys found."
    EXPECT_EQ(formatKeyListing("/h/x", {}, false),
              "Key ring: '/h/x'\nType bits/keyID    Date       User ID\n0 matching keys found.\n");
}
