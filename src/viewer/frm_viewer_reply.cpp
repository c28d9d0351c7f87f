// Reply via a template: the shown message goes to the first message book
// window, which loads the chosen template and builds the reply from it.
#include "frm_viewer.h"

#include "dialogs.h"
#include "hourglass.h"
#include "message_display.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "window_links.h"

#include <QFileInfo>

namespace morvel {

namespace {

QString crLf(QString text)
{
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

} // namespace

void frmViewer::cboReply_Click()
{
    const int last = cboReply->count() - 1;
    const QString chosen = cboReply->currentText();
    if (chosen == u":: Cancel ::" || chosen.isEmpty() || ShownIndex == -1 || cboReply->currentIndex() < 0) {
        cboReply->setCurrentIndex(last);
        return;
    }
    SharedState &s = shared();
    const QString shown = paneContent();
    if (message(ShownIndex).MsgType != u"TXT") {
        // Every header line, whatever the header view shows, then the body.
        const ShownTextParts parts = splitShownText(shown);
        s.ReplyText = parts.found ? HeaderText.mid(2) + crLf(parts.body) : crLf(shown);
    } else {
        s.ReplyText = crLf(shown);
    }

    const QString path = StripSlash(s.Settings[SetBooksFolder]) + u'/' + chosen + QStringLiteral(".tbk");
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("The Template ") + path + QStringLiteral(" was not found."), vbCritical,
               QStringLiteral("File Not Found"));
        return;
    }
    {
        const Hourglass busy;
        LinkedWindow *book = windowLinks().get(WindowKind::MessageBook0);
        if (!book) {
            MsgBox(QStringLiteral("An error occurred opening Template ") + path + QStringLiteral("\r\n")
                       + QStringLiteral("The message book window is not available."),
                   vbCritical, QStringLiteral("Open Template Error"));
            return;
        }
        if (!s.BookPaths[0].isEmpty()) {
            // The open window reloads with the template, then replies.
            s.BookPaths[5] = path;
            book->setChannelText(PartMarker + u'Y' + book->channelText());
            book->showLinked();
        } else {
            s.BookPaths[0] = path;
            const auto &pos = s.PosMBook[0];
            book->moveTwipsIfNormal(pos[0], pos[1]);
            if (pos[2] != 0 && pos[3] != 0)
                book->resizeTwipsIfNormal(pos[2], pos[3]);
            book->setFormTag(QStringLiteral("0"));
            book->showLinked();
        }
    }
    cboReply->setCurrentIndex(last);
}

} // namespace morvel
