// The common part of the desktop doubles: installed as the desktop while it
// lives, with a clipboard of the test's own.
#pragma once

#include "desktop.h"

namespace morvel::test {

class OwnClipboardDesktop : public Desktop {
public:
    OwnClipboardDesktop() { setDesktop(this); }
    ~OwnClipboardDesktop() override { setDesktop(nullptr); }
    OwnClipboardDesktop(const OwnClipboardDesktop &) = delete;
    OwnClipboardDesktop &operator=(const OwnClipboardDesktop &) = delete;

    QString clipboard;

    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    void clearClipboard() override { clipboard.clear(); }
};

} // namespace morvel::test
