// The queue window's controls, layout, load, activation and unload, and
// the window as the send pass sees it.
#include "frm_queue.h"

#include "folder_helpers.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace morvel {

namespace {
// Design positions in twips: the left edge of the list and the boxes, the
// top of the list, the width and height of the buttons, the window's size.
constexpr int EdgeLeft = 108, ListTop = 60;
constexpr int ButtonWidth = 1740, ButtonHeight = 300, LabelHeight = 225;
constexpr int DesignWidth = 9600, DesignHeight = 6300;
// The least outer size the layout is drawn for.
constexpr int LeastWidth = 3072, LeastHeight = 3744;
} // namespace

class frmQueue::SendHost final : public QueueSendHost {
public:
    explicit SendHost(frmQueue &w) : w_(w) {}
    void updateListLine(int row) override { w_.updateListLine(row); }
    void refreshDetails() override { w_.lstMail_Click(); }
    void selectLogLine() override { w_.selectLine(w_.lstMail->count() - 1); }
    void setStatus(const QString &text) override { w_.lblStat->setText(text); }
    void setCaption(const QString &text) override { w_.setWindowTitle(text); }
    void setClearEnabled(bool on) override { w_.cmdClear->setEnabled(on); }
    void setAbortEnabled(bool on) override { w_.cmdAbort->setEnabled(on); }
    bool sendTicked() const override { return w_.chkSend->isChecked(); }
    void untickSend() override { w_.chkSend->setChecked(false); }
    void letEventsRun() override { QCoreApplication::processEvents(); }
    bool unloaded() const override { return w_.isUnloaded(); }

private:
    frmQueue &w_;
};

frmQueue::frmQueue()
{
    setWindowTitle(QStringLiteral("Mail Queue"));
    lstMail = new QListWidget(this);
    txtAbout = new QPlainTextEdit(this);
    txtAbout->setReadOnly(true);
    txtAbout->setLineWrapMode(QPlainTextEdit::NoWrap);
    chkSend = new QCheckBox(QStringLiteral("&Send Queued"), this);
    cmdDelete = new QPushButton(QStringLiteral("&Delete Message"), this);
    cmdClear = new QPushButton(QStringLiteral("&Clear Queue"), this);
    cmdAbort = new QPushButton(QStringLiteral("&Abort"), this);
    lblStat = new QLabel(this);
    cmdAbort->setEnabled(false);
    tmrSend.setInterval(50);

    connect(lstMail, &QListWidget::currentRowChanged, this, [this] { lstMail_Click(); });
    connect(txtAbout, &QPlainTextEdit::textChanged, this, [this] { txtAbout_Change(); });
    connect(chkSend, &QCheckBox::toggled, this, [this] { chkSend_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdAbort, &QPushButton::clicked, this, [this] { cmdAbort_Click(); });
    connect(&tmrSend, &QTimer::timeout, this, [this] { tmrSend_Timer(); });

    sendHost_ = std::make_unique<SendHost>(*this);
    sender_ = std::make_unique<QueueSender>(queue, SMTP1, *sendHost_);
    // No smaller than the layout's least outer size, so nothing is cut off.
    setMinimumSize(toPixels(LeastWidth), toPixels(LeastHeight));
    resize(toPixels(DesignWidth), toPixels(DesignHeight));
}

frmQueue::~frmQueue()
{
    // A window destroyed without its unload (the program's end) takes its
    // pass along: the queue is neither open nor sending any more.
    if (!isUnloaded()) {
        shared().QueueWindowOpen = false;
        shared().QueueSending = false;
    }
}

void frmQueue::Form_Load()
{
    SharedState &s = shared();
    if (s.PosQueue[0] != 0) {
        setGeometryTwips({s.PosQueue[0], s.PosQueue[1], s.PosQueue[2], s.PosQueue[3]}); // size only when both set
    }
    queue.SendingRow = -1;
    queue.clear();
    lstMail->clear();
    lstMail->addItem(QStringLiteral("Log"));
    selectLine(0);
    RefreshQueue();
    cmdAbort->setEnabled(false);
    chkSend->setChecked(false);
    s.QueueWindowOpen = true;
    Form_Resize();
}

void frmQueue::Form_Activate()
{
    if (isUnloaded() || activating_)
        return;
    // The queue folder must exist; EnsureDir says why when it cannot.
    activating_ = true;
    const bool ready = EnsureDir(StripSlash(shared().Settings[SetQueueFolder]));
    activating_ = false;
    if (!ready)
        unload();
}

void frmQueue::changeEvent(QEvent *event)
{
    Form<QWidget>::changeEvent(event);
    // Every activation after the first, which the forms runtime reports.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && wasActivated())
        Form_Activate();
}

void frmQueue::Form_Unload(int &cancel)
{
    Q_UNUSED(cancel)
    SharedState &s = shared();
    if (queue.SendingRow != -1 || s.QueueSending)
        cmdAbort_Click();
    s.QueueWindowOpen = false;
    if (s.QueueSending) {
        SMTP1.setAction(SmtpControl::Disconnect);
        SMTP1.setWinsockLoaded(false);
    }
    tmrSend.stop();
    // A minimised or maximised window keeps the rectangle stored before.
    if (windowState() == Qt::WindowNoState) {
        storeWindowPlace(s.PosQueue, geometryTwips());
    }
}

void frmQueue::resizeEvent(QResizeEvent *event)
{
    Form<QWidget>::resizeEvent(event);
    Form_Resize();
}

void frmQueue::Form_Resize()
{
    if (isMinimized())
        return;
    // The window's outer size, frame and caption included.
    const QRect outer = geometryTwips();
    const int w = std::max(outer.width(), LeastWidth);
    const int h = std::max(outer.height(), LeastHeight);
    const int aboutHeight = static_cast<int>(h * 0.333333333);
    const int aboutTop = h - aboutHeight - 420;
    auto place = [](QWidget *c, int left, int top, int width, int height) {
        c->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
    };
    place(txtAbout, EdgeLeft, aboutTop, w - 2136, aboutHeight);
    const int buttonLeft = w - 1908;
    place(chkSend, buttonLeft, aboutTop, ButtonWidth, ButtonHeight);
    place(cmdDelete, buttonLeft, aboutTop + 420, ButtonWidth, ButtonHeight);
    place(cmdClear, buttonLeft, aboutTop + 720, ButtonWidth, ButtonHeight);
    place(cmdAbort, buttonLeft, aboutTop + 1020, ButtonWidth, ButtonHeight);
    const int statTop = aboutTop - 240;
    place(lblStat, EdgeLeft, statTop, w - 276, LabelHeight);
    place(lstMail, EdgeLeft, ListTop, w - 216, statTop - 84);
}

} // namespace morvel
