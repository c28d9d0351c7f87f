// Random passphrases from the keystroke collector: the window's key
// preview, the "R" button, Replace All Phrases with its wait, the status
// bar's end of a collection, and the "*" button that picks the key id.
#include "frm_nbook0.h"

#include "clickable_status_bar.h"
#include "frm_keys.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QComboBox>

namespace morvel {

// KeyAscii is passed by reference: setting it to 0 swallows the key so the focused control never
// gets it. Nothing happens while KeyPreview is off.
void frmNBook0::Form_KeyPress(int &KeyAscii)
{
    PassphraseCollector &c = collector;
    if (!c.KeyPreview)
        return;
    // Escape (27) cancels any collection and puts the book path back in the status bar. The key is
    // still offered to the pool, and it is not swallowed because the mode is now Idle.
    if (KeyAscii == 27) {
        c.CollectMode = PassphraseCollector::Idle;
        setStatusText(bookPath());
    }
    c.offer(KeyAscii);
    // ForPassBox comes from the R button. Once the pool is enough, the new phrase is put in front
    // of whatever txtPass already holds.
    if (c.CollectMode == PassphraseCollector::ForPassBox) {
        KeyAscii = 0;
        if (c.enough()) {
            txtPass->setText(c.MakeRandomPhrase() + txtPass->text());
            c.CollectMode = PassphraseCollector::Idle;
            setStatusText(bookPath());
        } else {
            setStatusText(c.prompt());
        }
    } else if (c.CollectMode == PassphraseCollector::Waiting) {
        KeyAscii = 0;
        if (c.enough())
            c.CollectMode = PassphraseCollector::Enough;
        else
            setStatusText(c.prompt());
    }
    // Every previewed key ends the current event loop in waitForKeystrokes, which then tests its
    // condition again.
    wakeCollectWait();
}

void frmNBook0::cmdRandom_Click()
{
    focusSink();
    // A pool that is already enough is used at once, with no collecting.
    if (collector.enough()) {
        txtPass->setText(collector.MakeRandomPhrase() + txtPass->text());
        return;
    }
    collector.CollectMode = PassphraseCollector::ForPassBox;
    setStatusText(collector.prompt());
    collector.KeyPreview = true;
}

void frmNBook0::mnuRefresh_Click()
{
    StoreReplyBlock();
    cmdRandom->setEnabled(false);
    // A second Replace All Phrases inside this one's wait would nest waits.
    mnuRefresh->setEnabled(false);
    focusSink();
    collector.CollectMode = PassphraseCollector::Idle;
    int replaced = 0;
    int active = 0;
    bool aborted = false;
    // Blocks run from 1 to NymBlockCount, so clipboard row 0 is skipped. A block counts as active
    // when its first field converts to a nonzero number.
    for (int b = 1; b <= NymBlockCount && !aborted; ++b) {
        if (vbVal(BlockFields[b][0]) == 0)
            continue;
        ++active;
        // A chain ends at its first empty entry. Only hops carrying the encrypt-key option get a
        // new phrase, one collection each.
        for (int k = 0; k < NymChainLength && !BlockChains[b][k].isEmpty(); ++k) {
            if (!BlockChains[b][k].contains(EncryptKeyOption))
                continue;
            collector.CollectMode = PassphraseCollector::Waiting;
            setStatusText(collector.prompt());
            collector.KeyPreview = true;
            // False means the window was destroyed or unloaded during the wait, so no member is
            // touched after it.
            if (!waitForKeystrokes())
                return; // the window is gone
            // Escape or a status-bar click sets the mode to Idle, which stops every remaining hop.
            // Hops replaced before that keep their new phrases.
            if (collector.CollectMode == PassphraseCollector::Idle) {
                aborted = true;
                break;
            }
            BlockChains[b][k] = replaceEncryptKey(BlockChains[b][k], collector.MakeRandomPhrase());
            collector.CollectMode = PassphraseCollector::Idle;
            ++replaced;
            setStatusText(QString());
        }
    }
    cmdRandom->setEnabled(true);
    mnuRefresh->setEnabled(true);
    ShowReplyBlock();
    // For example, 3 replacements across 2 active blocks report 3 and 2.
    setStatusText((aborted ? QStringLiteral("Aborted -- Replaced") : QStringLiteral("Replaced")) + vbStr(replaced) +
                  QStringLiteral(" passphrases in") + vbStr(active) + QStringLiteral(" active blocks."));
}

// Runs a new nested event loop for each key until the pool is enough or the mode leaves Waiting.
// The QPointer is tested first because the window may be deleted while the loop runs.
bool frmNBook0::waitForKeystrokes()
{
    const QPointer<frmNBook0> self(this);
    while (collector.CollectMode == PassphraseCollector::Waiting && !collector.enough()) {
        QEventLoop wait;
        collectWait_ = &wait;
        wait.exec();
        if (!self)
            return false;
        // Cleared right after each loop, because collectWait_ would otherwise point at a loop that
        // no longer exists.
        collectWait_ = nullptr;
        if (isUnloaded())
            return false;
    }
    return true;
}

void frmNBook0::wakeCollectWait()
{
    // collectWait_ is null outside a wait, so calls from keys or unload then do nothing.
    if (collectWait_)
        collectWait_->quit();
}

void frmNBook0::barStat_click()
{
    // A waiting or running run is stopped first.
    if (barStatRunClick())
        return;
    // A click during Replace All Phrases only ends its wait; otherwise it
    // shows the book's status line.
    if (collector.CollectMode != PassphraseCollector::Waiting) {
        StoreReplyBlock();
        int active = 0;
        // Uses the same active test as Replace All Phrases: a first field that converts to
        // nonzero.
        for (int b = 1; b <= NymBlockCount; ++b)
            active += vbVal(BlockFields[b][0]) != 0 ? 1 : 0;
        setStatusText(bookPath() + QStringLiteral("     Active Reply Blocks: ") + QString::number(active) +
                      QStringLiteral("     Stats: ") + remailers.updated);
    }
    // Any click that reaches here ends a collection of either kind, including one started by the R
    // button.
    collector.CollectMode = PassphraseCollector::Idle;
    wakeCollectWait();
}

void frmNBook0::cmdFindKey_Click()
{
    // Keeps the text before the first space of the picked entry. An empty result, such as from a
    // cancelled pick, leaves txtUserID unchanged.
    const QString key = LeftOf(PickKey(QStringLiteral("Select Nym Account Key"), cboFrom->currentText()),
                               QStringLiteral(" "));
    if (!key.isEmpty())
        txtUserID->setText(key);
}

} // namespace morvel
