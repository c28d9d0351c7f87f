// The book fields' own commands: clearing the book, the default work
// settings, the focus, the tab markers and panels, the archive options,
// the book options menu and the queue switch.
#include "frm_mbook.h"

#include "book_lists.h"
#include "book_names.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "folder_helpers.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QFileInfo>
#include <QSignalBlocker>

namespace morvel {

namespace {
QString firstEntry(const QComboBox *c)
{
    // An empty combo gives an empty string.
    return c->count() > 0 ? c->itemText(0) : QString();
}
} // namespace

void frmMBook::ClearBook()
{
    // clearFields leaves both lists with no lines at all, so the empty entries are added
    // afterwards.
    clearFields();
    endListsWithEmptyEntry();
}

void frmMBook::endListsWithEmptyEntry()
{
    for (QListWidget *list : {lstRemailers, lstAttach}) {
        const QSignalBlocker quiet(list);
        // An empty line is added only when the list is empty or its last line holds text, so the
        // list never ends in two empty lines.
        if (list->count() == 0 || !list->item(list->count() - 1)->text().isEmpty())
            list->addItem(QString());
        // Selecting with signals blocked keeps lstRemailers_Click from loading the empty line into
        // the hop fields.
        list->setCurrentRow(list->count() - 1);
    }
}

void frmMBook::clearFields()
{
    for (QComboBox *to : cboTo)
        to->setEditText(QString());
    cboFrom->setEditText(QString());
    txtSubject->clear();
    cboNymCommand->setEditText(QString());
    for (int i = 0; i < 2; ++i) {
        cboHeaderValue[i]->setEditText(QString());
        cboHeader[i]->setEditText(firstEntry(cboHeader[i]));
    }
    {
        // The remailer field is emptied with signals blocked so that no hop handler runs.
        const QSignalBlocker quiet(cboRemailer);
        cboRemailer->setEditText(QString());
    }
    for (int i = 0; i < 2; ++i) {
        cboEncrypt[i]->setEditText(QString());
        cboSign[i]->setEditText(QString());
        cboRemHead[i]->setEditText(mixModeOn() ? QString() : firstEntry(cboRemHead[i]));
        cboRemHeadVal[i]->setEditText(QString());
    }
    txtAttach->clear();
    if (cboEncode->count() > 0)
        cboEncode->setCurrentIndex(0);
    txtMessage->setText(QString());
    setDefaultPaths(); // the wipe switch stays as it is
    txtHeaders->clear();
    lstRemailers->clear();
    lstAttach->clear();
    // A cleared book starts with a garbage value of 5.
    cboGarbage->setEditText(QStringLiteral("5"));
    txtChains->clear();
    cboArchiveFile->setEditText(QString());
    cboArchiveFolder->setEditText(QString());
    cboArchiveEncrypt->setEditText(QString());
    // The archive goes back to folder mode, and the fields shown are set to match.
    optArchive[0]->setChecked(true);
    optArchive_Click(0);
    ConcatText.clear();
    SearchFound.clear();
    SearchRow = 0;
    UpdateTabMarkers();
}

void frmMBook::cmdWorkDefault_Click()
{
    setDefaultPaths();
    chkWipeTemp->setChecked(false);
}

void frmMBook::setDefaultPaths()
{
    // Each path takes the first entry of its history list. An empty list falls back to the folder
    // of this slot's book path, or to the work path setting.
    cboMailpath->setEditText(cboMailpath->count() > 0 ? cboMailpath->itemText(0)
                                                      : ParsePath(shared().BookPaths[slot()], 0));
    cboWorkWork->setEditText(cboWorkWork->count() > 0 ? cboWorkWork->itemText(0)
                                                      : shared().Settings[SetWorkPath]);
}

void frmMBook::FocusTextBox()
{
    if (selectedTab() == 2)
        txtHeaders->setFocus();
    else
        txtMessage->setFocus();
}

void frmMBook::UpdateTabMarkers()
{
    bool headers = false;
    // Any character other than a space, newlines included, counts as header text.
    for (QChar c : txtHeaders->toPlainText())
        if (c != u' ') {
            headers = true;
            break;
        }
    lblPlus[0]->setText(headers ? QStringLiteral("Headers") : QString());
    // More than one line means at least one attachment besides the trailing empty line.
    lblPlus[1]->setText(lstAttach->count() > 1 ? QStringLiteral("Attachment") : QString());
    // In folder mode, the first option, the folder text decides; in the other modes the file text
    // does.
    const bool archive = optArchive[0]->isChecked() ? !cboArchiveFolder->currentText().isEmpty()
                                                    : !cboArchiveFile->currentText().isEmpty();
    lblPlus[2]->setText(archive ? QStringLiteral("Archive") : QString());
}

void frmMBook::optArchive_Click(int index)
{
    const bool folder = index == 0;
    cboArchiveFolder->setVisible(folder);
    cboArchiveFile->setVisible(!folder);
    cmdArchiveBrowse->setVisible(!folder);
    QComboBox *shown = folder ? cboArchiveFolder : cboArchiveFile;
    shown->setEditText(shown->currentText());
}

void frmMBook::mnuBookOpt_Click(int index)
{
    QAction *item = mnuBookOpt[index];
    item->setChecked(!item->isChecked());
    // Toggling the queue option also flips the queue check box.
    if (index == 1)
        chkQue->setChecked(!chkQue->isChecked());
    if (index == 2 && item->isChecked())
        barStat->showMessage(QStringLiteral(
            "Enter your own address in the To field, and add all remailers you wish to test.  Press &Send."));
}

void frmMBook::cmdArchiveBrowse_Click()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open Archive File");
    request.filter = QStringLiteral("Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*");
    const QString current = cboArchiveFile->currentText();
    // All Files, index 2, is chosen when the current name has an extension other than TXT, with
    // case ignored. For example, "log.dat" gives 2 while "notes.txt" or an empty name gives 1.
    request.filterIndex =
        !current.isEmpty() && fileExtension(current).toUpper() != u"TXT" ? 2 : 1;
    request.flags = cdlOFNPathMustExist | cdlOFNHideReadOnly;
    request.fileName = current;
    const std::optional<QString> chosen = dialogs().openFile(request);
    if (!chosen)
        return;
    cboArchiveFile->setEditText(applyExtensionRule(*chosen));
}

void frmMBook::tabMB_Click()
{
    const int tab = selectedTab();
    // Tab 2 shows the second panel; tabs 1 and 3 show the first, and tab 3 gives the message text
    // the whole panel.
    panels->setCurrentWidget(BFrame[tab == 2 ? 1 : 0]);
    // Full Text gives the message text the whole panel.
    messageTop->setVisible(tab != 3);
    messageKeys->setVisible(tab != 3);
    fitFullText(tab == 3);
    FocusTextBox();
    UpdateTabMarkers();
}

QString frmMBook::AutoBookName(const QString &path, bool checkFiles) const
{
    const SharedState &s = shared();
    QStringList taken;
    // The book paths of the other four slots, out of slots 0 to 4, count as taken names. File
    // existence is checked through QFileInfo in the callback.
    for (int j = 0; j <= 4; ++j)
        if (j != slot())
            taken.append(s.BookPaths[j]);
    return autoBookName(path, checkFiles, taken, [](const QString &p) { return QFileInfo::exists(p); });
}

} // namespace morvel
