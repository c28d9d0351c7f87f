// The SMTP control: one mail session over a TCP or TLS socket, driven by
// putting Action codes, with the header members the book window and the
// queue fill in. Every Action that waits for the server runs a nested event
// loop, so the windows keep working (and may interrupt) while it waits. A
// failure makes the Action return false with ErrorText set and LastError
// raised; an interrupt (Action 0) counts as a failure of the running Action.
//
// TLS: port 465 speaks TLS from the start; on any other port the session
// switches to TLS with STARTTLS whenever the server offers it, and ends
// when that fails: it never goes on in the clear after the offer.
// Certificates are checked against the host name as written in MailServer,
// with the default SSL configuration (the system's trust store).
#pragma once

#include <QByteArray>
#include "nested_wait.h"

#include <QString>
#include <QStringList>
#include <functional>

class QSslSocket;

namespace morvel {

class SmtpControl : public NestedWaitObject {
    Q_OBJECT
public:
    enum ActionCode { Interrupt = 0, Connect = 1, Disconnect = 2, Send = 3, ClearHeaders = 4 };

    explicit SmtpControl(QObject *parent = nullptr);
    ~SmtpControl() override;

    // Seconds within which a whole answer must come, else the Action fails.
    int Timeout = 120;
    // A reply line, and a reply of several lines, longer than these fail
    // the session (RFC 5321 allows 512 bytes a line).
    static constexpr qsizetype ReplyLineLimit = 2048;
    static constexpr qsizetype ReplyLimit = 8192;
    // Setting it false drops any connection; Actions 1 and 3 need it true.
    // Virtual, like setAction and ErrorText, so that tests can put a fake
    // control in its place.
    virtual bool WinsockLoaded() const { return winsockLoaded_; }
    virtual void setWinsockLoaded(bool on);

    // "host" or "host:port"; 25 when no port is given.
    QString MailServer;
    QString From;
    QString SendTo, Cc, BCc, ReplyTo, Subject;
    QString MessageDate;
    // Further header lines joined by CR LF; empty lines are left out.
    QString OtherHeaders;
    // The body: MessageText, or when AttachedFile is set that file's bytes.
    QString MessageText;
    QString AttachedFile;

    // Puts an Action code; true when it succeeded.
    virtual bool setAction(int code);
    virtual QString ErrorText() const { return errorText_; }
    bool IsConnected() const;
    // The received bytes not yet taken as replies.
    qsizetype bufferedBytes() const { return in_.size(); }

    // Tests shorten the second of Timeout and name the port of their own
    // implicit-TLS server in place of 465.
    static void setSecondLengthMs(int ms);
    static void setImplicitTlsPort(quint16 port);

signals:
    void LastError(const QString &errorText);
    // The dialogue: "C: " lines sent, "S: " lines received. Message data is
    // shown only as its size.
    void Log(const QString &line);

private:
    enum class State { Closed, Ready, Busy };
    struct Reply {
        int code = 0;
        QByteArray text; // every line, joined by LF
    };

    bool connectSession();
    bool sendMessage();
    void quitSession();
    Wait waitUntil(const std::function<bool()> &done, int capSeconds = 0);
    bool fail(const QString &text);
    bool failWait(Wait w, const QString &what, bool reached = true);
    void dropConnection();
    void writeLine(const QByteArray &line);
    // keepComplete: a reply that is here whole counts even when an interrupt
    // came with it (the final reply to the data: the message is taken).
    bool readReply(Reply &reply, const QString &what, int capSeconds = 0, bool keepComplete = false);
    bool command(const QByteArray &line, Reply &reply, const QString &what);
    bool hello();
    bool replyComplete() const;
    bool replySettled() const;
    void clearInput();
    void scanInput();
    Reply takeReply();
    void onReadyRead();

    QSslSocket *socket_ = nullptr;
    QByteArray in_;
    qsizetype scanned_ = 0;    // in_ is looked at up to here
    qsizetype replyEnd_ = -1;  // the end of the first whole reply, if one came
    QString overflow_;         // what went past a limit, if anything did
    State state_ = State::Closed;
    bool winsockLoaded_ = false;
    bool busy_ = false;
    bool encrypted_ = false;
    bool reached_ = false; // the connection to the server was made
    bool offers8Bit_ = false;
    bool offersStartTls_ = false;
    int cancelGeneration_ = 0;
    QString host_;
    QString errorText_;
};

} // namespace morvel
