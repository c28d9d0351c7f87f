// Filling the SMTP control's members for one message of the mail message
// files, shared by the book window's sender and the queue's send pass.
#pragma once

#include "mail_message_files.h"
#include "smtp_control.h"

namespace morvel {

// Action 4 (every header member emptied), then the header members and the
// other header lines of the header file.
void putMailHeaders(SmtpControl &smtp, const MailHeaderFile &mail);

// The date, an empty text, the profile's custom header line after the
// other headers (which then end without CR LF), and the sender: the
// address, or the name in double quotes and the address in "<" and ">".
void putProfileFields(SmtpControl &smtp, int profile);

} // namespace morvel
