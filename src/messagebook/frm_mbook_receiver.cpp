// The command receiver on cboRemailer and the fills of the window's lists.
#include "frm_mbook.h"

#include "book_lists.h"
#include "book_names.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "shared_state.h"
#include "vb_number.h"

#include <QFileInfo>
#include <QSignalBlocker>

namespace morvel {

// Signals are blocked during the refill, so change handlers never see the box cleared. An editable
// box keeps its typed text even when it is not in the new list. A fixed box selects the matching
// entry, or entry 0 when findText returns -1.
void frmMBook::setCombo(QComboBox *combo, const QStringList &entries)
{
    const QSignalBlocker quiet(combo);
    const QString kept = combo->currentText();
    combo->clear();
    combo->addItems(entries);
    if (combo->isEditable())
        combo->setEditText(kept);
    else
        combo->setCurrentIndex(std::max(0, combo->findText(kept)));
}

void frmMBook::cboRemailer_Change()
{
    // No command means an ordinary edit, which is left untouched.
    const std::optional<ChannelCommand> command = parseChannelCommand(cboRemailer->currentText());
    if (!command)
        return; // an ordinary edit of the remailer field
    {
        // Blocked so that writing back the command's remaining text does not run this handler
        // again.
        const QSignalBlocker quiet(cboRemailer);
        cboRemailer->setEditText(command->rest);
    }
    // S resets the remailer fields and M refills every list, both skipped during a run. A refills
    // the address lists. R reloads the handed-over book, and Y does the same and then replies.
    // Other letters are ignored.
    switch (command->letter.unicode()) {
    case u'S':
        if (!RunActive)
            ResetRemailerFields();
        break;
    case u'A':
        FillAddressLists();
        break;
    case u'M':
        if (!RunActive)
            FillArchiveFolders();
        break;
    case u'R':
    case u'Y':
        reloadHandedOver(command->letter == u'Y');
        break;
    default:
        break;
    }
}

void frmMBook::reloadHandedOver(bool reply)
{
    SharedState &s = shared();
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // Reloading is refused during a pending or active run, after the window has been restored from
    // minimized.
    if (RunPending || RunActive) {
        MsgBox(QStringLiteral("Cannot reload this window while a book is running.\r\nPress Open to open an "
                              "additional Message Book window or queue mail"),
               vbCritical, QStringLiteral("Load Error"));
        return;
    }
    const int n = slot();
    if (vbValInt(s.Options[5]) == 1 && txtMessage->Text().size() != SavedTextLength) {
        const int answer = MsgBox(
            QStringLiteral("Changes have been made to the text in this book since it was last saved.\r\nSave book?"),
            vbYesNoCancel | vbExclamation, QStringLiteral("Save Changes to ") + bookFileName(s.BookPaths[n]) + QStringLiteral(" ?"));
        // A cancelled question, or a save that failed, keeps the window's book.
        if (answer == vbCancel || (answer == vbYes && !SaveOwnBook()))
            return;
    }
    // The hand-over path sits in slot 5 and is cleared before the file is checked, so a failed
    // hand-over is used once and not retried.
    const QString p = s.BookPaths[5];
    s.BookPaths[5].clear();
    if (!QFileInfo(p).isFile()) {
        // The book reader reads nothing from a missing file: the hand-over failed.
        MsgBox(QStringLiteral("An error has occurred.\rFile not found: ") + p, vbCritical,
               QStringLiteral("Book Window Load Error"));
        return;
    }
    // Only after a successful read does this window's slot take the new path, or a built name for
    // a template.
    if (ReadBook(p) != 0)
        return; // the window keeps its own book, caption and slot
    const QString b = isTemplateName(p) ? AutoBookName(p, mnuBookOpt[3]->isChecked()) : p;
    s.BookPaths[n] = b;
    UpdateCaption();
    barStat->showMessage(isTemplateName(p) ? QStringLiteral("Template ") + p + QStringLiteral(" loaded as ") + b
                                           : QStringLiteral("Message Book ") + b + QStringLiteral(" loaded."));
    if (reply) {
        ReplyToMessage(QStringLiteral("Viewer"));
        // The reply text is counted as saved.
        SavedTextLength = static_cast<int>(txtMessage->Text().size());
    }
}

void frmMBook::FillAddressLists()
{
    const SharedState &s = shared();
    const QStringList addresses = addressBookEntries(s);
    // All three recipient boxes get the same address-book list.
    for (QComboBox *to : cboTo)
        setCombo(to, addresses);
    setCombo(cboFrom, nymAddresses(s));
}

// Refills every list from its MsgLists index. Both encrypt boxes share list 9 and both sign boxes
// share list 10. cboEncode is not refilled; it only gets entry 0 when empty. The archive folders
// come from RetText[1].
void frmMBook::FillArchiveFolders()
{
    const SharedState &s = shared();
    const auto fill = [&](QComboBox *combo, int list) { setCombo(combo, choiceList(s.MsgLists[list])); };
    FillAddressLists();
    fill(cboNymCommand, 4);
    fill(cboHeader[0], 0);
    fill(cboHeader[1], 2);
    fill(cboHeaderValue[0], 1);
    fill(cboHeaderValue[1], 3);
    ResetRemailerFields();
    fill(cboRemHead[0], 5);
    fill(cboRemHead[1], 7);
    fill(cboRemHeadVal[0], 6);
    fill(cboRemHeadVal[1], 8);
    fill(cboEncrypt[0], 9);
    fill(cboEncrypt[1], 9);
    fill(cboSign[0], 10);
    fill(cboSign[1], 10);
    if (cboEncode->currentText().isEmpty() && cboEncode->count() > 0)
        cboEncode->setCurrentIndex(0);
    fill(cboMailpath, 20);
    fill(cboWorkWork, 21);
    fill(cboArchiveFile, 24);
    setCombo(cboArchiveFolder, archiveFolderChoices(s.RetText[1]));
    fill(cboArchiveEncrypt, 25);
}

void frmMBook::ResetRemailerFields()
{
    const SharedState &s = shared();
    const QString path = findNoCase(s.ProgramDir, QStringLiteral("remailer.txt"));
    // The file name is matched without regard to case. The old names are cleared before the read,
    // so a failed read leaves them empty.
    if (QFileInfo::exists(path)) {
        StatsUpdated.clear();
        RemailerNames.clear();
        RemailerNameCount = 0;
        if (const std::optional<RemailerListFile> list = readRemailerList(path)) {
            StatsUpdated = list->updated;
            RemailerNames = list->lines;
            RemailerNameCount = static_cast<int>(RemailerNames.size());
        } else {
            MsgBox(QStringLiteral("An error occurred updating remailer list.\r\nThe file ") + path +
                       QStringLiteral(" could not be read."),
                   vbCritical, QStringLiteral("Remailer List Error"));
        }
    }
    // When LoadRemailerList returns more than 0, the look leaves Mix mode directly and the Mix
    // name count is reset.
    if (mixModeOn() || MixNameCount > 0) {
        if (LoadRemailerList() > 0) {
            // Out of Mix mode without the Mix box's own click handling.
            setMixLook(false);
            MixNameCount = 0;
        }
    }
    // These five edit texts are saved before FillChainOptions repopulates the boxes and are
    // restored after it, with signals blocked.
    std::array<QComboBox *, 5> kept{cboRemailer, cboRemHead[0], cboRemHead[1], cboRemHeadVal[0], cboRemHeadVal[1]};
    std::array<QString, 5> texts;
    for (int i = 0; i < 5; ++i)
        texts[i] = kept[i]->currentText();
    FillChainOptions();
    for (int i = 0; i < 5; ++i) {
        const QSignalBlocker quiet(kept[i]);
        kept[i]->setEditText(texts[i]);
    }
}

} // namespace morvel
