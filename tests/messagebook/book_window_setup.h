// A fresh program in a temporary folder for the book window tests: the
// defaults, the version, a Books folder, and both book windows linked with
// the given main window. Returns the Books folder.
#pragma once

#include "frm_mbook.h"
#include "shared_state.h"
#include "temp_folder.h"
#include "window_links.h"

namespace morvel::test {

inline QString setUpBookWindows(const TempFolder &d, MainWindowLink &main)
{
    resetSharedState();
    SharedState &s = shared();
    s.ProgramDir = d.path();
    putDefaults(DefaultsFor::LoadUserData);
    s.AppVersion = QStringLiteral("1.3.6");
    const QString books = d.mkdir("Books");
    s.Settings[SetBooksFolder] = books;
    windowLinks().clear();
    windowLinks().setMainWindow(&main);
    windowLinks().registerWindow(WindowKind::MessageBook0, defaultInstanceAccess<frmMBook0>());
    windowLinks().registerWindow(WindowKind::MessageBook1, defaultInstanceAccess<frmMBook1>());
    return books;
}

// Opens window n on path as the main window's opener does.
inline frmMBook &openBookWindow(int n, const QString &path)
{
    shared().BookPaths[n] = path;
    frmMBook &w = n == 0 ? frmMBook0::get() : frmMBook1::get();
    w.setFormTag(QString::number(n));
    w.Form_Activate();
    return w;
}

} // namespace morvel::test
