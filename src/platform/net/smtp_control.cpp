// The SMTP control: session steps (RFC 5321), STARTTLS (RFC 3207), the
// nested wait and the reading of multi-line replies.
#include "smtp_control.h"

#include "server_address.h"
#include "smtp_message.h"

#include <QFile>
#include <QPointer>
#include <QSslSocket>

namespace morvel {

namespace {

// Shared by every control: the length in ms of one Timeout second, changed only through
// setSecondLengthMs.
int secondLengthMs = 1000;
// Only this port starts the session with TLS; on any other port TLS can only come later through
// STARTTLS.
quint16 implicitTlsPort = 465;

// The name we greet with. A remailer user's own host name stays private.
const QByteArray HelloName = "localhost";

bool isLastReplyLine(const QByteArray &line)
{
    // "ddd text" or "ddd" ends a reply; "ddd-text" continues it (RFC 5321 4.2.1).
    return line.size() < 4 || line.at(3) != '-';
}

QByteArray chomp(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

SmtpControl::SmtpControl(QObject *parent) : NestedWaitObject(parent) {}

SmtpControl::~SmtpControl()
{
    if (socket_) {
        // Detaching first means a disconnected signal that abort may emit does not reach
        // onReadyRead on an object being destroyed.
        socket_->disconnect(this);
        socket_->abort();
    }
}

void SmtpControl::setSecondLengthMs(int ms)
{
    // Zero or a negative value restores 1000.
    secondLengthMs = ms > 0 ? ms : 1000;
}

void SmtpControl::setImplicitTlsPort(quint16 port)
{
    implicitTlsPort = port ? port : 465;
}

void SmtpControl::setWinsockLoaded(bool on)
{
    // The connection is dropped before the flag is stored, so turning it off mid-Action ends the
    // connection that Action is using.
    if (!on)
        dropConnection();
    winsockLoaded_ = on;
}

bool SmtpControl::IsConnected() const
{
    // The socket state is checked as well, because the server may close the connection without
    // dropConnection having run.
    return socket_ && state_ != State::Closed && socket_->state() == QAbstractSocket::ConnectedState;
}

bool SmtpControl::fail(const QString &text)
{
    // Every error path ends here, and the false result lets callers write `return fail(...)`.
    errorText_ = text;
    emit LastError(text);
    return false;
}

void SmtpControl::dropConnection()
{
    state_ = State::Closed;
    encrypted_ = false;
    if (socket_) {
        // Signals are cut before abort, so the resulting disconnected does not re-enter
        // onReadyRead. The socket is then freed through deleteLater rather than at once.
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    // Emitted even with no socket, so that a nested wait re-checks its closed predicate and
    // returns.
    emit progressed(); // a wait in progress sees the connection gone
}

SmtpControl::Wait SmtpControl::waitUntil(const std::function<bool()> &done, int capSeconds)
{
    // Interrupt increments cancelGeneration_. Because the wait compares against the value at its
    // own start, only an interrupt after the wait began cancels it.
    const int generation = cancelGeneration_;
    // capSeconds can shorten the limit but never lengthen it. With Timeout 120, a cap of 5 gives 5
    // and a cap of 0 gives 120.
    const int seconds = capSeconds > 0 ? qMin(Timeout, capSeconds) : Timeout;
    // The whole answer, not only each piece of it, must come in time: a
    // server that drips a byte now and then meets the same limit.
    const int limitMs = qMax(1, seconds) * secondLengthMs;
    // With 120 seconds and a secondLengthMs of 1000 the limit is 120000 ms; qMax(1, …) keeps a
    // Timeout of 0 or less from producing a zero limit. The three predicates are done, cancelled
    // (the generation moved) and closed (the socket is gone or unconnected).
    return nestedWait(
        done, [this, generation] { return cancelGeneration_ != generation; },
        [this] { return !socket_ || socket_->state() == QAbstractSocket::UnconnectedState; }, limitMs, limitMs);
}

// reached: a connection was made; a server never reached did not lose one.
bool SmtpControl::failWait(Wait w, const QString &what, bool reached)
{
    // Timeout and Cancelled get their own messages. Closed falls through to the
    // lost-or-unreachable message below.
    switch (w) {
    case Wait::Destroyed:
        return false; // nothing of this object may be touched any more
    case Wait::Timeout:
        dropConnection();
        return fail(QStringLiteral("The mail server did not answer within %1 seconds (%2).").arg(Timeout).arg(what));
    case Wait::Cancelled:
        dropConnection();
        return fail(QStringLiteral("The operation was interrupted (%1).").arg(what));
    case Wait::Closed:
    case Wait::Done:
        break;
    }
    // The error string is read first, because dropConnection nulls socket_.
    const QString reason = socket_ ? socket_->errorString() : QString();
    dropConnection();
    const QString text = reached ? QStringLiteral("The connection to the mail server was lost (%1)%2")
                                 : QStringLiteral("The mail server could not be reached (%1)%2");
    // An empty reason gives "(what)."; otherwise it gives "(what): reason".
    return fail(text.arg(what, reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason));
}

void SmtpControl::onReadyRead()
{
    if (!socket_) {
        emit progressed();
        return;
    }
    // Past a limit nothing more is kept (only read and dropped, so that
    // the socket buffers nothing either): the wait fails the session.
    const QByteArray bytes = socket_->readAll();
    // Once overflow_ is set, arriving bytes are still read but dropped, so in_ stops growing.
    if (overflow_.isEmpty()) {
        in_.append(bytes);
        scanInput();
    }
    emit progressed();
}

void SmtpControl::clearInput()
{
    in_.clear();
    // Resetting overflow_ as well gives each session and each TLS start a fresh input state.
    scanned_ = 0;
    replyEnd_ = -1;
    overflow_.clear();
}

// Looks only at what came since the last look: finds where the reply ends,
// and refuses a line or a reply past its limit.
void SmtpControl::scanInput()
{
    // The scan stops at the first whole reply and resumes only after takeReply. scanned_ marks the
    // start of the next unscanned line. Separately, more than 2 × 8192 = 16384 buffered bytes set
    // overflow_.
    while (replyEnd_ < 0) {
        const qsizetype end = in_.indexOf('\n', scanned_);
        // With the 2048-byte limit, 2100 bytes without an LF overflow before that line is even
        // complete.
        if ((end < 0 ? in_.size() : end + 1) - scanned_ > ReplyLineLimit) {
            overflow_ = QStringLiteral("a reply line longer than %1 bytes").arg(ReplyLineLimit);
            return;
        }
        if (end < 0)
            break;
        const bool last = isLastReplyLine(in_.mid(scanned_, end - scanned_));
        scanned_ = end + 1;
        if (last)
            replyEnd_ = scanned_;
        else if (scanned_ > ReplyLimit) {
            // scanned_ counts from the start of in_, which holds only the current reply because
            // takeReply removes earlier ones. So this caps the total size of one multi-line reply.
            overflow_ = QStringLiteral("a reply longer than %1 bytes").arg(ReplyLimit);
            return;
        }
    }
    // Replies nobody asked for pile up no further than this.
    if (in_.size() > 2 * ReplyLimit)
        overflow_ = QStringLiteral("more than %1 bytes of replies").arg(2 * ReplyLimit);
}

bool SmtpControl::replyComplete() const
{
    return replyEnd_ >= 0;
}

// What a wait for an answer waits for: the whole reply, or a limit passed.
bool SmtpControl::replySettled() const
{
    // An overflow also ends the wait, so the caller does not sit out the full Timeout.
    return replyComplete() || !overflow_.isEmpty();
}

// Precondition: replyComplete(). For example, "250-A\r\n250 B\r\n" gives code 250 and text
// "250-A\n250 B". The code is read from the final line, and a non-numeric code becomes 0.
SmtpControl::Reply SmtpControl::takeReply()
{
    Reply reply;
    const QByteArray taken = in_.left(replyEnd_);
    in_.remove(0, replyEnd_);
    scanned_ = 0;
    replyEnd_ = -1;
    // Rescanning at once sets replyEnd_ if a second whole reply is already buffered behind the
    // first.
    scanInput();
    for (const QByteArray &raw : taken.split('\n')) {
        if (raw.isEmpty())
            continue; // after the last line end
        const QByteArray line = chomp(raw);
        emit Log(QStringLiteral("S: ") + QString::fromLatin1(line));
        if (!reply.text.isEmpty())
            reply.text += '\n';
        reply.text += line;
        if (isLastReplyLine(line)) {
            bool ok = false;
            reply.code = line.left(3).toInt(&ok);
            if (!ok)
                reply.code = 0;
        }
    }
    return reply;
}

void SmtpControl::writeLine(const QByteArray &line)
{
    emit Log(QStringLiteral("C: ") + QString::fromLatin1(line));
    // Callers pass the line without its end; CR LF is added here.
    socket_->write(line + "\r\n");
    socket_->flush(); // out now, not on the next turn of the event loop
}

bool SmtpControl::readReply(Reply &reply, const QString &what, int capSeconds, bool keepComplete)
{
    Wait w = waitUntil([this] { return replySettled(); }, capSeconds);
    // An interrupt that arrives with a whole reply already here is taken as Done, but only when
    // keepComplete is set.
    if (w == Wait::Cancelled && keepComplete && replyComplete())
        w = Wait::Done;
    if (w == Wait::Destroyed)
        return false; // nothing of this object may be touched any more
    if (w != Wait::Done)
        return failWait(w, what);
    // Done without a complete reply means an overflow settled the wait.
    if (!replyComplete()) {
        const QString why = overflow_;
        dropConnection();
        return fail(QStringLiteral("The mail server sent %1 (%2).").arg(why, what));
    }
    reply = takeReply();
    // Any code outside 200..599, including the 0 given to a non-numeric line, ends the session.
    if (reply.code < 200 || reply.code > 599) {
        dropConnection();
        return fail(QStringLiteral("The mail server's answer is not SMTP: ") + QString::fromLatin1(reply.text.left(200)));
    }
    return true;
}

bool SmtpControl::command(const QByteArray &line, Reply &reply, const QString &what)
{
    // A stale socket is cleared, and state_ set Closed, before failing.
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        dropConnection();
        return fail(QStringLiteral("Not connected to a mail server."));
    }
    writeLine(line);
    return readReply(reply, what);
}

// EHLO, or HELO where EHLO is not known; notes the extensions offered.
bool SmtpControl::hello()
{
    // The flags are reset on every call, so after STARTTLS only the extensions offered over TLS
    // count.
    offers8Bit_ = false;
    offersStartTls_ = false;
    Reply reply;
    if (!command("EHLO " + HelloName, reply, QStringLiteral("EHLO")))
        return false;
    if (reply.code == 250) {
        for (const QByteArray &line : reply.text.split('\n')) {
            // "250-STARTTLS" gives "STARTTLS" and "250-SIZE 1000" gives "SIZE": the code and
            // separator are skipped, and anything after the first space is dropped.
            const QByteArray keyword = line.mid(4).trimmed().toUpper().split(' ').value(0);
            offers8Bit_ = offers8Bit_ || keyword == "8BITMIME";
            offersStartTls_ = offersStartTls_ || keyword == "STARTTLS";
        }
        return true;
    }
    // Any non-250 EHLO reply falls back to HELO. After HELO no extension is noted, so neither
    // STARTTLS nor 8BITMIME will be used.
    if (!command("HELO " + HelloName, reply, QStringLiteral("HELO")))
        return false;
    if (reply.code == 250)
        return true;
    dropConnection();
    return fail(QStringLiteral("The mail server refused the greeting: ") + QString::fromLatin1(reply.text));
}

bool SmtpControl::connectSession()
{
    // Starting from a dropped connection and empty input means a repeated Connect replaces any
    // earlier session.
    dropConnection();
    clearInput();
    const ServerAddress address = parseServerField(MailServer, 25);
    if (!address.valid)
        return fail(QStringLiteral("The mail server \"%1\" is not a host name or host:port.").arg(MailServer));
    host_ = address.host;
    // The port alone decides implicit TLS; with the default settings "host:465" does.
    const bool implicitTls = address.port == implicitTlsPort;

    socket_ = new QSslSocket(this);
    QSslSocket *socket = socket_;
    connect(socket, &QIODevice::readyRead, this, &SmtpControl::onReadyRead);
    reached_ = false;
    // reached_ lets failWait tell a connection that was lost from a server that was never reached.
    connect(socket, &QAbstractSocket::connected, this, [this] { reached_ = true; });
    connect(socket, &QAbstractSocket::connected, this, &SmtpControl::progressed);
    connect(socket, &QSslSocket::encrypted, this, &SmtpControl::progressed);
    // disconnected goes through onReadyRead, which emits progressed, so the wait's closed
    // predicate sees the socket go.
    connect(socket, &QAbstractSocket::disconnected, this, &SmtpControl::onReadyRead);
    // An error only wakes the wait; the done and closed predicates decide the outcome.
    connect(socket, &QAbstractSocket::errorOccurred, this, &SmtpControl::progressed);
    emit Log(QStringLiteral("Connecting to %1 port %2%3")
                 .arg(address.host)
                 .arg(address.port)
                 .arg(implicitTls ? QStringLiteral(" (TLS)") : QString()));
    // The certificate is checked against the host name as written.
    if (implicitTls)
        socket->connectToHostEncrypted(address.host, address.port);
    else
        socket->connectToHost(address.host, address.port);

    // With implicit TLS this waits for the finished handshake, not just the TCP connection.
    Wait w = waitUntil([this, implicitTls] {
        return socket_ && (implicitTls ? socket_->isEncrypted() : socket_->state() == QAbstractSocket::ConnectedState);
    });
    // A timeout here gets its own message naming the server; other failures go through failWait
    // with reached_.
    if (w == Wait::Timeout) {
        dropConnection();
        return fail(QStringLiteral("Cannot connect to %1: no answer within %2 seconds.").arg(MailServer).arg(Timeout));
    }
    if (w == Wait::Destroyed)
        return false;
    if (w != Wait::Done)
        return failWait(w, QStringLiteral("connecting to ") + MailServer, reached_);
    encrypted_ = implicitTls;

    Reply reply;
    if (!readReply(reply, QStringLiteral("waiting for the greeting")))
        return false;
    if (reply.code != 220) {
        dropConnection();
        return fail(QStringLiteral("The mail server %1 is not ready: ").arg(MailServer) + QString::fromLatin1(reply.text));
    }
    if (!hello())
        return false;
    // STARTTLS is tried only on a plain connection whose EHLO answer listed it; otherwise the
    // session stays unencrypted.
    if (!implicitTls && offersStartTls_) {
        if (!command("STARTTLS", reply, QStringLiteral("STARTTLS")))
            return false;
        if (reply.code != 220) {
            // Never goes on in the clear once TLS was offered.
            dropConnection();
            return fail(QStringLiteral("The mail server %1 offered TLS but refused to start it: ").arg(MailServer) +
                        QString::fromLatin1(reply.text));
        }
        clearInput(); // nothing sent before the handshake may count (RFC 3207 4.2)
        socket_->startClientEncryption();
        w = waitUntil([this] { return socket_ && socket_->isEncrypted(); });
        if (w == Wait::Destroyed)
            return false;
        if (w != Wait::Done)
            return failWait(w, QStringLiteral("starting TLS"));
        encrypted_ = true;
        // EHLO is sent again over TLS, and hello discards what was offered in the clear.
        if (!hello())
            return false;
    }
    state_ = State::Ready;
    return true;
}

bool SmtpControl::sendMessage()
{
    if (!IsConnected())
        return fail(QStringLiteral("Not connected to a mail server."));
    SmtpHeaders h{MessageDate, From, SendTo, Cc, ReplyTo, Subject, OtherHeaders};
    // Header values are checked before anything is sent, so a bad value fails without touching the
    // server.
    const QString bad = checkHeaderLines(h, BCc);
    if (!bad.isEmpty())
        return fail(bad);
    const QStringList sender = envelopeAddresses(From);
    // From must yield exactly one address; "A <a@x>, b@y" yields two and fails.
    if (sender.size() != 1)
        return fail(QStringLiteral("The sender \"%1\" is not one address.").arg(From));
    // Recipients are collected in the order To, Cc, BCc. BCc is not in h, so it reaches only the
    // envelope and never the header.
    const QStringList recipients = envelopeAddresses(SendTo) + envelopeAddresses(Cc) + envelopeAddresses(BCc);
    if (recipients.isEmpty())
        return fail(QStringLiteral("The message has no recipient."));
    // Angle brackets or spaces would break the "<…>" form of the MAIL FROM and RCPT TO lines built
    // below.
    for (const QString &a : sender + recipients)
        if (a.contains(u'<') || a.contains(u'>') || a.contains(u' '))
            return fail(QStringLiteral("\"%1\" is not a mail address.").arg(a));

    QByteArray body;
    // The file's bytes are used as they are; MessageText is encoded as UTF-8.
    if (!AttachedFile.isEmpty()) {
        QFile file(AttachedFile);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Cannot read %1: %2").arg(AttachedFile, file.errorString()));
        body = file.readAll();
    } else {
        body = MessageText.toUtf8();
    }
    const QByteArray data = smtpData(h, body);

    Reply reply;
    QByteArray mail = "MAIL FROM:<" + sender.first().toUtf8() + ">";
    // BODY=8BITMIME is added only when the server offered it and some byte is above 127.
    if (offers8Bit_ && needs8Bit(data))
        mail += " BODY=8BITMIME"; // RFC 6152
    if (!command(mail, reply, QStringLiteral("MAIL FROM")))
        return false;
    // These refusals fail without dropConnection, so the connection stays open.
    if (reply.code != 250) {
        if (reply.code == 530)
            return fail(QStringLiteral("The mail server requires a login, which an SMTP profile cannot give: ") +
                        QString::fromLatin1(reply.text));
        return fail(QStringLiteral("The mail server refused the sender: ") + QString::fromLatin1(reply.text));
    }
    for (const QString &rcpt : recipients) {
        if (!command("RCPT TO:<" + rcpt.toUtf8() + ">", reply, QStringLiteral("RCPT TO")))
            return false;
        // 251 is accepted alongside 250.
        if (reply.code != 250 && reply.code != 251)
            return fail(QStringLiteral("The mail server refused the recipient %1: ").arg(rcpt) +
                        QString::fromLatin1(reply.text));
    }
    if (!command("DATA", reply, QStringLiteral("DATA")))
        return false;
    if (reply.code != 354)
        return fail(QStringLiteral("The mail server refused the message: ") + QString::fromLatin1(reply.text));
    emit Log(QStringLiteral("C: <message, %1 bytes>").arg(data.size()));
    // smtpData already ends with the ".\r\n" line, so this write completes the DATA phase.
    socket_->write(data);
    socket_->flush();
    // Only the reply to the end of the data says the message was taken; once
    // it is here the message is sent, even when an interrupt came with it.
    if (!readReply(reply, QStringLiteral("sending the message"), 0, true))
        return false;
    if (reply.code != 250)
        return fail(QStringLiteral("The mail server did not take the message: ") + QString::fromLatin1(reply.text));
    return true;
}

void SmtpControl::quitSession()
{
    if (IsConnected()) {
        // The nested wait may let this object be deleted, so self is checked before any member is
        // touched.
        QPointer<SmtpControl> self(this);
        writeLine("QUIT");
        // The QUIT reply gets at most 5 seconds; its content is ignored, and the connection is
        // dropped either way.
        const Wait w = waitUntil([this] { return replySettled(); }, 5);
        if (!self || w == Wait::Destroyed)
            return;
        if (w == Wait::Done && replyComplete())
            takeReply();
    }
    dropConnection();
}

bool SmtpControl::setAction(int code)
{
    switch (code) {
    case Interrupt:
        // Interrupt runs no Action: it moves the generation so that a running wait returns
        // Cancelled, and progressed wakes that wait.
        ++cancelGeneration_;
        emit progressed();
        return true;
    // From, MailServer, MessageText and AttachedFile are kept.
    case ClearHeaders:
        SendTo.clear();
        Cc.clear();
        BCc.clear();
        ReplyTo.clear();
        Subject.clear();
        MessageDate.clear();
        OtherHeaders.clear();
        return true;
    case Disconnect:
        if (busy_) {
            // Only dropping here lets a running Action fail on its own wait, instead of being
            // refused as busy.
            dropConnection(); // the running Action sees the connection gone
            return true;
        }
        break;
    case Connect:
    case Send:
        break;
    default:
        return fail(QStringLiteral("%1 is not an action of the SMTP control.").arg(code));
    }
    // A setAction made from inside another Action's nested event loop is refused here.
    if (busy_)
        return fail(QStringLiteral("The SMTP control is busy with another action."));
    // Disconnect is allowed without the socket layer.
    if (code != Disconnect && !winsockLoaded_)
        return fail(QStringLiteral("The socket layer is not loaded."));
    errorText_.clear();
    QPointer<SmtpControl> self(this);
    busy_ = true;
    bool ok = true;
    if (code == Connect)
        ok = connectSession();
    else if (code == Send)
        ok = sendMessage();
    else
        quitSession();
    // The object may have been deleted during the Action's nested waits, so busy_ is only reset if
    // it still exists; ok is a local and stays valid.
    if (self)
        busy_ = false;
    return ok;
}

} // namespace morvel
