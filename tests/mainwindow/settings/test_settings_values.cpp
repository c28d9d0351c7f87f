// The settings dialogs' values without widgets: bounds, trims, list and
// alias texts, the font label and the quote character.
#include "book_option_values.h"
#include "global_values.h"
#include "retrieval_values.h"
#include "user_profile_values.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace {

// Each test object binds s only after resetSharedState has run, because the comma expression
// evaluates the reset first and then yields shared().
class SettingsValues : public testing::Test {
protected:
    // A fresh state for each test (the reset replaces the object).
    SharedState &s = (resetSharedState(), shared());
};

// Minutes below 5, above 999 or unreadable fall back to the default, and 5 to 999 are kept. The
// value is read from the leading digits, so " 12x" stores " 12".
TEST_F(SettingsValues, IntervalBoundsAndTrims)
{
    // typed is the minutes box text for POP row 1, and stored is the expected POPAccounts[1][5].
    struct Case {
        const char *typed;
        const char *stored;
    };
    // Typed numbers are number text with their blank; the bounds are stored
    // bare, and a bound shown again ("30") is number text after the next Update.
    const Case cases[] = {{"", "30"},     {"4", "30"},     {"-7", "30"},      {"abc", "30"},
                          {"5", " 5"},    {"45", " 45"},   {"999", " 999"},   {"1000", "999"},
                          {" 12x", " 12"}, {"30", " 30"}, {"999", " 999"}};
    // Each pass reloads the controls from s, so a case starts from what the previous store left,
    // as the dialog would when opened again.
    for (const Case &c : cases) {
        UserProfileControls values = userProfileControls(s);
        values.pop[1].minutes = QString::fromUtf8(c.typed);
        storeUserProfile(values, s);
        EXPECT_EQ(s.POPAccounts[1][5], QString::fromUtf8(c.stored)) << c.typed;
    }

    UserProfileControls values = userProfileControls(s);
    values.smtpTab = 2;
    // Four of these five SMTP fields are trimmed on both sides, while the fifth keeps its trailing
    // blanks.
    values.smtp[0] = {QStringLiteral("  me@example.org "), QStringLiteral(" Zo\u00eb "), QStringLiteral(" smtp.example.org  "),
                      QStringLiteral(" nick "), QStringLiteral("  X-Note: kept  ")};
    // Only the server of a POP row is trimmed. Its integers are stored as number text, so 1
    // becomes " 1" and 0 becomes " 0".
    values.pop[0] = {QStringLiteral(" pop.example.org "), QStringLiteral(" user "), QStringLiteral(" pass "), 1, 1, 0,
                     QStringLiteral("10")};
    // The empty QString is the password while the active flag is 1, which triggers the inactive
    // rule checked below.
    values.pop[3] = {QStringLiteral("pop"), QStringLiteral("user"), QString(), 1, 0, 1, QStringLiteral("10")};
    storeUserProfile(values, s);
    // The chosen SMTP tab index is stored as it stands, here 2.
    EXPECT_EQ(s.ActiveSMTP, 2);
    EXPECT_EQ(s.SMTPServers[0][0], QStringLiteral("me@example.org"));
    EXPECT_EQ(s.SMTPServers[0][1], QStringLiteral("Zo\u00eb"));
    EXPECT_EQ(s.SMTPServers[0][2], QStringLiteral("smtp.example.org"));
    EXPECT_EQ(s.SMTPServers[0][3], QStringLiteral("nick"));
    EXPECT_EQ(s.SMTPServers[0][4], QStringLiteral("X-Note: kept  ")); // trailing blanks stay
    EXPECT_EQ(s.POPAccounts[0][0], QStringLiteral("pop.example.org"));
    EXPECT_EQ(s.POPAccounts[0][1], QStringLiteral(" user ")); // user and password as typed
    EXPECT_EQ(s.POPAccounts[0][2], QStringLiteral(" pass "));
    EXPECT_EQ(s.POPAccounts[0][3], QStringLiteral(" 1"));
    EXPECT_EQ(s.POPAccounts[0][6], QStringLiteral(" 0"));
    // Active without a password is stored inactive ("0", bare) and shows unchecked.
    EXPECT_EQ(s.POPAccounts[3][3], QStringLiteral("0"));
    EXPECT_EQ(userProfileControls(s).pop[3].active, 0);
    // Storing the profile sets UserDataChanged.
    EXPECT_TRUE(s.UserDataChanged);
    // One blank separates the title from the bracketed path, unlike the global caption, which has
    // two.
    EXPECT_EQ(userProfileCaption(QStringLiteral("/Home/User.MRV")), QStringLiteral("User Profile [/Home/User.MRV]"));
}

TEST_F(SettingsValues, GlobalSlashesDefaultsAndFontSize)
{
    // The program folder is what an emptied entry 2 falls back to.
    s.ProgramDir = QStringLiteral("/opt/morvel");
    // A stored font size becomes a list index: "" and " 0" give 0, and " 4" gives 4, while "-1"
    // and " 9" give -1, meaning no selection.
    const std::pair<const char *, int> sizes[] = {{"", 0}, {" 0", 0}, {"-1", -1}, {" 9", -1}, {" 4", 4}};
    for (auto [stored, index] : sizes) {
        s.Settings[16] = QString::fromLatin1(stored);
        EXPECT_EQ(globalControls(s).fontSize, index) << stored;
    }
    GlobalControls c = globalControls(s);
    // Entry 16 is the font size slot, so it is set through fontSize and not through text.
    for (int i = 0; i <= 18; ++i)
        if (i != 16)
            c.text[i] = QStringLiteral("/f%1/").arg(i);
    // These cleared entries take their defaults on store instead of staying empty.
    c.text[2].clear();
    c.text[3].clear();
    c.text[4].clear();
    c.fontSize = 4;
    c.toolTips = 0;
    storeGlobalControls(c, s);
    // These four entries lose their trailing slash, while the four checked next keep it.
    for (int i : {0, 1, 6, 17})
        EXPECT_EQ(s.Settings[i], QStringLiteral("/f%1").arg(i)) << i;
    for (int i : {5, 7, 15, 18})
        EXPECT_EQ(s.Settings[i], QStringLiteral("/f%1/").arg(i)) << i;
    EXPECT_EQ(s.Settings[2], QStringLiteral("/opt/morvel"));
    EXPECT_EQ(s.Settings[3], QStringLiteral("zapfile /3"));
    EXPECT_EQ(s.Settings[4], QStringLiteral("pgp +armorlines=0"));
    // fontSize 4 is stored as the number text " 4", and the tool-tip choice 0 lands in
    // IntSettings[0].
    EXPECT_EQ(s.Settings[16], QStringLiteral(" 4"));
    EXPECT_EQ(s.IntSettings[0], 0);
    EXPECT_EQ(globalMenuCaption(QStringLiteral("/A/User.MRV")), QStringLiteral("Global Settings  [/A/User.MRV]"));
}

// Lines are read in pairs, a name and then its value. An odd last line without a partner is
// dropped, as the three-line cases show.
TEST_F(SettingsValues, AliasTexts)
{
    struct Case {
        QString text;
        QStringList pairs; // part 0, part 1, ...
    };
    const Case cases[] = {
        {QStringLiteral("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        // A last line without a line break counts like the others.
        {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\r\nb\r\nc\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\r\nb\r\nc"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QString(), {}},
    };
    for (const Case &c : cases) {
        Table<QString, 101, 2> aliases;
        // The rows are prefilled so that the empty-text case proves parsing clears old rows it
        // does not write.
        aliases[0] = {QStringLiteral("old"), QStringLiteral("old")};
        aliases[1] = {QStringLiteral("old"), QStringLiteral("old")};
        parseAliasText(c.text, aliases);
        QStringList got;
        // Reading stops at the first empty name, which marks the end of the table.
        for (const auto &row : aliases) {
            if (row[0].isEmpty())
                break;
            got << row[0] << row[1];
        }
        EXPECT_EQ(got, c.pairs) << c.text.toStdString();
    }
    // A blank line at the start, in the middle or before the end is detected, while a text whose
    // lines all hold something is not.
    for (const char *blank : {"\r\na\r\nb\r\n", "a\r\n\r\nb\r\n", "a\r\nb\r\n\r\n"})
        EXPECT_TRUE(aliasTextHasBlankLine(QString::fromLatin1(blank))) << blank;
    EXPECT_FALSE(aliasTextHasBlankLine(QStringLiteral("a\r\nb\r\n")));

    // 102 pairs keep 101; the text form gives them back with line breaks.
    QString many;
    // This builds 102 pairs, n0/v0 to n101/v101, of which the 101-row table keeps n0 to n100.
    for (int i = 0; i < 102; ++i)
        many += QStringLiteral("n%1\r\nv%1\r\n").arg(i);
    Table<QString, 101, 2> aliases;
    parseAliasText(many, aliases);
    EXPECT_EQ(aliases[100][0], QStringLiteral("n100"));
    // Each kept pair is written as name, CRLF, value, CRLF, so the text equals the input cut just
    // before n101.
    EXPECT_EQ(aliasText(aliases), many.left(many.indexOf(QStringLiteral("n101"))));
}

TEST_F(SettingsValues, RetrievalLoadAndStore)
{
    // A stored "0" loads as an empty box.
    s.RetText[7] = QStringLiteral("0");
    s.RetCheck[0] = 2;
    s.RetCheck[1] = 0; // never stored by the dialog: both destinations clear
    // With RetCheck 2 and 0 stored, loading checks only the first of the five options.
    RetrievalControls c = retrievalControls(s);
    EXPECT_TRUE(c.txtRet[7].isEmpty());
    EXPECT_EQ(c.optRet, (std::array<bool, 5>{true, false, false, false, false}));
    c.txtRet[0] = QStringLiteral("one\r\ntwo");
    storeRetrievalControls(c, s);
    // Storing appends a line break to a text that lacks one, while an empty text stays empty.
    EXPECT_EQ(s.RetText[0], QStringLiteral("one\r\ntwo\r\n"));
    // Storing only the first option gives RetCheck 0 and 4, and storing the third and fourth gives
    // 2 and 3.
    EXPECT_EQ(s.RetCheck[0], 0);
    EXPECT_EQ(s.RetCheck[1], 4);
    EXPECT_TRUE(s.UserDataChanged);
    c.txtRet[0].clear();
    c.optRet = {false, false, true, true, false};
    storeRetrievalControls(c, s);
    EXPECT_TRUE(s.RetText[0].isEmpty());
    EXPECT_EQ(s.RetCheck[0], 2);
    EXPECT_EQ(s.RetCheck[1], 3);
}

// Blank lines are dropped and whitespace-only lines stay. At most 100 entries are kept, although
// the row has 101 slots.
TEST_F(SettingsValues, ListSplitting)
{
    struct Case {
        QString text;
        QStringList entries;
    };
    QString long120, expected100;
    QStringList first100;
    // 120 entries go in, and only e0 to e99 are expected back.
    for (int i = 0; i < 120; ++i)
        long120 += QStringLiteral("e%1\r\n").arg(i);
    for (int i = 0; i < 100; ++i)
        first100 << QStringLiteral("e%1").arg(i);
    const Case cases[] = {
        {QStringLiteral("a\r\n\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("\r\n\r\n"), {}},
        {QStringLiteral("  \r\nx"), {QStringLiteral("  "), QStringLiteral("x")}}, // blanks are an entry
        {long120, first100},
    };
    for (const Case &c : cases) {
        std::array<QString, 101> row;
        // The "old" fill shows that storing clears the slot after the last entry. Otherwise a
        // leftover "old" would appear in got.
        row.fill(QStringLiteral("old"));
        storeListText(c.text, row);
        QStringList got;
        for (const QString &entry : row) {
            if (entry.isEmpty())
                break;
            got << entry;
        }
        EXPECT_EQ(got, c.entries) << c.text.left(20).toStdString();
        // listText writes each entry followed by CRLF and gives an empty string for an empty row.
        EXPECT_EQ(listText(row), c.entries.isEmpty() ? QString() : c.entries.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
}

TEST_F(SettingsValues, AutoCriteriaAndRemailerLists)
{
    struct Case {
        const char *uptime, *distance, *uptimeStored, *distanceStored;
    };
    // An uptime over 100 or a negative one becomes "100", while 0 and 99 stay. A negative distance
    // turns into its size as number text (" 3"), and other distances, even "x", stay as typed.
    const Case cases[] = {{"150", "-3", "100", " 3"}, {"-5", "2", "100", "2"}, {"100", "0", "100", "0"},
                          {"0", "", "0", ""},         {"99", "x", "99", "x"}};
    for (const Case &c : cases) {
        std::array<QString, 3> t{QString::fromLatin1(c.uptime), QStringLiteral("8:00"), QString::fromLatin1(c.distance)};
        // The middle text, here a time, is left alone.
        boundAutoTexts(t);
        EXPECT_EQ(t[0], QString::fromLatin1(c.uptimeStored)) << c.uptime;
        EXPECT_EQ(t[1], QStringLiteral("8:00"));
        EXPECT_EQ(t[2], QString::fromLatin1(c.distanceStored)) << c.distance;
    }
    // Each line holds a name or an address. A closing parenthesis passes, while a blank or an
    // opening parenthesis inside a line fails.
    EXPECT_TRUE(remailerListValid(QStringLiteral("alpha\r\nbeta@example.org\r\nodd)")));
    EXPECT_FALSE(remailerListValid(QStringLiteral("alpha\r\nbad name")));
    EXPECT_FALSE(remailerListValid(QStringLiteral("alpha(x")));

    // " 7", "-1" and a bare "5" all load as no auto mode, while " 4" loads as 4.
    for (const char *stored : {" 7", "-1", "5"}) {
        s.AutoOpts[4] = QString::fromLatin1(stored);
        EXPECT_EQ(bookOptionControls(s).autoMode, -1) << stored;
    }
    s.AutoOpts[4] = QStringLiteral(" 4");
    BookOptionControls c = bookOptionControls(s);
    EXPECT_EQ(c.autoMode, 4);
    c.autoMode = -1;
    storeBookOptionControls(c, s);
    // No mode is stored as a bare "-1".
    EXPECT_EQ(s.AutoOpts[4], QStringLiteral("-1"));
}

// The label is the name and size, then Bold and Italic for a flag that is exactly "True", then a
// nonzero colour in hex. So " 255" prints FF, and a lowercase "true" adds nothing.
TEST_F(SettingsValues, FontLabelQuoteAndOptions)
{
    struct Case {
        FontTexts font;
        const char *label;
    };
    const Case cases[] = {
        {{QStringLiteral("Arial"), QStringLiteral("10"), QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("0")},
         "Arial 10 Bold"},
        {defaultFontTexts(), "Arial 10 Color: 80000008"},
        {{QStringLiteral("Courier New"), QStringLiteral("9.5"), QStringLiteral("true"), QStringLiteral("True"),
          QStringLiteral(" 255")},
         "Courier New 9.5 Italic Color: FF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fontLabel(c.font), QString::fromLatin1(c.label));

    // An empty entry gives ">", and otherwise only the first character is kept: ">#" gives ">" and
    // "::" gives ":".
    for (auto [typed, kept] : {std::pair{"", ">"}, std::pair{">#", ">"}, std::pair{"#", "#"}, std::pair{"::", ":"}})
        EXPECT_EQ(quoteCharacter(QString::fromLatin1(typed)), QString::fromLatin1(kept)) << typed;

    // The quote choice is bare text "2" and message check 1 is the number text " 1". They load as
    // 2 and 1.
    s.Options[7] = QStringLiteral("2");
    s.Options[1] = QStringLiteral(" 1");
    s.Options[25] = QStringLiteral(">>");
    BookOptionControls c = bookOptionControls(s);
    EXPECT_EQ(c.quote, 2);
    EXPECT_EQ(c.chkMsg[1], 1);
    EXPECT_EQ(c.quoteChar, QStringLiteral(">")); // the box's rule runs when it is filled
    c.quote = -1; // no button chosen: the stored choice stays
    storeBookOptionControls(c, s);
    EXPECT_EQ(s.Options[7], QStringLiteral("2"));
    EXPECT_EQ(s.Options[1], QStringLiteral(" 1"));
    // Options[0] was never set here, so the unchecked message box 0 is stored as " 0".
    EXPECT_EQ(s.Options[0], QStringLiteral(" 0"));
    // The quote character is stored as the single character the box kept.
    EXPECT_EQ(s.Options[25], QStringLiteral(">"));
    EXPECT_TRUE(s.UserDataChanged);
}

} // namespace
