// The key window: lists the keys of a PGP key ring from the stored key
// lines (listing the ring again through PGP when its file changed), lets
// the user pick keys or type an id, and hands the choice back to PickKey.
#pragma once

#include "elided_label.h"
#include "form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <array>

namespace morvel {

class frmKeys : public Form<QDialog> {
public:
    frmKeys();

    QListWidget *lstKeys;
    QLabel *Label1;
    QComboBox *cboID;
    // "Keyring: " and the ring, then the count: a long ring name is shortened
    // on screen, the count is always shown whole.
    ElidedLabel *lblKeys;
    QCheckBox *chkDetails;
    QPushButton *cmdRead;
    std::array<QPushButton *, 2> cmdOK{}; // 0 OK, 1 Cancel

    // The default key handed in by PickKey, waiting to be selected.
    QString PendingKey;
    // Set on load: the list has to be filled from the stored key lines.
    bool FillPending = false;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int &cancel, int unloadMode) override;
    void Form_KeyPress(int &keyAscii);
    void lstKeys_Click();
    void lstKeys_DblClick();
    void chkDetails_Click();
    void cmdRead_Click();
    void cmdOK_Click(int index);

    // Lists a ring through PGP (empty: PGP's default ring) into the stored
    // key lines.
    void ReadKeyring(const QString &ringFile);
    void FillKeyList();
    void SelectKeyInList();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The ring of the last listing of a ring the user chose; the label keeps
    // naming it, so that copying or deleting a key acts on that ring.
    QString chosenRing_;
};

using KeysWindow = DefaultInstance<frmKeys>;

// Shows the key window modally under the given title and returns the
// choice: the combo box's text on OK, empty on Cancel.
QString PickKey(const QString &title, QString defaultKey);

} // namespace morvel
