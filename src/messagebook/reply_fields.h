// What a reply takes from the header block of the message it answers: the
// address to answer, the name for the attribution line, the subject, the
// newsgroups and the references. Pure functions; the book window writes the
// results into its boxes.
#pragma once

#include <QString>
#include <optional>

namespace morvel {

struct ReplyFields {
    QString to;             // Reply-To, else the decoded Author-Address when asked for, else From
    QString attribution;    // "On <date>  <from> wrote:" and CR LF
    QString subject;        // "Re: " in front unless "Re:" is there already
    // Followup-To, else Newsgroups, without blanks; nullopt when the message
    // has neither (a Newsgroups row left from before is emptied then).
    std::optional<QString> newsgroups;
    // The References row: its value, or nullopt when the message names no
    // identifier (a References row left from before is emptied then).
    std::optional<QString> references;
};

// shortReferences: the book goes through Mixmaster with no From, whose
// header lines are short: the references keep 67 characters, else 243.
ReplyFields replyFields(const QString &header, bool shortReferences);

// The References value: the message's References (or In-Reply-To) and
// its Message-Id, cut at the front to `keep` characters with no
// identifier left cut in half there.
std::optional<QString> replyReferences(const QString &header, int keep);

} // namespace morvel
