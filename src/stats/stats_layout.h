// Where the statistics window's controls go for a given window size, in
// twips, and the point sizes of its pages. Kept apart from the window so
// the arithmetic can be checked directly.
#pragma once

#include <QString>
#include <array>

namespace morvel {

// The smallest outer size of the window.
inline constexpr int StatsMinWidth = 3852;
inline constexpr int StatsMinHeight = 1896;

struct StatsLayout {
    // The outer size after the minimum was applied, and the client size that goes with it.
    int outerWidth = 0, outerHeight = 0;
    int clientWidth = 0, clientHeight = 0;
    int tabWidth = 0, tabHeight = 0;
    int buttonTop = 0;     // cmdUpdate, cmdClose and the three scroll buttons
    int buttonWidth = 0;   // cmdUpdate and cmdClose
    int updateLeft = 60;
    int closeLeft = 0;
    int corvixLeft = -1;   // set only while the news page is the current tab
    std::array<int, 3> scrollLeft{};
    int pageWidth = 0;
    std::array<int, 6> pageHeight{};
};

// The layout for the window's outer and client sizes; newsTab is true while
// tab 4 is the current tab.
StatsLayout statsLayout(int outerWidth, int outerHeight, int clientWidth, int clientHeight, bool newsTab);

// Where the news page's Update button goes for a client width.
int corvixButtonLeft(int clientWidth);

// Point size of a page for the font size choice of the settings (a list
// index as text): pages 0 to 3 take choice + 8, pages 4 and 5 the even size
// at or below it.
double statsPageFontSize(const QString &choice, int page);

} // namespace morvel
