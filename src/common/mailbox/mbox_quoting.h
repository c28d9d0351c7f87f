// The one rule every message file in a mail folder follows (mboxrd): an
// entry opens with a "From " envelope line, and a body line that matches
// ">*From " gets one more ">" when written and loses one when read, so that
// no body line is ever taken for the start of another entry. Every writer
// and reader of mailbox entries goes through these helpers.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace morvel {

// "From <address> Www Mmm d hh:mm:ss yyyy" and CR LF.
QByteArray envelopeLine(const QString &address, const QDateTime &when);

// Quotes text that arrives in pieces of any size: the state of a line start
// that may still become ">*From " is carried from one piece to the next.
// NUL and character 26 become blanks on the way (the folders are text).
class MboxrdQuoter {
public:
    // The piece as it goes into the file.
    QByteArray quote(const QByteArray &piece);
    // What is held back at the end of the text.
    QByteArray finish();
    // Back to the start of a text.
    void reset();

private:
    bool lineStart_ = true;
    QByteArray held_; // a line start that may still become ">*From "
};

// A whole text quoted at once.
QByteArray mboxrdQuote(const QByteArray &text);
// A whole body read back: one ">" taken off each line that matches ">+From ".
QByteArray mboxrdUnquote(const QByteArray &text);
// An entry without its opening "From " envelope line: the message itself.
QByteArray withoutEnvelopeLine(const QByteArray &entry);

} // namespace morvel
