// The key window and PickKey (see frm_keys.h).
#include "frm_keys.h"

#include "dialogs.h"
#include "dos_session.h"
#include "file_lookup.h"
#include "key_listing.h"
#include "pgp_front_end.h"
#include "shared_state.h"
#include "text_file.h"
#include "text_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace morvel {

namespace {
// While Tag holds this, activation does no setup; any other Tag on activation is taken as the key
// to select, then replaced by this.
const QString kLoaded = QStringLiteral("Loaded");
// Written into the work folder by the PGP listing command and looked up ignoring case.
const QString kListingFile = QStringLiteral("KeyRing.tmp");

QString workFolder()
{
    // Used as it stands; when empty, removeListing does nothing.
    return shared().Settings[SetWorkPath];
}

std::optional<QDateTime> modificationTime(const QString &path)
{
    // Nullopt for an empty name or a file that is gone, so listingUseOnShow can tell a vanished
    // keyring from an unchanged one.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return std::nullopt;
    return info.lastModified();
}

void removeListing()
{
    const QString work = workFolder();
    if (!work.isEmpty() && existsNoCase(work, kListingFile))
        QFile::remove(findNoCase(work, kListingFile));
}
} // namespace

frmKeys::frmKeys()
    : lstKeys(new QListWidget(this))
    , Label1(new QLabel(QStringLiteral("UserID:         (Enter -c for conventional encryption)"), this))
    , cboID(new QComboBox(this))
    , lblKeys(new ElidedLabel(QString(), this))
    , chkDetails(new QCheckBox(QStringLiteral("Details"), this))
    , cmdRead(new QPushButton(QStringLiteral("Read"), this))
{
    cmdOK[0] = new QPushButton(QStringLiteral("OK"), this);
    cmdOK[1] = new QPushButton(QStringLiteral("Cancel"), this);
    lstKeys->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cboID->setEditable(true);
    cboID->setInsertPolicy(QComboBox::NoInsert);
    // The smallest size the window may take: 3500 by 2000 twips, or what its
    // rows need.
    setMinimumSize(toPixels(3500), toPixels(2000));
    lblKeys->setWholeTail(QStringLiteral("   "));
    lblKeys->setLeastText(keysLabel(QStringLiteral("..."), 1000));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstKeys, 1);
    auto *status = new QHBoxLayout;
    status->addWidget(chkDetails);
    status->addWidget(lblKeys, 1);
    layout->addLayout(status);
    layout->addWidget(Label1);
    layout->addWidget(cboID);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK[0], 1);
    buttons->addWidget(cmdRead, 1);
    buttons->addWidget(cmdOK[1], 1);
    layout->addLayout(buttons);
    setMinimumSize(minimumSize().expandedTo(layout->minimumSize()));

    // Fires for changes made by code too; code that rebuilds or reselects the list blocks these
    // signals so the UserID box is not overwritten midway.
    connect(lstKeys, &QListWidget::itemSelectionChanged, this, [this] { lstKeys_Click(); });
    connect(lstKeys, &QListWidget::itemDoubleClicked, this, [this] { lstKeys_DblClick(); });
    connect(chkDetails, &QCheckBox::toggled, this, [this] { chkDetails_Click(); });
    connect(cmdRead, &QPushButton::clicked, this, [this] { cmdRead_Click(); });
    // Index 0 is OK and index 1 is Cancel, matching cmdOK_Click.
    connect(cmdOK[0], &QPushButton::clicked, this, [this] { cmdOK_Click(0); });
    connect(cmdOK[1], &QPushButton::clicked, this, [this] { cmdOK_Click(1); });
}

void frmKeys::Form_Load()
{
    const SharedState &s = shared();
    const auto &pos = s.PosKeys;
    // PosKeys holds left, top, width and height in twips; a zero width or height means only the
    // place was stored, and a maximised or minimised window keeps its size.
    if (pos[2] != 0 && pos[3] != 0 && windowState() == Qt::WindowNoState)
        setGeometryTwips(QRect(pos[0], pos[1], pos[2], pos[3]));
    else
        moveTwips(pos[0], pos[1]);
    // Loads the UserID history until the first empty entry, at most 101 of them.
    for (int i = 0; i <= 100; ++i) {
        const QString &id = s.MsgLists[9][i];
        if (id.isEmpty())
            break;
        cboID->addItem(id);
    }
    // Lets the first activation fill the list from the stored lines instead of running PGP.
    FillPending = true;
}

void frmKeys::Form_Activate()
{
    if (Tag != kLoaded) {
        PendingKey = Tag;
        Tag = kLoaded;
        update();
        const SharedState &s = shared();
        const ListingUse use =
            listingUseOnShow(s.KeyRingName, s.KeyLineCount, modificationTime(s.KeyRingName), s.KeyListDate);
        if (use == ListingUse::Stored) {
            if (FillPending)
                FillKeyList();
            if (!PendingKey.isEmpty())
                SelectKeyInList();
        } else {
            // Reads the default ring; on success FillKeyList selects PendingKey, while a cancelled
            // or failed session leaves the list empty and PendingKey unused.
            ReadKeyring(QString());
        }
        cboID->setFocus();
    }
    // Runs on every activation, so a selection kept from the last picking puts its user IDs back
    // into the box.
    if (!lstKeys->selectedItems().isEmpty())
        lstKeys_Click();
}

// The close box cancels; the window stays loaded with its list and history.
void frmKeys::Form_QueryUnload(int &cancel, int unloadMode)
{
    if (unloadMode == vbFormControlMenu) {
        cancel = 1;
        cmdOK_Click(1);
    }
}

void frmKeys::keyPressEvent(QKeyEvent *event)
{
    int key = 0;
    if (event->key() == Qt::Key_Escape)
        key = 27;
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = 13;
    if (key == 0) {
        Form<QDialog>::keyPressEvent(event);
        return;
    }
    // Escape and Enter are accepted here, so they never reach the base class and always go through
    // cmdOK_Click.
    Form_KeyPress(key);
    event->accept();
}

void frmKeys::Form_KeyPress(int &keyAscii)
{
    if (keyAscii == 27) {
        keyAscii = 0;
        cmdOK_Click(1);
    } else if (keyAscii == 13) {
        keyAscii = 0;
        cmdOK_Click(0);
    }
}

void frmKeys::ReadKeyring(const QString &ringFile)
{
    SharedState &s = shared();
    // Every trace of the last listing is dropped first, so each early return below leaves an empty
    // list rather than a stale one.
    s.KeyLineCount = 0;
    lblKeys->clear();
    {
        const QSignalBlocker block(lstKeys);
        lstKeys->clear();
    }
    s.KeyLines = QStringList(kMaxKeyLines + 1, QString());
    // A named ring cuts the stored listing loose from the default ring's name.
    if (!ringFile.isEmpty())
        s.KeyRingName.clear();

    auto fail = [&](const QString &description) {
        MsgBox(QStringLiteral("An error occurred reading PGP keyring.") + u'\r' + description, vbCritical,
               QStringLiteral("Read PGP Keyring Error"));
        s.DOSTagFile.clear();
        removeListing();
    };

    const QString work = workFolder();
    const CommandText command = keyringListingText(s.Settings[SetPGPCommand], ringFile, work);
    if (!command.ok()) {
        fail(command.error);
        return;
    }
    // A listing left by an earlier failed run must not pass for this one.
    removeListing();

    DOSSessionRequest request;
    request.pif = MinimizedPif;
    request.mode = u'd';
    request.command = command.text;
    request.task = QStringLiteral("PGP: Reading Keyring ") + ringFile;
    request.busyTitle = QStringLiteral("Read PGP Keyring");
    // Cancelled returns without refilling, so the list stays empty and nothing is marked for
    // saving.
    switch (RunDOSSession(request)) {
    case DOSSessionOutcome::Cancelled:
        return;
    case DOSSessionOutcome::StartFailed:
        fail(QStringLiteral("The DOS session could not be started."));
        return;
    case DOSSessionOutcome::Aborted:
        // A listing cut short would be stored as the whole ring.
        removeListing();
        s.UserDataChanged = true;
        FillKeyList();
        return;
    case DOSSessionOutcome::Finished:
        break;
    }

    if (!existsNoCase(work, kListingFile)) {
        MsgBox(QStringLiteral("Unable to read PGP keyring."), vbCritical, QStringLiteral("Read PGP KeyRing Error"));
        s.UserDataChanged = true;
        FillKeyList();
        return;
    }
    QString readError;
    const std::optional<QStringList> lines = readTextLines(findNoCase(work, kListingFile), &readError);
    if (!lines) {
        fail(readError);
        return;
    }
    const KeyListing listing = parseKeyListing(*lines);
    for (int i = 0; i < listing.keyLines.size(); ++i)
        s.KeyLines[i] = listing.keyLines[i];
    s.KeyLineCount = static_cast<int>(listing.keyLines.size());

    // An empty listing is still stored and shown, as an empty list.
    if (s.KeyLineCount == 0)
        MsgBox(QStringLiteral("No keys were found."), vbCritical, QStringLiteral("Read PGP Keyring Error"));
    const QString name = settledRingName(listing.ringName, s.KeyLineCount);
    // Only a default-ring read updates KeyRingName and the date; KeyListDate is set just when keys
    // were found, the name is not NoAutoRing and the file exists.
    if (ringFile.isEmpty()) {
        if (s.KeyLineCount > 0 && name != NoAutoRing)
            if (const auto modified = modificationTime(name))
                s.KeyListDate = *modified;
        s.KeyRingName = name;
        chosenRing_.clear();
    } else {
        // A named ring is kept only for the label, falling back to the name typed when the listing
        // gave none.
        chosenRing_ = name.isEmpty() ? ringFile : name;
    }
    lblKeys->setText(keysLabel(name, s.KeyLineCount));

    // The listing file is removed once parsed, so only KeyLines keep the keys.
    removeListing();
    s.UserDataChanged = true;
    FillKeyList();
}

void frmKeys::FillKeyList()
{
    const SharedState &s = shared();
    {
        const QSignalBlocker block(lstKeys);
        lstKeys->clear();
        const QString first = s.KeyLines.value(0);
        // With Details off, every row is cut at the user-ID column found in the first line,
        // assuming all lines share that layout.
        const int start = chkDetails->isChecked() || first.isEmpty() ? 0 : userIdColumn(first);
        for (int i = 0; i < s.KeyLineCount; ++i) {
            auto *item = new QListWidgetItem(s.KeyLines.value(i).mid(start), lstKeys);
            // The row keeps its index into KeyLines, so lstKeys_Click gets the full line even when
            // the row shows only the user ID.
            item->setData(Qt::UserRole, i);
        }
    }
    FillPending = false;
    // An empty KeyRingName means a named ring was read, whose name is in chosenRing_.
    const QString ring = s.KeyRingName.isEmpty() ? chosenRing_ : s.KeyRingName;
    lblKeys->setText(keysLabel(ring, s.KeyLineCount));
    if (!PendingKey.isEmpty())
        SelectKeyInList();
}

void frmKeys::SelectKeyInList()
{
    {
        const QSignalBlocker block(lstKeys);
        lstKeys->clearSelection();
        for (int row = 0; row < lstKeys->count(); ++row) {
            QListWidgetItem *item = lstKeys->item(row);
            // A case-insensitive substring match picks the first row, so "bob" selects a row
            // holding "Bobby".
            if (item->text().contains(PendingKey, Qt::CaseInsensitive)) {
                item->setSelected(true);
                // The Current flag moves the focus row without touching the selection set just
                // above.
                lstKeys->setCurrentItem(item, QItemSelectionModel::Current);
                lstKeys->scrollToItem(item);
                break;
            }
        }
    }
    // Cleared whether or not a row matched, so a key is looked for only once.
    PendingKey.clear();
}

void frmKeys::lstKeys_Click()
{
    const SharedState &s = shared();
    const int column = userIdColumn(s.KeyLines.value(0));
    QStringList selected;
    for (int row = 0; row < lstKeys->count(); ++row) {
        const QListWidgetItem *item = lstKeys->item(row);
        if (item->isSelected())
            selected << s.KeyLines.value(item->data(Qt::UserRole).toInt());
    }
    // pickTextFor builds the UserID text from the full lines of every selected row.
    cboID->setEditText(pickTextFor(selected, column));
}

void frmKeys::lstKeys_DblClick()
{
    cmdOK_Click(0);
}

void frmKeys::chkDetails_Click()
{
    FillKeyList();
}

void frmKeys::cmdRead_Click()
{
    QString ring = InputBox(QStringLiteral("Enter keyring file to load:") + u'\r' + u'\r' +
                                QStringLiteral("(Leave blank or press Cancel for the default keyring.)"),
                            QStringLiteral("Read Keyring File"))
                       .value_or(QString());
    // Only a last part without a dot gets ".pgp", so "keys/pub" becomes "keys/pub.pgp" while
    // "pub.asc" is kept; a blank or cancelled box reads the default ring.
    if (!ring.isEmpty() && !ParsePath(ring, 1).contains(u'.'))
        ring += QStringLiteral(".pgp");
    ReadKeyring(ring);
}

void frmKeys::cmdOK_Click(int index)
{
    if (index == 0) {
        const QString text = cboID->currentText();
        // Tag carries the answer back to PickKey; Cancel clears it below.
        Tag = text;
        QStringList history;
        for (int i = 0; i < cboID->count(); ++i)
            history << cboID->itemText(i);
        // joinsHistory decides whether the text enters the history; if so it goes on top, with
        // signals blocked.
        if (joinsHistory(history, text)) {
            const QSignalBlocker block(cboID);
            cboID->insertItem(0, text);
            cboID->setEditText(text);
        }
        // Only a normal window's place is stored, so a maximised size never becomes the saved one.
        if (windowState() == Qt::WindowNoState) {
            storeWindowPlace(shared().PosKeys, geometryTwips());
        }
    } else {
        Tag.clear();
    }
    // Hidden, not closed, so the window with its list and Tag stays for PickKey to read.
    hide();
}

QString PickKey(const QString &title, QString defaultKey)
{
    defaultKey = pickDefaultKey(defaultKey);
    frmKeys &form = KeysWindow::get();
    QPointer<frmKeys> guard(&form);
    // Only the exact title "View Keyring" hides Cancel.
    form.cmdOK[1]->setVisible(title != u"View Keyring");
    form.setWindowTitle(title);
    // Read by Form_Activate as the key to select, since it differs from kLoaded.
    form.Tag = defaultKey;
    // The forms runtime activates a form on its first showing only; the key
    // window is hidden between pickings and activates on every showing.
    if (form.wasActivated())
        form.Form_Activate();
    // The guard covers a window destroyed meanwhile; then PickKey returns an empty string, the
    // same as Cancel.
    if (guard && !guard->isUnloaded())
        guard->showModal();
    return guard ? guard->Tag : QString();
}

} // namespace morvel
