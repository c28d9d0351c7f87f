// The fully populated sample profile.
#include "profile_sample.h"

namespace morvel::test {

// Each field gets a value that differs from its neighbours, so a round trip that drops or swaps a
// field changes what is read back.
void fillSampleProfile(SharedState &s)
{
    s.AppVersion = QStringLiteral("1.3.6");
    s.ProgramDir = QStringLiteral("/opt/morvel");
    // n starts at -3 and rises by 150 for every position value, across all the position arrays in
    // this order. The first value is 147, the second 297, and no two are equal.
    qint32 n = -3;
    for (auto *pos : {&s.PosAddr, &s.PosQueue, &s.PosStat, &s.PosKeys, &s.PosView, &s.PosNBook})
        for (qint32 &v : *pos)
            v = (n += 150);
    for (auto *pos : {&s.PosNyms, &s.PosMsgOpt})
        for (qint32 &v : *pos)
            v = (n += 150);
    for (auto &window : s.PosMBook)
        for (qint32 &v : window)
            v = (n += 150);

    // Every third setting (indices 0, 3, ..., 18) is "True". The others are paths that carry the
    // index and a non-ASCII letter.
    for (int i = 0; i < 19; ++i)
        s.Settings[i] = i % 3 == 0 ? QStringLiteral("True") : QStringLiteral("/srv/m\u00f6rvel/setting%1").arg(i);
    s.IntSettings[0] = 1;
    for (int p = 0; p < 5; ++p)
        for (int c = 0; c < 5; ++c)
            s.SMTPServers[p][c] = QStringLiteral("smtp %1.%2 \u20ac").arg(p).arg(c);
    s.ActiveSMTP = 2;
    for (int a = 0; a < 5; ++a)
        for (int c = 0; c < 7; ++c)
            s.POPAccounts[a][c] = QStringLiteral("pop %1.%2").arg(a).arg(c);

    // List 0 is filled in full, indices 0 through 100, which is 101 entries.
    for (int j = 0; j <= 100; ++j)
        s.MsgLists[0][j] = QStringLiteral("full list entry %1").arg(j);
    // List l gets l % 4 entries, starting at index 0. For example, list 1 gets one entry, list 3
    // gets three, and list 4 gets none.
    for (int l = 1; l <= 40; ++l)
        for (int j = 0; j < l % 4; ++j)
            s.MsgLists[l][j] = QStringLiteral("list %1 entry %2").arg(l).arg(j);
    s.MsgLists[40][0].clear();

    for (int i = 0; i <= 30; ++i)
        s.Options[i] = QStringLiteral("option %1").arg(i);
    s.Options[50] = QStringLiteral("Regards,\r\n  Zo\u00eb\r\n-- sent through remailers");
    for (int i = 0; i <= 4; ++i)
        s.AutoOpts[i] = QString::number(90 + i);
    s.AutoOpts[5] = QStringLiteral("badmailer\r\nworse");
    s.AutoOpts[6] = QStringLiteral("define one\r\n\r\ndefine three");
    s.StatsDate = QDateTime(QDate(2026, 12, 9), QTime(15, 4, 5));
    s.RetText[0] = QStringLiteral("first\r\nsecond");
    for (int i = 1; i <= 7; ++i)
        s.RetText[i] = QStringLiteral("/srv/ret%1").arg(i);
    // The bytes are i*13, so they run from 0 up to 247 at i = 19 and stay within quint8.
    for (int i = 0; i < 20; ++i)
        s.RetCheck[i] = static_cast<quint8>(i * 13);
    s.NymOptions[0] = QStringLiteral("nyms.pgp");
    s.NymOptions[2] = QStringLiteral("1");

    // Only rows 0, 5 and 9 are filled, which leaves empty nym rows between them.
    for (int row : {0, 5, 9}) {
        s.NymTable[row][0] = QStringLiteral("nym%1@nym.example.net").arg(row);
        s.NymTable[row][1] = QStringLiteral("secret %1").arg(row);
        s.NymTable[row][2] = QStringLiteral("0x%1").arg(row + 1000);
        s.NymTable[row][3] = QStringLiteral("/books/nym%1").arg(row);
        s.NymTable[row][4] = QStringLiteral("True");
        s.NymTable[row][5] = QStringLiteral("False");
        s.NymTable[row][6] = QStringLiteral("True");
        s.NymConvPass[row][0] = QStringLiteral("conv a %1\r\nconv b").arg(row);
        s.NymConvPass[row][1] = QStringLiteral("prior %1").arg(row);
    }
    for (int a = 0; a < 5; ++a) {
        s.Aliases[a][0] = QStringLiteral("alias%1").arg(a);
        s.Aliases[a][1] = QStringLiteral("alias%1@example.org").arg(a);
    }
    for (int i = 0; i <= 1000; ++i)
        s.AddressList[i] = QStringLiteral("person%1@example.org").arg(i);

    s.KeyRingName = QStringLiteral("pubring.pgp");
    s.KeyListDate = QDateTime(QDate(2026, 12, 8), QTime(9, 30, 0));
    // k is printed as eight zero-padded hex digits, so k = 10 gives "0000000a". The 40 lines match
    // the KeyLineCount below.
    for (int k = 0; k < 40; ++k)
        s.KeyLines.append(QStringLiteral("pub  1024/%1 1998/05/01 Nym %2").arg(k, 8, 16, QChar(u'0')).arg(k));
    s.KeyLineCount = 40;
}

void addDialogPitfalls(SharedState &s)
{
    // "/srv/mörvel" is 11 characters long. Adding "/inbox" 18 times brings it to 119, the first
    // length of at least 114. Adding "/Posts" makes 125, which left(120) cuts to exactly 120.
    QString inbox = QStringLiteral("/srv/m\u00f6rvel");
    while (inbox.size() < 114)
        inbox += QStringLiteral("/inbox");
    s.RetText[1] = (inbox + QStringLiteral("/Posts")).left(120);
    for (int p = 0; p < 5; ++p) {
        // Each header ends in two blanks, which must survive the dialogs.
        s.SMTPServers[p][4] = QStringLiteral("X-Comment: na\u00efve %1  ").arg(p);
        // An interval in bounds: a bound value ("30") is stored without the
        // blank and would take it on the next Update.
        s.POPAccounts[p][5] = QStringLiteral(" %1").arg(15 * (p + 1));
    }
    s.Options[50] = QStringLiteral("Regards,\r\n\r\n-- Zo\u00eb\r\n");
    // Each row listed here gets 100 entries, indices 0 to 99.
    for (int row : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 21, 24, 25, 26})
        for (int j = 0; j < 100; ++j)
            s.MsgLists[row][j] = QStringLiteral("row %1 entr\u00e9e %2").arg(row).arg(j);
    // This gives 101 aliases, indices 0 through 100.
    for (int a = 0; a <= 100; ++a) {
        s.Aliases[a][0] = QStringLiteral("alias%1").arg(a);
        s.Aliases[a][1] = QStringLiteral("alias%1@\u00e9xample.org").arg(a);
    }
    // The leading blank is part of the value that the dialogs must keep.
    s.Settings[16] = QStringLiteral(" 4");
    s.AutoOpts[6] = QStringLiteral("one\r\n\r\nthr\u00e9e");
}

} // namespace morvel::test
