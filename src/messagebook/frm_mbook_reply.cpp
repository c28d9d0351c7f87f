// Replies: the book window answers a message from the clipboard or the one
// the viewer hands over, filling To, Subject, Newsgroups and References and
// quoting the message under an attribution line.
#include "frm_mbook.h"

#include "desktop.h"
#include "dialogs.h"
#include "quoting.h"
#include "reply_fields.h"
#include "shared_state.h"
#include "vb_number.h"

namespace morvel {

namespace {
// 0 ask, 1 always quote, 2 never: the stored quoting choice.
int quotingChoice(const QString &option)
{
    // vbValInt reads the stored option, and any value other than 0 or 1 counts as never quote; for
    // example "5" or "-1" gives 2, so the reply is built without a prompt and without quoting.
    const int v = vbValInt(option);
    return v == 0 ? 0 : v == 1 ? 1 : 2;
}

bool rowNamed(const QComboBox *name, const QString &wanted)
{
    // The row's name is trimmed and lowercased before the compare, so callers must pass wanted in
    // lowercase; " Newsgroups: " matches "newsgroups:".
    return name->currentText().trimmed().toLower() == wanted;
}
} // namespace

void frmMBook::mnuReply_Click()
{
    ReplyToMessage(QStringLiteral("General"));
}

void frmMBook::mnuReplyPost_Click()
{
    ReplyToMessage(QStringLiteral("Post"));
}

void frmMBook::ReplyToMessage(const QString &source)
{
    SharedState &s = shared();
    selectTab(1);
    // Only "Viewer" takes the shared ReplyText, and it is cleared so a handed-over message is
    // answered once; "General" and "Post" read the clipboard.
    const bool viewer = source == u"Viewer";
    QString text;
    if (viewer) {
        text = s.ReplyText;
        s.ReplyText.clear();
    } else {
        text = desktop().clipboardText();
    }
    text = withCrLf(text);
    const MessageParts parts = cutMessage(text);
    // Text with no From header is not taken as a message: the viewer's text is still pasted as a
    // quote, while the clipboard case only shows a hint.
    if (GetHeaderField(parts.header, QStringLiteral("From: ")).isEmpty()) {
        if (viewer)
            pasteAsQuote(text);
        else
            MsgBox(QStringLiteral("Please copy the message (including headers) to the clipboard."), vbInformation,
                   QStringLiteral("Reply To Clipboard - No Message Found"));
        return;
    }

    bool quote = false;
    switch (quotingChoice(s.Options[7])) {
    case 0: {
        const int answer = MsgBox(QStringLiteral("Quote original message in reply?"), vbYesNoCancel | vbQuestion,
                                  QStringLiteral("Reply To Clipboard"));
        // Cancel leaves the reply before any field has been changed.
        if (answer == vbCancel)
            return;
        quote = answer == vbYes;
        break;
    }
    case 1:
        quote = true;
        break;
    default:
        break;
    }

    const ReplyFields f = replyFields(parts.header, mixModeOn() && cboFrom->currentText().isEmpty());
    // A Post reply leaves the To field as it was.
    if (source != u"Post")
        cboTo[0]->setEditText(f.to);
    txtSubject->setText(f.subject);
    if (f.newsgroups) {
        cboHeader[0]->setEditText(QStringLiteral("Newsgroups:"));
        cboHeaderValue[0]->setEditText(*f.newsgroups);
    } else if (rowNamed(cboHeader[0], QStringLiteral("newsgroups:"))) {
        cboHeaderValue[0]->setEditText(QString());
    }
    if (f.references) {
        cboHeader[1]->setEditText(QStringLiteral("References:"));
        cboHeaderValue[1]->setEditText(*f.references);
    } else if (rowNamed(cboHeader[1], QStringLiteral("references:"))) {
        cboHeaderValue[1]->setEditText(QString());
    }

    if (!quote)
        return;
    // The caret is put back where the insertion began, above the attribution line and quoted body.
    const int caret = txtMessage->SelStart();
    txtMessage->setSelLength(0);
    insertAtCaret(f.attribution);
    pasteAsQuote(parts.body);
    txtMessage->setSelStart(caret);
}

} // namespace morvel
