// The POP3 client control: one mail session over a TCP or TLS socket, with
// the members and the order of use the retrieval relies on. Every call that
// waits for the server runs a nested event loop, so the windows keep working
// (and may cancel) while it waits. Failures raise LastError with a code and
// a text and make the call return false.
//
// TLS: a server field "host:995" speaks TLS from the start; on any other
// port the session switches to TLS with STLS when the server offers it.
// Certificates are checked against the default SSL configuration (the
// system's trust store). Mail text is handed out as bytes, never re-encoded.
#pragma once

#include "nested_wait.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QSslSocket;

namespace morvel {

// Codes of the LastError event.
enum PopErrorCode : int {
    // The server could not be reached for now: connection refused or reset,
    // no answer while connecting, closed or busy before its greeting. A
    // caller may try once more.
    PopErrorTransient = 26712,
    PopErrorHostNotFound = 26701, // the name of the server does not resolve
    PopErrorBadServer = 26702,    // the server field is empty or malformed
    PopErrorLogin = 26720,        // user name or password refused
    PopErrorTls = 26730,          // TLS handshake or certificate check failed
    PopErrorTimeout = 26740,      // the server stopped answering
    PopErrorConnectionLost = 26750,
    PopErrorServer = 26760,       // the server answered -ERR
    PopErrorNotConnected = 26770,
    PopErrorCancelled = 26780,    // Cancel ended the operation
    PopErrorProtocol = 26790,     // an answer that is not POP3
};

class PopClient : public NestedWaitObject {
    Q_OBJECT
public:
    explicit PopClient(QObject *parent = nullptr);
    ~PopClient() override;

    // Seconds without an answer before an operation fails.
    int Timeout = 60;
    // "host" or "host:port" ("[v6address]:port"); 110 when no port is given.
    QString MailServer;
    QString UserName;
    QString Password;
    // Flags set after connecting; kept as given, they change nothing here.
    bool PostConnectOn = false;
    bool PostConnectOff = false;

    // Opens the session, switches to TLS where it can, logs in and asks for
    // the message count.
    bool Connect();
    int MessageCount() const { return messageCount_; }

    // One raw command line, sent when CommandMode is set to true. Setting
    // CommandMode to false reads and drops what is left of its answer.
    QString Command;
    bool setCommandMode(bool on);
    bool CommandMode() const { return commandMode_; }
    // The one-line answer of the last command, less its "+OK ".
    QString Reply() const { return reply_; }

    // The next piece (at most count bytes) of a multi-line answer; BytesRead
    // is 0 at its end.
    bool Read(QByteArray &buffer, int count);
    int BytesRead() const { return bytesRead_; }

    bool IsConnected() const;
    // True once the last Connect sent the user name and password without
    // encryption (the server offered no STLS and the port is not the TLS
    // port), whether or not the login then succeeded.
    bool LoginInClear() const { return loginInClear_; }

    // Starts the transfer of a whole message; Data then hands it out in
    // pieces of DataLength bytes (a shorter piece is the last), and sets
    // DataLength to the bytes delivered.
    bool RetrieveMessage(int number);
    int DataLength = 1024;
    QByteArray Data();

    bool DeleteMessage(int number);
    // Ends the session with QUIT when it is in step, so that deletions take
    // effect; otherwise drops the connection (the server keeps every message).
    void Disconnect();
    // Why the last Disconnect did not end the session in order (the server
    // refused QUIT or stopped answering it); empty when it did.
    QString DisconnectError() const { return disconnectError_; }
    // Ends the operation in progress; the call that was waiting returns false.
    void Cancel();

    // Tests shorten the second of Timeout to keep a silent server brief,
    // and name the port of their own TLS server in place of 995.
    static void setSecondLengthMs(int ms);

    // Past these limits an answer fails the session rather than being kept.
    // A status line is a few hundred bytes at most (RFC 1939 3). A line of
    // mail may be 998 bytes (RFC 5322 2.1.1), but mail that breaks the rule
    // is still fetched, up to a line of a megabyte. A listing (CAPA, LIST,
    // UIDL) holds a line of at most 83 bytes a message: 8 MiB is the UIDL of
    // a hundred thousand messages.
    static constexpr qsizetype StatusLineLimit = 4096;
    static constexpr qsizetype AnswerLineLimit = 1 << 20;
    static constexpr qsizetype ListingLimit = 8 << 20;
    // A mail answer is read from the socket only while less than this much
    // of its text waits to be taken (or the piece asked for is bigger), and
    // the socket itself holds at most this much: a server cannot make the
    // client hold more than a few of these, plus one line, however fast it
    // sends. A listing is read whole, up to ListingLimit.
    static constexpr qsizetype ReadAhead = 64 << 10;
    // The most a message listed as listedSize bytes may run to. A listing
    // counts the size as the server stores the message: line ends may be
    // LF there and CR LF on the wire, which at worst (a message of empty
    // lines) doubles it, and some servers list approximate sizes; a
    // megabyte on top covers those. A server that goes further is not
    // sending that message.
    static constexpr qint64 mailAnswerLimit(qint64 listedSize) { return 2 * listedSize + (1 << 20); }
    // The most a message whose size was not listed may run to: more than a
    // mail server commonly takes for one message, attachments encoded.
    static constexpr qint64 UnlistedMailLimit = 64 << 20;
    // The bound of a mail answer: from its listed size (-1: not listed).
    static qint64 mailByteLimit(qint64 listedSize);
    // A TOP answer is held up to its header, of at most TopHeaderLimit,
    // and the body lines asked for, each within AnswerLineLimit, whatever
    // size was listed.
    static constexpr qint64 TopHeaderLimit = 1 << 20;
    // The seconds one message may take in all, past Timeout: one for each
    // KiB of its size (listed, or the bound of an unlisted one), a slow
    // line's pace, so that an honest slow download ends; but never more
    // than MailSecondsCeiling, so that a server that drips a message
    // listed as huge cannot hold the pass for days.
    static constexpr qint64 MailBytesPerSecond = 1024;
    static constexpr qint64 MailSecondsCeiling = 4 * 3600;
    static constexpr qint64 mailSecondsAllowed(qint64 size, int timeout)
    {
        return qMin<qint64>(timeout + qMax<qint64>(0, size) / MailBytesPerSecond,
                            qMax<qint64>(timeout, MailSecondsCeiling));
    }
    // What is held of the server's answer and not yet taken: in the socket,
    // received, or decoded.
    qsizetype bufferedBytes() const;
    static void setImplicitTlsPort(quint16 port);
    // Tests lower the bound of an unlisted message (0: UnlistedMailLimit).
    static void setUnlistedMailLimit(qint64 bytes);

signals:
    void LastError(int errorCode, const QString &errorString, int response);

private:
    Wait waitUntil(const std::function<bool()> &done, bool wholeAnswer = false, int overallMs = 0,
                   bool *overallEnded = nullptr);
    Wait waitForStatusLine();
    bool waitMultiLine(const std::function<bool()> &enough, const QString &what);
    bool fail(int code, const QString &text);
    bool failWait(Wait w, const QString &what);
    void overflow(const QString &text);
    bool failOverflow();
    void dropConnection();
    bool sendLine(const QByteArray &line);
    // Reads one status line; false (and LastError) on -ERR or failure.
    bool readStatus(QByteArray &text, int errCode = PopErrorServer);
    bool command(const QByteArray &line, QByteArray &text, int errCode = PopErrorServer);
    qsizetype unreadBytes() const { return in_.size() - inPos_; }
    bool hasLine() const;
    QByteArray takeLine();
    void pumpMultiLine();
    bool drainMultiLine();
    bool drainCapabilities(bool &offersTls);
    bool readScanListing();
    QByteArray takeData(int count, bool &ok);
    void onReadyRead();
    void fill();
    bool wantsMore() const;
    void startMailAnswer(int number, int topLines);
    void countMail(qsizetype from);
    qint64 mailSizeForLimits() const;
    int mailWaitMs() const;
    void compact();

    QSslSocket *socket_ = nullptr;
    QElapsedTimer clock_;
    QByteArray in_;
    qsizetype inPos_ = 0;
    QByteArray data_;           // decoded multi-line text
    qsizetype dataPos_ = 0;     // start of what is not yet handed out
    // What follows the "+OK" of the command sent: nothing more, the lines of
    // a mail (RETR, TOP), or a listing (CAPA, LIST, UIDL).
    enum class Answer { Status, Mail, Listing };
    Answer pendingAnswer_ = Answer::Status;
    bool multiPending_ = false; // a multi-line answer is still arriving
    bool listing_ = false;      // and it is a listing: it must come in whole
    bool statusPending_ = false; // a command's status line is still awaited
    QString overflow_; // why the answer arriving went past a limit; empty when it did not
    QString disconnectError_;
    bool quiet_ = false;        // failures are not raised as LastError
    int waitCapSeconds_ = 0;    // a shorter wait while ending the session
    bool loggedIn_ = false;
    bool loginInClear_ = false;
    bool scanListingAsked_ = false;
    int lastFailCode_ = 0; // the last failure, raised or not
    QString lastFailText_;
    QHash<int, qint64> scanListing_; // message number -> size, from one LIST
    // The mail answer (RETR, TOP) arriving: its limits and what came so far.
    struct MailAnswer {
        int number = 0;
        qint64 listedSize = -1; // -1: not in the listing
        qint64 bytes = 0;       // decoded text so far
        int topLines = -1;      // TOP: the body lines asked for; -1: RETR
        int bodyLines = 0;      // TOP: body lines so far
        bool inHeader = true;   // TOP: the blank line has not come yet
        qint64 headerBytes = 0; // TOP: header text so far
        qint64 startedMs = 0;   // on the session clock
    } mail_;
    qsizetype wanted_ = 0;   // the piece the caller waits for
    bool draining_ = false;  // what arrives of the answer is dropped
    bool commandMode_ = false;
    int cancelGeneration_ = 0;
    int messageCount_ = 0;
    int bytesRead_ = 0;
    QString reply_;
};

} // namespace morvel
