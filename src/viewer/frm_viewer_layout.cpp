// The viewer's layout: the lists keep their design places, the text pane
// takes what is left, and the window never gets smaller than 6000 x 2500 twips.
#include "frm_viewer.h"

#include "shared_state.h"

#include <QResizeEvent>

namespace morvel {

namespace {

constexpr int MinOuterWidth = 6000;
constexpr int MinOuterHeight = 2500;

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(toPixels(left), toPixels(top), std::max(0, toPixels(width)), std::max(0, toPixels(height)));
}

} // namespace

void frmViewer::resizeEvent(QResizeEvent *event)
{
    Form<QMainWindow>::resizeEvent(event);
    Form_Resize();
}

void frmViewer::Form_Resize()
{
    if (windowState() & Qt::WindowMinimized)
        return;
    const QSize frameExtra = outerGeometry().size() - size();
    const QSize minimum(toPixels(MinOuterWidth) - frameExtra.width(), toPixels(MinOuterHeight) - frameExtra.height());
    setMinimumSize(minimum);
    if (width() < minimum.width() || height() < minimum.height()) {
        resize(std::max(width(), minimum.width()), std::max(height(), minimum.height()));
        return; // the resize comes back here
    }
    const int clientWidth = toTwips(centralWidget()->width());
    const int clientHeight = toTwips(centralWidget()->height());
    const int listHeight = static_cast<int>(clientHeight * 0.25);
    place(lblTop0, 36, 0, 1512, 192);
    place(lblTop1, 1596, 0, clientWidth - 1620 - 1536, 192);
    place(lblTMode, clientWidth - 1536, 0, 1512, 192);
    place(lstDrik, 36, 192, 1512, listHeight);
    place(lstMail, 1596, 192, clientWidth - 1620, listHeight);
    const int folderBottom = 192 + listHeight;

    // The row between the lists and the text: Trash, Delete, the headers
    // box, the arrows, the decrypt box, the status, the reply templates.
    place(imgTrash, 36, folderBottom + 2, 330, 330);
    place(imgDelete, 420, folderBottom - 12 + 14, 330, 330);
    place(chkHeader, 780, folderBottom + 86, 1100, 240);
    place(chkDecrypt, 2680, folderBottom + 86, 1180, 240); // room for "&Decrypt*"
    const int replyLeft = clientWidth - 1176;
    place(cboReply, replyLeft, folderBottom + 62, 1140, 300);
    // The label sits just left of its box, as wide as its text.
    const int replyWidth = std::max(740, toTwips(lblReply->sizeHint().width()));
    const int labelLeft = replyLeft - 20 - replyWidth;
    place(lblReply, labelLeft, folderBottom + 62 + 72, replyWidth, 220);
    const int statLeft = 3900;
    place(lblStat, statLeft, folderBottom + 110, labelLeft - statLeft - 36, 220);

    int textTop;
    // The full-text layout covers the lists: their captions give way to the
    // shown message's row, left of the arrows.
    lblTop0->setVisible(!FullTextView);
    lblTop1->setVisible(!FullTextView);
    if (FullTextView) {
        textTop = 180;
        const int left0 = clientWidth - 552;
        place(imgFlip[0], left0, 0, 240, 192);
        place(imgFlip[1], left0 + 264, 0, 240, 192);
        place(lblTMode, 36, 0, left0 - 72, 192);
    } else {
        textTop = folderBottom + 374;
        place(imgFlip[0], 1908, folderBottom + 98, 360, 252);
        place(imgFlip[1], 2268, folderBottom + 98, 360, 252);
    }
    place(txtMail, 0, textTop, clientWidth - 24, clientHeight - textTop - 36);
    for (QWidget *w : {static_cast<QWidget *>(imgFlip[0]), static_cast<QWidget *>(imgFlip[1])})
        w->raise();

    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && isVisible()) {
        storeWindowPlace(shared().PosView, geometryTwips());
    }
}

} // namespace morvel
