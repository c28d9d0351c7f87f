// The text tools' place in the book window: the Edit and Tools menus, the
// text file entries of the File menu, the search and concatenate buttons
// beside the address rows, the Encrypt and Sign buttons beside the key
// boxes, the header file button and the Clear button.
#include "frm_mbook.h"

#include "pgp_menu.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMap>
#include <QMenuBar>

namespace morvel {

namespace {
QPushButton *smallButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setFocusPolicy(Qt::NoFocus); // the caret stays in the text box
    // The width is the caption's text width plus 16 pixels. A caption 7 pixels wide gives a 23
    // pixel button.
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(caption) + 16);
    return b;
}

// Puts the buttons right of the box, in the box's place in its layout.
void besideBox(QWidget *box, std::initializer_list<QPushButton *> buttons)
{
    QWidget *parent = box->parentWidget();
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    // replaceWidget puts the row where the box was and hands back the layout item that held the
    // box; that item is deleted here. The box's parent must have a layout that contains the box.
    delete parent->layout()->replaceWidget(box, row);
    // Adding the box to the row's layout moves it into the row. Stretch 1 gives it all spare
    // width, and the buttons keep their fixed widths.
    h->addWidget(box, 1);
    for (QPushButton *b : buttons)
        h->addWidget(b);
}
} // namespace

void frmMBook::buildTextTools()
{
    // Each of the three address rows gets a search and a concatenate button. The lambdas capture i
    // by value, so each button passes its own row.
    for (int i = 0; i < 3; ++i) {
        cmdSearch[i] = smallButton(QStringLiteral("?"), messageTop);
        cmdAddTo[i] = smallButton(QStringLiteral("+"), messageTop);
        besideBox(cboTo[i], {cmdSearch[i], cmdAddTo[i]});
        connect(cmdSearch[i], &QPushButton::clicked, this, [this, i] { cmdSearch_Click(i); });
        connect(cmdAddTo[i], &QPushButton::clicked, this, [this, i] { cmdAddTo_Click(i); });
    }
    for (int i = 0; i < 2; ++i) {
        cmdEncrypt[i] = smallButton(QStringLiteral("E"), cboEncrypt[i]->parentWidget());
        cmdSign[i] = smallButton(QStringLiteral("S"), cboSign[i]->parentWidget());
        besideBox(cboEncrypt[i], {cmdEncrypt[i]});
        besideBox(cboSign[i], {cmdSign[i]});
    }
    // The archive key box's button becomes encrypt index 2. So cmdEncrypt has three entries and
    // cmdSign has two, as the connect loops below expect.
    cmdEncrypt[2] = smallButton(QStringLiteral("E"), cboArchiveEncrypt->parentWidget());
    besideBox(cboArchiveEncrypt, {cmdEncrypt[2]});
    for (int i = 0; i < 3; ++i)
        connect(cmdEncrypt[i], &QPushButton::clicked, this, [this, i] { cmdEncrypt_Click(i); });
    for (int i = 0; i < 2; ++i)
        connect(cmdSign[i], &QPushButton::clicked, this, [this, i] { cmdSign_Click(i); });

    cmdHeaderInsert = new QPushButton(QStringLiteral("Insert File"), BFrame[1]);
    // The button goes in row 0, column 3 of the headers frame's grid.
    static_cast<QGridLayout *>(BFrame[1]->layout())->addWidget(cmdHeaderInsert, 0, 3, Qt::AlignRight);
    connect(cmdHeaderInsert, &QPushButton::clicked, this, [this] { cmdHeaderInsert_Click(); });

    cmdClearBook->show();
    // Clear Book goes right after Save Book, in the last item of Save's parent layout, when that
    // item is a horizontal layout. Otherwise the button stays where it was.
    if (auto *row = qobject_cast<QHBoxLayout *>(cmdSaveBook->parentWidget()->layout()->itemAt(
            cmdSaveBook->parentWidget()->layout()->count() - 1)->layout()))
        row->insertWidget(row->indexOf(cmdSaveBook) + 1, cmdClearBook);
    connect(cmdClearBook, &QPushButton::clicked, this, [this] { cmdClearBook_Click(); });

    buildTextMenus();
}

void frmMBook::buildTextMenus()
{
    // Adds an action and connects it with the window as context, so the connection ends with the
    // window.
    auto item = [this](QMenu *menu, const char *caption, auto handler) {
        QAction *a = menu->addAction(QLatin1String(caption));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    // File: the message text to and from files.
    QAction *first = mnuFile->actions().value(0);
    // Taken before the new actions go in, so the three entries and the separator land above the
    // menu's old first entry. On an empty menu the pointer is null, and they are appended.
    auto *load = new QAction(QStringLiteral("&Load Text File"), mnuFile);
    auto *insert = new QAction(QStringLiteral("&Insert Text File"), mnuFile);
    auto *save = new QAction(QStringLiteral("Save Te&xt As..."), mnuFile);
    mnuFile->insertActions(first, {load, insert, save});
    mnuFile->insertSeparator(first);
    connect(load, &QAction::triggered, this, [this] { mnuLoadText_Click(); });
    connect(insert, &QAction::triggered, this, [this] { mnuInsert_Click(); });
    connect(save, &QAction::triggered, this, [this] { mnuSaveText_Click(); });

    // Edit, between File and Book.
    menuBar()->insertMenu(mnuRun->menuAction(), mnuEdit);
    // Positions 0 to 4 match the cases of mnuEditArray_Click.
    const char *edits[] = {"Und&o", "&Copy", "Copy App&end", "Cu&t", "&Paste"};
    for (int i = 0; i < 5; ++i)
        item(mnuEdit, edits[i], [this, i] { mnuEditArray_Click(i); });
    item(mnuEdit, "Paste As &Quote", [this] { mnuPasteQuote_Click(); });
    item(mnuEdit, "Paste Signat&ure", [this] { mnuPasteSig_Click(); });
    mnuEdit->addSeparator();
    item(mnuEdit, "Select &All Text", [this] { mnuSelectAll_Click(); });
    item(mnuEdit, "&Split Lines", [this] { mnuSplitLines_Click(); });
    mnuEdit->addSeparator();
    item(mnuEdit, "Clear &Book", [this] { mnuClear_Click(); });
    item(mnuEdit, "Clea&r All Text", [this] { mnuClearText_Click(); });

    // Tools, after Book and before Window and Help.
    menuBar()->insertMenu(mnuWindow ? mnuWindow->menuAction() : nullptr, mnuTools);
    item(mnuTools, "&Reply To Clipboard", [this] { mnuReply_Click(); });
    item(mnuTools, "F&ollow-Up Clipboard", [this] { mnuReplyPost_Click(); });
    mnuTools->addSeparator();
    // Positions 0 to 2 match the cases of mnuWriteClip_Click.
    const char *clips[] = {"&Save Clipboard", "Append Clip&board", "&Load Clipboard"};
    for (int i = 0; i < 3; ++i)
        item(mnuTools, clips[i], [this, i] { mnuWriteClip_Click(i); });
    mnuTools->addSeparator();
    // Top menus are keyed by name and submenus by "menu|submenu". Entries that share names share
    // one menu, which is created, in order, at its first use.
    QMap<QString, QMenu *> menus;
    const QList<PgpMenuEntry> &entries = pgpMenuEntries();
    for (int k = 0; k < entries.size(); ++k) {
        const PgpMenuEntry &e = entries[k];
        // A reference into the map, so assigning the new menu also stores it for later entries.
        QMenu *&menu = menus[e.menu];
        if (!menu)
            menu = mnuTools->addMenu(e.menu);
        QMenu *target = menu;
        if (!e.submenu.isEmpty()) {
            QMenu *&sub = menus[e.menu + u'|' + e.submenu];
            if (!sub)
                sub = menu->addMenu(e.submenu);
            target = sub;
        }
        QAction *a = target->addAction(e.caption);
        // k is the entry's index in pgpMenuEntries. mnuPgp is appended in the same order, so
        // mnuPgp[k] is entry k's action.
        connect(a, &QAction::triggered, this, [this, k] { mnuPgp_Click(k); });
        mnuPgp.append(a);
    }
    item(mnuTools, "&View PGP Keyring", [this] { mnuViewRing_Click(); });
    // Paste Key and Delete Key share one handler, told apart by 0 and 1.
    item(mnuTools, "Paste &Key", [this] { mnuPasteKey_Click(0); });
    item(mnuTools, "Dele&te Key", [this] { mnuPasteKey_Click(1); });
    mnuTools->addSeparator();
    item(mnuTools, "&Default Settings", [this] { mnuDefaultSet_Click(); });
}

} // namespace morvel
