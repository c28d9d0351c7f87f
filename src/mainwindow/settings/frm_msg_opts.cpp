// The book options dialog's filling, font choice and Update (see frm_msg_opts.h).
#include "frm_msg_opts.h"

#include "dialog_parts.h"
#include "dialogs.h"
#include "hourglass.h"
#include "text_boxes.h"
#include "vb_number.h"

#include <QButtonGroup>
#include <QSignalBlocker>

namespace morvel {

// A stored x of 0 is taken as no saved place, and the window keeps its default position.
void frmMsgOpts::Form_Load()
{
    const SharedState &s = shared();
    if (s.PosMsgOpt[0] != 0)
        moveTwips(s.PosMsgOpt[0], s.PosMsgOpt[1]);
    setControls(bookOptionControls(s));
}

BookOptionControls frmMsgOpts::controls() const
{
    BookOptionControls c;
    for (int i = 0; i <= 10; ++i)
        c.msgList[i] = txtMsgList[i]->Text();
    for (int k = 0; k <= 6; ++k)
        c.workList[k] = txtWorkList[k]->Text();
    // chkMsg[7] is null, so c.chkMsg[7] keeps its 0.
    for (int i = 0; i <= 12; ++i)
        if (chkMsg[i])
            c.chkMsg[i] = checkValue(chkMsg[i]);
    // The first checked quote button wins. With none checked, quote stays -1.
    for (int i = 0; i < 3; ++i)
        if (optQuote[i]->isChecked() && c.quote < 0)
            c.quote = i;
    // The font comes from the working copy that cmdFont_Click edits, not from a widget.
    c.font = FontChoice;
    c.quoteChar = txtQuote->text();
    c.signature = txtSig->Text();
    for (int i = 0; i < 3; ++i) {
        c.nymOpts[i] = txtNymOpts[i]->text();
        c.autoText[i] = txtAuto[i]->text();
    }
    c.chkAuto = checkValue(chkAuto);
    c.autoMode = cboAuto->currentIndex();
    c.remList = {txtRemList[0]->Text(), txtRemList[1]->Text()};
    return c;
}

void frmMsgOpts::setControls(const BookOptionControls &c)
{
    for (int i = 0; i <= 10; ++i)
        txtMsgList[i]->setText(c.msgList[i]);
    for (int k = 0; k <= 6; ++k)
        txtWorkList[k]->setText(c.workList[k]);
    // LoadingOptions spans only the check and quote buttons, whose stateChanged would otherwise
    // run chkMsg_Click and could raise the warning for a stored unchecked box 1.
    LoadingOptions = true;
    for (int i = 0; i <= 12; ++i)
        if (chkMsg[i])
            setCheckValue(chkMsg[i], c.chkMsg[i]);
    for (int i = 0; i < 3; ++i)
        optQuote[i]->setChecked(i == c.quote);
    LoadingOptions = false;
    FontChoice = c.font;
    lblFont->setText(fontLabel(FontChoice));
    fillLineBox(txtQuote, c.quoteChar);
    txtSig->setText(c.signature);
    for (int i = 0; i < 3; ++i) {
        fillLineBox(txtNymOpts[i], c.nymOpts[i]);
        fillLineBox(txtAuto[i], c.autoText[i]);
    }
    setCheckValue(chkAuto, c.chkAuto);
    // An autoMode of -1 leaves the box with nothing selected.
    cboAuto->setCurrentIndex(c.autoMode);
    txtRemList[0]->setText(c.remList[0]);
    txtRemList[1]->setText(c.remList[1]);
}

void frmMsgOpts::showOnTab(int tab)
{
    tabMsgOpts->setCurrentIndex(tab);
    showLinked();
}

// The warning fires only when box 1 is cleared outside setControls.
void frmMsgOpts::chkMsg_Click(int index)
{
    if (index != 1 || chkMsg[1]->checkState() != Qt::Unchecked || LoadingOptions)
        return;
    const int answer = MsgBox(QStringLiteral("Warning: You have turned off Zero Remailers Warning.\r\n"
                                             "Disabling this option may jeopardize your security.\r\n"
                                             "If you forget to add remailers to your message,\r\n"
                                             "you will be given no warning before mail is sent."),
                              vbOKCancel | vbExclamation | vbDefaultButton2,
                              QStringLiteral("Zero Remailers Warning Disabled"));
    // Re-checking sends stateChanged again with Checked, which returns early above, so the warning
    // does not repeat.
    if (answer == vbCancel)
        chkMsg[1]->setChecked(true);
}

// Index 0 opens the font chooser seeded from FontChoice; if it is cancelled, nothing changes.
// Index 1 resets to the defaults. The label is refreshed in both cases.
void frmMsgOpts::cmdFont_Click(int index)
{
    if (index == 0) {
        morvel::FontChoice initial;
        initial.name = FontChoice[0];
        initial.size = vbVal(FontChoice[1]);
        initial.bold = FontChoice[2] == u"True";
        initial.italic = FontChoice[3] == u"True";
        // Going through qint32 keeps a stored negative colour, like the default's, negative in the
        // long.
        initial.color = static_cast<long>(static_cast<qint32>(vbValInt(FontChoice[4])));
        const std::optional<morvel::FontChoice> chosen = dialogs().chooseFont(initial);
        if (!chosen)
            return;
        FontChoice[0] = chosen->name;
        // The size is trimmed of any blanks vbStr leaves around the number.
        FontChoice[1] = vbStr(chosen->size).trimmed();
        FontChoice[2] = chosen->bold ? QStringLiteral("True") : QStringLiteral("False");
        FontChoice[3] = chosen->italic ? QStringLiteral("True") : QStringLiteral("False");
        FontChoice[4] = vbStr(static_cast<double>(chosen->color));
    } else {
        FontChoice = defaultFontTexts();
    }
    lblFont->setText(fontLabel(FontChoice));
}

// Setting the kept text raises textChanged again; the second pass finds it unchanged and stops.
void frmMsgOpts::txtQuote_Change()
{
    const QString kept = quoteCharacter(txtQuote->text());
    if (kept != txtQuote->text())
        txtQuote->setText(kept);
}

// A blank or "(" in either remailer list aborts Update before anything is stored or bounded.
void frmMsgOpts::cmdUpdate_click()
{
    for (const MultiLineBox *list : txtRemList)
        if (!remailerListValid(list->Text())) {
            MsgBox(QStringLiteral("There may be no spaces or parenthesis in the lists of remailers."),
                   vbCritical | vbOKOnly, QStringLiteral("Update Error"));
            return;
        }
    // The AUTO texts are bounded and written back into their boxes before controls() reads them,
    // so the stored values are the bounded ones.
    std::array<QString, 3> autoText{txtAuto[0]->text(), txtAuto[1]->text(), txtAuto[2]->text()};
    boundAutoTexts(autoText);
    for (int i = 0; i < 3; ++i)
        fillLineBox(txtAuto[i], autoText[i]);

    // Busy cursor for the rest of Update, until busy goes out of scope.
    Hourglass busy;
    SharedState &s = shared();
    storeBookOptionControls(controls(), s);

    // The open book windows refill their lists.
    WindowLinks &links = windowLinks();
    // Each book with an open path gets command 'M' so it refills its lists from the stored rows.
    if (!s.BookPaths[0].isEmpty())
        links.sendCommand(WindowKind::MessageBook0, u'M');
    if (!s.BookPaths[1].isEmpty())
        links.sendCommand(WindowKind::MessageBook1, u'M');
    if (!s.NymBookPaths[0].isEmpty())
        links.sendCommand(WindowKind::NymBook0, u'M');

    // The font flags are set for all books. Only the windows already loaded are restyled now.
    s.BookFontFlag = {true, true};
    s.ViewerFontFlag = true;
    // The open texts take the new font at once.
    if (!s.BookPaths[0].isEmpty())
        if (LinkedWindow *w = links.loaded(WindowKind::MessageBook0))
            w->restyleText();
    if (!s.BookPaths[1].isEmpty())
        if (LinkedWindow *w = links.loaded(WindowKind::MessageBook1))
            w->restyleText();
    if (s.ViewerLoaded)
        if (LinkedWindow *w = links.loaded(WindowKind::Viewer))
            w->restyleText();

    // The place is saved before unload(), while the geometry can still be read.
    storeWindowPlace(s.PosMsgOpt, geometryTwips());
    unload();
}

void frmMsgOpts::cmdCancel_Click()
{
    unload();
}

} // namespace morvel
