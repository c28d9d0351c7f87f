// The nym book window driven by real input: its check boxes open their
// frames, the reply-block chain buttons edit the chain, the passphrase
// button starts collecting, the frame's buttons reach their windows, and
// every menu opens.
#include "linked_windows_double.h"
#include "nym_book_window_fixture.h"
#include "real_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>

using namespace morvel;
using namespace morvel::test;

namespace {

class NymBookClicks : public NymBookWindowTest {};

QStringList chain(frmNBook0 &w)
{
    QStringList lines;
    for (int i = 0; i < w.lstRemailers->count(); ++i)
        lines.append(w.lstRemailers->item(i)->text());
    return lines;
}

TEST_F(NymBookClicks, BoxesButtonsAndMenusAnswerTheUser)
{
    LinkedWindowDoubles doubles{{WindowKind::Stats, "stats"}};
    windowLinks().setMainWindow(&main);
    frmNBook0 &w = open();
    ASSERT_TRUE(showForInput(w));

    clickBox(w.chkNymCommands);
    EXPECT_TRUE(w.chkNymCommands->isChecked());
    EXPECT_FALSE(w.frameNC->isHidden());
    clickBox(w.chkReplyBlock);
    ASSERT_FALSE(w.frameRB->isHidden());

    w.cboRemailer->setEditText(QStringLiteral("alpha (alpha) D"));
    click(w.cmdAdd);
    EXPECT_EQ(chain(w), (QStringList{"Nym-Server", "alpha", ""}));
    click(w.cmdClear);
    EXPECT_EQ(chain(w), (QStringList{"Nym-Server", ""}));

    // The collector asks for keystrokes first.
    click(w.cmdRandom);
    EXPECT_EQ(w.barText->text(), w.collector.prompt());
    EXPECT_TRUE(w.collector.KeyPreview);

    click(w.cmdStats);
    EXPECT_EQ(doubles[WindowKind::Stats].shows, 1);

    for (QAction *top : w.menuBar()->actions()) {
        if (!top->menu() || !top->isVisible())
            continue;
        ASSERT_TRUE(openMenu(w.menuBar(), top->menu())) << top->text().toStdString();
        closePopups();
    }
    ASSERT_TRUE(chooseThroughMenus(w.menuBar(), w.mnuWin[0]));
    EXPECT_EQ(main.shows, 1);

    click(w.cmdClose);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(shared().NymBookPaths[0].isEmpty());
}

} // namespace
