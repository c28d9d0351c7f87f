// Random passphrases in the nym book window: typed keys reach the collector
// through the key preview, the "R" button, Replace All Phrases with its
// wait, Esc and the status bar click, and the window going away mid-wait.
#include "nym_book_window_fixture.h"

#include "clickable_status_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace morvel;
using namespace morvel::test;

namespace {
// A clock the test moves and a counting source, so that every value and
// every tick is known.
struct PinnedCollector {
    double t = 1000.0;
    int next = 0;
    PassphraseCollector make()
    {
        return PassphraseCollector([this] { return t; }, [this] { return next++ % 64 + 1; });
    }
};

QString phraseOf(int firstValue)
{
    QString p;
    for (int k = 0; k < PhraseLength; ++k)
        p += PassphraseAlphabet.at((firstValue - 1 + k) % 64);
    return p;
}
} // namespace

class NymBookCollector : public NymBookWindowTest {
protected:
    frmNBook0 &openPinned()
    {
        frmNBook0 &w = open();
        w.collector = pin.make();
        w.show();
        w.txtComment->setFocus();
        return w;
    }
    // Types keys into the focused control, each on a new clock tick.
    void type(frmNBook0 &w, const QString &keys)
    {
        for (QChar key : keys) {
            pin.t += 0.25;
            QTest::keyClick(focusedIn(w), key.toLatin1());
        }
    }
    static QWidget *focusedIn(frmNBook0 &w) { return w.focusWidget() ? w.focusWidget() : &w; }
    // Pools n values without a collection running.
    void pool(frmNBook0 &w, int n)
    {
        for (int i = 0; i < n; ++i) {
            pin.t += 0.25;
            int key = 'a' + i % 2;
            w.Form_KeyPress(key);
        }
    }
    PinnedCollector pin;
};

TEST_F(NymBookCollector, TheRButtonFillsAtOnceOrPromptsUntilTheTwentySecondKey)
{
    frmNBook0 &w = openPinned();
    // Typing into a box outside a collection pools the keys and leaves them in the box.
    type(w, QStringLiteral("ab"));
    EXPECT_EQ(w.txtComment->text(), QStringLiteral("ab"));
    EXPECT_EQ(w.collector.RandomCount, 2);

    w.txtPass->setText(QStringLiteral("old"));
    w.cmdRandom_Click();
    EXPECT_EQ(w.collector.CollectMode, PassphraseCollector::ForPassBox);
    EXPECT_EQ(w.statusText(), QStringLiteral("Please enter 20 random keystrokes.  (Click here to abort)"));
    EXPECT_EQ(w.focusWidget(), w.chkNull);

    // A repeat and a key of the same clock tick are swallowed but not counted.
    type(w, QStringLiteral("c"));
    QTest::keyClick(focusedIn(w), 'c');
    pin.t += 0.25;
    QTest::keyClick(focusedIn(w), 'd');
    QTest::keyClick(focusedIn(w), 'e');
    EXPECT_EQ(w.collector.RandomCount, 4);
    EXPECT_EQ(w.statusText(), QStringLiteral("Please enter 18 random keystrokes.  (Click here to abort)"));

    type(w, QStringLiteral("fghijklmnopqrstuvw"));
    EXPECT_EQ(w.txtPass->text(), phraseOf(1) + QStringLiteral("old"));
    EXPECT_EQ(w.collector.CollectMode, PassphraseCollector::Idle);
    EXPECT_EQ(w.statusText(), w.bookPath());
    EXPECT_EQ(w.txtComment->text(), QStringLiteral("ab"));

    // With 22 pooled, the button fills the box without a prompt.
    pool(w, 22);
    w.setStatusText(QStringLiteral("before"));
    w.txtPass->clear();
    w.cmdRandom_Click();
    EXPECT_EQ(w.txtPass->text(), phraseOf(23));
    EXPECT_EQ(w.statusText(), QStringLiteral("before"));
}

TEST_F(NymBookCollector, EscAndTheStatusBarEndACollectionAndAFullPoolStopsPreviewing)
{
    frmNBook0 &w = openPinned();
    w.cmdRandom_Click();
    type(w, QStringLiteral("ab"));
    pin.t += 0.25;
    QTest::keyClick(focusedIn(w), Qt::Key_Escape);
    EXPECT_EQ(w.collector.CollectMode, PassphraseCollector::Idle);
    EXPECT_EQ(w.statusText(), w.bookPath());
    EXPECT_TRUE(w.txtPass->text().isEmpty());

    w.cmdRandom_Click();
    w.barStat->clicked();
    EXPECT_EQ(w.collector.CollectMode, PassphraseCollector::Idle);
    EXPECT_TRUE(w.statusText().startsWith(w.bookPath() + QStringLiteral("     Active Reply Blocks: 0     Stats: ")));

    // After 176 pooled values the next key is not previewed, so typing goes
    // into the box even during a collection.
    pool(w, RandomPoolSize + 1);
    EXPECT_FALSE(w.collector.KeyPreview);
    w.collector.CollectMode = PassphraseCollector::ForPassBox;
    w.txtComment->setFocus();
    type(w, QStringLiteral("xy"));
    EXPECT_EQ(w.txtComment->text(), QStringLiteral("xy"));
    w.collector.CollectMode = PassphraseCollector::Idle;
}

namespace {
const QString Pass = QStringLiteral("     ;Encrypt-Key: ");
}

class NymBookReplaceAll : public NymBookCollector {
protected:
    // Blocks 2 and 5 active with three exact-case options between them,
    // block 3 inactive with one, and a line in other letter case.
    frmNBook0 &openWithBlocks()
    {
        frmNBook0 &w = openPinned();
        w.BlockFields[2][ColActive] = QStringLiteral(" 1");
        w.BlockChains[2][0] = QStringLiteral("Nym-Server");
        w.BlockChains[2][1] = QStringLiteral("alpha") + Pass + QStringLiteral("old1     ;Latent-Time: +1:00") + Pass +
                              QStringLiteral("second");
        w.BlockChains[2][2] = QStringLiteral("beta     ;encrypt-key: lower");
        w.BlockChains[2][3] = QStringLiteral("gamma") + Pass + QStringLiteral("old2");
        w.BlockFields[3][ColActive] = QStringLiteral(" 0");
        w.BlockChains[3][0] = QStringLiteral("delta") + Pass + QStringLiteral("inactive");
        w.BlockFields[5][ColActive] = QStringLiteral(" 1");
        w.BlockChains[5][0] = QStringLiteral("epsilon") + Pass + QStringLiteral("old3");
        w.ShowReplyBlock();
        return w;
    }
    // Types a key on each pass of the wait; runs check() on the first.
    void typeDuringWaits(frmNBook0 &w, int keys, std::function<void()> check = {})
    {
        auto *timer = new QTimer(&w);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, &w, [this, &w, timer, keys, check]() mutable {
            if (check) {
                check();
                check = {};
            }
            if (keys-- <= 0) {
                timer->stop();
                return;
            }
            pin.t += 0.25;
            QTest::keyClick(focusedIn(w), char('a' + keys % 2));
        });
        timer->start();
    }
};

TEST_F(NymBookReplaceAll, ReplacesTheFirstExactCaseOptionOfEachLineOfTheActiveBlocks)
{
    frmNBook0 &w = openWithBlocks();
    bool disabledDuringWait = false;
    typeDuringWaits(w, 3 * PhraseLength, [&] {
        disabledDuringWait = !w.mnuRefresh->isEnabled() && !w.cmdRandom->isEnabled();
    });
    w.mnuRefresh_Click();
    EXPECT_TRUE(disabledDuringWait);
    EXPECT_TRUE(w.mnuRefresh->isEnabled() && w.cmdRandom->isEnabled());
    EXPECT_EQ(w.statusText(), QStringLiteral("Replaced 3 passphrases in 2 active blocks."));
    EXPECT_EQ(w.BlockChains[2][1], QStringLiteral("alpha") + Pass + phraseOf(1) +
                                       QStringLiteral("     ;Latent-Time: +1:00") + Pass + QStringLiteral("second"));
    EXPECT_EQ(w.BlockChains[2][2], QStringLiteral("beta     ;encrypt-key: lower"));
    EXPECT_EQ(w.BlockChains[2][3], QStringLiteral("gamma") + Pass + phraseOf(23));
    EXPECT_EQ(w.BlockChains[3][0], QStringLiteral("delta") + Pass + QStringLiteral("inactive"));
    EXPECT_EQ(w.BlockChains[5][0], QStringLiteral("epsilon") + Pass + phraseOf(45));
}

TEST_F(NymBookReplaceAll, EscOrTheStatusBarAbortsAtTheCurrentLine)
{
    for (bool byStatusBar : {false, true}) {
        frmNBook0 &w = openWithBlocks();
        auto *timer = new QTimer(&w);
        int typed = 0;
        QObject::connect(timer, &QTimer::timeout, &w, [&, timer] {
            pin.t += 0.25;
            if (typed++ < PhraseLength + 3) {
                QTest::keyClick(focusedIn(w), char('a' + typed % 2));
                return;
            }
            timer->stop();
            if (byStatusBar)
                w.barStat->clicked();
            else
                QTest::keyClick(focusedIn(w), Qt::Key_Escape);
        });
        timer->start(0);
        w.mnuRefresh_Click();
        EXPECT_EQ(w.statusText(), QStringLiteral("Aborted -- Replaced 1 passphrases in 1 active blocks."));
        EXPECT_TRUE(w.BlockChains[2][3].endsWith(QStringLiteral("old2")));
        EXPECT_TRUE(w.BlockChains[5][0].endsWith(QStringLiteral("old3")));
        EXPECT_FALSE(w.BlockChains[2][1].contains(QStringLiteral("old1")));
        EXPECT_EQ(w.collector.CollectMode, PassphraseCollector::Idle);
        EXPECT_TRUE(w.mnuRefresh->isEnabled());
        NymBookWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(NymBookReplaceAll, NothingToReplaceEndsAtOnceAndClosingDuringTheWaitTouchesNothing)
{
    frmNBook0 &w = open();
    w.BlockFields[4][ColActive] = QStringLiteral(" 1");
    w.BlockChains[4][0] = QStringLiteral("alpha");
    w.mnuRefresh_Click();
    EXPECT_EQ(w.statusText(), QStringLiteral("Replaced 0 passphrases in 1 active blocks."));

    frmNBook0 &again = openWithBlocks();
    QPointer<frmNBook0> watch(&again);
    QTimer::singleShot(0, &again, [] { NymBookWindow::unload(); });
    again.mnuRefresh_Click(); // returns once the window is gone
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}
