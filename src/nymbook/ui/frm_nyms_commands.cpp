// The registry window's load, entry display and commands: New, Update,
// Delete, Up/Down, Clear, Find key, Create Key, Export, Exit, and the
// command receiver and broadcast through which the book windows and it
// keep their lists in step.
#include "frm_nyms.h"

#include "dialogs.h"
#include "export_dec_ini.h"
#include "frm_keys.h"
#include "hourglass.h"
#include "make_pgp_key.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace morvel {

namespace {
// Produces the text that storeEntry writes into option columns 4 to 6.
QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace

NymRegistry frmNyms::registry() const
{
    return NymRegistry(shared());
}

void frmNyms::Form_Load()
{
    setWindowTitle(QStringLiteral("Nym Accounts Registry [") + shared().UserDataPath + QLatin1Char(']'));
    Hourglass busy;
    // A zero left coordinate is taken as no saved position, and the window stays where it is.
    if (shared().PosNyms[0] != 0)
        moveTwips(shared().PosNyms[0], shared().PosNyms[1]);
    // The entries start disabled; lstNyms_Click enables them through Form_GotFocus once a row is
    // selected.
    EnableNymEntries(false);
    loadList();
}

void frmNyms::loadList()
{
    {
        // The blocker keeps clear, addItem and setCurrentRow from firing lstNyms_Click for each
        // item; it is called once after the block.
        const QSignalBlocker block(lstNyms);
        lstNyms->clear();
        const int last = registry().lastListedRow();
        // Table rows 0 to lastListedRow become list rows of the same index, and every method here
        // relies on list row r being table row r.
        for (int r = 0; r <= last; ++r)
            lstNyms->addItem(shared().NymTable[r][0]);
        if (lstNyms->count() > 0)
            lstNyms->setCurrentRow(0);
    }
    lstNyms_Click();
}

void frmNyms::select(int index)
{
    {
        const QSignalBlocker block(lstNyms);
        lstNyms->setCurrentRow(index);
    }
    lstNyms_Click();
}

void frmNyms::lstNyms_Click()
{
    // With no selection, the boxes are cleared and disabled. Otherwise the entries are enabled and
    // filled from the selected table row: columns 0 to 3 into the boxes, 4 to 6 into the radio
    // buttons, then both passphrase sets.
    const int s = lstNyms->currentRow();
    if (s < 0) {
        ClearNymEntries();
        EnableNymEntries(false);
        return;
    }
    Form_GotFocus();
    const auto &row = shared().NymTable[s];
    for (int c = 0; c < 4; ++c)
        txtAccount[c]->setText(row[c]);
    for (int c = 4; c <= 6; ++c)
        if (const std::optional<bool> value = NymRegistry::optionCell(row[c])) {
            if (*value)
                optSend[c - 4]->setChecked(true);
            else if (optSend[c - 4]->isChecked()) {
                // A cleared option leaves the group with no choice.
                optSend[c - 4]->setAutoExclusive(false);
                // An auto-exclusive radio button cannot be unchecked directly, so exclusion is
                // turned off just for this call.
                optSend[c - 4]->setChecked(false);
                optSend[c - 4]->setAutoExclusive(true);
            }
        }
    for (int k = 0; k < 2; ++k)
        txtConvPass[k]->setPlainText(shared().NymConvPass[s][k]);
}

// Enables the entry controls again as the selection wants them, without
// reading the boxes again: what was typed before another window (a message
// box) took the focus stays.
void frmNyms::Form_GotFocus()
{
    const int s = lstNyms->currentRow();
    EnableNymEntries(s >= 0);
    if (s < 0)
        return;
    // Up is disabled on the first row and Down on the last; with three rows and row 2 selected,
    // only Down is disabled.
    cmdUpDown[0]->setEnabled(s != 0);
    cmdUpDown[1]->setEnabled(s != lstNyms->count() - 1);
}

void frmNyms::Form_LostFocus()
{
    EnableNymEntries(false);
}

void frmNyms::ClearNymEntries()
{
    for (QLineEdit *box : txtAccount)
        box->clear();
    optSend[0]->setChecked(true);
    txtConvPass[0]->clear();
    txtConvPass[1]->clear();
}

void frmNyms::EnableNymEntries(bool enabled)
{
    // New, Find key, Create Key, Exit and Show Passphrases are not in this list, so they stay
    // usable.
    for (QWidget *w : std::initializer_list<QWidget *>{txtAccount[0], txtAccount[1], txtAccount[2], txtAccount[3],
                                                       optSend[0], optSend[1], optSend[2], txtConvPass[0],
                                                       txtConvPass[1], cmdUpdate, cmdDelete, cmdUpDown[0],
                                                       cmdUpDown[1], cmdExport})
        w->setEnabled(enabled);
    // When enabling, each Clear button follows whether its set has text; when disabling, both are
    // turned off.
    if (enabled) {
        txtConvPass_Change(0);
        txtConvPass_Change(1);
    } else {
        cmdClear[0]->setEnabled(false);
        cmdClear[1]->setEnabled(false);
    }
}

void frmNyms::txtConvPass_Change(int index)
{
    cmdClear[index]->setEnabled(!txtConvPass[index]->toPlainText().isEmpty());
}

void frmNyms::cmdClear_Click(int index)
{
    txtConvPass[index]->clear();
}

void frmNyms::cmdNew_Click()
{
    // The data is marked changed even when the limit below stops the insert.
    shared().UserDataChanged = true;
    if (lstNyms->count() > RegistryLastRow)
        return;
    const int s = lstNyms->currentRow();
    int n;
    {
        const QSignalBlocker block(lstNyms);
        // With no selection, a blank item is appended to the list only. Otherwise a blank table
        // row is inserted at s and a blank item at s, so the selected entry moves down one.
        if (s < 0) {
            lstNyms->addItem(QString());
            n = lstNyms->count() - 1;
        } else {
            NymRegistry reg = registry();
            reg.insertRow(s);
            lstNyms->insertItem(s, QString());
            n = s;
        }
        lstNyms->setCurrentRow(n);
    }
    ClearNymEntries();
    EnableNymEntries(true);
    // New stays disabled once the list holds RegistryLastRow items; cmdDelete_Click enables it
    // again.
    if (lstNyms->count() >= RegistryLastRow)
        cmdNew->setEnabled(false);
    lstNyms_Click();
}

// Writes the boxes, the three option states as "True"/"False", and both passphrase sets into table
// row row.
void frmNyms::storeEntry(int row)
{
    for (int c = 0; c < 4; ++c)
        shared().NymTable[row][c] = txtAccount[c]->text();
    for (int c = 4; c <= 6; ++c)
        shared().NymTable[row][c] = boolText(optSend[c - 4]->isChecked());
    for (int k = 0; k < 2; ++k)
        shared().NymConvPass[row][k] = txtConvPass[k]->toPlainText();
}

void frmNyms::cmdUpdate_click()
{
    shared().UserDataChanged = true;
    const int s = lstNyms->currentRow();
    if (s < 0)
        return;
    storeEntry(s);
    // The list label follows the address just stored.
    lstNyms->item(s)->setText(txtAccount[0]->text());
}

void frmNyms::cmdDelete_Click()
{
    shared().UserDataChanged = true;
    int s = lstNyms->currentRow();
    const QString name = s >= 0 ? lstNyms->item(s)->text() : QString();
    // The question comes before the s < 0 check, so with no selection it shows an empty name and
    // nothing is deleted whatever the answer.
    if (MsgBox(QStringLiteral("Delete registry entry for ") + name + QLatin1Char('?'), vbOKCancel,
               QStringLiteral("Confirm Delete")) != vbOK ||
        s < 0)
        return;
    {
        const QSignalBlocker block(lstNyms);
        delete lstNyms->takeItem(s);
    }
    NymRegistry reg = registry();
    reg.deleteRow(s);
    cmdNew->setEnabled(true);
    // After the last row is deleted, the new last row is selected: with three items, deleting row
    // 2 selects row 1. Deleting the only item gives -1, and lstNyms_Click then clears and disables
    // the entries.
    if (s >= lstNyms->count())
        s = lstNyms->count() - 1;
    select(s);
}

void frmNyms::cmdUpDown_Click(int index)
{
    shared().UserDataChanged = true;
    const int s = lstNyms->currentRow();
    if (s == -1 || !((index == 0 && s > 0) || (index == 1 && s < lstNyms->count() - 1)))
        return;
    // t is the neighbour: moving Up from row 3 gives t = 2. Table row t is copied into row s, then
    // the boxes, including any unsaved edits, are stored into row t, and the list item follows to
    // t.
    const int t = index == 0 ? s - 1 : s + 1;
    NymRegistry reg = registry();
    reg.setRow(s, reg.row(t));
    storeEntry(t);
    {
        const QSignalBlocker block(lstNyms);
        QListWidgetItem *item = lstNyms->takeItem(s);
        lstNyms->insertItem(t, item);
    }
    select(t);
}

void frmNyms::cmdFindKey_Click()
{
    const QString key = LeftOf(PickKey(QStringLiteral("Select Nym Account Key"), txtAccount[0]->text()),
                               QStringLiteral(" "));
    // Only a non-empty result replaces the UserID/KeyID box, so picking nothing leaves it
    // unchanged.
    if (!key.isEmpty())
        txtAccount[2]->setText(key);
}

void frmNyms::cmdMakeKey_Click()
{
    (void)MakePGPKey();
}

void frmNyms::cmdExport_Click()
{
    const int s = lstNyms->currentRow();
    if (s < 0)
        return;
    // The entry is stored first, so ExportDECINI reads what the boxes show now.
    cmdUpdate_click();
    if (MsgBox(QStringLiteral("Note:  This version of Morvel with Decrypt does not require DEC.INI.\r\n"
                              "Unless you are using Decrypt as a separate application, you do not need to "
                              "update DEC.INI.\r\n\r\nUpdate DEC.INI for ") +
                   shared().NymTable[s][0] + QStringLiteral(" ?"),
               vbYesNo | vbQuestion, QStringLiteral("Update DEC.INI")) == vbYes)
        ExportDECINI(s);
}

void frmNyms::savePosition()
{
    storeWindowPlace(shared().PosNyms, geometryTwips());
}

void frmNyms::handOn()
{
    NymRegistry reg = registry();
    const int s = lstNyms->currentRow();
    // This count lets the same account be found after empty rows are dropped. With the selection
    // at 4 and rows 1 and 2 empty, it is selected again at 2.
    int before = 0; // entries with an empty address before the selection
    for (int r = 0; r < s; ++r)
        if (shared().NymTable[r][0].isEmpty())
            ++before;
    const auto table = shared().NymTable;
    reg.dropEmptyRows();
    // If dropping changed nothing, the list and its selection are left alone.
    if (table == shared().NymTable)
        return;
    loadList();
    // When the new index is out of range, the row 0 selection set by loadList stays.
    if (s - before >= 0 && s - before < lstNyms->count())
        select(s - before);
}

// Stores the position, drops empty entries, tells the book windows, and only hides the window
// rather than unloading it.
void frmNyms::cmdExit_Click()
{
    savePosition();
    {
        Hourglass busy;
        handOn();
        BroadcastListsChanged();
    }
    hide();
}

void frmNyms::Form_Unload(int &)
{
    savePosition();
    registry().dropEmptyRows();
    BroadcastListsChanged();
}

void frmNyms::BroadcastListsChanged()
{
    broadcastBookListsChanged();
}

// Message book windows 0 and 1 get "A" only when their book path is set, and the nym book window
// only when NymBookPaths(0) is set.
void broadcastBookListsChanged()
{
    WindowLinks &links = windowLinks();
    const WindowKind books[2] = {WindowKind::MessageBook0, WindowKind::MessageBook1};
    for (int i = 0; i < 2; ++i)
        if (!shared().BookPaths[i].isEmpty())
            links.sendCommand(books[i], QLatin1Char('A'));
    if (!shared().NymBookPaths[0].isEmpty())
        links.sendCommand(WindowKind::NymBook0, QLatin1Char('A'));
}

void frmNyms::txtAccount_Change()
{
    // All four boxes call this handler, but only the address box is read. The marker is removed
    // under a blocker so the change does not call this handler again; the rest of the text is not
    // examined. The window is then reloaded through Form_Load, and the book windows are told.
    const QString text = txtAccount[0]->text();
    if (!text.startsWith(PartMarker))
        return;
    {
        const QSignalBlocker block(txtAccount[0]);
        txtAccount[0]->setText(text.mid(PartMarker.size()));
    }
    registry().dropEmptyRows();
    Form_Load();
    BroadcastListsChanged();
}

} // namespace morvel
