// SendPlainMail: a book that needs no run goes to its recipients as it is,
// over the window's SMTP control; afterwards the book's old mail files go
// when it asks for that, and the archive copy is written.
#include "book_mail_sender.h"

#include "dialogs.h"
#include "folder_helpers.h"
#include "mail_message_files.h"
#include "send_commands.h"
#include "sent_archive.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QCoreApplication>
#include <QPointer>

namespace morvel {

namespace {
const QString CrLf = QStringLiteral("\r\n");
} // namespace

void BookMailSender::SendPlainMail(int serverIndex)
{
    // Returns silently while a send is running or when the index is outside the profile rows 0 to
    // 4.
    if (running_ || serverIndex < 0 || serverIndex > 4)
        return;
    SharedState &s = shared();
    // Masks the slot to 0 or 1, the two indices used for BookPaths and BookSending.
    const int slot = host_.bookSlot() & 1;
    const QString bookFile = s.BookPaths[slot];
    const QString bookName = ParsePath(bookFile, 2);
    const QString server = s.SMTPServers[serverIndex][2];

    // A local-folder server can only take queued mail, so nothing has changed yet when this
    // returns.
    if (isLocalFolderServer(server)) {
        MsgBox(QStringLiteral("Unable to send plain mail to UNIX.  You must queue the message."), vbCritical,
               QStringLiteral("Send To UNIX"));
        return;
    }
    if (host_.plainMail().to.isEmpty()) {
        MsgBox(QStringLiteral("The To header must contain an address."), vbCritical, QStringLiteral("Send Error"));
        return;
    }
    if (host_.mailPath().isEmpty())
        host_.setMailPath(ParsePath(bookFile, 0));
    host_.setMailPath(StripSlash(host_.mailPath()));
    // Both field 0 (with field 1, it gives the From address) and field 2 (the server) must be set.
    if (s.SMTPServers[serverIndex][0].isEmpty() || server.isEmpty()) {
        MsgBox(QStringLiteral("You must configure an SMTP server in User Profile%1before sending mail.").arg(CrLf),
               vbCritical, QStringLiteral("Send Mail Error"));
        return;
    }
    // When Options[1] is 1 the user must confirm; Cancel stops before the book is touched.
    if (vbValInt(s.Options[1]) == 1 &&
        MsgBox(QStringLiteral("You have selected no remailers.\r\nYour email address will be visible to the "
                              "recipient.\r\n"),
               vbOKCancel | vbExclamation, QStringLiteral("Zero Remailer Warning")) == vbCancel)
        return;
    if (s.RetrievalRunning) {
        MsgBox(QStringLiteral("Cannot initiate sending while retrieving mail."), vbCritical,
               QStringLiteral("Unable to Send"));
        return;
    }

    host_.splitLinesIfAsked();
    host_.setBookBusy(false);
    host_.enableEditingWhileSending();
    host_.showStatus(QStringLiteral("Writing ") + bookFile + QStringLiteral("..."));
    // The book is written first, so the copy taken next holds what was written.
    host_.writeOwnBook();
    const PlainMailFields book = host_.plainMail();

    // Message boxes, event processing and control actions can delete this sender, so self is
    // checked after each of them.
    QPointer<BookMailSender> self(this);
    // While running_ is set, any further call returns at the first check.
    running_ = true;
    if (!SMTP1.WinsockLoaded())
        SMTP1.setWinsockLoaded(true);
    QCoreApplication::processEvents();
    if (!self)
        return;
    // Drops any earlier session before the headers are cleared and set again.
    SMTP1.setAction(SmtpControl::Disconnect);
    if (!self)
        return;
    SMTP1.setAction(SmtpControl::ClearHeaders);
    SMTP1.SendTo = book.to;
    SMTP1.Cc = book.cc;
    SMTP1.BCc = book.bcc;
    SMTP1.Subject = book.subject;
    SMTP1.OtherHeaders = plainOtherHeaders(book.headerNames, book.headerValues, book.freeHeaders,
                                           s.SMTPServers[serverIndex][4]);
    // The date is set once here; finishPlainSend copies it and the other SMTP1 fields into the
    // archive entry, so the archive matches what was sent.
    SMTP1.MessageDate = MailDate();
    SMTP1.MessageText = book.text;
    // Plain mail carries no attached file, only the text.
    SMTP1.AttachedFile.clear();
    SMTP1.From = smtpSender(s.SMTPServers[serverIndex][0], s.SMTPServers[serverIndex][1]);

    setSendActive(true);
    s.BookSending[slot] = true;
    const QString nickname = s.SMTPServers[serverIndex][3];
    host_.showStatus(QStringLiteral("Connecting to ") + server +
                     (nickname.isEmpty() ? QString() : QStringLiteral("   (") + nickname + u')'));
    // The server as the profile writes it: the control resolves the name
    // itself and checks the certificate against it.
    SMTP1.MailServer = server;
    if (!sessionStep(SmtpControl::Connect, bookName, self))
        return;
    host_.showStatus(QStringLiteral("Sending email message ") + bookName + QStringLiteral("   (Click Here to Abort)"));
    host_.setSendingCaption(QStringLiteral(" [Sending mail ") + bookName + u']');
    // Short-circuit order: the session is ended only after the send step succeeds, and either
    // failing returns before the finishing steps.
    if (!sessionStep(SmtpControl::Send, bookName, self) || !endSession(self))
        return;
    finishPlainSend(book, bookName);
}

// Old mail files, the archive copy, and the window freed.
void BookMailSender::finishPlainSend(const PlainMailFields &book, const QString &bookName)
{
    SharedState &s = shared();
    const int slot = host_.bookSlot() & 1;
    // Status only grows: each later step appends its suffix to this text and shows it again.
    QString status = QStringLiteral("Message sent successfully.  (This message has no mail message files.)");
    host_.showStatus(status);
    host_.setSendingCaption(QString());
    // The suffix is added only when the mail files were actually deleted.
    if (host_.deleteMailChecked() && deleteMailFiles(host_.mailPath() + u'/' + bookName)) {
        status += QStringLiteral("   (Previous mail files deleted)");
        host_.showStatus(status);
    }

    QString target;
    // In folder mode the text before " (" is the folder, so "Sent (x)" gives "Sent". Modes 1 and 2
    // name a file, and any other mode gives no archive.
    if (book.archiveMode == 0)
        target = LeftOf(book.archiveFolder, QStringLiteral(" (")).trimmed();
    else if (book.archiveMode == 1 || book.archiveMode == 2)
        target = book.archiveFile;
    bool archive = !target.isEmpty();
    if (archive && book.archiveMode == 0) {
        target = StripSlash(target);
        archive = EnsureDir(target); // it has said why it could not
    }
    if (archive) {
        ArchiveEntry entry;
        entry.messageDate = SMTP1.MessageDate;
        entry.bookPath = s.BookPaths[slot];
        entry.bookName = bookName;
        entry.to = SMTP1.SendTo;
        entry.from = SMTP1.From;
        entry.cc = SMTP1.Cc;
        entry.bcc = SMTP1.BCc;
        entry.subject = SMTP1.Subject;
        entry.otherHeaders = SMTP1.OtherHeaders;
        // The text is stored as UTF-8 bytes.
        entry.text = SMTP1.MessageText.toUtf8();
        const Result written = writeArchiveEntry(static_cast<ArchiveMode>(book.archiveMode), target, entry,
                                                 QDateTime::currentDateTime());
        if (!written) {
            // An archive failure goes to the error path and returns before the book lists are
            // refreshed.
            plainSetupFailed(written.errorString);
            return;
        }
        status += QStringLiteral("   (Archive appended)");
        host_.showStatus(status);
    }
    host_.setBookBusy(true);
    host_.refreshBookLists();
}

// Any other failure after the window went busy.
void BookMailSender::plainSetupFailed(const QString &error)
{
    // The modal message box can run events that delete the sender, hence the check after it.
    QPointer<BookMailSender> self(this);
    MsgBox(QStringLiteral("An error occurred configuring mail.") + CrLf + error, vbCritical,
           QStringLiteral("Mail Error"));
    if (!self)
        return;
    host_.setBookBusy(true);
    // Interrupts any transfer, clears the headers, then disconnects, before the network layer is
    // unloaded.
    SMTP1.setAction(SmtpControl::Interrupt);
    SMTP1.setAction(SmtpControl::ClearHeaders);
    SMTP1.setAction(SmtpControl::Disconnect);
    if (!self)
        return;
    SMTP1.setWinsockLoaded(false);
    host_.setSendingCaption(QString());
}

} // namespace morvel
