// The mail message files a book run leaves: the header file <base>.bk0 and
// the body, either <base>.bk1 or the parts <base>.1 .. <base>.N. One reader
// serves the book window's sender, the queue list, the queue details and
// the queue sender; the only thing written here is the "---Sent" stamp.
#pragma once

#include "result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace morvel {

inline const QString MailHeaderMagic = QStringLiteral("MRV_MAILHEADER");

struct MailHeaderFile {
    bool valid = false;     // the first line is MRV_MAILHEADER
    QString createdLine;    // line 5 as written ("Created ...")
    QString bookName;       // the line after "---Book"
    int parts = 1;          // "---MultiPart"; 0, no number or no section: 1
    int multiPart = 0;      // the "---MultiPart" value as written (whole part), 0 without one
    QString sendTo, cc, bcc, replyTo, subject;
    QString otherHeaders;   // every other header line, each followed by CR LF
    QStringList headerLines; // the "---Headers" block as written
    QString sentLine;       // the last "---Sent" value, empty when never sent

    // The text after "Created " when line 5 begins with it.
    QString createdDate() const;
    // The value of the header line that begins "To: ", for the queue list.
    QString toLine;
};

// Reads path; a failure when it cannot be opened.
// A file whose first line is not MRV_MAILHEADER reads as valid == false.
Result readMailHeaderFile(const QString &path, MailHeaderFile &out);

// <base>.bk0, <base>.bk1 and <base>.<i>.
QString mailHeaderPath(const QString &base);
QString mailBodyPath(const QString &base, int parts, int part);

// Appends the four lines of the "---Sent" stamp (two empty lines, "---Sent",
// medium date, two blanks, long time) to the header file.
Result appendSentStamp(const QString &headerPath, const QDateTime &now);
QString sentStampText(const QDateTime &now);

// The part files <base>.<number> that exist (only all-digit endings, so a
// "Letter.1st.txt" or "Letter.1.bak" beside the book is no part), in the
// order of their numbers.
QStringList mailPartFiles(const QString &base);

// Deletes <base>.bk0 first, then <base>.bk1 and the part files; stops at the
// first file that cannot be deleted.
Result deleteMailFiles(const QString &base);

} // namespace morvel
