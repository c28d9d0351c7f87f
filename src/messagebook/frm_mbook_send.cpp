// Sending book mail from the window: the Send commands, the Book menu's list
// of SMTP profiles, and the window as the sender's host.
#include "frm_mbook.h"

#include "send_commands.h"
#include "shared_state.h"

#include <QMenu>

namespace morvel {

namespace {

int listCount(const QListWidget *list)
{
    // Here the raw item count is used, the typing entry included, unlike the book's count in the
    // run code.
    return list->count();
}

} // namespace

// The window as the sender sees it.
class frmMBook::SendHost final : public BookSendHost {
public:
    // The host keeps a reference to the window; it lives in sendHost_, owned by that window, so it
    // is destroyed with it.
    explicit SendHost(frmMBook &w) : w_(w) {}
    int bookSlot() const override { return w_.slot(); }
    QString mailPath() const override { return w_.cboMailpath->currentText(); }
    void setMailPath(const QString &path) override { w_.cboMailpath->setEditText(path); }
    QString workPath() const override { return w_.cboWorkWork->currentText(); }
    void setWorkPath(const QString &path) override { w_.cboWorkWork->setEditText(path); }
    bool deleteMailChecked() const override { return w_.chkDelMail->isChecked(); }
    bool replayChecked() const override { return w_.chkReplay->isChecked(); }
    bool runSinceOpen() const override { return w_.RunSinceOpen; }
    bool sendAfterRun() const override { return w_.SendAfterRun; }
    void setSendAfterRun(bool on) override { w_.SendAfterRun = on; }
    void setBookBusy(bool enabled) override { w_.SetBookBusy(enabled); }
    void enableEditingWhileSending() override
    {
        // During a send the editing and loading controls come back, while the Run and Send
        // commands stay disabled.
        for (QWidget *c : std::initializer_list<QWidget *>{w_.chkQue, w_.chkMix, w_.cmdClearBook, w_.cmdLoadBook[0],
                                                           w_.cmdLoadBook[1], w_.cmdSaveBook, w_.cmdSaveAsBook})
            c->setEnabled(true);
        for (QMenu *m : {w_.mnuEdit, w_.mnuTools})
            m->menuAction()->setEnabled(true);
    }
    void showStatus(const QString &text) override
    {
        w_.barStat->showMessage(text);
        // repaint draws the text at once, since the send keeps running in the same call.
        w_.barStat->repaint();
    }
    void setSendingCaption(const QString &text) override
    {
        w_.SendingCaption = text;
        w_.UpdateCaption();
    }
    void prepareReplayBook() override { w_.PrepareReplayBook(); }
    void refreshBookLists() override { w_.refreshMainLists(); }
    void noteSendActive(bool on) override { w_.SendActive = on; }
    PlainMailFields plainMail() const override
    {
        PlainMailFields f;
        f.to = w_.cboTo[0]->currentText();
        f.cc = w_.cboTo[1]->currentText();
        f.bcc = w_.cboTo[2]->currentText();
        f.subject = w_.txtSubject->text();
        for (int i = 0; i < 2; ++i) {
            f.headerNames[i] = w_.cboHeader[i]->currentText();
            f.headerValues[i] = w_.cboHeaderValue[i]->currentText();
        }
        // Free headers are turned from line feeds into CRLF pairs.
        f.freeHeaders = w_.txtHeaders->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
        f.text = w_.txtMessage->Text();
        // The mode is the index of the checked archive option; if none is checked, the
        // PlainMailFields default stays.
        for (int i = 0; i < 3; ++i)
            if (w_.optArchive[i]->isChecked())
                f.archiveMode = i;
        f.archiveFolder = w_.cboArchiveFolder->currentText();
        f.archiveFile = w_.cboArchiveFile->currentText();
        return f;
    }
    void splitLinesIfAsked() override
    {
        if (w_.mnuBookOpt[0]->isChecked())
            w_.mnuSplitLines_Click();
    }
    // The book is written to its current path, and the result of WriteBook is not checked.
    void writeOwnBook() override { w_.WriteBook(shared().BookPaths[w_.slot()]); }

private:
    frmMBook &w_;
};

void frmMBook::buildSendMenu(QMenu *book)
{
    // The host is made before the sender, which takes it by reference.
    sendHost_ = std::make_unique<SendHost>(*this);
    mailSender_ = std::make_unique<BookMailSender>(*sendHost_);
    mnuSend = book->addAction(QStringLiteral("Send Mail via Active SMTP"));
    connect(mnuSend, &QAction::triggered, this, [this] { mnuSend_Click(); });
    for (int i = 0; i < 5; ++i) {
        mnuSMTP[i] = book->addAction(QStringLiteral("&%1 Send via SMTP %1").arg(i + 1));
        mnuSMTP[i]->setCheckable(true);
        QAction *item = mnuSMTP[i];
        connect(item, &QAction::triggered, this, [this, item, i] {
            // triggered has already flipped the check; flipping it back means checks change only
            // in mnuRun_click when the menu next opens.
            item->setChecked(!item->isChecked()); // the menu shows the active profile, not a switch
            mnuSMTP_click(i);
        });
    }
    // The profile items are rebuilt from the shared state each time the menu opens.
    connect(book, &QMenu::aboutToShow, this, [this] { mnuRun_click(); });
}

bool frmMBook::abortBookSend()
{
    // False when no sender has been made yet or there is no send to abort.
    return mailSender_ && mailSender_->abortSend();
}

void frmMBook::SendBookMail(int serverIndex)
{
    mailSender_->SendBookMail(serverIndex); // the window may be gone when this returns
}

void frmMBook::cmdSend_Click()
{
    // With the queue option on, Send queues instead.
    if (mnuBookOpt[1]->isChecked()) {
        mnuQueueMail_Click();
        return;
    }
    SendBookMail(shared().ActiveSMTP);
}

void frmMBook::mnuSend_Click()
{
    SendBookMail(shared().ActiveSMTP);
}

bool frmMBook::needsNoRun() const
{
    // The raw counts are passed, typing entries included.
    return bookNeedsNoRun({listCount(lstRemailers), listCount(lstAttach), cboFrom->currentText(),
                           cboEncrypt[0]->currentText(), cboSign[0]->currentText(), cboArchiveEncrypt->currentText()});
}

void frmMBook::mnuSMTP_click(int index)
{
    // A profile item sends plain mail when no run is needed, otherwise the run's output; the queue
    // option is not checked on this path.
    if (needsNoRun())
        SendPlainMail(index);
    else
        SendBookMail(index);
}

void frmMBook::mnuRun_click()
{
    const auto entries = smtpMenuEntries(shared());
    for (int p = 0; p < 5; ++p) {
        mnuSMTP[p]->setText(entries[p].caption);
        mnuSMTP[p]->setChecked(entries[p].checked);
        mnuSMTP[p]->setEnabled(entries[p].enabled);
    }
    // In Mixmaster mode the test-chain option is switched off and cannot be chosen.
    if (mixModeOn())
        mnuBookOpt[2]->setChecked(false);
    mnuBookOpt[2]->setEnabled(!mixModeOn());
}

void frmMBook::SendPlainMail(int serverIndex)
{
    mailSender_->SendPlainMail(serverIndex); // the window may be gone when this returns
}

} // namespace morvel
