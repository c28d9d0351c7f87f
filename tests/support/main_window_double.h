// A main window double for window tests that only need to see it shown.
#pragma once

#include "window_links.h"

namespace morvel::test {

struct MainWindowDouble : MainWindowLink {
    int shows = 0;
    void showMainWindow() override { ++shows; }
    void OpenBookFile(const QString &, bool) override {}
    void setBookMenuEntry(bool, int, const QString &, bool) override {}
    void refreshBookLists() override {}
    void requestDecryptSession(quint8, quint8) override {}
};

} // namespace morvel::test
