// The mail message files a book run leaves: the header file <base>.bk0 and
// the body, either <base>.bk1 or the parts <base>.1 .. <base>.N. One reader
// serves the book window's sender, the queue list, the queue details and
// the queue sender; the only thing written here is the "---Sent" stamp.
#pragma once

#include "result.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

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

// The part files of every message in one folder, from one listing of it: a
// pass that deletes many messages (the queue's send pass, clearing the
// queue) looks each one's parts up here instead of listing the folder again.
class MailPartIndex {
public:
    explicit MailPartIndex(const QString &folder);
    const QString &folder() const { return folder_; }
    // The part files of base (a path in the folder) as listed, in the
    // order of their numbers.
    QStringList parts(const QString &base) const;
    // Whether the listing holds the numbered parts of base, a message of
    // count parts (none for one part, whose body is .bk1): a message whose
    // parts are missing from it was written after the listing.
    bool holdsParts(const QString &base, int count) const;
    // How many folder listings the indexes of this process have made.
    static int listings();

private:
    QString folder_;
    QHash<QString, QList<std::pair<int, QString>>> parts_; // by base name, sorted
};

// Deletes <base>.bk0 first, then <base>.bk1 and the part files; stops at the
// first file that cannot be deleted. With an index the parts are those it
// listed, else the folder is listed for them.
Result deleteMailFiles(const QString &base, const MailPartIndex *index = nullptr);

} // namespace morvel
