// Where the main window's controls go for a given inner size: the tab
// control fills the width above the button row, the two file-list columns
// share the tab's width, the buttons take a third of the width each, and
// the progress bar sits over the right end of the status bar. All measures
// are twips; absolute values keep every size non-negative however small the
// window gets, so controls may overlap but never get a negative size.
#pragma once

namespace morvel {

struct TwipsRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// Only what the layout moves; a field left at -1 keeps the control's own.
struct MainLayout {
    int tabWidth = 0, tabHeight = 0;
    int checkLeft = 0;                     // chkMessage, chkNym
    TwipsRect upperList;                   // filMessage, filNymMessage (top kept)
    int upperLabelLeft = 0;                // lblMB, lblNymMB
    int lowerListWidth = 0, lowerListHeight = 0; // filTemplates, filNym
    int folderWidth = 0;                   // dirMessage, dirNym, drvMessage, drvNym
    int buttonTop = 0, buttonWidth = 0;
    int defaultLeft = 60, openLeft = 0, exitLeft = 0;
    int progressTop = 0, progressLeft = 0;
    int statusTop = 0;                     // the status bar, docked along the bottom edge
};

// Height of the status bar and size of the progress bar, in twips.
constexpr int StatusBarHeight = 204;
constexpr int ProgressWidth = 1008;
constexpr int ProgressHeight = 168;

// The layout for an inner width and height. toWhole rounds a size to what a
// control really takes (whole pixels); the tab's resulting size feeds the
// rules below it.
MainLayout layOutMainWindow(int width, int height, int (*toWhole)(int twips) = nullptr);

} // namespace morvel
