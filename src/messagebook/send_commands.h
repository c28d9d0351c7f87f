// The rules behind the book window's send commands: the Book menu's list of
// SMTP profiles and whether a book needs a run before it can be sent.
#pragma once

#include "shared_state.h"

#include <QString>
#include <array>

namespace morvel {

struct SmtpMenuEntry {
    QString caption;
    bool checked = false;
    bool enabled = false;
};

// The five profile entries as the Book menu shows them when it opens.
std::array<SmtpMenuEntry, 5> smtpMenuEntries(const SharedState &s);

// What the rule reads of a book window.
struct BookRunNeeds {
    int remailerCount = 1; // ListCount of the chain, its blank line included
    int attachCount = 1;
    QString from, encrypt, sign, archiveEncrypt;
};

// No remailer, no attachment, no nym sender, no encryption or signing:
// the composer text is sent as it is.
bool bookNeedsNoRun(const BookRunNeeds &book);

// The From of mail sent through a profile: the address, or the name in
// double quotes followed by the address in angle brackets.
QString smtpSender(const QString &address, const QString &name);

// A profile's server field that names a local folder: Unix mailbox output.
bool isLocalFolderServer(const QString &server);

// The extra headers of a message sent without a run: each header pair that
// has both a name (its trailing blanks dropped) and a value, the free
// header text when it holds more than blanks, then the profile's custom
// header; lines joined by CR LF, with no line end after the last.
QString plainOtherHeaders(const std::array<QString, 2> &names, const std::array<QString, 2> &values,
                          const QString &freeHeaders, const QString &customHeader);

} // namespace morvel
