// Mail retrieval over POP3: the minute tick that marks accounts due, the
// check and abort requests, the pass over the due accounts, and the session
// with one account that saves each wanted message into its own Inbox file.
#pragma once

#include "message_file.h"
#include "pop_client.h"
#include "retrieval_view.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>
#include <QString>
#include <memory>

namespace morvel {

class MailRetrieval {
public:
    MailRetrieval(PopClient &client, RetrievalView &view);
    ~MailRetrieval();
    MailRetrieval(const MailRetrieval &) = delete;
    MailRetrieval &operator=(const MailRetrieval &) = delete;

    void minuteTick();
    void checkRequest();      // check every account now
    void statusBarClick();    // the same, unless a pass runs
    void checkTimerTick();    // the one-shot trigger has fired
    // Stops the retrieval and ends the session; why it did not end in order,
    // or empty.
    QString abort();

    // One pass over the due accounts.
    void CheckMail();
    // One session with account AccountIndex; the number of messages saved.
    int RetrieveAccount();
    qint64 GetMessageSizes(int number);
    // Lines > 0: scan the header and that many body lines; 0: save the whole
    // message into the open message file.
    QString ReceiveMessage(int lines); // the error raised, "" when none
    void MessageWanted();
    void PopClient1_LastError(int errorCode, const QString &errorString);

    // Window-level state of a session.
    int AccountIndex = 0;
    int MessageTotal = 0;
    int MessageNumber = 0;
    qint64 MessageSize = 0;
    bool SkipMessage = false;
    QByteArray HeaderText;
    QByteArray BodyText;
    int LastErrorCode = 0;
    QString LastErrorText;
    QString InboxFolder;

    // How often, at most, a transfer lets the window handle its events and
    // shows its progress and per-message status; tests set 0 (every piece).
    static void setUpdateIntervalMs(int ms);

private:
    void status(const QString &text, bool repaint = true);
    // A status that changes with every message: shown when the window is
    // next served, or before the next status shown at once.
    void messageStatus(const QString &text);
    void setProgress(qint64 max, qint64 value);
    // Serves the window when the interval has passed: the pending status and
    // progress are shown and its events handled. False when this retrieval
    // was destroyed meanwhile.
    bool serveWindow();
    void showPending();
    int errorExit(int saved, const QString &server, QString errorText);

    PopClient &pop_;
    RetrievalView &view_;
    QMetaObject::Connection errorConnection_;
    std::unique_ptr<InboxMessageFile> inbox_; // the open message file, if any
    std::unique_ptr<NewMessageNames> names_;  // the Inbox's names, listed once a pass
    bool connectionLost_ = false;             // the last transfer ended on a lost connection
    bool sessionFailed_ = false;              // the last session took the error exit
    int checkRequests_ = 0;                   // check requests so far
    QElapsedTimer served_;                    // since the window was last served
    QTimer shower_; // shows what is pending while a transfer waits for the server
    QString pendingStatus_;                   // a message's status not shown yet
    bool statusPending_ = false;
    qint64 progressMax_ = 1;                  // the progress bar as it will be shown
    qint64 progressValue_ = 0;
    bool progressPending_ = false;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

} // namespace morvel
