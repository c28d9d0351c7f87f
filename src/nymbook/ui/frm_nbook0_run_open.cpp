// The books the nym book window hands to message book window 0: the test
// book of the shown reply block, and the message book that belongs to the
// nym book (where the run leaves its request).
#include "frm_nbook0.h"

#include "dialogs.h"
#include "hourglass.h"
#include "reply_test_book.h"
#include "shared_state.h"
#include "text_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QFileInfo>
#include <QListWidget>

namespace morvel {

void frmNBook0::mnuTestBlock_Click()
{
    StoreReplyBlock();
    const QString path = nymMessageBookPath(bookPath());
    ReplyTestBlock block;
    block.toHead = cboToHead->currentText();
    block.to = cboTo->currentText();
    for (int i = 0; i < 2; ++i) {
        block.xHead[i] = cboXHead[i]->currentText();
        block.xHeadValue[i] = txtXHead[i]->text();
        block.xxHead[i] = txtXXHead[i]->text();
    }
    // The list shows the nym-server hop first and an empty line last.
    for (int i = 1; i + 1 < lstRemailers->count(); ++i)
        block.remailers.append(lstRemailers->item(i)->text());
    block.min = chkMin->isChecked();
    block.diag = chkDiag->isChecked();

    // A book there that is no test book is a run's request not yet sent.
    if (!isReplaceableByTestBook(path) &&
        MsgBox(QStringLiteral("The Message Book ") + path +
                   QStringLiteral(" already exists and was not written by Test Reply-Block.\r\nReplace it?"),
               vbYesNo | vbExclamation | vbDefaultButton2, QStringLiteral("Replace Message Book?")) != vbYes)
        return;
    if (const Result written = savePrivateAtomically(path, replyTestBookBytes(block, shared().AppVersion)); !written) {
        MsgBox(QStringLiteral("An error creating Message Book ") + path + QStringLiteral("\r\n") + written.errorString,
               vbCritical, QStringLiteral("Create Book Error"));
        return;
    }
    mnuOpenBook_Click();
}

void frmNBook0::mnuOpenBook_Click()
{
    SharedState &s = shared();
    const QString path = nymMessageBookPath(bookPath());
    if (!QFileInfo::exists(path)) {
        MsgBox(QStringLiteral("The Message Book ") + path + QStringLiteral(" was not found."), vbCritical,
               QStringLiteral("File Not Found"));
        return;
    }
    const Hourglass busy;
    LinkedWindow *window0 = windowLinks().get(WindowKind::MessageBook0);
    if (!window0) {
        MsgBox(QStringLiteral("An error occurred opening Message Book ") + path +
                   QStringLiteral("\r\nThe message book window is not available."),
               vbCritical, QStringLiteral("Open Book Error"));
        return;
    }
    if (s.BookPaths[0].isEmpty()) {
        s.BookPaths[0] = path;
        const auto &pos = s.PosMBook[0];
        window0->moveTwipsIfNormal(pos[0], pos[1]);
        if (pos[2] != 0 && pos[3] != 0)
            window0->resizeTwipsIfNormal(pos[2], pos[3]);
        window0->setFormTag(QStringLiteral("0"));
        window0->showLinked();
        return;
    }
    s.BookPaths[5] = path;
    window0->setChannelText(PartMarker + u'R' + window0->channelText());
    window0->showLinked();
}

} // namespace morvel
