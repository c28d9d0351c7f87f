// The POP3 client control: session steps, the nested wait, and the reading
// of status lines and dot-stuffed multi-line answers.
#include "pop_client.h"

#include "pop_reply.h"
#include "server_address.h"

#include <QSslSocket>
#include <algorithm>
#include <climits>

namespace morvel {

namespace {

int secondLengthMs = 1000;
quint16 implicitTlsPort = 995;
qint64 unlistedMailLimit = PopClient::UnlistedMailLimit;

ServerAddress parseServer(const QString &field)
{
    return parseServerField(field, 110);
}

QByteArray chomp(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

PopClient::PopClient(QObject *parent) : NestedWaitObject(parent)
{
    clock_.start();
}

PopClient::~PopClient()
{
    if (socket_)
        socket_->abort();
}

void PopClient::setImplicitTlsPort(quint16 port)
{
    implicitTlsPort = port ? port : 995;
}

void PopClient::setSecondLengthMs(int ms)
{
    secondLengthMs = ms > 0 ? ms : 1000;
}

void PopClient::setUnlistedMailLimit(qint64 bytes)
{
    unlistedMailLimit = bytes > 0 ? qMin(bytes, UnlistedMailLimit) : UnlistedMailLimit;
}

qint64 PopClient::mailByteLimit(qint64 listedSize)
{
    return listedSize >= 0 ? mailAnswerLimit(listedSize) : unlistedMailLimit;
}

qsizetype PopClient::bufferedBytes() const
{
    const qsizetype inSocket = socket_ ? socket_->bytesAvailable() : 0;
    return inSocket + unreadBytes() + data_.size() - dataPos_;
}

bool PopClient::IsConnected() const
{
    return socket_ && loggedIn_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool PopClient::fail(int code, const QString &text)
{
    lastFailCode_ = code;
    lastFailText_ = text;
    if (!quiet_)
        emit LastError(code, text, 0);
    return false;
}

void PopClient::dropConnection()
{
    loggedIn_ = false;
    multiPending_ = false;
    statusPending_ = false;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
}

// wholeAnswer: the answer must come in all within the limit, not only each
// piece of it, so a server that drips a byte now and then meets it too.
// overallMs (above 0): the limit for the whole wait, when not wholeAnswer.
// What the socket holds and the caller needs is taken first; a closed
// connection counts as closed once nothing of it is left to take.
PopClient::Wait PopClient::waitUntil(const std::function<bool()> &done, bool wholeAnswer, int overallMs,
                                     bool *overallEnded)
{
    fill();
    const int generation = cancelGeneration_;
    const int seconds = waitCapSeconds_ > 0 ? qMin(Timeout, waitCapSeconds_) : Timeout;
    const int limitMs = qMax(1, seconds) * secondLengthMs;
    return nestedWait(
        done, [this, generation] { return cancelGeneration_ != generation; },
        [this] {
            return !socket_ ||
                   (socket_->state() == QAbstractSocket::UnconnectedState && socket_->bytesAvailable() <= 0);
        },
        limitMs, wholeAnswer ? limitMs : qMax(0, overallMs), overallEnded);
}

// A status line (or the greeting): whole, or past its limit.
PopClient::Wait PopClient::waitForStatusLine()
{
    return waitUntil([this] { return hasLine() || !overflow_.isEmpty(); }, true);
}

// Waits on a multi-line answer until it has ended or, for a mail, until
// enough (when given) holds. A listing is waited for whole, within the
// limit for the whole answer, so that one that drips meets it too; a mail,
// as a big one may take long, has a limit for the whole message scaled by
// its listed size (or by the bound of an unlisted one). While the session ends,
// every answer is waited for whole within the shorter limit. False, with
// the failure raised, when the answer failed (or this control is gone).
bool PopClient::waitMultiLine(const std::function<bool()> &enough, const QString &what)
{
    const bool whole = listing_ || waitCapSeconds_ > 0;
    const int mailMs = listing_ ? 0 : mailWaitMs();
    bool mailTimeEnded = false;
    const Wait w = waitUntil(
        [this, &enough] { return !multiPending_ || !overflow_.isEmpty() || (!listing_ && enough && enough()); },
        whole, mailMs, &mailTimeEnded);
    if (w == Wait::Destroyed)
        return false; // this control is gone: touch nothing of it
    if (w == Wait::Timeout && mailMs > 0 && mailTimeEnded && !whole) {
        dropConnection();
        const QString listed = mail_.listedSize >= 0
                                   ? QStringLiteral("listed as %1 bytes").arg(mail_.listedSize)
                                   : QStringLiteral("its size not listed");
        return fail(PopErrorTimeout, QStringLiteral("The server did not send message %1 (%2) within %3 seconds.")
                                         .arg(mail_.number)
                                         .arg(listed)
                                         .arg(mailSecondsAllowed(mailSizeForLimits(), Timeout)));
    }
    if (w != Wait::Done)
        return failWait(w, what);
    if (!overflow_.isEmpty())
        return failOverflow();
    return true;
}

// The answer arriving went past a limit: nothing more of it is kept, and
// the call that waits for it fails.
void PopClient::overflow(const QString &text)
{
    overflow_ = text;
    in_.truncate(inPos_);
    if (multiPending_) {
        data_.clear(); // a failed answer hands nothing more out
        dataPos_ = 0;
    }
}

bool PopClient::failOverflow()
{
    const QString text = overflow_;
    dropConnection();
    return fail(PopErrorProtocol, text);
}

bool PopClient::failWait(Wait w, const QString &what)
{
    switch (w) {
    case Wait::Destroyed:
        return false; // nothing of this object may be touched any more
    case Wait::Timeout:
        dropConnection();
        return fail(PopErrorTimeout, QStringLiteral("The server did not answer within %1 seconds (%2).")
                                         .arg(Timeout)
                                         .arg(what));
    case Wait::Cancelled:
        return fail(PopErrorCancelled, QStringLiteral("The operation was cancelled (%1).").arg(what));
    case Wait::Closed:
    case Wait::Done:
        break;
    }
    loggedIn_ = false;
    return fail(PopErrorConnectionLost, QStringLiteral("The connection to the server was lost (%1).").arg(what));
}

void PopClient::onReadyRead()
{
    fill();
    emit progressed();
}

// Whether the answer awaited needs more from the socket: a status line until
// it is whole, a listing until its end, a mail only while less of it waits
// to be taken than the reader asks for (at least ReadAhead). Whatever is not
// needed stays in the socket, which then stops reading from the network:
// the server waits.
bool PopClient::wantsMore() const
{
    if (!socket_ || !overflow_.isEmpty())
        return false;
    if (multiPending_)
        return listing_ || draining_ || data_.size() - dataPos_ < qMax(ReadAhead, wanted_);
    return statusPending_ && !hasLine();
}

void PopClient::fill()
{
    while (wantsMore()) {
        const qint64 available = socket_->bytesAvailable();
        if (available <= 0)
            return;
        const QByteArray bytes =
            socket_->read(qMin<qint64>(available, multiPending_ ? ReadAhead : StatusLineLimit + 1));
        if (bytes.isEmpty())
            return;
        in_.append(bytes);
        // Without a new line end nothing more can be taken: the line so far
        // is not scanned again, only measured.
        if (multiPending_ && (bytes.contains('\n') || unreadBytes() > AnswerLineLimit))
            pumpMultiLine();
        if (!multiPending_ && unreadBytes() > StatusLineLimit && !hasLine())
            overflow(QStringLiteral("The server sent a status line longer than %1 bytes.").arg(StatusLineLimit));
    }
}

// A RETR (topLines -1) or TOP of message number is sent: its limits start.
void PopClient::startMailAnswer(int number, int topLines)
{
    mail_ = MailAnswer{};
    mail_.number = number;
    mail_.listedSize = scanListing_.value(number, -1);
    mail_.topLines = topLines;
    mail_.startedMs = clock_.elapsed();
}

// The size the limits of the mail answer arriving scale with: the listed
// size, or the bound of an unlisted message.
qint64 PopClient::mailSizeForLimits() const
{
    return mail_.listedSize >= 0 ? mail_.listedSize : unlistedMailLimit;
}

// What remains of the time for the whole message.
int PopClient::mailWaitMs() const
{
    const qint64 budgetMs = mailSecondsAllowed(mailSizeForLimits(), Timeout) * secondLengthMs;
    const qint64 left = budgetMs - (clock_.elapsed() - mail_.startedMs);
    return static_cast<int>(std::clamp<qint64>(left, 1, INT_MAX));
}

// Counts the mail text decoded from position from on: past the bound of its
// listed size (or of an unlisted message), or (TOP) past the header bound or
// the body lines asked for, the answer fails.
void PopClient::countMail(qsizetype from)
{
    mail_.bytes += data_.size() - from;
    if (mail_.bytes > mailByteLimit(mail_.listedSize)) {
        if (mail_.listedSize < 0)
            return overflow(QStringLiteral("The server sent more than %1 bytes of message %2, whose size it did "
                                           "not list.")
                                .arg(unlistedMailLimit)
                                .arg(mail_.number));
        return overflow(QStringLiteral("The server sent more than %1 bytes of message %2, listed as %3 bytes.")
                            .arg(mailAnswerLimit(mail_.listedSize))
                            .arg(mail_.number)
                            .arg(mail_.listedSize));
    }
    if (mail_.topLines < 0)
        return;
    // Only whole lines are decoded.
    for (qsizetype pos = from; pos < data_.size();) {
        qsizetype end = data_.indexOf('\n', pos);
        if (end < 0)
            end = data_.size() - 1;
        const qsizetype length = end + 1 - pos;
        if (mail_.inHeader) {
            mail_.headerBytes += length;
            if (mail_.headerBytes > TopHeaderLimit)
                return overflow(QStringLiteral("The server sent a header of more than %1 bytes for message %2.")
                                    .arg(TopHeaderLimit)
                                    .arg(mail_.number));
            if (length == 1 || (length == 2 && data_[pos] == '\r'))
                mail_.inHeader = false;
        } else if (++mail_.bodyLines > mail_.topLines) {
            return overflow(QStringLiteral("The server sent more than the %1 lines asked for of message %2.")
                                .arg(mail_.topLines)
                                .arg(mail_.number));
        }
        pos = end + 1;
    }
}

void PopClient::compact()
{
    if (inPos_ > 65536 && inPos_ * 2 > in_.size()) {
        in_.remove(0, inPos_);
        inPos_ = 0;
    }
    if (dataPos_ > 65536 && dataPos_ * 2 > data_.size()) {
        data_.remove(0, dataPos_);
        dataPos_ = 0;
    }
}

bool PopClient::hasLine() const
{
    return in_.indexOf('\n', inPos_) >= 0;
}

QByteArray PopClient::takeLine()
{
    const qsizetype end = in_.indexOf('\n', inPos_);
    if (end < 0)
        return {};
    QByteArray line = in_.mid(inPos_, end + 1 - inPos_);
    inPos_ = end + 1;
    compact();
    return line;
}

// Moves complete lines of a multi-line answer into data_, undoing the dot
// stuffing, up to the terminating "." line; a line or a listing past its
// limit fails the answer.
void PopClient::pumpMultiLine()
{
    if (!multiPending_ || !overflow_.isEmpty())
        return;
    MultiLineState state;
    const qsizetype before = data_.size();
    inPos_ = unstuffMultiLine(in_, inPos_, data_, state, AnswerLineLimit);
    if (!listing_) {
        countMail(before);
        if (!overflow_.isEmpty())
            return;
    }
    if (draining_) {
        data_.clear();
        dataPos_ = 0;
    }
    if (state == MultiLineState::TooLong)
        return overflow(QStringLiteral("The server sent a line longer than %1 bytes in a multi-line answer.")
                            .arg(AnswerLineLimit));
    if (listing_ && data_.size() - dataPos_ > ListingLimit)
        return overflow(QStringLiteral("The server sent a listing longer than %1 bytes.").arg(ListingLimit));
    if (state == MultiLineState::Ended)
        multiPending_ = false;
    compact();
}

bool PopClient::sendLine(const QByteArray &line)
{
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        loggedIn_ = false;
        return fail(PopErrorNotConnected, QStringLiteral("Not connected to a mail server."));
    }
    socket_->write(line + "\r\n");
    statusPending_ = true;
    return true;
}

bool PopClient::readStatus(QByteArray &text, int errCode)
{
    const Wait w = waitForStatusLine();
    if (w == Wait::Destroyed)
        return false; // this control is gone: touch nothing of it
    if (w != Wait::Done)
        return failWait(w, QStringLiteral("waiting for the server's answer"));
    if (!overflow_.isEmpty())
        return failOverflow();
    statusPending_ = false;
    const QByteArray line = chomp(takeLine());
    const PopStatusLine status = parsePopStatus(line);
    if (status.kind == PopStatusKind::Ok) {
        text = status.text;
        if (pendingAnswer_ != Answer::Status) {
            listing_ = pendingAnswer_ == Answer::Listing;
            pendingAnswer_ = Answer::Status;
            multiPending_ = true;
            data_.clear();
            dataPos_ = 0;
            pumpMultiLine();
        }
        return true;
    }
    pendingAnswer_ = Answer::Status;
    if (status.kind == PopStatusKind::Err)
        return fail(errCode, QStringLiteral("The server answered: ") + QString::fromLatin1(line));
    dropConnection();
    return fail(PopErrorProtocol, QStringLiteral("The server's answer is not POP3: ") +
                                      QString::fromLatin1(line.left(200)));
}

bool PopClient::command(const QByteArray &line, QByteArray &text, int errCode)
{
    pendingAnswer_ = Answer::Status;
    return sendLine(line) && readStatus(text, errCode);
}

bool PopClient::drainMultiLine()
{
    QPointer<PopClient> self(this);
    // What is decoded is dropped as it comes, so the rest of a long mail
    // answer is not held either.
    draining_ = true;
    data_.clear();
    dataPos_ = 0;
    const bool drained = waitMultiLine({}, QStringLiteral("reading the rest of an answer"));
    if (self) {
        draining_ = false;
        data_.clear();
        dataPos_ = 0;
    }
    return drained;
}

bool PopClient::Connect()
{
    QPointer<PopClient> self(this);
    const int generation = cancelGeneration_;
    dropConnection();
    in_.clear();
    inPos_ = 0;
    overflow_.clear();
    data_.clear();
    dataPos_ = 0;
    messageCount_ = 0;
    commandMode_ = false;
    loginInClear_ = false;
    scanListingAsked_ = false;
    scanListing_.clear();
    reply_.clear();

    const ServerAddress address = parseServer(MailServer);
    if (!address.valid)
        return fail(PopErrorBadServer, QStringLiteral("The mail server \"%1\" is not a host name or host:port.")
                                           .arg(MailServer));
    auto oneLine = [](const QString &t) {
        return !t.contains(u'\r') && !t.contains(u'\n') && !t.contains(QChar(0));
    };
    if (!oneLine(UserName) || !oneLine(Password))
        return fail(PopErrorLogin, QStringLiteral("A user name or password cannot hold a line break."));
    const bool implicitTls = address.port == implicitTlsPort;

    socket_ = new QSslSocket(this);
    QSslSocket *socket = socket_;
    socket->setReadBufferSize(ReadAhead);
    connect(socket, &QIODevice::readyRead, this, &PopClient::onReadyRead);
    connect(socket, &QAbstractSocket::connected, this, &PopClient::progressed);
    connect(socket, &QSslSocket::encrypted, this, &PopClient::progressed);
    connect(socket, &QAbstractSocket::disconnected, this, [this] {
        onReadyRead();
        emit progressed();
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, &PopClient::progressed);

    if (implicitTls)
        socket->connectToHostEncrypted(address.host, address.port);
    else
        socket->connectToHost(address.host, address.port);

    auto socketFailure = [&](const QString &stage) {
        const auto error = socket->error();
        QString text = socket->errorString();
        int code = PopErrorTransient;
        if (error == QAbstractSocket::HostNotFoundError)
            code = PopErrorHostNotFound;
        else if (error == QAbstractSocket::SslHandshakeFailedError ||
                 error == QAbstractSocket::SslInternalError || error == QAbstractSocket::SslInvalidUserDataError)
            code = PopErrorTls;
        dropConnection();
        return fail(code, QStringLiteral("Cannot connect to %1 (%2): %3").arg(MailServer, stage, text));
    };

    Wait w = waitUntil([socket, implicitTls] {
        return implicitTls ? socket->isEncrypted() : socket->state() == QAbstractSocket::ConnectedState;
    });
    if (w == Wait::Destroyed)
        return false;
    if (w == Wait::Timeout) {
        dropConnection();
        return fail(PopErrorTransient,
                    QStringLiteral("Cannot connect to %1: no answer within %2 seconds.").arg(MailServer).arg(Timeout));
    }
    if (w == Wait::Cancelled) {
        dropConnection();
        return failWait(w, QStringLiteral("connecting"));
    }
    if (w == Wait::Closed)
        return socketFailure(QStringLiteral("connecting"));

    // The greeting. A server that closes or refuses here is busy for now.
    QByteArray text;
    pendingAnswer_ = Answer::Status;
    statusPending_ = true;
    w = waitForStatusLine();
    if (w == Wait::Destroyed)
        return false;
    if (w == Wait::Done && !overflow_.isEmpty())
        return failOverflow();
    if (w != Wait::Done) {
        const bool cancelled = w == Wait::Cancelled;
        dropConnection();
        if (cancelled)
            return failWait(Wait::Cancelled, QStringLiteral("waiting for the greeting"));
        return fail(PopErrorTransient,
                    QStringLiteral("The mail server %1 closed the connection or did not greet.").arg(MailServer));
    }
    statusPending_ = false;
    const QByteArray greeting = chomp(takeLine());
    if (parsePopStatus(greeting).kind != PopStatusKind::Ok) {
        dropConnection();
        return fail(PopErrorTransient,
                    QStringLiteral("The mail server %1 is not ready: ").arg(MailServer) + QString::fromLatin1(greeting));
    }

    if (!implicitTls) {
        // STLS when the server offers it.
        pendingAnswer_ = Answer::Listing;
        if (!sendLine("CAPA"))
            return false;
        // A server without CAPA simply answers -ERR: not an error here.
        QByteArray capaText;
        bool offersTls = false;
        quiet_ = true;
        const bool capaOk = readStatus(capaText, PopErrorServer);
        if (!self)
            return false;
        quiet_ = false;
        if (!capaOk && cancelGeneration_ != generation) {
            dropConnection();
            return failWait(Wait::Cancelled, QStringLiteral("asking for capabilities"));
        }
        if (capaOk && !drainCapabilities(offersTls))
            return false;
        if (!capaOk && (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)) {
            dropConnection();
            return fail(PopErrorConnectionLost,
                        QStringLiteral("The connection to %1 was lost after its greeting.").arg(MailServer));
        }
        if (offersTls) {
            if (!command("STLS", text, PopErrorTls)) {
                if (self)
                    dropConnection(); // never goes on in the clear after offering TLS
                return false;
            }
            // RFC 2595 section 4: nothing may follow the "+OK" before the
            // handshake. Bytes already here would be taken as the answers to
            // USER, PASS and STAT once TLS is up, so that someone in between
            // could shift every later reply: drop the connection instead.
            if (inPos_ < in_.size() || socket->bytesAvailable() > 0) {
                dropConnection();
                return fail(PopErrorProtocol,
                            QStringLiteral("The mail server %1 sent data after accepting STLS, before TLS began. "
                                           "The connection was dropped, nothing was fetched.")
                                .arg(MailServer));
            }
            in_.clear();
            inPos_ = 0;
            data_.clear();
            dataPos_ = 0;
            socket->startClientEncryption();
            w = waitUntil([socket] { return socket->isEncrypted(); });
            if (w == Wait::Destroyed)
                return false;
            if (w == Wait::Closed)
                return socketFailure(QStringLiteral("starting TLS"));
            if (w != Wait::Done) {
                const bool cancelled = w == Wait::Cancelled;
                dropConnection();
                return cancelled ? failWait(Wait::Cancelled, QStringLiteral("starting TLS"))
                                 : fail(PopErrorTls, QStringLiteral("TLS with %1 did not complete.").arg(MailServer));
            }
        }
    }

    loggedIn_ = true; // the session is open; USER and PASS need IsConnected
    loginInClear_ = !socket_->isEncrypted();
    if (!command("USER " + UserName.toUtf8(), text, PopErrorLogin) ||
        !command("PASS " + Password.toUtf8(), text, PopErrorLogin)) {
        if (self)
            dropConnection();
        return false;
    }
    if (!command("STAT", text))
        return false;
    bool ok = false;
    messageCount_ = text.split(' ').value(0).toInt(&ok);
    if (!ok) {
        dropConnection();
        return fail(PopErrorProtocol, QStringLiteral("The server's STAT answer is not understood: ") +
                                          QString::fromLatin1(text));
    }
    return true;
}

// Reads the CAPA list that follows a +OK and notes whether STLS is in it.
bool PopClient::drainCapabilities(bool &offersTls)
{
    if (!waitMultiLine({}, QStringLiteral("reading the capabilities")))
        return false;
    offersTls = capabilitiesOfferStls(QByteArrayView(data_).sliced(dataPos_));
    data_.clear();
    dataPos_ = 0;
    return true;
}

// The scan listing of every message, kept for the session. False only when
// the session broke; a server that refuses it leaves the listing empty.
bool PopClient::readScanListing()
{
    QPointer<PopClient> self(this);
    scanListing_.clear();
    pendingAnswer_ = Answer::Listing;
    if (!sendLine("LIST"))
        return false;
    QByteArray text;
    quiet_ = true;
    lastFailCode_ = 0;
    const bool listed = readStatus(text);
    if (!self)
        return false;
    quiet_ = false;
    if (!listed) {
        if (lastFailCode_ == PopErrorServer)
            return true; // refused: the messages are asked for one by one
        return fail(lastFailCode_, lastFailText_);
    }
    if (!waitMultiLine({}, QStringLiteral("reading the message list")))
        return false;
    for (const QByteArray &line : QByteArrayView(data_).sliced(dataPos_).toByteArray().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        bool numberOk = false, sizeOk = false;
        const int number = fields.value(0).toInt(&numberOk);
        const qint64 size = fields.value(1).toLongLong(&sizeOk);
        if (fields.size() >= 2 && numberOk && sizeOk && size >= 0)
            scanListing_.insert(number, size);
    }
    data_.clear();
    dataPos_ = 0;
    return true;
}

bool PopClient::setCommandMode(bool on)
{
    if (!on) {
        commandMode_ = false;
        if (multiPending_)
            return drainMultiLine();
        return true;
    }
    commandMode_ = true;
    reply_.clear();
    bytesRead_ = 0;
    if (!IsConnected())
        return fail(PopErrorNotConnected, QStringLiteral("Not connected to a mail server."));
    if (multiPending_ && !drainMultiLine())
        return false;
    if (Command.contains(u'\r') || Command.contains(u'\n'))
        return fail(PopErrorProtocol, QStringLiteral("A command must be one line."));
    const QStringList words = Command.split(u' ', Qt::SkipEmptyParts);
    const QString keyword = words.value(0).toUpper();
    // "LIST n" for one message after another would cost a round trip each:
    // the whole scan listing is asked for once a session and answers them
    // (RFC 1939 section 5). A server without it is asked message by message.
    if (keyword == u"LIST" && words.size() == 2) {
        bool numeric = false;
        const int number = words[1].toInt(&numeric);
        if (numeric && !scanListingAsked_) {
            scanListingAsked_ = true;
            if (!readScanListing())
                return false;
        }
        if (numeric && scanListing_.contains(number)) {
            reply_ = QStringLiteral("%1 %2").arg(number).arg(scanListing_.value(number));
            return true;
        }
    }
    if (keyword == u"TOP" || keyword == u"RETR") {
        pendingAnswer_ = Answer::Mail;
        bool linesOk = keyword == u"TOP";
        const int lines = linesOk ? words.value(2).toInt(&linesOk) : -1;
        startMailAnswer(words.value(1).toInt(), linesOk && lines >= 0 ? lines : -1);
    } else if (keyword == u"CAPA" || ((keyword == u"LIST" || keyword == u"UIDL") && words.size() == 1))
        pendingAnswer_ = Answer::Listing;
    else
        pendingAnswer_ = Answer::Status;
    if (!sendLine(Command.toUtf8()))
        return false;
    QByteArray text;
    if (!readStatus(text))
        return false;
    reply_ = QString::fromLatin1(text);
    if (keyword == u"LIST" && words.size() == 2) {
        // The size of a message asked for alone bounds its answers too.
        const QList<QByteArray> fields = text.trimmed().split(' ');
        bool numberOk = false, sizeOk = false;
        const int number = fields.value(0).toInt(&numberOk);
        const qint64 size = fields.value(1).toLongLong(&sizeOk);
        if (fields.size() >= 2 && numberOk && sizeOk && size >= 0 && number == words[1].toInt())
            scanListing_.insert(number, size);
    }
    return true;
}

QByteArray PopClient::takeData(int count, bool &ok)
{
    count = qMax(0, count);
    wanted_ = count;
    QPointer<PopClient> self(this);
    ok = waitMultiLine([this, count] { return data_.size() - dataPos_ >= count; }, QStringLiteral("receiving"));
    if (!self)
        return {};
    const qsizetype n = qMin<qsizetype>(count, data_.size() - dataPos_);
    QByteArray piece = data_.mid(dataPos_, n);
    dataPos_ += n;
    compact();
    return piece;
}

bool PopClient::Read(QByteArray &buffer, int count)
{
    buffer.clear();
    bytesRead_ = 0;
    if (!multiPending_ && dataPos_ >= data_.size())
        return true;
    QPointer<PopClient> self(this);
    bool ok = false;
    buffer = takeData(count, ok);
    if (self)
        bytesRead_ = static_cast<int>(buffer.size());
    return ok;
}

bool PopClient::RetrieveMessage(int number)
{
    if (!IsConnected())
        return fail(PopErrorNotConnected, QStringLiteral("Not connected to a mail server."));
    if (multiPending_ && !drainMultiLine())
        return false;
    pendingAnswer_ = Answer::Mail;
    startMailAnswer(number, -1);
    if (!sendLine("RETR " + QByteArray::number(number)))
        return false;
    QByteArray text;
    return readStatus(text);
}

QByteArray PopClient::Data()
{
    if (!multiPending_ && dataPos_ >= data_.size()) {
        DataLength = 0;
        return {};
    }
    QPointer<PopClient> self(this);
    bool ok = false;
    QByteArray piece = takeData(DataLength, ok);
    if (self)
        DataLength = static_cast<int>(piece.size());
    return piece;
}

bool PopClient::DeleteMessage(int number)
{
    if (!IsConnected())
        return fail(PopErrorNotConnected, QStringLiteral("Not connected to a mail server."));
    if (multiPending_ && !drainMultiLine())
        return false;
    QByteArray text;
    if (!command("DELE " + QByteArray::number(number), text))
        return false;
    scanListing_.remove(number); // "LIST n" of a deleted message is an error now
    return true;
}

void PopClient::Cancel()
{
    ++cancelGeneration_;
    emit progressed();
}

void PopClient::Disconnect()
{
    disconnectError_.clear();
    if (!socket_)
        return;
    QPointer<PopClient> self(this);
    if (IsConnected()) {
        // Bring the session back in step, then QUIT so that deletions stand.
        // Failures here only mean the connection is dropped instead.
        // A server that has stopped answering is not waited for long.
        quiet_ = true;
        waitCapSeconds_ = 5;
        bool inStep = true;
        QByteArray text;
        if (statusPending_)
            inStep = readStatus(text);
        if (!self)
            return;
        if (inStep && multiPending_)
            inStep = drainMultiLine();
        if (!self)
            return;
        if (!inStep) {
            quiet_ = false;
            waitCapSeconds_ = 0;
        }
        if (inStep && IsConnected() && sendLine("QUIT")) {
            const bool ended = readStatus(text);
            if (!self)
                return;
            // A refused QUIT may leave deleted messages on the server.
            if (!ended)
                disconnectError_ = lastFailText_;
        }
        if (!self)
            return;
        quiet_ = false;
        waitCapSeconds_ = 0;
    }
    commandMode_ = false;
    if (socket_) {
        socket_->disconnectFromHost();
        dropConnection();
    }
}

} // namespace morvel
