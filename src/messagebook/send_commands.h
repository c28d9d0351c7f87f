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

} // namespace morvel
