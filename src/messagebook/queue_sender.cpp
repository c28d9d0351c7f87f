// SendQueue: the pass over the queue table, its two error traps and its
// restart rule; Abort; deleting a queued message's files.
#include "queue_sender.h"

#include "date_forms.h"
#include "dialogs.h"
#include "mail_message_files.h"
#include "mail_queue_files.h"
#include "send_to_unix.h"
#include "shared_state.h"
#include "smtp_mail_fields.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QDate>
#include <QFileInfo>
#include <QPointer>
#include <QTime>

namespace morvel {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Caption = QStringLiteral("Mail Queue");
const QString InvalidHeader = QStringLiteral("Error: Invalid mail header file");
const QString FilesMissing = QStringLiteral("Error: Mail message files missing.");

// Counts in texts carry one leading blank.
QString count(int n)
{
    return vbStr(n);
}

} // namespace

// While the pass runs it may be left for good: the window unloaded (its
// unload aborted the pass) or gone with the sender. Nothing of a sender
// that has gone is read, not even its members.
bool QueueSender::gone(const QPointer<QueueSender> &self)
{
    return !self || self->host_.unloaded();
}

void DeleteMailFiles(const MailQueue &queue, const QString &fileName, const MailPartIndex *index)
{
    const Result r = deleteQueuedMail(queue.folder + u'/' + ParsePath(fileName, 2), index);
    if (!r)
        MsgBox(QStringLiteral("An error occurred deleting mail.") + CrLf + r.errorString, vbCritical,
               QStringLiteral("Mail Delete Error"));
}

QString ShortDateStamp()
{
    return shortDate(QDate::currentDate()).replace(u'/', u'-');
}

QueueSender::QueueSender(MailQueue &queue, SmtpControl &smtp, QueueSendHost &host, QObject *parent)
    : QObject(parent), q_(queue), smtp_(smtp), host_(host)
{
}

void QueueSender::log(const QString &text)
{
    q_.QueueLog += text;
}

void QueueSender::markRow(int row, const QString &state, const QString &remark)
{
    QueueRow &r = q_.row(row);
    r.state = state;
    r.remark = remark;
    host_.updateListLine(row);
}

const MailPartIndex *QueueSender::partIndex(const QString &base, int parts)
{
    if (!partIndex_ || partIndex_->folder() != q_.folder || !partIndex_->holdsParts(base, parts))
        partIndex_ = std::make_unique<MailPartIndex>(q_.folder);
    return partIndex_.get();
}

void QueueSender::abort()
{
    SharedState &s = shared();
    if (s.QueueSending) {
        s.QueueSending = false;
        host_.setStatus(QStringLiteral("Send aborted by user."));
    } else {
        host_.setStatus(QStringLiteral("Not connected."));
    }
    if (!q_.UnixMode) {
        smtp_.setAction(SmtpControl::Interrupt);
        smtp_.setAction(SmtpControl::Disconnect);
        smtp_.setWinsockLoaded(false);
    }
}

void QueueSender::endOfPassControls()
{
    host_.setCaption(Caption);
    host_.setClearEnabled(true);
    host_.setAbortEnabled(false);
    q_.SendingRow = -1;
}

void QueueSender::SendQueue()
{
    SharedState &s = shared();
    QPointer<QueueSender> self(this);
    const int profile = qBound(0, s.ActiveSMTP, 4);
    q_.SendingRow = 0;
    sentCount_ = 0;
    errorCount_ = 0;
    unixNames_.reset();
    bool connected = false;
    for (;;) {
        const auto &p = s.SMTPServers[profile];
        if (p[0].isEmpty() || p[2].isEmpty()) {
            MsgBox(QStringLiteral("You must configure an active SMTP server in User Profile") + CrLf +
                       QStringLiteral("before sending mail."),
                   vbCritical, QStringLiteral("Send Mail Error"));
            if (gone(self))
                return;
            q_.SendingRow = -1;
            // A restart has changed the controls and holds a connection.
            if (connected) {
                if (!q_.UnixMode)
                    smtp_.setAction(SmtpControl::Disconnect);
                if (!gone(self))
                    endOfPassControls();
            }
            return;
        }
        // A server field that is a folder path means Unix mailbox output.
        q_.UnixMode = p[2].startsWith(u'/');
        if (!q_.UnixMode && !q_.anythingToSend()) {
            q_.SendingRow = -1;
            smtp_.setAction(SmtpControl::Disconnect);
            return;
        }
        const int limit = q_.QueueCount;
        // Each run over the rows lists the folder afresh (at its first
        // delete): a restart's messages were queued after the last listing.
        partIndex_.reset();
        host_.setClearEnabled(false);
        host_.setAbortEnabled(true);
        host_.selectLogLine();
        if (!connected && !q_.UnixMode) {
            if (!smtp_.WinsockLoaded())
                smtp_.setWinsockLoaded(true);
            host_.letEventsRun();
            if (gone(self))
                return;
            smtp_.setAction(SmtpControl::Disconnect);
            if (gone(self))
                return;
            s.QueueSending = true;
            const QString status = QStringLiteral("Connecting to ") + p[2] +
                                   (p[3].isEmpty() ? QString() : QStringLiteral("   (") + p[3] + u')');
            host_.setStatus(status);
            log(QString(27, u'=') + CrLf + status + CrLf + CrLf);
            host_.refreshDetails();
            // The server as the profile writes it: the control resolves the
            // name itself and checks the certificate against it.
            smtp_.MailServer = p[2];
            const bool ok = smtp_.setAction(SmtpControl::Connect);
            if (gone(self))
                return;
            if (!ok) {
                smtpTrap(-1, smtp_.ErrorText());
                return;
            }
            connected = true;
        }
        if (q_.UnixMode)
            log(QString(27, u'=') + CrLf + QStringLiteral("Sending to UNIX path ") + p[2] + CrLf + CrLf);

        for (int i = 0; i < limit; ++i) {
            q_.SendingRow = i;
            const QueueRow &r = q_.row(i);
            if (r.file.isEmpty() || r.state == QueueState::Sent)
                continue;
            q_.cutLog();
            log(QString(38, u'-') + CrLf + QStringLiteral("Preparing: ") + CrLf + r.state + QStringLiteral("     ") +
                ParsePath(r.file, 2) + CrLf + QStringLiteral("Created ") + r.created + CrLf + r.book + CrLf +
                r.remark + CrLf);
            host_.refreshDetails();
            const Next next = q_.UnixMode ? sendRowToUnix(i, profile) : sendRowOverSmtp(i, profile);
            if (next == Next::Stop)
                return;
        }

        host_.setStatus(count(sentCount_) + QStringLiteral(" messages sent."));
        if (errorCount_ > 0) {
            MsgBox(count(errorCount_) + QStringLiteral(" errors occurred sending mail.") + CrLf, vbCritical,
                   QStringLiteral("Send Mail Error"));
            if (gone(self))
                return;
        }
        errorCount_ = 0;
        // Mail queued during the pass goes out on the same connection.
        if (host_.sendTicked() && q_.QueueCount > limit) {
            connected = true;
            continue;
        }
        if (!q_.UnixMode) {
            // The message is out whatever the goodbye brings: a failing QUIT
            // marks no row.
            smtp_.setAction(SmtpControl::Disconnect);
            if (gone(self))
                return;
        }
        endOfPassControls();
        return;
    }
}

QueueSender::Next QueueSender::sendRowToUnix(int row, int profile)
{
    const SharedState &s = shared();
    const auto &p = s.SMTPServers[profile];
    const QString base = q_.messageBase(row);
    // What the mailbox writer would pass over in silence is an error here,
    // so that no message counts as written when nothing was.
    MailHeaderFile mail;
    const Result read = readMailHeaderFile(q_.folder + u'/' + q_.row(row).file, mail);
    QString result;
    if (read && mail.valid && mail.multiPart < 0) {
        markRow(row, QueueState::Error, InvalidHeader);
        log(InvalidHeader + CrLf + CrLf);
        host_.refreshDetails();
        return Next::Row;
    }
    if (read && mail.valid) {
        for (int k = 1; k <= qMax(1, mail.multiPart) && result.isEmpty(); ++k)
            if (!QFileInfo(mail.multiPart == 0 ? base + QStringLiteral(".bk1") : base + u'.' + QString::number(k))
                     .isFile())
                result = FilesMissing;
    }
    if (result.isEmpty()) {
        const QString folder = StripSlash(p[2]);
        if (!unixNames_ || unixNames_->folder() != folder)
            unixNames_ = std::make_unique<NewMessageNames>(unixMailboxNames(folder));
        result = SendToUnix(base, p[2], p[0], unixNames_.get());
    }
    if (!result.isEmpty()) {
        markRow(row, QueueState::Error, result);
        log(result + CrLf + CrLf);
        ++errorCount_;
        host_.refreshDetails();
        return Next::Row;
    }
    const QString file = q_.row(row).file;
    markRow(row, QueueState::Sent,
            QStringLiteral("Sent UNIX: ") + shortTime(QTime::currentTime()) + QStringLiteral("  ") + ShortDateStamp());
    log(QStringLiteral("Sent UNIX successfully.") + CrLf + CrLf);
    host_.refreshDetails();
    QPointer<QueueSender> self(this);
    DeleteMailFiles(q_, file, partIndex(base, mail.valid ? mail.parts : 1));
    if (gone(self))
        return Next::Stop;
    q_.row(row).file.clear();
    ++sentCount_;
    return Next::Row;
}

QueueSender::Next QueueSender::sendRowOverSmtp(int row, int profile)
{
    SharedState &s = shared();
    QPointer<QueueSender> self(this);
    const QString base = q_.messageBase(row);
    MailHeaderFile mail;
    const Result read = readMailHeaderFile(q_.folder + u'/' + q_.row(row).file, mail);
    if (!read) {
        generalTrap(row, read.errorString);
        return Next::Stop;
    }
    // A negative part count cannot be sent: like a file that is no header.
    if (!mail.valid || mail.multiPart < 0) {
        markRow(row, QueueState::Error, InvalidHeader);
        log(InvalidHeader + CrLf + CrLf);
        host_.refreshDetails();
        return Next::Row;
    }
    q_.row(row).state = QueueState::Sending;
    host_.updateListLine(row);
    putMailHeaders(smtp_, mail);
    log(mail.headerLines.isEmpty() ? QString() : mail.headerLines.join(CrLf) + CrLf);
    host_.refreshDetails();

    const int parts = mail.parts;
    bool missing = false;
    for (int k = 1; k <= parts; ++k) {
        if (QFileInfo(mailBodyPath(base, parts, k)).isFile())
            continue;
        markRow(row, QueueState::Error, FilesMissing);
        log(FilesMissing + CrLf + CrLf);
        host_.refreshDetails();
        missing = true;
    }
    if (missing) {
        ++errorCount_;
        return Next::Row;
    }

    log(CrLf + QStringLiteral("Sending... "));
    host_.refreshDetails();
    putProfileFields(smtp_, profile);
    s.QueueSending = true;
    const QString number = count(sentCount_ + 1);
    host_.setStatus(QStringLiteral("Sending message") + number + QStringLiteral("..."));
    host_.setCaption(Caption + QStringLiteral(" [Sending message") + number + u']');

    // Parts that an earlier pass got accepted are not sent again.
    for (int k = sentPartCount(base) + 1; k <= parts; ++k) {
        smtp_.AttachedFile = mailBodyPath(base, parts, k);
        const bool ok = smtp_.setAction(SmtpControl::Send);
        if (ok && k < parts) {
            // Should the record fail, going on still sends each part once
            // unless a later part fails too.
            (void)recordSentParts(base, k);
        }
        if (gone(self)) {
            // The window went meanwhile; a message the server took still
            // leaves the queue, so that no later pass sends it again.
            if (ok && k == parts)
                (void)deleteQueuedMail(base);
            return Next::Stop;
        }
        if (!ok) {
            smtpTrap(row, smtp_.ErrorText());
            return Next::Stop;
        }
        // Abort came with the server's acceptance of a part that is not
        // the last: the part is recorded; the rest waits for the next pass.
        if (k < parts && !s.QueueSending) {
            smtpTrap(row, QString());
            return Next::Stop;
        }
    }
    // The server took the last part: the message is sent, whatever else
    // happened meanwhile (an Abort that came with the reply is handled
    // after this). The files go at once, header first.
    const bool aborted = !s.QueueSending;
    const Result deleted = deleteQueuedMail(base, partIndex(base, parts));
    s.QueueSending = false;
    markRow(row, QueueState::Sent,
            QStringLiteral("Sent: ") + shortTime(QTime::currentTime()) + QStringLiteral("  ") + ShortDateStamp());
    log(QStringLiteral("Sent successfully.") + CrLf + CrLf);
    host_.refreshDetails();
    if (!deleted) {
        MsgBox(QStringLiteral("An error occurred deleting mail.") + CrLf + deleted.errorString, vbCritical,
               QStringLiteral("Mail Delete Error"));
        if (gone(self))
            return Next::Stop;
    }
    q_.row(row).file.clear();
    ++sentCount_;
    if (aborted) {
        // The pass ends as an abort does, leaving this row sent.
        smtpTrap(-1, QString());
        return Next::Stop;
    }
    return Next::Row;
}

// A failure of the connection or of a send, or the interrupt of Abort. A
// failure outside a row (connecting) marks no row.
void QueueSender::smtpTrap(int row, const QString &error)
{
    SharedState &s = shared();
    QPointer<QueueSender> self(this);
    QString remark;
    if (s.QueueSending) {
        remark = QStringLiteral("Error: ") + error;
        ++errorCount_;
        if (row >= 0) {
            q_.row(row).remark = remark;
            q_.row(row).state = QueueState::Error;
        }
    } else {
        remark = QStringLiteral("Send aborted by user");
        if (row >= 0) {
            q_.row(row).remark = remark;
            q_.row(row).state = QueueState::Queued;
        }
    }
    if (errorCount_ > 0) {
        MsgBox(QStringLiteral("An error occurred sending mail.") + CrLf + error, vbCritical,
               QStringLiteral("Send Mail Error"));
        if (gone(self))
            return;
    }
    if (row >= 0)
        host_.updateListLine(row);
    log(remark + CrLf + CrLf);
    host_.refreshDetails();
    host_.setStatus(remark);
    host_.setCaption(Caption);
    host_.untickSend();
    host_.setClearEnabled(true);
    host_.setAbortEnabled(false);
    q_.SendingRow = -1;
    if (!q_.UnixMode) {
        smtp_.setAction(SmtpControl::Interrupt);
        host_.letEventsRun();
        if (gone(self))
            return;
        smtp_.setWinsockLoaded(false);
    }
}

// Any other failure of the pass (a header file that cannot be read).
void QueueSender::generalTrap(int row, const QString &error)
{
    QPointer<QueueSender> self(this);
    MsgBox(QStringLiteral("An error occurred preparing mail.") + CrLf + error, vbCritical,
           QStringLiteral("Mail Error"));
    if (gone(self))
        return;
    if (row >= 0) {
        q_.row(row).state = QueueState::Queued;
        host_.updateListLine(row);
    }
    log(QStringLiteral("Error: ") + error + CrLf + CrLf);
    host_.refreshDetails();
    host_.setClearEnabled(true);
    host_.setAbortEnabled(false);
    q_.SendingRow = -1;
    host_.setCaption(Caption);
    host_.untickSend();
    host_.setStatus(count(sentCount_) + QStringLiteral(" messages sent."));
    if (!q_.UnixMode) {
        smtp_.setAction(SmtpControl::Disconnect);
        if (gone(self))
            return;
        smtp_.setWinsockLoaded(false);
    }
}

} // namespace morvel
