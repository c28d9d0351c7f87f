// The "Mail Queue" window: lists the messages in the queue folder, shows the
// queue log or the headers of the selected message, deletes one message or
// clears the queue, and sends the queue through its one-shot send timer
// while "Send Queued" is ticked. Other windows reach it through the linked
// windows: a book window's queueing appends the part marker to txtAbout,
// which reloads the list; the main window's mail check arms the timer.
// The queue table and the pass live in the plain layer (mail_queue.h,
// queue_sender.h); list, details and commands are in frm_queue_list.cpp.
#pragma once

#include "form.h"
#include "mail_queue.h"
#include "queue_sender.h"
#include "smtp_control.h"
#include "window_links.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace morvel {

class frmQueue : public Form<QWidget>, public LinkedWindow {
    Q_OBJECT
public:
    frmQueue();
    ~frmQueue() override;

    // Life of the window (frm_queue.cpp).
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &cancel) override;
    void Form_Resize();

    // The list, the details and the commands (frm_queue_list.cpp).
    void RefreshQueue();
    QString QueueEntryText(int row) const { return queue.entryText(row); }
    void lstMail_Click();
    void cmdDelete_Click();
    void cmdClear_Click();
    void cmdAbort_Click();
    void tmrSend_Timer();
    void txtAbout_Change();
    void chkSend_Click();
    void SendQueue();

    // LinkedWindow
    void showLinked() override { showRestored(); }
    bool unloadLinked(int mode) override { return unload(mode); }
    QString channelText() const override;
    void setChannelText(const QString &text) override;
    void armSendTimer() override { tmrSend.start(); }

    // Window variables: the queue table, the log and the row being sent.
    MailQueue queue;

    QListWidget *lstMail = nullptr;
    QPlainTextEdit *txtAbout = nullptr;
    QCheckBox *chkSend = nullptr;
    QPushButton *cmdDelete = nullptr, *cmdClear = nullptr, *cmdAbort = nullptr;
    QLabel *lblStat = nullptr;
    QTimer tmrSend;
    SmtpControl SMTP1;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class SendHost;
    friend class SendHost;
    // The queue folder as the settings name it now.
    void takeFolder();
    // Shows a text (lines ending in CR LF) in the details box.
    void showDetails(const QString &text);
    void selectLine(int index);
    void updateListLine(int row);

    bool activating_ = false; // the folder check's box is open
    std::unique_ptr<SendHost> sendHost_;
    std::unique_ptr<QueueSender> sender_;
};

using QueueWindow = DefaultInstance<frmQueue>;

} // namespace morvel
