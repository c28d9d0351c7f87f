// Mail retrieval over POP3: the minute tick that marks accounts due, the
// check and abort requests, the pass over the due accounts, and the session
// with one account that saves each wanted message into its own Inbox file.
#pragma once

#include "message_file.h"
#include "pop_client.h"
#include "retrieval_view.h"

#include <QByteArray>
#include <QMetaObject>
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

private:
    void status(const QString &text, bool repaint = true);
    int errorExit(int saved, const QString &server, QString errorText);

    PopClient &pop_;
    RetrievalView &view_;
    QMetaObject::Connection errorConnection_;
    std::unique_ptr<InboxMessageFile> inbox_; // the open message file, if any
    std::unique_ptr<NewMessageNames> names_;  // the Inbox's names, listed once a pass
    bool connectionLost_ = false;             // the last transfer ended on a lost connection
    bool sessionFailed_ = false;              // the last session took the error exit
    int checkRequests_ = 0;                   // check requests so far
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

} // namespace morvel
