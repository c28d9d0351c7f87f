// Quoting and line wrapping of message text, and the parts of a received
// message that a reply reads: the header block, the body and one header's
// value. Pure functions over strings with CR LF line ends.
#pragma once

#include <QString>

namespace morvel {

// Any mix of CR LF, lone CR and lone LF becomes CR LF (text from other
// programs' clipboards usually has LF alone).
QString withCrLf(const QString &text);

struct MessageParts {
    QString header; // CR LF, the lines before the first empty line, CR LF
    QString body;   // everything after that empty line
};
// The header block and body of a message that holds "From: " (exact case);
// both empty when it holds none. A message with no empty line after its
// "From: " has an empty body.
MessageParts cutMessage(const QString &source);

// The value of the header line Name (with its colon and blank, such as
// "Reply-To: ") in a header block: found in any case, only at a line start;
// "" when absent. Not trimmed; at most 1000 characters counted from Name.
QString GetHeaderField(const QString &header, const QString &name);

// Paste As Quote: every line of text with the prefix in front, lines over
// 78 characters broken at their last blank within the limit (words longer
// than that cut into pieces of 78); every line ends with CR LF. "" for "".
QString quoteText(const QString &text, const QString &prefix);
// Split Lines: the same without a prefix, keeping lines of up to 79
// characters and cutting words into pieces of 79.
QString splitLongLines(const QString &text);

} // namespace morvel
