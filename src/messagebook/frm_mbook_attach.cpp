// The attachment list of the book window: Add and Set, the split of a
// selected line back into the fields, Remove, Clear, and the clear of the
// extra headers.
#include "frm_mbook.h"

#include "attachment_entry.h"
#include "dialogs.h"
#include "folder_helpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace morvel {

// Builds the attachment buttons on the extra panel into the given grid row, spanning four columns,
// and puts the headers' Clear button at row 0, column 3. lstAttach must already exist here, since
// its row signal is connected at the end.
void frmMBook::buildAttachButtons(QGridLayout *grid, int row)
{
    QWidget *panel = BFrame[1];
    auto *buttons = new QHBoxLayout;
    cmdAttachAdd[0] = new QPushButton(QStringLiteral("Add Attachment"), panel);
    cmdAttachAdd[1] = new QPushButton(QStringLiteral("Set"), panel);
    cmdAttachRemove = new QPushButton(QStringLiteral("Remove"), panel);
    cmdAttachClear = new QPushButton(QStringLiteral("Clear"), panel);
    for (QPushButton *b : {cmdAttachAdd[0], cmdAttachAdd[1], cmdAttachRemove, cmdAttachClear})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, row, 0, 1, 4);
    // Beside the "Headers:" label.
    cmdHeaderClear = new QPushButton(QStringLiteral("Clear"), panel);
    grid->addWidget(cmdHeaderClear, 0, 3, Qt::AlignRight);

    // Each button hands over a fresh copy of its index, because cmdAttachAdd_Click may turn a Set
    // (1) into an Add (0) through the reference; the captured i stays as it was for the next
    // click.
    for (int i = 0; i < 2; ++i)
        connect(cmdAttachAdd[i], &QPushButton::clicked, this, [this, i] {
            int index = i;
            cmdAttachAdd_Click(index);
        });
    connect(cmdAttachRemove, &QPushButton::clicked, this, [this] { cmdAttachRemove_Click(); });
    connect(cmdAttachClear, &QPushButton::clicked, this, [this] { cmdAttachClear_Click(); });
    connect(cmdHeaderClear, &QPushButton::clicked, this, [this] { cmdHeaderClear_Click(); });
    // A line chosen by the user or by code; a list emptied selects nothing
    // and leaves the fields alone.
    connect(lstAttach, &QListWidget::currentRowChanged, this, [this](int row) {
        // currentRowChanged reports -1 when the list is cleared or has no current line, so the
        // fields are only filled from a real row.
        if (row >= 0)
            lstAttach_Click();
    });
}

void frmMBook::buildAttachMenu()
{
    mnuClearAttach = mnuTools->addAction(QStringLiteral("Clear A&ttachments"));
    mnuClearHeaders = mnuTools->addAction(QStringLiteral("Clear X-&Headers"));
    connect(mnuClearAttach, &QAction::triggered, this, [this] { mnuClearAttach_Click(); });
    connect(mnuClearHeaders, &QAction::triggered, this, [this] { mnuClearHeaders_Click(); });
}

// Set falls back to Add when no line is selected or the selected line is the empty last one.
// Nothing is added when the path field is empty or the list already holds MaxAttachLines lines.
// Fields that attachRefusal rejects end in an error box, and a missing file is kept only if the
// user picks OK.
void frmMBook::cmdAttachAdd_Click(int &index)
{
    FocusTextBox();
    QListWidgetItem *selected = lstAttach->currentRow() >= 0 ? lstAttach->currentItem() : nullptr;
    if (index == 1 && (!selected || selected->text().isEmpty()))
        index = 0;
    const QString typed = txtAttach->text();
    if (typed.isEmpty() || lstAttach->count() >= MaxAttachLines)
        return;
    const AttachmentFields fields{typed, cboEncrypt[1]->currentText(), cboSign[1]->currentText(),
                                  cboEncode->currentText()};
    if (const AttachRefusal refusal = attachRefusal(fields); refusal != AttachRefusal::None) {
        MsgBox(attachRefusalText(refusal), vbCritical, QStringLiteral("Encode Error"));
        return;
    }
    // Every path is its own short form here: a found file keeps the path as
    // typed.
    const QString shortPath = GetShortPath(typed);
    if (shortPath.isEmpty() &&
        MsgBox(QStringLiteral("The attachment ") + typed + QStringLiteral(" was not found."),
               vbOKCancel | vbExclamation, QStringLiteral("File Not Found")) == vbCancel)
        return;
    // The path as typed is stored when no short form came back or the short form differs only in
    // letter case; otherwise the short form is stored.
    const QString stored = shortPath.isEmpty() || shortPath.compare(typed, Qt::CaseInsensitive) == 0 ? typed : shortPath;
    const QString entry = attachmentEntry(stored, fields);
    // With no current line, the last line (normally the empty entry line) is selected. Add then
    // inserts above the selected line: for ["a", ""] with row 1 selected, the list becomes ["a",
    // new, ""].
    if (lstAttach->currentRow() < 0)
        lstAttach->setCurrentRow(lstAttach->count() - 1);
    const int row = lstAttach->currentRow();
    if (index == 0)
        lstAttach->insertItem(row, entry);
    else
        lstAttach->item(row)->setText(entry);
    UpdateTabMarkers();
}

// Splits the selected entry back into the path, encryption, signing and encoding fields. The empty
// entry line leaves the fields as they are, so text typed for a new entry survives a click on it.
void frmMBook::lstAttach_Click()
{
    const int row = lstAttach->currentRow();
    const QString entry = row >= 0 ? lstAttach->item(row)->text() : QString();
    if (row >= 0 && entry.isEmpty())
        return;
    const SplitAttachment split = splitAttachmentEntry(entry);
    txtAttach->setText(split.path);
    // Encryption and signing are blanked first, so an entry without them does not keep the values
    // of the line shown before.
    cboEncrypt[1]->setEditText(QString());
    cboSign[1]->setEditText(QString());
    if (split.encrypt)
        cboEncrypt[1]->setEditText(*split.encrypt);
    if (split.sign)
        cboSign[1]->setEditText(*split.sign);
    if (split.encode) {
        // The encoding choice changes only on an exact, case-sensitive match; an unknown encoding
        // leaves the combo at its current choice.
        const int choice = cboEncode->findText(*split.encode, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (choice >= 0)
            cboEncode->setCurrentIndex(choice);
    }
}

void frmMBook::cmdAttachRemove_Click()
{
    FocusTextBox();
    const int row = lstAttach->currentRow();
    // Only a real entry can go: with no selection, or with the last line (the empty entry)
    // selected, nothing happens. For three lines, rows 0 and 1 can be removed and row 2 cannot.
    if (row < 0 || row >= lstAttach->count() - 1)
        return;
    {
        // The fields keep showing the removed attachment.
        const QSignalBlocker quiet(lstAttach);
        // Without the blocker, the row change from takeItem and setCurrentRow would run
        // lstAttach_Click and load another line into the fields.
        delete lstAttach->takeItem(row);
        lstAttach->setCurrentRow(-1);
        lstAttach->clearSelection();
    }
    UpdateTabMarkers();
}

void frmMBook::cmdAttachClear_Click()
{
    FocusTextBox();
    // The list is rebuilt as just the selected empty entry line. Selecting it runs
    // lstAttach_Click, which returns at the empty line, so the fields are reset below.
    lstAttach->clear();
    lstAttach->addItem(QString());
    lstAttach->setCurrentRow(0);
    txtAttach->clear();
    // The encoding combo is reset to its first choice only when it has any choices.
    if (cboEncode->count() > 0)
        cboEncode->setCurrentIndex(0);
    cboEncrypt[1]->setEditText(QString());
    cboSign[1]->setEditText(QString());
    UpdateTabMarkers();
}

void frmMBook::cmdHeaderClear_Click()
{
    txtHeaders->clear();
    UpdateTabMarkers();
    FocusTextBox();
}

} // namespace morvel
