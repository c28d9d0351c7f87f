/*
 * Fills the SMTP control's members from a message's header file and from one profile.
 * putMailHeaders goes first, since it sets OtherHeaders, which putProfileFields then extends.
 */
#include "smtp_mail_fields.h"

#include "send_commands.h"
#include "shared_state.h"
#include "text_helpers.h"

namespace morvel {

void putMailHeaders(SmtpControl &smtp, const MailHeaderFile &mail)
{
    smtp.setAction(SmtpControl::ClearHeaders);
    smtp.SendTo = mail.sendTo;
    smtp.Cc = mail.cc;
    smtp.BCc = mail.bcc;
    smtp.ReplyTo = mail.replyTo;
    smtp.Subject = mail.subject;
    smtp.OtherHeaders = mail.otherHeaders;
}

void putProfileFields(SmtpControl &smtp, int profile)
{
    const auto &p = shared().SMTPServers[profile];
    const QString crLf = QStringLiteral("\r\n");
    smtp.MessageDate = MailDate();
    smtp.MessageText.clear();
    if (!p[4].isEmpty())
        smtp.OtherHeaders += p[4] + crLf;
    // Example: the headers "X: 1" plus CR LF and the custom header "Y: 2" give "X: 1", CR LF, "Y:
    // 2".
    if (smtp.OtherHeaders.endsWith(crLf))
        smtp.OtherHeaders.chop(2);
    smtp.From = smtpSender(p[0], p[1]);
}

} // namespace morvel
