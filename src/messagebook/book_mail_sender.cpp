// SendBookMail: the checks, the question, the SMTP session part by part, the
// "---Sent" stamp and the clean-up, and the Unix mailbox case.
#include "book_mail_sender.h"

#include "dialogs.h"
#include "mail_message_files.h"
#include "mail_queue_files.h"
#include "send_commands.h"
#include "send_to_unix.h"
#include "shared_state.h"
#include "smtp_mail_fields.h"
#include "text_helpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

namespace morvel {

namespace {

const QString CrLf = QStringLiteral("\r\n");

void letEventsRun()
{
    QCoreApplication::processEvents();
}

} // namespace

BookMailSender::BookMailSender(BookSendHost &host, QObject *parent) : QObject(parent), host_(host) {}

BookMailSender::~BookMailSender()
{
    // The window went while its mail went out: the statistics window may
    // fetch again.
    if (sendActive_ || running_)
        shared().BookSending[host_.bookSlot() & 1] = false;
}

void BookMailSender::setSendActive(bool on)
{
    sendActive_ = on;
    host_.noteSendActive(on);
}

bool BookMailSender::abortSend()
{
    if (!sendActive_)
        return false;
    setSendActive(false);
    host_.setBookBusy(true);
    host_.showStatus(QStringLiteral("Send aborted by user."));
    SMTP1.setAction(SmtpControl::Interrupt);
    SMTP1.setAction(SmtpControl::ClearHeaders);
    // A connection that no Action holds says QUIT and waits for the reply:
    // the window may go meanwhile.
    QPointer<BookMailSender> self(this);
    SMTP1.setAction(SmtpControl::Disconnect);
    if (self)
        SMTP1.setWinsockLoaded(false);
    return true;
}

void BookMailSender::terminateSend()
{
    const int slot = host_.bookSlot() & 1;
    if (!abortSend())
        return;
    // A send that the closing window ended leaves the statistics window
    // free to fetch, whether the window goes or stays.
    shared().BookSending[slot] = false;
}

void BookMailSender::SendBookMail(int serverIndex)
{
    if (running_ || serverIndex < 0 || serverIndex > 4)
        return;
    SharedState &s = shared();
    const int slot = host_.bookSlot() & 1;
    const bool deleteMail = host_.deleteMailChecked();
    const QString bookFile = s.BookPaths[slot];
    if (host_.mailPath().isEmpty())
        host_.setMailPath(ParsePath(bookFile, 0));
    host_.setMailPath(StripSlash(host_.mailPath()));
    if (host_.workPath().trimmed().isEmpty())
        host_.setWorkPath(s.Settings[2]);
    if (host_.workPath().trimmed().isEmpty())
        host_.setWorkPath(s.ProgramDir);
    const QString mailPath = host_.mailPath();
    const QString bookName = ParsePath(bookFile, 2);
    const QString base = mailPath + u'/' + bookName;
    const QString headerPath = mailHeaderPath(base);
    auto stop = [&] {
        host_.setSendAfterRun(false);
        host_.setBookBusy(true);
    };

    if (!QFile::exists(headerPath)) {
        MsgBox(QStringLiteral("Mail message files for %1 were not found in %2mailpath %3").arg(bookFile, CrLf, mailPath),
               vbCritical, QStringLiteral("Send Mail Error"));
        stop();
        return;
    }
    const QString server = s.SMTPServers[serverIndex][2];
    // A server field that is a folder path means Unix mailbox output.
    if (isLocalFolderServer(server)) {
        sendToUnixFolder(base, bookName, serverIndex, deleteMail);
        return;
    }
    if (s.RetrievalRunning) {
        MsgBox(QStringLiteral("Cannot initiate sending while retrieving mail."), vbCritical,
               QStringLiteral("Unable to Send"));
        // The mail files stay for a later send: no replay book yet, which
        // would overwrite them with its own run.
        stop();
        return;
    }
    MailHeaderFile mail;
    const Result read = readMailHeaderFile(headerPath, mail);
    if (!read || !mail.valid) {
        MsgBox(QStringLiteral("File %1 is not a valid mail header file.").arg(headerPath), vbCritical,
               QStringLiteral("Format Not Compatible"));
        stop();
        return;
    }
    const QString address = s.SMTPServers[serverIndex][0];
    const QString nickname = s.SMTPServers[serverIndex][3];
    if (address.isEmpty() || server.isEmpty()) {
        MsgBox(QStringLiteral("You must configure an SMTP server in User Profile%1before sending mail.").arg(CrLf),
               vbCritical, QStringLiteral("Send Mail Error"));
        stop();
        return;
    }
    // A send that follows a run makes the replay book once the mail is out.
    const bool replayAfter = host_.sendAfterRun() && host_.replayChecked();
    if (host_.sendAfterRun())
        host_.setSendAfterRun(false);
    else
        host_.setBookBusy(false);
    host_.enableEditingWhileSending();

    putMailHeaders(SMTP1, mail);

    const int parts = mail.parts;
    for (int i = 1; i <= parts; ++i) {
        if (QFile::exists(mailBodyPath(base, parts, i)))
            continue;
        if (parts == 1)
            MsgBox(QStringLiteral("Mail message files for %1 were not found in %2mailpath %3")
                       .arg(bookFile, CrLf, ParsePath(base, 0)),
                   vbCritical, QStringLiteral("Send Mail Error"));
        else
            MsgBox(QStringLiteral("One or more mail message files for %1 are missing from %2mailpath %3")
                       .arg(bookFile, CrLf, mailPath),
                   vbCritical, QStringLiteral("Send Mail Error"));
        stop();
        return;
    }

    QString note;
    if (!host_.runSinceOpen())
        note += QStringLiteral("You have not run this message book since opening it.") + CrLf;
    if (!mail.sentLine.isEmpty())
        note += QStringLiteral("You last sent this message ") + mail.sentLine + CrLf;
    if (!note.isEmpty() &&
        MsgBox(note + QStringLiteral("(Mail Message ") + mail.createdLine + u')' + CrLf + QStringLiteral("Send message?"),
               vbOKCancel + vbQuestion, QStringLiteral("Mail Message Created Previously")) == vbCancel) {
        host_.setBookBusy(true);
        return;
    }

    putProfileFields(SMTP1, serverIndex);

    QPointer<BookMailSender> self(this);
    running_ = true;
    if (!SMTP1.WinsockLoaded())
        SMTP1.setWinsockLoaded(true);
    letEventsRun();
    if (!self)
        return;
    SMTP1.setAction(SmtpControl::Disconnect);
    if (!self)
        return;

    setSendActive(true);
    s.BookSending[slot] = true;
    host_.showStatus(QStringLiteral("Connecting to ") + server +
                     (nickname.isEmpty() ? QString() : QStringLiteral("   (") + nickname + u')'));
    // The server as the profile writes it: the control resolves the name
    // itself and checks the certificate against it.
    SMTP1.MailServer = server;
    if (!sessionStep(SmtpControl::Connect, bookName, self))
        return;
    host_.setSendingCaption(QStringLiteral(" [Sending mail ") + bookName + u']');
    // Parts that an earlier send got accepted are not sent again.
    const int done = sentPartCount(base);
    for (int i = done < parts ? done + 1 : 1; i <= parts; ++i) {
        SMTP1.AttachedFile = mailBodyPath(base, parts, i);
        QString status = QStringLiteral("Sending email message ") + bookName;
        if (parts > 1)
            status += QStringLiteral(", part %1 of %2").arg(i).arg(parts);
        status += QStringLiteral("  (") + mail.createdLine + u')';
        if (!mail.sentLine.isEmpty())
            status += QStringLiteral("   (Last sent ") + mail.sentLine + u')';
        host_.showStatus(status + QStringLiteral("    (Click Here to Abort)"));
        if (!sessionStep(SmtpControl::Send, bookName, self))
            return;
        if (i < parts) {
            // Should the record fail, a later send repeats this part.
            (void)recordSentParts(base, i);
            // An abort that came with the part's acceptance: the rest waits.
            if (!sendActive_) {
                sendFailed(bookName, QString());
                return;
            }
        }
    }
    if (!endSession(self))
        return;
    QString status = QStringLiteral("Message ") + bookName + QStringLiteral(" sent successfully.   (") +
                     mail.createdLine + u')';
    host_.setSendingCaption(QString());
    if (!mail.sentLine.isEmpty())
        status += QStringLiteral("   (Last sent ") + mail.sentLine + u')';
    if (replayAfter)
        host_.prepareReplayBook();
    finishSent(base, deleteMail, status);
}

bool BookMailSender::sessionStep(int action, const QString &bookName, const QPointer<BookMailSender> &self)
{
    if (SMTP1.setAction(action))
        return true;
    if (self)
        sendFailed(bookName, SMTP1.ErrorText());
    return false;
}

bool BookMailSender::endSession(const QPointer<BookMailSender> &self)
{
    SMTP1.setAction(SmtpControl::Disconnect);
    if (!self)
        return false;
    setSendActive(false);
    shared().BookSending[host_.bookSlot() & 1] = false;
    running_ = false;
    return true;
}

// An error of the connection or of a part: the files stay in place, unstamped.
// The message box and the events let run may close the window, and the
// sender with it: nothing of either is touched after that.
void BookMailSender::sendFailed(const QString &bookName, const QString &error)
{
    QPointer<BookMailSender> self(this);
    const int slot = host_.bookSlot() & 1;
    if (sendActive_) {
        host_.showStatus(QStringLiteral("An error occurred sending message ") + bookName + QStringLiteral("  --  ") +
                         error);
        MsgBox(QStringLiteral("An error occurred sending message ") + bookName + CrLf + error, vbCritical,
               QStringLiteral("Send Mail Error"));
        if (!self)
            return; // the sender's end freed the statistics window
        host_.setBookBusy(true);
        setSendActive(false);
    }
    shared().BookSending[slot] = false;
    running_ = false;
    host_.setSendingCaption(QString());
    SMTP1.setAction(SmtpControl::Interrupt);
    letEventsRun();
    if (self)
        SMTP1.setWinsockLoaded(false);
}

// Stamps the header file, deletes the files when asked, enables the window.
void BookMailSender::finishSent(const QString &base, bool deleteMail, const QString &status)
{
    QString text = status;
    // The whole message went out: a later send starts at its first part.
    (void)clearSentParts(base);
    const Result stamped = appendSentStamp(mailHeaderPath(base), QDateTime::currentDateTime());
    if (!stamped) {
        host_.showStatus(text);
        MsgBox(QStringLiteral("An error occurred preparing mail.") + CrLf + stamped.errorString, vbCritical,
               QStringLiteral("Mail Error"));
        host_.setBookBusy(true);
        return;
    }
    if (deleteMail) {
        (void)deleteMailFiles(base);
        text += QStringLiteral("   (Mail files deleted)");
        host_.refreshBookLists();
    }
    host_.showStatus(text);
    host_.setBookBusy(true);
}

void BookMailSender::sendToUnixFolder(const QString &base, const QString &bookName, int serverIndex, bool deleteMail)
{
    SharedState &s = shared();
    host_.showStatus(QStringLiteral("Sending message to UNIX..."));
    host_.setBookBusy(false);
    const QString error = SendToUnix(base, s.SMTPServers[serverIndex][2], s.SMTPServers[serverIndex][0]);
    if (!error.isEmpty()) {
        MsgBox(error, vbCritical, QStringLiteral("UNIX Send Error"));
        host_.setSendAfterRun(false);
        host_.setBookBusy(true);
        host_.showStatus(QStringLiteral("An error occurred sending message ") + bookName);
        return;
    }
    const QString status = QStringLiteral("Message sent successfully to UNIX.");
    host_.showStatus(status);
    host_.setSendAfterRun(false);
    if (host_.replayChecked())
        host_.prepareReplayBook();
    finishSent(base, deleteMail, status);
}

} // namespace morvel
