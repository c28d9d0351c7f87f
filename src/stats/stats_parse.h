// Reading a remailer statistics page: the "Last update: " block with its
// column header, rule and rows, the "$remailer{" capability lines, the
// option letters and the size digit, and the text that the page of the
// statistics window shows for one source. Text in, rows and page text out.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace morvel {

// One row of a statistics table.
struct RemailerRow {
    QString name;
    QString address;
    QString history; // 12 characters: 1 to 6, "." or "?"
    QString latency; // 5 characters
    QString uptime;  // up to 3 characters
    QString options; // 7 characters when a capability line named the row
    QString caps;    // the raw capability text
};

// The most rows a table may have; one more is an error.
inline constexpr int MaxRemailerRows = 101;

enum class StatsPass { Cypherpunk = 0, Mixmaster = 1 };

struct ParsedStats {
    enum class Outcome {
        NoStatistics,     // no "Last update: " block (or the wrong kind)
        FormatUnknown,    // a block whose columns were not found
        Table,            // a table was read (it may have no rows)
        TooManyRows,      // more rows than the table holds
    };
    Outcome outcome = Outcome::NoStatistics;
    QString headerLine;           // the "Last update: " line
    QList<RemailerRow> rows;
    QStringList capabilityLines;  // "$remailer{" lines, as found
    QString message;              // what the page shows in place of a table
};

// Reads one source's text. aborted tells that the web fetch of the source
// was aborted; capabilities asks for the "$remailer{" lines (the first
// Cypherpunk source); newsPage is the news page, for the size digits.
ParsedStats parseStatsText(QString text, StatsPass pass, bool aborted, bool capabilities, const QString &newsPage);

// A saved statistics page with DOS line ends: its text holds CR LF and a
// "Last update: " line.
bool isSavedStatsPage(const QByteArray &bytes);

// A history as it is stored: each of the 12 places of the source's symbols
// " #*+-._" becomes ".123456"; anything else "?".
QString convertHistory(const QString &history);
// A latency without ":" is minutes: "  :MM".
QString convertLatency(const QString &latency);
// The seven option letters of a capability text and a remailer's name.
QString optionLetters(const QString &caps, const QString &name, const QString &newsPage);
// The size digit of a remailer from the news page's "Message Length
// Remailer Stats" section, or a blank.
QChar sizeDigit(const QString &name, const QString &newsPage);

// The table as the page shows it, from the header line to the empty lines
// after the rows.
QString statsPageTable(const ParsedStats &parsed, StatsPass pass, bool withOptions);

// Checks on what the network hands over: a name of 1 to 20 letters, digits,
// "-", "_" and "."; an address with one "@" and no blank, control character
// or any of <>()[]",;:\ .
bool isValidRemailerName(const QString &name);
bool isValidRemailerAddress(const QString &address);

} // namespace morvel
