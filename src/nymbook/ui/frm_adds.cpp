#include "frm_adds.h"

#include "address_list.h"
#include "dialogs.h"
#include "fixed_font.h"
#include "frm_nyms.h"
#include "hourglass.h"
#include "shared_state.h"
#include "vb_number.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace morvel {

namespace {
// Design positions in twips: the box's top-left corner, the Update button's
// left edge, and the design size of the window and buttons.
constexpr int BoxLeft = 60, BoxTop = 180, UpdateLeft = 120;
constexpr int ButtonHeight = 375;
constexpr int DesignWidth = 5400, DesignHeight = 5400;
// The layout's Width and Height are the outer size of the window it was
// drawn for: the client area with that window's frame around it. Taken
// from the client area with this fixed frame, the layout is the same under
// every window manager, and the buttons end inside the window.
constexpr int DesignFrameWidth = 120, DesignFrameHeight = 195;
// The least outer size at which the box and both buttons fit.
constexpr int LeastWidth = 3000, LeastHeight = 2000;
} // namespace

frmAdds::frmAdds()
{
    setWindowTitle(QStringLiteral("Addresses"));
    txtAdds = new QPlainTextEdit(this);
    txtAdds->setLineWrapMode(QPlainTextEdit::NoWrap);
    cmdUpdate = new QPushButton(QStringLiteral("&Update"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    setMinimumSize(toPixels(LeastWidth - DesignFrameWidth), toPixels(LeastHeight - DesignFrameHeight));
    resize(toPixels(DesignWidth), toPixels(DesignHeight));
}

void frmAdds::Form_Load()
{
    const SharedState &s = shared();
    setWindowTitle(QStringLiteral("Addresses [") + s.UserDataPath + QLatin1Char(']'));

    txtAdds->setFont(fixedPitchFont(QStringLiteral("Courier New"), vbVal(s.Settings[16]) + 8));

    if (s.PosAddr[0] != 0)
        setGeometryTwips({s.PosAddr[0], s.PosAddr[1], s.PosAddr[2], s.PosAddr[3]}); // size only when both set
    txtAdds->setPlainText(addressListText(s.AddressList));
    Form_Resize();
}

void frmAdds::cmdUpdate_click()
{
    {
        Hourglass busy;
        const AddressSplit split = splitAddressText(txtAdds->toPlainText());
        // Warn only when lines were lost, not when exactly 1000 fit.
        if (split.dropped)
            MsgBox(QStringLiteral("Too many addresses."), vbExclamation | vbOKOnly, QStringLiteral("Update Warning"));
        SharedState &s = shared();
        s.AddressList = split.list;
        s.UserDataChanged = true;
        broadcastBookListsChanged();
        savePositionIfNormal();
    }
    hide();
}

void frmAdds::cmdCancel_Click()
{
    unload();
}

void frmAdds::Form_Unload(int &)
{
    savePositionIfNormal();
}

void frmAdds::savePositionIfNormal()
{
    if (windowState() != Qt::WindowNoState)
        return;
    storeWindowPlace(shared().PosAddr, geometryTwips());
}

void frmAdds::resizeEvent(QResizeEvent *event)
{
    Form<QWidget>::resizeEvent(event);
    Form_Resize();
}

void frmAdds::Form_Resize()
{
    const int width = toTwips(this->width()) + DesignFrameWidth;
    const int height = toTwips(this->height()) + DesignFrameHeight;
    const int boxHeight = std::max(height - 888, 100);
    const int boxWidth = std::max(width - 264, 100);
    const int w = static_cast<int>(std::lround(width * 0.4));
    const int buttonTop = BoxTop + boxHeight + 48;
    txtAdds->setGeometry(toPixels(BoxLeft), toPixels(BoxTop), toPixels(boxWidth), toPixels(boxHeight));
    cmdUpdate->setGeometry(toPixels(UpdateLeft), toPixels(buttonTop), toPixels(w), toPixels(ButtonHeight));
    cmdCancel->setGeometry(toPixels(UpdateLeft + w + 150), toPixels(buttonTop), toPixels(w), toPixels(ButtonHeight));
}

} // namespace morvel
