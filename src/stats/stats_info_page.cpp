// The Info page of a statistics update.
#include "stats_info_page.h"

#include "date_forms.h"

namespace morvel {

// Builds the first line of a rebuilt page from the date and time forms of date_forms, with two
// blanks between them; statsInfoPage starts its page with this same line.
QString statsUpdatedLine(const QDateTime &updated)
{
    return QStringLiteral("Updated: ") + longDate(updated.date()) + QStringLiteral("  ") + longTime(updated.time());
}

// Assembles the page in a fixed order: the updated line, the fixed legend, activeList, three line
// breaks and the options heading, then capabilityLines. No line end is added after activeList or
// capabilityLines, so they must carry their own CR LF ends. An empty one leaves its heading
// followed directly by what comes next.
QString statsInfoPage(const QDateTime &updated, const QString &activeList, const QString &capabilityLines)
{
    QString page = statsUpdatedLine(updated) + QStringLiteral("\r\n");
    // The legend uses CR LF line ends throughout, as the page files do. Its last line is the same
    // heading text that sectionPosition searches for on page 2, so renaming it there moves that
    // section button.
    page += QStringLiteral(
    "\r\n"
    "Remailer Statistics Interpretation:\r\n"
    "\r\n"
    "Example:\r\n"
    "Remailer      History       Latency  Up Options\r\n"
    "Nickname      36335..43321   1:38   95% DLCPEM9\r\n"
    "\r\n"
    "History shows the result of a test message for each of the last twelve days.\r\n"
    "\r\n"
    "History Key:\r\n"
    "  1 - response in less than 5 minutes\r\n"
    "  2 - response in less than 1 hour\r\n"
    "  3 - response in less than 4 hours\r\n"
    "  4 - response in less than 24 hours\r\n"
    "  5 - response in less than 2 days\r\n"
    "  6 - response in more than 2 days\r\n"
    "  . - response not received\r\n"
    "\r\n"
    "Latency indicates the average response time in HH:MM format.\r\n"
    "\r\n"
    "Up indicates the percentage of time the remailer has been operational.\r\n"
    "\r\n"
    "Options indicate the type of remailer and what it supports. (CPunk only)\r\n"
    "\r\n"
    "Options Key:\r\n"
    "  D - a middleman style remailer\r\n"
    "  L - supports the Latent-Time header\r\n"
    "  C - supports the Cutmarks header\r\n"
    "  P - supports posting to usenet via Post-To and\r\n"
    "      Anon-Post-To headers\r\n"
    "  E - supports the Encrypt-Key header\r\n"
    "  M - supports Mixmaster messages\r\n"
    "  R - supports Mixmaster messages and performs Remix\r\n"
    "      on CPunk messages\r\n"
    "  X - supports Mixmaster messages and supports\r\n"
    "      Remix-To headers\r\n"
    "  # - the digit (0-9), if any, indicates the maximum\r\n"
    "      tested message size for this remailer.  For\r\n"
    "      example, 5 indicates it accepts messages of at\r\n"
    "      least 500K.  A 0 indicates a maximum less than\r\n"
    "      100K.  A 9 indicates 900K or more.\r\n"
    "\r\n"
    "\r\n"
    "Active MRV Remailer List:\r\n"
    );
    // Inserted as given, with no check or conversion of its line ends.
    page += activeList;
    page += QStringLiteral(
    "\r\n"
    "\r\n"
    "\r\n"
    "Remailer Options and Addresses:\r\n"
    "\r\n"
    );
    // The closing heading matches the one sectionPosition uses for the other page 2 button; the
    // capability lines follow it directly.
    return page + capabilityLines;
}

} // namespace morvel
