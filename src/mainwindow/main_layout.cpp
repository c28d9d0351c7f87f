// The main window's resize rules (see main_layout.h).
#include "main_layout.h"

#include <cstdlib>

namespace morvel {

MainLayout layOutMainWindow(int W, int H, int (*toWhole)(int twips))
{
    // With no rounding function given, sizes pass through unchanged.
    const auto whole = [toWhole](int twips) { return toWhole ? toWhole(twips) : twips; };
    MainLayout l;
    l.tabHeight = std::abs(H - 444);
    l.tabWidth = W;
    // The list and check-box rules below use these rounded tab sizes, not the raw width and
    // height.
    const int TW = whole(l.tabWidth), TH = whole(l.tabHeight);

    l.checkLeft = std::abs(TW - 228);
    l.upperList.height = std::abs(TH - 684);
    l.upperList.width = std::abs(TW / 2 - 114);
    l.upperList.left = std::abs(TW - whole(l.upperList.width) - 60);
    l.upperList.top = -1;
    l.upperLabelLeft = l.upperList.left;
    l.lowerListWidth = l.upperList.width;
    l.lowerListHeight = std::abs(TH - 2028);
    l.folderWidth = l.lowerListWidth;

    l.buttonTop = std::abs(H - 420);
    // Example: W = 6000 gives B = 1900, so the buttons sit at 60, 2010 and 3960, each 1900 wide.
    const int B = std::abs(W / 3 - 100);
    l.buttonWidth = B;
    l.openLeft = B + 110;
    l.exitLeft = 2 * B + 160;

    l.progressTop = H - 180;
    l.progressLeft = std::abs(W - 1164);
    l.statusTop = H - StatusBarHeight;
    return l;
}

} // namespace morvel
