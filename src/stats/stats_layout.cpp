// Layout arithmetic of the statistics window.
#include "stats_layout.h"

#include "vb_number.h"

#include <cmath>

namespace morvel {

int corvixButtonLeft(int clientWidth)
{
    // The news Update button sits a fixed 1044 twips left of the client's right edge; a client
    // narrower than that gives a negative left.
    return clientWidth - 1044;
}

StatsLayout statsLayout(int outerWidth, int outerHeight, int clientWidth, int clientHeight, bool newsTab)
{
    StatsLayout l;
    // The minimum is applied to the outer size, and the client size grows by the same amount so
    // the border widths stay put; e.g. outer 3000 with client 2880 becomes outer 3852 and client
    // 3732.
    l.outerWidth = outerWidth < StatsMinWidth ? StatsMinWidth : outerWidth;
    l.outerHeight = outerHeight < StatsMinHeight ? StatsMinHeight : outerHeight;
    l.clientWidth = clientWidth + (l.outerWidth - outerWidth);
    l.clientHeight = clientHeight + (l.outerHeight - outerHeight);

    l.tabHeight = l.clientHeight - 660;
    l.tabWidth = l.clientWidth - 12;
    l.buttonTop = l.clientHeight - 612;
    // Rounded half to even, as Windows' number conversion rounds.
    const double share = l.outerWidth < 5232 ? 0.3 : 0.3554;
    // Below an outer width of 5232 the buttons take 30% of the client width, e.g. client 4000
    // gives 1200; wider windows take 35.54%.
    l.buttonWidth = static_cast<int>(std::nearbyint(l.clientWidth * share));
    // The Close button starts 108 twips right of the Update button's right edge.
    l.closeLeft = l.updateLeft + l.buttonWidth + 108;
    if (newsTab)
        l.corvixLeft = corvixButtonLeft(l.clientWidth);
    l.scrollLeft = {l.clientWidth - 1224, l.clientWidth - 804, l.clientWidth - 384};
    for (int i = 0; i < 6; ++i)
        l.pageHeight[i] = l.tabHeight - (i == 3 || i == 4 ? 600 : 360);
    l.pageWidth = l.tabWidth - 120;
    return l;
}

double statsPageFontSize(const QString &choice, int page)
{
    const double v = vbVal(choice);
    if (page <= 3)
        return v + 8;
    // Pages 4 and 5 round the choice down to an even number first; for a choice whose value is 5,
    // pages 0 to 3 get 13 and pages 4 and 5 get 2*2+8 = 12.
    return 2 * std::floor(v / 2) + 8;
}

} // namespace morvel
