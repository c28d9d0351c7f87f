// Reading statistics pages: the block, columns and rows, the conversions,
// the capability lines and option letters, the checks on names and
// addresses, and the section search of the section buttons.
#include "stats_parse.h"
#include "stats_sections.h"
#include "stats_test_support.h"
#include "text_codec.h"

#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {
// The size source handed to the parser. The tests expect size digit '5' for alpha's 512 kb and '9'
// for bravo's 1024 kb, and the names match in any case.
const QString News = QStringLiteral("News\r\nMessage Length Remailer Stats\r\nalpha      512 kb\r\nbravo     1024 kb\r\n");

// Parses bytes as a Cypherpunk page that was not aborted; the capability lines are read unless the
// caller passes false.
ParsedStats cpunk(const QByteArray &bytes, bool capabilities = true)
{
    return parseStatsText(decodeText(bytes), StatsPass::Cypherpunk, false, capabilities, News);
}

// A linear search by name. On a miss it records a non-fatal failure and returns a static empty
// row, so the caller's field checks fail rather than read a dangling reference.
const RemailerRow &rowNamed(const ParsedStats &p, const char *name)
{
    for (const RemailerRow &r : p.rows)
        if (r.name == QLatin1String(name))
            return r;
    static RemailerRow none;
    ADD_FAILURE() << "no row " << name;
    return none;
}
} // namespace

TEST(StatsParse, CypherpunkPageRowsColumnsAndCapabilities)
{
    // The same page as a file (LF), by finger (CR LF) and served as HTML.
    const QByteArray text = statsFixture("cpunk.txt");
    QByteArray crlf = text;
    crlf.replace("\n", "\r\n");
    // The same expectations hold for LF, CR LF and HTML input, so line ends and HTML wrapping must
    // not change any column.
    for (const QByteArray &bytes : {text, crlf, statsFixture("cpunk.html")}) {
        const ParsedStats p = cpunk(bytes);
        ASSERT_EQ(p.outcome, ParsedStats::Outcome::Table);
        EXPECT_EQ(p.headerLine, QStringLiteral("Last update: Sat 12 Dec 2026 20:00:01 GMT"));
        ASSERT_EQ(p.rows.size(), 4);
        // The four capability lines give the option letters and caps for the four rows.
        EXPECT_EQ(p.capabilityLines.size(), 4);
        const RemailerRow &alpha = rowNamed(p, "alpha");
        EXPECT_EQ(alpha.history, QStringLiteral("333323133333"));
        EXPECT_EQ(alpha.latency, QStringLiteral(" 1:59")); // with a colon: kept as cut
        EXPECT_EQ(alpha.uptime, QStringLiteral(" 99"));
        EXPECT_EQ(alpha.address, QStringLiteral("alpha@example.org"));
        EXPECT_EQ(alpha.options, QStringLiteral("DLC EM5"));
        const RemailerRow &bravo = rowNamed(p, "bravo");
        EXPECT_EQ(bravo.history, QStringLiteral(".123456?...."));
        EXPECT_EQ(bravo.latency, QStringLiteral("  :39")); // "   39" is minutes
        EXPECT_EQ(bravo.uptime, QStringLiteral("100"));
        EXPECT_EQ(bravo.options, QStringLiteral(" L PER9"));
        const RemailerRow &charlie = rowNamed(p, "charlie10c");
        EXPECT_EQ(charlie.latency, QStringLiteral("  :07"));
        // A row without capability words still gets its seven-character options field, here all
        // blank except "X".
        EXPECT_EQ(charlie.options, QStringLiteral("     X "));
        EXPECT_EQ(charlie.address, QStringLiteral("charlie@anon.example.com"));
        EXPECT_EQ(rowNamed(p, "delta").caps, QStringLiteral(" mix klen1000"));
    }
}

TEST(StatsParse, PagesWithoutATable)
{
    struct Case {
        const char *what;
        QByteArray text;
        StatsPass pass;
        bool aborted;
        ParsedStats::Outcome outcome;
        const char *messageStart;
    };
    // The first case expects the message to end its quoted text with "Sorry.", so the paragraph
    // after the first line does not reach it.
    const QByteArray longLine(170, 'x');
    const Case cases[] = {
        {"no block at all, first paragraph follows", "Sorry.\n" + longLine + "\n\nlater text\n" + longLine,
         StatsPass::Cypherpunk, false, ParsedStats::Outcome::NoStatistics,
         "<<<No statistics found.>>>\r\n\r\nSorry.\r\n"},
        {"an aborted fetch", "partial", StatsPass::Cypherpunk, true, ParsedStats::Outcome::NoStatistics,
         "<<<Connection aborted.>>>\r\n\r\n"},
        {"a Mixmaster page read for Cypherpunk", statsFixture("mix.txt"), StatsPass::Cypherpunk, false,
         ParsedStats::Outcome::NoStatistics, "<<<No Cypherpunk statistics found.>>>\r\n\r\n"},
        {"a Cypherpunk page read for Mixmaster", statsFixture("cpunk.txt"), StatsPass::Mixmaster, false,
         ParsedStats::Outcome::NoStatistics, "<<<No Mixmaster statistics found.>>>\r\n\r\n"},
        {"the header word must be lower case", "Last update: x\nREMAILER history latency uptime\n---\nrow\n",
         StatsPass::Cypherpunk, false, ParsedStats::Outcome::NoStatistics, "<<<No Cypherpunk statistics"},
        {"version 2 layout", statsFixture("stats_v2.txt"), StatsPass::Cypherpunk, false,
         ParsedStats::Outcome::NoStatistics, "<<<No statistics found.>>>\r\n\r\nStats-Version: 2.0\r\n"},
        {"an HTTP error body", statsFixture("http_404.html"), StatsPass::Cypherpunk, false,
         ParsedStats::Outcome::NoStatistics, "<<<No statistics found.>>>"},
        {"columns missing", "LAST UPDATE: now\nremailer address\n----\nalpha a@b\n", StatsPass::Cypherpunk, false,
         ParsedStats::Outcome::FormatUnknown,
         "<<<Format not recognized>>>\r\n\r\n\r\nLAST UPDATE: now\r\nremailer address\r\n"},
        {"nothing after the rule", "Last update: now\nremailer  email address" + QByteArray(24, ' ') +
                                       "history  latency  uptime\n-----",
         StatsPass::Cypherpunk, false, ParsedStats::Outcome::FormatUnknown, "<<<Format not recognized>>>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The aborted flag takes priority: "partial" gives "Connection aborted." without any
        // search for a block.
        const ParsedStats p = parseStatsText(decodeText(c.text), c.pass, c.aborted, true, News);
        EXPECT_EQ(p.outcome, c.outcome);
        EXPECT_TRUE(p.message.startsWith(QLatin1String(c.messageStart))) << p.message.toStdString();
        EXPECT_TRUE(p.rows.isEmpty());
    }
}

TEST(StatsParse, TableEndsAtTheEmptyLineOrPreAndHoldsAtMost101Rows)
{
    const QByteArray head = "last update: now\nremailer  email address" + QByteArray(24, ' ') +
                            "history  latency  uptime\n----\n";
    const QByteArray row = "alpha    alpha@example.org                ++++++++++++  1:00:00  99.00%\n";
    // Begins directly with its "Last update: " line, in any case.
    ParsedStats p = cpunk(head + row + "</PRE>\n" + row, false);
    EXPECT_EQ(p.outcome, ParsedStats::Outcome::Table);
    EXPECT_EQ(p.rows.size(), 1);
    EXPECT_TRUE(p.rows[0].options.isEmpty()); // no capability line
    // 101 rows are accepted; one more turns the whole page into TooManyRows.
    p = cpunk(head + row.repeated(101), false);
    EXPECT_EQ(p.rows.size(), 101);
    p = cpunk(head + row.repeated(102), false);
    EXPECT_EQ(p.outcome, ParsedStats::Outcome::TooManyRows);
    // An empty table is a table.
    p = cpunk(head + "\n", false);
    EXPECT_EQ(p.outcome, ParsedStats::Outcome::Table);
    EXPECT_TRUE(p.rows.isEmpty());
}

TEST(StatsParse, Conversions)
{
    // In this example the eight input characters map one-to-one onto ".123456?" ('z' becomes '?'),
    // and the history is filled out to twelve with dots.
    EXPECT_EQ(convertHistory(QStringLiteral(" #*+-._z")), QStringLiteral(".123456?...."));
    // A latency without a colon is minutes, written as "  :MM" with two digits. Non-digits give
    // ":00", and a value with a colon is returned as given.
    EXPECT_EQ(convertLatency(QStringLiteral("    7")), QStringLiteral("  :07"));
    EXPECT_EQ(convertLatency(QStringLiteral("   45")), QStringLiteral("  :45"));
    EXPECT_EQ(convertLatency(QStringLiteral("  x  ")), QStringLiteral("  :00"));
    EXPECT_EQ(convertLatency(QStringLiteral("12:3")), QStringLiteral("12:3"));
    const QString all = QStringLiteral("cpunk mix remix remix2 latent ek");
    EXPECT_EQ(optionLetters(all, QStringLiteral("alpha"), News), QStringLiteral(" L  EX5"));
    // "zulu" is not in the size section, so the last letter is a blank while D, C and P still come
    // from "middle cut post".
    EXPECT_EQ(optionLetters(QStringLiteral("middle cut post"), QStringLiteral("zulu"), News),
              QStringLiteral("D CP   "));
    EXPECT_EQ(sizeDigit(QStringLiteral("BRAVO"), News), u'9');
    EXPECT_EQ(sizeDigit(QStringLiteral("alpha"), QStringLiteral("alpha 512")), u' '); // no section
}

TEST(StatsParse, PageTable)
{
    ParsedStats p;
    p.headerLine = QStringLiteral("Last update: now");
    p.rows = {{QStringLiteral("nickname"), {}, QStringLiteral("36335..43321"), QStringLiteral(" 1:38"),
               QStringLiteral(" 95"), QStringLiteral("DLCPEM9"), {}},
              {QStringLiteral("averyveryverylongname"), {}, QStringLiteral("111111111111"), QStringLiteral("  :05"),
               QStringLiteral("100"), {}, {}}};
    // Names get a capital first letter and are cut to 14 characters: "averyveryverylongname"
    // becomes "Averyveryveryl". Uptime gains "%", the rule matches the 47-character header, and
    // the table ends with two extra CR LF.
    EXPECT_EQ(statsPageTable(p, StatsPass::Cypherpunk, true),
              QStringLiteral("Last update: now\r\n"
                             "Remailer      History       Latency  Up Options\r\n"
                             "-----------------------------------------------\r\n"
                             "Nickname      36335..43321   1:38   95% DLCPEM9\r\n"
                             "Averyveryveryl111111111111    :05  100%\r\n"
                             "\r\n\r\n"));
    p.rows.clear();
    // The Mixmaster layout has no Options column, so the header and rule are 39 characters wide;
    // the Mixmaster word replaces "Remailer" in the header.
    EXPECT_EQ(statsPageTable(p, StatsPass::Mixmaster, false),
              QStringLiteral("Last update: now\r\nMixmaster     History       Latency  Up\r\n") + QString(39, u'-') +
                  QStringLiteral("\r\n\r\n\r\n"));
}

TEST(StatsParse, NamesAndAddressesFromTheNetworkAreChecked)
{
    for (const char *good : {"alpha", "a", "x-y_z.9", "ABCDEFGHIJKLMNOPQRST"})
        EXPECT_TRUE(isValidRemailerName(QLatin1String(good))) << good;
    // The rejected names test the length limit (21 letters against 20 accepted), spaces, brackets,
    // slash, semicolon and a non-ASCII letter.
    for (const char *bad : {"", "a)(b", "a b", "ABCDEFGHIJKLMNOPQRSTU", "a/b", "-;x", "\xc3\xa9"})
        EXPECT_FALSE(isValidRemailerName(QString::fromUtf8(bad))) << bad;
    for (const char *good : {"a@b", "alpha@example.org", "x+y@mail.example"})
        EXPECT_TRUE(isValidRemailerAddress(QLatin1String(good))) << good;
    // The rejected addresses cover a missing or second "@", spaces, comments, angle brackets,
    // lists, quotes, separators, backslashes, control characters and square brackets.
    for (const char *bad : {"", "ab", "a@b@c", "x@y (z)", "<a@b>", "a@b,c@d", "a\"@b", "a@b;c", "a@b:c", "a\\@b",
                            "a@b\tc", "a@b\x01", "[a]@b"})
        EXPECT_FALSE(isValidRemailerAddress(QLatin1String(bad))) << bad;
}

TEST(StatsSections, HeadingsInAnyCase)
{
    const QString cpunkPage =
        QStringLiteral("Updated: x\r\n\r\nFINGER:a@b\r\nrows\r\nhttp://c/d\r\nrows\r\nhttp://e\r\n");
    const QString notes = QStringLiteral("top\r\n==========\r\nfirst\r\n==========\r\nsecond\r\n");
    const QString info = QStringLiteral("x\r\nACTIVE MRV REMAILER LIST:\r\ny\r\nRemailer Options and Addresses:\r\n");
    // Web sources over TLS are headings as well, whatever kind comes first.
    const QString tlsPage =
        QStringLiteral("Updated: x\r\n\r\nHTTPS://a/b\r\nrows\r\nhttps://c\r\nrows\r\nhttp://e\r\n");
    struct Case {
        QString text;
        int page, index;
        qsizetype expected; // 1-based, 0 = none
    } cases[] = {
        {cpunkPage, 0, 1, cpunkPage.indexOf(QStringLiteral("http://c")) + 1},
        {cpunkPage, 1, 2, cpunkPage.indexOf(QStringLiteral("http://e")) + 1},
        {QStringLiteral("Updated\r\nhttp://only\r\n"), 0, 1, 0},
        {tlsPage, 0, 1, tlsPage.indexOf(QStringLiteral("https://c")) + 1},
        {tlsPage, 1, 2, tlsPage.indexOf(QStringLiteral("http://e")) + 1},
        {QStringLiteral("Updated\r\nhttps://only\r\n"), 1, 1, 0},
        {info, 2, 1, info.indexOf(QStringLiteral("ACTIVE")) + 1},
        {info, 2, 2, info.indexOf(QStringLiteral("Remailer Options")) + 1},
        {info, 3, 1, 0},
        {QStringLiteral("mrv problem reports\r\n"), 4, 1, 1},
        {QStringLiteral("x\r\nMessage Length Remailer Stats"), 4, 2, 4},
        {notes, 5, 1, notes.indexOf(QStringLiteral("first")) + 1},
        {notes, 5, 2, notes.indexOf(QStringLiteral("second")) + 1},
        {QStringLiteral("no rules"), 5, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sectionPosition(c.text, c.page, c.index), c.expected) << c.page << " " << c.index;
    // The search ignores case. The first "x" is the "X" at position 2, and the second is at
    // position 4.
    EXPECT_EQ(ScrollToSection(QStringLiteral("aXbxc"), QStringLiteral("x"), 2, QString()), 4);
    // The second term "x" also counts, so its match "X" at 2 comes before "y" at 4.
    EXPECT_EQ(ScrollToSection(QStringLiteral("aXbyc"), QStringLiteral("y"), 1, QStringLiteral("x")), 2);
}
