// Reading the book file into the window's controls and writing them back.
#include "frm_mbook.h"

#include "book_file.h"
#include "clock.h"
#include "dialogs.h"
#include "hourglass.h"
#include "shared_state.h"
#include "vb_number.h"

#include <QSignalBlocker>

namespace morvel {

// The return is 1 for a missing file, a file that is not a book, or a failed read, and 0 after the
// book is applied. Only a missing file shows no message, so the caller must handle that case
// itself.
int frmMBook::ReadBook(const QString &fileName)
{
    Hourglass busy;
    const ParsedBook book = readBookFile(fileName);
    switch (book.status) {
    case ParsedBook::Status::Missing:
        return 1; // the caller decides what the window holds
    case ParsedBook::Status::NotABook:
        MsgBox(u'\'' + fileName + QStringLiteral("' is not a Message Book"), vbExclamation,
               QStringLiteral("Format Not Compatible"));
        return 1;
    case ParsedBook::Status::Failed:
        MsgBox(QStringLiteral("An error occurred reading message book ") + fileName + QStringLiteral("\r\n") +
                   book.error,
               vbCritical, QStringLiteral("Read Error"));
        return 1;
    case ParsedBook::Status::Read:
        break;
    }
    // The parsed book goes into the controls through applyBook. It is given whether this is not
    // the first activation, and the work path setting.
    applyBook(book, *this, {!FirstActivation, shared().Settings[SetWorkPath]});
    return 0;
}

// Every book field and switch is collected in enum order. Both lists are taken line by line,
// including the trailing empty line.
MessageBook frmMBook::currentBook() const
{
    MessageBook b;
    for (int f = 0; f < static_cast<int>(BookField::Count); ++f)
        b.fields[f] = field(static_cast<BookField>(f));
    for (int s = 0; s < static_cast<int>(BookSwitch::Count); ++s)
        b.switches[s] = switchOn(static_cast<BookSwitch>(s));
    b.mix = mixModeOn();
    for (int i = 0; i < lstRemailers->count(); ++i)
        b.remailers.append(lstRemailers->item(i)->text());
    for (int i = 0; i < lstAttach->count(); ++i)
        b.attachments.append(lstAttach->item(i)->text());
    // The three check states become 2 for partly checked, 1 for checked and 0 for unchecked, the
    // inverse of setDelMail.
    b.delMail = chkDelMail->checkState() == Qt::PartiallyChecked ? 2 : chkDelMail->isChecked() ? 1 : 0;
    // Option 1 gives mode 1 and option 2 gives mode 2. Folder mode, or no option checked, gives 0,
    // which matches the index that selectArchive takes.
    b.archiveMode = optArchive[1]->isChecked() ? 1 : optArchive[2]->isChecked() ? 2 : 0;
    // The held AUTO hops are written only while their count is above zero.
    if (SavedRemailerCount > 0)
        b.autoRemailers = SavedRemailers.mid(0, SavedRemailerCount);
    return b;
}

bool frmMBook::WriteBook(const QString &fileName)
{
    Hourglass busy;
    // A garbage value above 5000 is cut to 5000 in the field itself, before the book is built, so
    // the file and the window agree.
    if (vbVal(cboGarbage->currentText()) > 5000)
        cboGarbage->setEditText(QStringLiteral("5000"));
    // The book is written with the program version and today's date.
    const Result written = writeBookFile(fileName, currentBook(), shared().AppVersion, now().date());
    if (!written) {
        MsgBox(QStringLiteral("An error occurred writing message book ") + fileName + QStringLiteral("\r\n") +
                   written.errorString,
               vbCritical, QStringLiteral("Write Error"));
        return false;
    }
    // The drawn AUTO hops go into one written book only.
    if (SavedRemailerCount > 0) {
        SavedRemailers.clear();
        SavedRemailerCount = 0;
    }
    // The length of the written text is recorded, just as noteTextRead does after a read.
    SavedTextLength = static_cast<int>(txtMessage->Text().size());
    // After a successful write the main window, if present, refreshes its book lists.
    if (MainWindowLink *main = windowLinks().mainWindow())
        main->refreshBookLists();
    return true;
}

bool frmMBook::SaveOwnBook()
{
    // The book is written to this window's own slot path.
    const QString path = shared().BookPaths[slot()];
    barStat->showMessage(QStringLiteral("Writing ") + path + QStringLiteral("..."));
    if (!WriteBook(path)) {
        // WriteBook has already shown the error, so only the status message is removed.
        barStat->clearMessage();
        return false;
    }
    barStat->showMessage(QStringLiteral("Message book '") + path + QStringLiteral("' saved."));
    return true;
}

namespace {
QString comboText(const QComboBox *c)
{
    return c->currentText();
}

void setComboText(QComboBox *c, const QString &text)
{
    c->setEditText(text);
}
} // namespace

// Each book field maps to exactly one control, with two exceptions. SavePathname is a member, and
// the insert path lives in the shared state, so reading or setting that field reaches every window
// that uses the shared state.
QString frmMBook::field(BookField f) const
{
    switch (f) {
    case BookField::To: return comboText(cboTo[0]);
    case BookField::CC: return comboText(cboTo[1]);
    case BookField::BCC: return comboText(cboTo[2]);
    case BookField::From: return comboText(cboFrom);
    case BookField::NymCommand: return comboText(cboNymCommand);
    case BookField::Subject: return txtSubject->text();
    case BookField::Header0: return comboText(cboHeader[0]);
    case BookField::HeaderValue0: return comboText(cboHeaderValue[0]);
    case BookField::Header1: return comboText(cboHeader[1]);
    case BookField::HeaderValue1: return comboText(cboHeaderValue[1]);
    // The headers box holds bare newlines, while the book holds CR LF; setField turns them back.
    case BookField::XHeaders: return txtHeaders->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    case BookField::Remailer: return comboText(cboRemailer);
    case BookField::RemHead0: return comboText(cboRemHead[0]);
    case BookField::RemHeadVal0: return comboText(cboRemHeadVal[0]);
    case BookField::RemHead1: return comboText(cboRemHead[1]);
    case BookField::RemHeadVal1: return comboText(cboRemHeadVal[1]);
    case BookField::Garbage: return comboText(cboGarbage);
    case BookField::Chains: return txtChains->text();
    case BookField::Attach: return txtAttach->text();
    case BookField::AttachEncrypt: return comboText(cboEncrypt[1]);
    case BookField::AttachSign: return comboText(cboSign[1]);
    case BookField::Encode: return cboEncode->currentText();
    case BookField::MailPath: return comboText(cboMailpath);
    case BookField::WorkPath: return comboText(cboWorkWork);
    case BookField::ArchiveFile: return comboText(cboArchiveFile);
    case BookField::ArchiveFolder: return comboText(cboArchiveFolder);
    case BookField::ArchiveEncrypt: return comboText(cboArchiveEncrypt);
    case BookField::SavePathname: return SavePathname;
    case BookField::InsertPathname: return shared().InsertPath;
    case BookField::Encrypt: return comboText(cboEncrypt[0]);
    case BookField::Sign: return comboText(cboSign[0]);
    case BookField::Text: return txtMessage->Text();
    case BookField::Count: break;
    }
    // Count, or any value outside the enum, gives an empty string.
    return {};
}

void frmMBook::setField(BookField f, const QString &value)
{
    switch (f) {
    case BookField::To: return setComboText(cboTo[0], value);
    case BookField::CC: return setComboText(cboTo[1], value);
    case BookField::BCC: return setComboText(cboTo[2], value);
    case BookField::From: return setComboText(cboFrom, value);
    case BookField::NymCommand: return setComboText(cboNymCommand, value);
    case BookField::Subject: return txtSubject->setText(value);
    case BookField::Header0: return setComboText(cboHeader[0], value);
    case BookField::HeaderValue0: return setComboText(cboHeaderValue[0], value);
    case BookField::Header1: return setComboText(cboHeader[1], value);
    case BookField::HeaderValue1: return setComboText(cboHeaderValue[1], value);
    case BookField::XHeaders: {
        QString t = value;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return txtHeaders->setPlainText(t);
    }
    case BookField::Remailer: {
        // The program fills the channel itself: no command is read from a book.
        const QSignalBlocker quiet(cboRemailer);
        return setComboText(cboRemailer, value);
    }
    case BookField::RemHead0: return setComboText(cboRemHead[0], value);
    case BookField::RemHeadVal0: return setComboText(cboRemHeadVal[0], value);
    case BookField::RemHead1: return setComboText(cboRemHead[1], value);
    case BookField::RemHeadVal1: return setComboText(cboRemHeadVal[1], value);
    case BookField::Garbage: return setComboText(cboGarbage, value);
    case BookField::Chains: return txtChains->setText(value);
    case BookField::Attach: return txtAttach->setText(value);
    case BookField::AttachEncrypt: return setComboText(cboEncrypt[1], value);
    case BookField::AttachSign: return setComboText(cboSign[1], value);
    // Only an exact, case-sensitive match changes the encoding. Any other name leaves the current
    // choice as it is.
    case BookField::Encode: selectEncoding(value); return;
    case BookField::MailPath: return setComboText(cboMailpath, value);
    case BookField::WorkPath: return setComboText(cboWorkWork, value);
    case BookField::ArchiveFile: return setComboText(cboArchiveFile, value);
    case BookField::ArchiveFolder: return setComboText(cboArchiveFolder, value);
    case BookField::ArchiveEncrypt: return setComboText(cboArchiveEncrypt, value);
    case BookField::SavePathname: SavePathname = value; return;
    case BookField::InsertPathname: shared().InsertPath = value; return;
    case BookField::Encrypt: return setComboText(cboEncrypt[0], value);
    case BookField::Sign: return setComboText(cboSign[0], value);
    case BookField::Text: return txtMessage->setText(value);
    case BookField::Count: return;
    }
}

namespace {
// Six switches map to check boxes; every other switch gives null.
QCheckBox *switchBox(const frmMBook &w, BookSwitch s)
{
    switch (s) {
    case BookSwitch::Replay: return w.chkReplay;
    case BookSwitch::Min: return w.chkMin;
    case BookSwitch::Diag: return w.chkDiag;
    case BookSwitch::WipeBook: return w.chkWipeBook;
    case BookSwitch::WipeTemp: return w.chkWipeTemp;
    case BookSwitch::EightBit: return w.chk8Bit;
    default: return nullptr;
    }
}

// Four switches map to book option menu items; every other switch gives null.
QAction *switchMenu(const frmMBook &w, BookSwitch s)
{
    switch (s) {
    case BookSwitch::Split: return w.mnuBookOpt[0];
    case BookSwitch::QueueOnSend: return w.mnuBookOpt[1];
    case BookSwitch::AutoTest: return w.mnuBookOpt[2];
    case BookSwitch::Rename: return w.mnuBookOpt[3];
    default: return nullptr;
    }
}
} // namespace

// The check box is tried first, then the menu item. A switch with neither reads as off.
bool frmMBook::switchOn(BookSwitch s) const
{
    if (QCheckBox *box = switchBox(*this, s))
        return box->isChecked();
    if (QAction *item = switchMenu(*this, s))
        return item->isChecked();
    return false;
}

// A switch with neither a box nor a menu item is ignored.
void frmMBook::setSwitch(BookSwitch s, bool on)
{
    if (QCheckBox *box = switchBox(*this, s))
        box->setChecked(on);
    else if (QAction *item = switchMenu(*this, s))
        item->setChecked(on);
}

void frmMBook::clearList(BookList list)
{
    (list == BookList::Remailers ? lstRemailers : lstAttach)->clear();
}

// Lines are appended with signals unblocked. The row to select is set later, in finishRead.
void frmMBook::addListEntry(BookList list, const QString &entry)
{
    (list == BookList::Remailers ? lstRemailers : lstAttach)->addItem(entry);
}

bool frmMBook::selectEncoding(const QString &text)
{
    const int at = cboEncode->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0)
        return false;
    cboEncode->setCurrentIndex(at);
    return true;
}

void frmMBook::setDelMail(int value)
{
    // The values 2, 1 and anything else become partly checked, checked and unchecked, the inverse
    // of the mapping in currentBook.
    chkDelMail->setCheckState(value == 2 ? Qt::PartiallyChecked : value == 1 ? Qt::Checked : Qt::Unchecked);
}

void frmMBook::selectArchive(int index)
{
    // The index must be a valid archive option, 0 to 2; the fields shown are then set for that
    // mode.
    optArchive[index]->setChecked(true);
    optArchive_Click(index);
}

void frmMBook::noteTextRead()
{
    SavedTextLength = static_cast<int>(txtMessage->Text().size());
}

void frmMBook::finishRead()
{
    {
        // The empty line is ready for the next hop; the remailer field keeps
        // what the book held.
        const QSignalBlocker quiet(lstRemailers);
        lstRemailers->setCurrentRow(lstRemailers->count() - 1);
    }
    // The attachment list is not blocked here; it also ends on its last line.
    lstAttach->setCurrentRow(lstAttach->count() - 1);
    UpdateTabMarkers();
    // A freshly read book counts as not yet run.
    RunSinceOpen = false;
}

} // namespace morvel
