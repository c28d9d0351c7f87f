// The book window's sender: sends the mail message files of the book's last
// run through one SMTP profile, over its SMTP control SMTP1 or, when the
// profile's server field names a local folder, into that folder as Unix
// mailbox files. The window it works for is reached through BookSendHost,
// so the sender is tested without the window. The sender belongs to its
// window: when the window goes during a send, the sender goes with it and
// nothing of either is touched afterwards.
#pragma once

#include "smtp_control.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

namespace morvel {

// The book as a message sent without a run takes it from the window.
struct PlainMailFields {
    QString to, cc, bcc, subject;
    std::array<QString, 2> headerNames, headerValues;
    QString freeHeaders; // the extra header text
    QString text;
    int archiveMode = -1; // the selected archive option, -1 when none
    QString archiveFolder, archiveFile;
};

// What the sender needs of its book window.
class BookSendHost {
public:
    virtual ~BookSendHost() = default;
    virtual int bookSlot() const = 0; // the window's number, 0 or 1
    virtual QString mailPath() const = 0;
    virtual void setMailPath(const QString &path) = 0;
    virtual QString workPath() const = 0;
    virtual void setWorkPath(const QString &path) = 0;
    virtual bool deleteMailChecked() const = 0; // "Delete Mail Files After Sending/Queuing"
    virtual bool replayChecked() const = 0;     // "Create Replay File"
    virtual bool runSinceOpen() const = 0;
    virtual bool sendAfterRun() const = 0;
    virtual void setSendAfterRun(bool on) = 0;
    // SetBookBusy: false disables the commands, true enables them again.
    virtual void setBookBusy(bool enabled) = 0;
    // While the mail goes out, the editing commands come back; the File and
    // Book menus, the run and send buttons and the run check boxes stay off.
    virtual void enableEditingWhileSending() = 0;
    virtual void showStatus(const QString &text) = 0;
    // SendingCaption, then UpdateCaption.
    virtual void setSendingCaption(const QString &text) = 0;
    virtual void prepareReplayBook() = 0;
    // The main window's four book file lists.
    virtual void refreshBookLists() = 0;
    // SendActive of the window follows the sender's.
    virtual void noteSendActive(bool on) { Q_UNUSED(on) }
    // For a message sent without a run: the book's fields, the line split
    // of "Auto Split Lines" when it is on, and the book written to its file.
    virtual PlainMailFields plainMail() const { return {}; }
    virtual void splitLinesIfAsked() {}
    virtual void writeOwnBook() {}
};

class BookMailSender : public QObject {
    Q_OBJECT
public:
    explicit BookMailSender(BookSendHost &host, QObject *parent = nullptr);
    ~BookMailSender() override;

    // Sends the mail files of the window's book through profile serverIndex.
    void SendBookMail(int serverIndex);
    // Sends the book's own text without a run, then keeps the archive copy
    // (plain_mail_sender.cpp).
    void SendPlainMail(int serverIndex);
    // The status bar's abort: true when a send was running.
    bool abortSend();
    // The window closing during a send ("Send In Progress", Yes): the send
    // stops as by the abort, and the sender's own state is cleared.
    void terminateSend();
    bool sendActive() const { return sendActive_; }

    SmtpControl SMTP1;

private:
    void sendFailed(const QString &bookName, const QString &error);
    void finishSent(const QString &base, bool deleteMail, const QString &status);
    void sendToUnixFolder(const QString &base, const QString &bookName, int serverIndex, bool deleteMail);
    void setSendActive(bool on);
    // One Action of the session; on failure the send handler has run and
    // the send is over (false). endSession: the disconnect after the last
    // message and the flags cleared; false when the window went meanwhile.
    bool sessionStep(int action, const QString &bookName, const QPointer<BookMailSender> &self);
    bool endSession(const QPointer<BookMailSender> &self);
    void plainSetupFailed(const QString &error);
    void finishPlainSend(const PlainMailFields &book, const QString &bookName);

    BookSendHost &host_;
    bool sendActive_ = false; // SendActive: an SMTP send is under way
    bool running_ = false;    // SendBookMail is on the stack
};

} // namespace morvel
