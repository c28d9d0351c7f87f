// Text file rules: line ends, the UTF-8 / Windows-1252 decode pair, atomic
// save, number text and the fixed date forms.
#include "date_forms.h"
#include "file_lookup.h"
#include "temp_folder.h"
#include "text_codec.h"
#include "text_file.h"
#include "vb_number.h"
#include "writer_child_limit.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace morvel;

TEST(TextFile, SplitsAtEveryLineEnd)
{
    // CR LF, LF and CR each end one line. A final line end adds no empty line, and empty text
    // gives no lines at all.
    struct Case {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}}, // LF then CR is two line ends
        {"\r\n", {""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(TextFile, DecodesUtf8ElseWindows1252)
{
    // Valid UTF-8 is decoded as UTF-8, and only other bytes fall back to Windows-1252.
    EXPECT_EQ(decodeText("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    // 0x80 is the euro sign and 0x93/0x94 curly quotes in Windows-1252.
    EXPECT_EQ(decodeText("\x80 \x93q\x94 \xe9"), QStringLiteral("\u20ac \u201cq\u201d \u00e9"));
    // encodeText writes UTF-8, so the euro sign takes three bytes, not the single Windows-1252
    // byte.
    EXPECT_EQ(encodeText(QStringLiteral("\u20ac")), QByteArray("\xe2\x82\xac"));
}

TEST(TextFile, WritesCrLfAndReadsBackByteForByte)
{
    test::TempFolder dir;
    // Each line() call adds one line ending in CR LF, and line() with no argument adds an empty
    // line. Non-ASCII text is written as UTF-8.
    const QByteArray bytes = CrLfWriter().line(QStringLiteral("MRV_USERDATA")).line().line(QStringLiteral("\u00e9")).bytes();
    EXPECT_EQ(bytes, QByteArray("MRV_USERDATA\r\n\r\n\xc3\xa9\r\n"));
    ASSERT_TRUE(saveAtomically(dir.file("x.txt"), bytes).success);
    const auto lines = readTextLines(dir.file("x.txt"));
    // readTextLines gives an empty result when the read fails, so the result is checked before it
    // is used.
    ASSERT_TRUE(lines);
    // Writing the lines that were read back gives identical bytes, so reading removes exactly the
    // CR LF ends and nothing more.
    EXPECT_EQ(CrLfWriter().lines(*lines).bytes(), bytes);
}

TEST(TextFile, FailedSaveLeavesOldFile)
{
    test::TempFolder dir;
    dir.write("keep.txt", "old");
    // The target's folder does not exist, so the save must fail with a message and leave the other
    // file untouched.
    const Result r = saveAtomically(dir.file("missing/keep.txt"), "new");
    EXPECT_FALSE(r.success);
    EXPECT_FALSE(r.errorString.isEmpty());
    EXPECT_EQ(dir.read("keep.txt"), QByteArray("old"));

    // A write cut short by a full disk or a size limit is a failure too,
    // never a cut file in place of the old one.
    {
        // The size limit applies only inside this block, so the read below is not affected by it.
        test::FileSizeLimit limit(1024);
        EXPECT_FALSE(saveAtomically(dir.file("keep.txt"), QByteArray(5000, 'x')).success);
    }
    EXPECT_EQ(dir.read("keep.txt"), QByteArray("old"));
}

TEST(TextFile, Windows1252GoesBackToItsBytes)
{
    QByteArray all;
    // Covers all 256 byte values, including those with no Windows-1252 character, and each must
    // come back as the same byte.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(encodeWindows1252(decodeWindows1252(all)), all);
    // The euro sign has a Windows-1252 byte and goes back to 0x80. A character with none becomes
    // '?'.
    EXPECT_EQ(encodeWindows1252(QStringLiteral("\u20ac \u4e00")), QByteArray("\x80 ?"));
}

TEST(TextFile, PrivateSaveLeavesTheFileOwnerOnly)
{
    test::TempFolder d;
    d.write("Secret.MRV", "old");
    // The file starts out readable by group and others. The private save must leave it readable
    // and writable by the owner only, with the same mask as in the registry test.
    QFile::setPermissions(d.file("Secret.MRV"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                   QFile::ReadOther);
    ASSERT_TRUE(savePrivateAtomically(d.file("Secret.MRV"), "new"));
    EXPECT_EQ(d.read("Secret.MRV"), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(d.file("Secret.MRV")).toInt() & 0x7077, 0x6000); // rw for the owner alone
}

TEST(TextFile, LineCursorStopsSilentlyAtTheEnd)
{
    LineCursor c({QStringLiteral("a")});
    EXPECT_EQ(c.next(), QStringLiteral("a"));
    EXPECT_TRUE(c.atEnd());
    // Reading past the end returns an empty string instead of failing.
    EXPECT_EQ(c.next(), QString());
}

TEST(VbNumber, StrAndVal)
{
    // A value that is not negative gets a leading space in place of a sign, and a fraction has no
    // leading zero. vbFileNumber pads with a space on both sides.
    EXPECT_EQ(vbStr(5), QStringLiteral(" 5"));
    EXPECT_EQ(vbStr(-5), QStringLiteral("-5"));
    EXPECT_EQ(vbStr(0), QStringLiteral(" 0"));
    EXPECT_EQ(vbStr(0.5), QStringLiteral(" .5"));
    EXPECT_EQ(vbFileNumber(12), QStringLiteral(" 12 "));

    // vbVal drops spaces anywhere ("1 2 3" gives 123) and stops at the first character that is not
    // part of a number ("12abc" gives 12). It reads &H as hex and accepts an exponent. Text that
    // is not a number, including "True" and a lone "-", gives 0.
    struct Case {
        const char *text;
        double value;
    } cases[] = {
        {" 12 ", 12}, {"-3", -3}, {"1 2 3", 123}, {"12abc", 12}, {"abc", 0}, {"", 0},
        {"&H1F", 31}, {"2.5", 2.5}, {"1e3", 1000}, {" 1 ", 1}, {"True", 0}, {"-", 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(vbVal(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(DateForms, UsEnglishWhateverTheLocale)
{
    // A German default locale shows that the fixed forms ignore it. The last line puts the C
    // locale back so later tests are not affected.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime t(QDate(2026, 12, 9), QTime(22, 15, 30));
    // The medium date is a two-digit day, an English month abbreviation and a two-digit year. The
    // times use a 12-hour clock with AM/PM, and the short date has no leading zeros.
    EXPECT_EQ(mediumDate(t.date()), QStringLiteral("09-Dec-26"));
    EXPECT_EQ(mediumTime(t.time()), QStringLiteral("10:15 PM"));
    EXPECT_EQ(longTime(t.time()), QStringLiteral("10:15:30 PM"));
    EXPECT_EQ(shortDate(t.date()), QStringLiteral("12/9/2026"));
    EXPECT_EQ(longDate(t.date()), QStringLiteral("Wednesday, December 9, 2026"));
    EXPECT_EQ(generalDate(t), QStringLiteral("12/9/2026 10:15:30 PM"));
    // The general form parses back to the same moment, to the second.
    EXPECT_EQ(parseDateText(generalDate(t)), t);
    EXPECT_EQ(parseDateText(QStringLiteral("09-Dec-26")).date(), t.date());
    EXPECT_FALSE(parseDateText(QStringLiteral("not a date")).isValid());
    QLocale::setDefault(QLocale::c());
}

TEST(FileLookup, IgnoresLetterCase)
{
    test::TempFolder dir;
    dir.write("INBOX", "x");
    dir.write("a.tag", "");
    dir.write("B.TAG", "");
    dir.write("c.RUN", "");
    EXPECT_EQ(findNoCase(dir.path(), "Inbox"), dir.file("INBOX"));
    // A name with no match comes back joined to the folder, spelled as it was given.
    EXPECT_EQ(findNoCase(dir.path(), "Missing"), dir.file("Missing"));
    // "*.TAG" matches a.tag and B.TAG but not c.RUN.
    EXPECT_EQ(matchNoCase(dir.path(), "*.TAG").size(), 2);
    // Only the last dot of the file name counts, so the dot in the folder "a.b" is ignored. The
    // base name keeps the folder part.
    EXPECT_EQ(fileExtension("/a.b/my.profile.MRV"), QStringLiteral("MRV"));
    EXPECT_EQ(fileBaseName("/a.b/my.profile.MRV"), QStringLiteral("/a.b/my.profile"));
    EXPECT_EQ(fileExtension("/a.b/noext"), QString());
    EXPECT_EQ(fileBaseName("/a.b/noext"), QStringLiteral("/a.b/noext"));
}
