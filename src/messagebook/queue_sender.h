// The queue window's send pass: every listed message goes out over the
// window's SMTP control through the active profile, or into a local folder
// as Unix mailbox files when the profile's server field is a folder path.
// The pass records each outcome in the queue table, deletes the files of
// every message that went out, keeps the queue log and reports failures.
// The window is reached through QueueSendHost, so the pass is tested with a
// double of the window and with a fake control as well as the real one.
#pragma once

#include "mail_message_files.h"
#include "mail_queue.h"
#include "new_message_name.h"
#include "smtp_control.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

namespace morvel {

// What the pass needs of the queue window.
class QueueSendHost {
public:
    virtual ~QueueSendHost() = default;
    // The list line of a row shows the row's text again.
    virtual void updateListLine(int row) = 0;
    // The details box again (the log while the "Log" line is selected).
    virtual void refreshDetails() = 0;
    // Selects the list's last line, "Log", which shows the log.
    virtual void selectLogLine() = 0;
    virtual void setStatus(const QString &text) = 0;
    virtual void setCaption(const QString &text) = 0;
    virtual void setClearEnabled(bool on) = 0;
    virtual void setAbortEnabled(bool on) = 0;
    virtual bool sendTicked() const = 0;
    virtual void untickSend() = 0;
    // Lets waiting window events run once.
    virtual void letEventsRun() = 0;
    // True once the window has been unloaded: a pass that comes back into
    // it then touches nothing more of it.
    virtual bool unloaded() const = 0;
};

// Deletes a queued message's files, its parts looked up in index when one
// is given; a failure shows "Mail Delete Error".
void DeleteMailFiles(const MailQueue &queue, const QString &fileName, const MailPartIndex *index = nullptr);
// Today's short date with "-" for "/".
QString ShortDateStamp();

class QueueSender : public QObject {
    Q_OBJECT
public:
    QueueSender(MailQueue &queue, SmtpControl &smtp, QueueSendHost &host, QObject *parent = nullptr);

    // One send pass over the rows listed when it starts, and again over
    // rows listed meanwhile while "Send Queued" stays ticked.
    void SendQueue();
    // The Abort button: stops the connection; the running action fails
    // and the pass ends.
    void abort();

private:
    enum class Next { Row, Stop };
    static bool gone(const QPointer<QueueSender> &self);
    Next sendRowOverSmtp(int row, int profile);
    Next sendRowToUnix(int row, int profile);
    void smtpTrap(int row, const QString &error);
    void generalTrap(int row, const QString &error);
    void endOfPassControls();
    void log(const QString &text);
    void markRow(int row, const QString &state, const QString &remark);
    // The queue folder's parts, listed once a run over the rows; listed
    // again when it lacks parts of the message (written since).
    const MailPartIndex *partIndex(const QString &base, int parts);

    MailQueue &q_;
    SmtpControl &smtp_;
    QueueSendHost &host_;
    int sentCount_ = 0;
    int errorCount_ = 0;
    // The Unix folder's names, listed once a pass.
    std::unique_ptr<NewMessageNames> unixNames_;
    std::unique_ptr<MailPartIndex> partIndex_;
};

} // namespace morvel
