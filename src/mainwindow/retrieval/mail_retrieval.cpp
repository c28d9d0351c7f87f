// Mail retrieval: minute tick, requests, the pass and the POP3 session.
#include "mail_retrieval.h"

#include "dialogs.h"
#include "folder_helpers.h"
#include "mailbox_addresses.h"
#include "clock.h"
#include "retrieval_filter.h"
#include "retrieval_texts.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <exception>

namespace morvel {

namespace {

// The account fields are text; vbValInt reads them and the result is narrowed to int for the
// comparisons with 1.
int fieldValue(const QString &field)
{
    return static_cast<int>(vbValInt(field));
}

// Appends to the shared RetrievalLog, which RetrieveAccount cuts back to its last 10000 characters
// once it passes 15000.
void log(const QString &text)
{
    shared().RetrievalLog += text;
}

// Runs pending events; their handlers may destroy this object, which is why callers check a weak
// copy of life_ afterwards.
void yieldToEvents()
{
    QCoreApplication::processEvents();
}

// Long enough that serving the window costs little beside the transfer,
// short enough that it answers a click at once.
int updateIntervalMs = 50;

} // namespace

// A negative interval becomes 0, and with 0 serveWindow yields to events on every call, since
// elapsed time is never below it.
void MailRetrieval::setUpdateIntervalMs(int ms)
{
    updateIntervalMs = qMax(0, ms);
}

MailRetrieval::MailRetrieval(PopClient &client, RetrievalView &view) : pop_(client), view_(view)
{
    // The signal only records code and text. The client is the context object, and the destructor
    // disconnects as well, since the lambda captures this.
    errorConnection_ = QObject::connect(&client, &PopClient::LastError, &client,
                                        [this](int code, const QString &text, int) { PopClient1_LastError(code, text); });
    // The timer flushes deferred status and progress; RetrieveAccount starts it with the update
    // interval, and it is stopped after the message loop or in errorExit.
    shower_.callOnTimeout([this] { showPending(); });
}

MailRetrieval::~MailRetrieval()
{
    QObject::disconnect(errorConnection_);
}

void MailRetrieval::PopClient1_LastError(int errorCode, const QString &errorString)
{
    // Callers zero LastErrorCode before a client call and read both fields afterwards to learn
    // whether that call raised an error.
    LastErrorCode = errorCode;
    LastErrorText = errorString;
}

void MailRetrieval::status(const QString &text, bool repaint)
{
    // A pending per-message status is written first, so status texts keep their order even though
    // the new text replaces it at once.
    if (statusPending_) {
        // The last message's status is still shown before this one.
        statusPending_ = false;
        view_.setStatusText(pendingStatus_);
    }
    view_.setStatusText(text);
    if (repaint)
        view_.repaintStatus();
}

void MailRetrieval::messageStatus(const QString &text)
{
    // Only stored: showPending, run by the timer, by serveWindow or through status, puts it on
    // screen.
    pendingStatus_ = text;
    statusPending_ = true;
}

void MailRetrieval::setProgress(qint64 max, qint64 value)
{
    progressMax_ = max;
    progressValue_ = value;
    progressPending_ = true;
}

void MailRetrieval::showPending()
{
    if (statusPending_) {
        statusPending_ = false;
        view_.setStatusText(pendingStatus_);
    }
    if (progressPending_) {
        progressPending_ = false;
        if (view_.progressMax() != progressMax_)
            view_.setProgressMax(progressMax_);
        view_.setProgressValue(progressValue_);
    }
}

bool MailRetrieval::serveWindow()
{
    // Within the interval since the last serve nothing is done: with 50 ms and a serve 30 ms ago,
    // this returns true at once.
    if (served_.isValid() && served_.elapsed() < updateIntervalMs)
        return true;
    const std::weak_ptr<char> alive = life_;
    showPending();
    yieldToEvents();
    // Expired means this object was destroyed while events ran; false tells the caller to return
    // without touching any member.
    if (alive.expired())
        return false;
    served_.start();
    return true;
}

void MailRetrieval::minuteTick()
{
    SharedState &s = shared();
    bool automatic = false;
    bool due = false;
    // Only accounts whose fields 3 and 4 are both 1 count. POPMinutes holds minutes since the last
    // check, with -1 meaning due: with field 5 at 10 and a count of 9, the count becomes 10,
    // reaches the interval and turns to -1.
    for (int a = 0; a < 5; ++a) {
        const auto &account = s.POPAccounts[a];
        if (fieldValue(account[3]) != 1 || fieldValue(account[4]) != 1)
            continue;
        automatic = true;
        if (s.POPMinutes[a] == -1) {
            due = true;
        } else {
            ++s.POPMinutes[a];
            if (fieldValue(account[5]) <= s.POPMinutes[a]) {
                s.POPMinutes[a] = -1;
                due = true;
            }
        }
    }
    // A due account starts the check timer only when no pass is running; the minute timer stays on
    // only while some account is counted.
    if (due && !s.RetrievalRunning)
        view_.startCheckTimer();
    view_.setMinuteTimer(automatic);
    if (!automatic)
        view_.autoStatsCheck();
}

void MailRetrieval::checkRequest()
{
    SharedState &s = shared();
    // The counter lets CheckMail notice a request that came while an account was being retrieved.
    ++checkRequests_;
    s.POPMinutes.fill(-1);
    if (!s.RetrievalRunning)
        view_.startCheckTimer();
}

void MailRetrieval::statusBarClick()
{
    if (!shared().RetrievalRunning)
        checkRequest();
}

void MailRetrieval::checkTimerTick()
{
    if (!shared().RetrievalRunning)
        CheckMail();
}

QString MailRetrieval::abort()
{
    shared().AbortRetrieval = true;
    // Ending the session waits for the server: the window, and this control
    // with it, may be gone by then.
    const QPointer<PopClient> client(&pop_);
    client->Cancel();
    client->Disconnect();
    // The QPointer is null if the client was destroyed during Disconnect, and an empty text is
    // returned then.
    return client ? client->DisconnectError() : QString();
}

void MailRetrieval::CheckMail()
{
    SharedState &s = shared();
    // RetrievalRunning keeps a second pass from starting, which event processing inside a pass
    // could otherwise do.
    if (s.RetrievalRunning)
        return;
    s.RetrievalRunning = true;
    const std::weak_ptr<char> alive = life_;
    try {
        if (s.RetText[1].trimmed().isEmpty())
            s.RetText[1] = s.ProgramDir + QStringLiteral("/Inbox");
        // When the Inbox folder cannot be made, the minute timer is stopped and no account is
        // tried.
        if (!EnsureDir(StripSlash(s.RetText[1]))) {
            view_.setMinuteTimer(false);
            s.RetrievalRunning = false;
            return;
        }
        view_.setBusyPointer(true);
        s.AbortRetrieval = false;
        // What a pass killed part-way left is never a message; its base
        // names are free again before the Inbox is listed.
        removeUnfinishedMessageFiles(StripSlash(s.RetText[1]));
        names_.reset(); // the pass lists the Inbox afresh, once

        bool aborted = false;
        // Rounds over all five accounts repeat while any is still due. Each due account is set to
        // 0 afterwards, whether or not it could be retrieved, so the loop ends unless check
        // requests keep arriving.
        do {
            for (AccountIndex = 0; AccountIndex < 5; ++AccountIndex) {
                const int a = AccountIndex;
                if (s.POPMinutes[a] == -1) {
                    const int requestsBefore = checkRequests_;
                    auto &account = s.POPAccounts[a];
                    // An account is retrieved only with server, user name and password filled and
                    // field 3 equal to 1.
                    if (!account[0].isEmpty() && !account[1].isEmpty() && !account[2].isEmpty() &&
                        fieldValue(account[3]) == 1) {
                        const int n = RetrieveAccount();
                        if (alive.expired())
                            return;
                        s.NewMailCount += n;
                        // The summary goes to the log; the status keeps a
                        // session's error in view rather than covering it.
                        const QString summary =
                            MessageTotal == 0 ? QStringLiteral("No messages.")
                                              : QStringLiteral("Saved") + numText(n) + QStringLiteral(" of") +
                                                    numText(MessageTotal) + QStringLiteral(" messages.");
                        log(logStamp() + QStringLiteral(" - ") + summary + CrLf);
                        if (!sessionFailed_)
                            status(summary, false);
                        // An interval below 5, including a blank field that reads as 0, is
                        // replaced by 30.
                        if (vbVal(account[5]) < 5)
                            account[5] = QStringLiteral("30");
                    }
                    // A check request that came during this account's own
                    // session leaves it due, so the next round covers it too.
                    if (checkRequests_ == requestsBefore)
                        s.POPMinutes[a] = 0;
                }
                if (s.AbortRetrieval) {
                    // An abort, including the one errorExit sets after any session error, zeroes
                    // every account and ends the whole pass, not just this account.
                    s.POPMinutes.fill(0);
                    aborted = true;
                    break;
                }
            }
        } while (!aborted && std::find(s.POPMinutes.begin(), s.POPMinutes.end(), -1) != s.POPMinutes.end());

        status(view_.statusText() + QStringLiteral("   New:") + numText(s.NewMailCount), false);
        view_.setNewMailIcon(s.NewMailCount > 0);
        // A decryption run is queued only when no decrypt session is open, at least one file was
        // collected and RetCheck[8] is 1.
        if (s.DecryptSessionTag.isEmpty() && s.DecryptCount > 0 && s.RetCheck[8] == 1) {
            s.DecryptSource = 1;
            s.DecryptTarget = 3;
            view_.startDecryptTimer();
        }
        // Running state and names are reset before autoStatsCheck, since it may wait on a window
        // while another pass is asked for.
        s.RetrievalRunning = false;
        names_.reset();
        view_.setBusyPointer(false);
        view_.autoStatsCheck(); // may open a window and wait for it
        if (alive.expired())
            return;
        if (s.QueueWindowOpen)
            view_.startQueueSend();
    } catch (const std::exception &e) {
        if (alive.expired())
            return;
        s.RetrievalRunning = false;
        names_.reset();
        view_.setBusyPointer(false);
        MsgBox(QStringLiteral("An error occurred retrieving mail.\r\n") + QString::fromLocal8Bit(e.what()),
               vbCritical | vbOKOnly, QStringLiteral("Mail Retrieval Error"));
    }
}

// Runs one POP3 session for the account at AccountIndex and returns how many messages were saved;
// MessageTotal and sessionFailed_ are left for the summary in CheckMail.
int MailRetrieval::RetrieveAccount()
{
    SharedState &s = shared();
    const std::weak_ptr<char> alive = life_;
    const auto &account = s.POPAccounts[AccountIndex];
    int saved = 0;
    MessageTotal = 0;
    sessionFailed_ = false;
    InboxFolder = StripSlash(s.RetText[1]);
    if (account[0].isEmpty() || account[1].isEmpty() || account[2].isEmpty())
        return 0;
    if (s.RetrievalLog.size() > 15000)
        s.RetrievalLog = s.RetrievalLog.right(10000);

    const QString server = account[0];
    pop_.Timeout = 60;
    pop_.MailServer = server;
    pop_.UserName = account[1];
    pop_.Password = account[2];

    status(QStringLiteral("Connecting to ") + server);
    log(CrLf + logStamp() + QStringLiteral(" - Connecting to ") + server + CrLf);

    bool connected = false;
    // Two connection attempts at most: a second only when the first failed with PopErrorTransient,
    // with events served in between.
    for (int attempt = 0; attempt < 2; ++attempt) {
        LastErrorCode = 0;
        connected = pop_.Connect();
        if (alive.expired())
            return saved;
        if (LastErrorCode != PopErrorTransient)
            break;
        yieldToEvents();
        if (alive.expired())
            return saved;
    }
    // The password went out unencrypted (no STLS offered, not the TLS port):
    // said once a session, not refused, as such servers still exist.
    if (pop_.LoginInClear())
        log(QStringLiteral("     Login not encrypted: the server offers no STLS and the port is not the TLS port") +
            CrLf);
    // Any recorded error counts as a failed connection, even when Connect reported success.
    if (LastErrorCode != 0 || !connected)
        return errorExit(saved, server, {});

    pop_.PostConnectOn = true;
    pop_.PostConnectOff = false;

    if (pop_.MessageCount() > 0) {
        // Until a size is known, the bar runs against a maximum of 1000000 with nothing done.
        setProgress(1000000, 0);
        showPending();
        view_.setProgressVisible(true);
        served_.start();
        shower_.start(updateIntervalMs);
        MessageTotal = pop_.MessageCount();
        log(QStringLiteral("     Total Messages: ") + numText(MessageTotal) + CrLf);
        // MessageNumber is a member because ReceiveMessage reads it; the loop is left early
        // through errorExit, an expired object or an abort.
        for (MessageNumber = 1; MessageNumber <= MessageTotal; ++MessageNumber) {
            const int m = MessageNumber;
            if (!serveWindow())
                return saved;
            const QString ofTotal = numText(m) + QStringLiteral(" of") + numText(MessageTotal);
            if (s.RetCheck[0] == 0)
                messageStatus(QStringLiteral("Retrieving") + ofTotal);
            MessageSize = GetMessageSizes(m);
            if (alive.expired())
                return saved;
            if (MessageSize < 0)
                return errorExit(saved, server, {});
            setProgress(MessageSize > 0 ? MessageSize : 1000000, 0);

            // RetText[7] is a limit in kilobytes, with 0 or blank meaning none: a limit of 100
            // allows 102400 bytes, so a message listed at 150000 is logged as OverSize and neither
            // fetched nor deleted.
            const double limit = vbVal(s.RetText[7]);
            if (limit > 0 && limit * 1024 < static_cast<double>(MessageSize)) {
                log(QStringLiteral("     Scanning Message") + ofTotal + QStringLiteral(" - OverSize (") +
                    kiloText(MessageSize) + QStringLiteral("K) - Not Retrieved") + CrLf);
                continue;
            }
            SkipMessage = false;
            // With RetCheck[0] set, the header and ten body lines are fetched with TOP first, and
            // MessageWanted decides from them whether the whole message is fetched.
            if (s.RetCheck[0] != 0) {
                s.AbortRetrieval = false;
                SkipMessage = false;
                const QString scanning = ofTotal + QStringLiteral("  (") + kiloText(MessageSize) + QStringLiteral("k)");
                log(QStringLiteral("     Scanning Message") + scanning);
                messageStatus(QStringLiteral("Scanning") + scanning);
                const QString raised = ReceiveMessage(10);
                if (alive.expired())
                    return saved;
                if (!raised.isEmpty())
                    return errorExit(saved, server, raised);
                if (!SkipMessage)
                    MessageWanted();
            }
            if (SkipMessage) {
                log(QStringLiteral(" - Not Retrieved") + CrLf);
            } else {
                HeaderText.clear();
                BodyText.clear();
                // The name source is kept across accounts while the Inbox folder stays the same;
                // CheckMail drops it at the start and end of each pass.
                if (!names_ || names_->folder() != InboxFolder)
                    names_ = std::make_unique<NewMessageNames>(InboxFolder);
                inbox_ = std::make_unique<InboxMessageFile>();
                const Result created = inbox_->create(*names_);
                if (!created) {
                    inbox_.reset();
                    return errorExit(saved, server, created.errorString);
                }
                s.RetrievalFile = inbox_->path(); // its unfinished name while it is written
                const QString raised = ReceiveMessage(0);
                if (alive.expired())
                    return saved;
                if (!raised.isEmpty())
                    return errorExit(saved, server, raised);
                const QString filed = inbox_->path();
                inbox_.reset();
                if (!s.AbortRetrieval) {
                    s.RetrievalFile = filed; // whole, on disk, under its ".ML0" name
                    ++saved;
                    log(QStringLiteral(" - Saved"));
                    // Queued for decryption unless RetCheck[9] is set and the body lacks
                    // PgpMessageMark. The body holds only what was collected before 5000 bytes
                    // were counted, and the queue stops at 500 files.
                    if (!(s.RetCheck[9] != 0 && !BodyText.contains(PgpMessageMark)) && s.DecryptCount < 500) {
                        s.DecryptInput[s.DecryptCount] = s.RetrievalFile;
                        ++s.DecryptCount;
                    }
                    s.RetrievalFile.clear();
                    // Field 6 equal to 1 deletes the message from the server; a failed delete ends
                    // the session through errorExit.
                    if (fieldValue(account[6]) == 1) {
                        // The file is whole and on disk: only now may the
                        // server forget the message.
                        if (!pop_.DeleteMessage(m)) {
                            if (alive.expired())
                                return saved;
                            log(CrLf);
                            return errorExit(saved, server, {});
                        }
                        log(QStringLiteral(" & Deleted From Server"));
                    }
                    if (s.ViewerLoaded)
                        view_.announceToViewer(InboxFolder);
                } else {
                    log(QStringLiteral(" - Aborted")); // ReceiveMessage removed the unfinished file
                    s.RetrievalFile.clear();
                }
                log(CrLf);
            }
            // An abort by the user, or a lost connection marked in ReceiveMessage, ends the
            // message loop here.
            if (s.AbortRetrieval) {
                // A connection lost during a transfer ends the session like an
                // abort; the log says what really happened.
                log((connectionLost_ ? QStringLiteral("     Connection lost: ") + LastErrorText
                                     : QStringLiteral("     Retrieval Aborted by User")) +
                    CrLf);
                break;
            }
        }
        shower_.stop();
        progressPending_ = false;
        view_.setProgressVisible(false);
    }

    status(QStringLiteral("Disconnecting..."));
    log(logStamp() + QStringLiteral(" - Disconnecting from ") + server + CrLf);
    pop_.Disconnect();
    if (alive.expired())
        return saved;
    status(QString());
    return saved;
}

// Ends a session after an error and returns saved unchanged. It also sets AbortRetrieval, so
// CheckMail ends the whole pass after it.
int MailRetrieval::errorExit(int saved, const QString &server, QString errorText)
{
    SharedState &s = shared();
    const std::weak_ptr<char> alive = life_;
    // Keeps CheckMail from covering the error in the status with its summary.
    sessionFailed_ = true;
    view_.repaintStatus();
    status(QStringLiteral("Disconnecting..."));
    shower_.stop();
    progressPending_ = false;
    view_.setProgressVisible(false);

    // A text left with no error code is stale and dropped. Otherwise the texts are joined: given
    // "disk full" while the last client error reads "timeout", the result is "disk full", two CR
    // LF, then "timeout".
    if (LastErrorCode == 0)
        LastErrorText.clear();
    if (errorText.isEmpty())
        errorText = LastErrorText;
    else if (!LastErrorText.isEmpty() && errorText != LastErrorText)
        errorText += CrLf + CrLf + LastErrorText;

    // A message file not finished is never left behind, not even while the
    // box below waits for the user.
    if (inbox_) {
        inbox_->discard();
        inbox_.reset();
    }
    // RetrieveAccount clears RetrievalFile once a message is saved, before any delete, so only an
    // unfinished file can be removed here.
    if (!s.RetrievalFile.isEmpty()) {
        if (QFile::exists(s.RetrievalFile))
            QFile::remove(s.RetrievalFile);
        s.RetrievalFile.clear();
    }

    status(QStringLiteral("Error: ") + errorText, false);
    log(QStringLiteral("     ERROR: ") + errorText + CrLf);
    log(logStamp() + QStringLiteral(" - Disconnected from ") + server + CrLf);
    // No box when the user aborted; the box may wait, and this object may be gone afterwards.
    if (!s.AbortRetrieval) {
        MsgBox(QStringLiteral("An error occurred retrieving mail from ") + server + CrLf + errorText,
               vbCritical | vbOKOnly, QStringLiteral("POP3 Mail Retrieval Error"));
        if (alive.expired())
            return saved;
    }
    s.AbortRetrieval = true;

    pop_.Cancel();
    pop_.Disconnect();
    return saved;
}

qint64 MailRetrieval::GetMessageSizes(int number)
{
    // LIST for this one message in command mode: a reply "3 2048" for message 3 gives 2048, while
    // a reply naming another number, or a size outside 0 to 9e18, gives 0.
    pop_.Command = QStringLiteral("LIST") + numText(number);
    if (!pop_.setCommandMode(true))
        return -1;
    const QString reply = pop_.Reply().trimmed();
    // A size not listed, or not a size, reads as 0; the client then holds
    // the message to its fixed bound.
    qint64 size = 0;
    const qsizetype blank = reply.indexOf(u' ');
    if (blank >= 0 && vbVal(reply.left(blank)) == number) {
        const double listed = vbVal(reply.mid(blank + 1));
        if (listed > 0 && listed < 9e18)
            size = static_cast<qint64>(listed);
    }
    if (!pop_.setCommandMode(false))
        return -1;
    return size;
}

// With lines nonzero, a TOP scan that only fills HeaderText and BodyText; with 0, a full retrieval
// written into inbox_. Returns an empty text on success or when this object was destroyed,
// otherwise the error text.
QString MailRetrieval::ReceiveMessage(int lines)
{
    SharedState &s = shared();
    const std::weak_ptr<char> alive = life_;
    const int m = MessageNumber;
    HeaderText.clear();
    BodyText.clear();
    QByteArray collected;
    connectionLost_ = false;
    QString writeError;

    // Every call of the control may wait for the server, and this retrieval
    // may be gone when it returns: then nothing of it is touched.
    const auto failed = [this, &alive] { return alive.expired() ? QString() : LastErrorText; };
    if (lines != 0) {
        pop_.Command = QStringLiteral("TOP") + numText(m) + numText(lines);
        if (!pop_.setCommandMode(true))
            return failed();
    } else {
        if (!pop_.setCommandMode(false))
            return failed();
        if (!pop_.RetrieveMessage(m))
            return failed();
        const QString receiving = numText(m) + QStringLiteral(" of") + numText(MessageTotal) + QStringLiteral("  (") +
                                  kiloText(MessageSize) + QStringLiteral("k)");
        log(QStringLiteral("     Receiving Message") + receiving);
        messageStatus(QStringLiteral("Retrieving") + receiving);
        setProgress(MessageSize > 0 ? MessageSize : progressMax_, 0);
        // The envelope goes into the file before any piece; a write error is kept and returned
        // once the first piece has been read.
        const Result r = inbox_->writeEnvelope(RetrievalFromAddress, now());
        if (!r)
            writeError = r.errorString;
    }

    LastErrorCode = 0;
    LastErrorText.clear();
    if (lines != 0) {
        // The client hands out no more of a TOP answer than its header, up
        // to PopClient::TopHeaderLimit, and the lines asked for, whatever
        // size was listed; past that the read fails.
        QByteArray buffer;
        do {
            const bool ok = pop_.Read(buffer, 1024);
            if (alive.expired())
                return {};
            if (!ok)
                return LastErrorText;
            collected += buffer;
            if (!serveWindow())
                return {};
        } while (pop_.BytesRead() > 0 && pop_.IsConnected());
        if (!pop_.setCommandMode(false))
            return failed();
    } else {
        qint64 received = 0;
        QByteArray piece;
        do {
            // A piece shorter than the 1024 bytes asked for ends the loop as the end of the
            // message.
            pop_.DataLength = 1024;
            piece = pop_.Data();
            if (alive.expired())
                return {};
            for (char &c : piece)
                if (c == '\0' || c == '\x1a')
                    c = ' ';
            if (!piece.isEmpty() && writeError.isEmpty()) {
                const Result r = inbox_->writePiece(piece);
                if (!r)
                    writeError = r.errorString;
            }
            if (!writeError.isEmpty())
                return writeError; // never goes on as if the message were safe
            // Only pieces read while fewer than 5000 bytes were counted are kept for header and
            // body: with full 1024-byte pieces, the first four, 4096 bytes.
            received += pop_.DataLength;
            if (received < 5000)
                collected += piece;
            // Progress moves only while the count stays within the maximum, so a size listed too
            // small leaves the bar at its last value.
            if (progressMax_ >= received)
                setProgress(progressMax_, received);
            if (!serveWindow())
                return {};
        } while (piece.size() >= 1024 && pop_.IsConnected());
        if (!pop_.IsConnected()) {
            // A server that stopped answering, or sent an answer past its
            // limits, raised an error: the error exit.
            if ((LastErrorCode == PopErrorTimeout || LastErrorCode == PopErrorProtocol) && !s.AbortRetrieval)
                return LastErrorText;
            // Any other drop counts as an abort; connectionLost_ makes RetrieveAccount log a lost
            // connection unless the user had already aborted.
            connectionLost_ = !s.AbortRetrieval;
            s.AbortRetrieval = true;
            if (connectionLost_ && LastErrorText.isEmpty()) {
                // Closed while pieces were still buffered: no call failed.
                LastErrorCode = PopErrorConnectionLost;
                LastErrorText = QStringLiteral("The connection to the server was lost during the transfer.");
            }
        }
        if (inbox_ && inbox_->isOpen()) {
            if (s.AbortRetrieval) {
                inbox_->discard(); // cut short: it never gets its message name
            } else {
                // Named once whole; its name on disk too before the server
                // may delete it (a message that stays there needs no wait).
                const bool deleting = vbValInt(s.POPAccounts[AccountIndex][6]) == 1;
                const Result r = inbox_->finish(deleting);
                if (!r)
                    return r.errorString;
            }
        }
    }

    // The collected bytes are split for MessageWanted and for the PGP mark test in
    // RetrieveAccount.
    const MessageParts parts = splitHeaderBody(collected);
    HeaderText = parts.header;
    BodyText = parts.body;
    return {};
}

void MailRetrieval::MessageWanted()
{
    const SharedState &s = shared();
    // Sets SkipMessage from the filter mode in RetCheck[0] and the rule text in RetText[0], given
    // the scanned header and body.
    SkipMessage = skipMessage(s.RetCheck[0], s.RetText[0], {HeaderText, BodyText});
}

} // namespace morvel
